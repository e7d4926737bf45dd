#include "artnet/engine/engine_share.h"

#include "artnet/engine/art_net_core.h"
#include "artnet/engine/controller.h"
#include "artnet/wire/packet_art_poll.h"

#include <boost/system/system_error.hpp>

namespace zelartnet {

EngineShare joinEngine() {
    EngineShare share;
    try {
        share.core = ArtNetCore::instance();
    } catch (const boost::system::system_error& e) {
        throw EngineSocketError(e.what());
    }
    share.controller = share.core->createController();
    return share;
}

ListenerShare::ListenerShare(std::shared_ptr<ArtNetCore> core, std::shared_ptr<InputListener> listener)
    : core_(std::move(core)), listener_(std::move(listener)) {}

std::unique_ptr<ListenerShare> ListenerShare::join(std::shared_ptr<InputListener> listener,
                                                   std::string& error) {
    try {
        std::shared_ptr<ArtNetCore> core = ArtNetCore::instance();
        core->addInputListener(listener);
        return std::unique_ptr<ListenerShare>(new ListenerShare(std::move(core), std::move(listener)));
    } catch (const boost::system::system_error& e) {
        error = std::string("cannot open the Art-Net socket on UDP port 6454: ") + e.what();
    } catch (const std::exception& e) {
        error = std::string("cannot start the Art-Net engine: ") + e.what();
    } catch (...) {
        error = "cannot start the Art-Net engine";
    }
    return nullptr;
}

ListenerShare::~ListenerShare() {
    listener_.reset();
    std::shared_ptr<Controller> none;
    leaveEngine(core_, none);
}

std::string takeSocketNotice(ArtNetCore& core) {
    if (!core.takePortSharing()) return std::string();
    return "UDP port 6454 is shared with another program: unicast to this computer may reach only one of "
           "them";
}

void sendArtPoll(ArtNetCore& core, bool unicast, std::uint32_t unicastAddress, bool altBroadcast) {
    core.throwIfSendFails();
    ArtNetUdpService& service = core.udpService();
    const boost::asio::ip::udp::endpoint to =
        unicast        ? boost::asio::ip::udp::endpoint(boost::asio::ip::address_v4(unicastAddress),
                                                        ArtNetUdpService::artNetPort)
        : altBroadcast ? service.altBroadcastEndpoint()
                       : service.broadcastEndpoint();
    PacketArtPoll poll;
    poll.talkToMe = 0;
    poll.priority = 0;
    service.send(poll, to);
}

void leaveEngine(std::shared_ptr<ArtNetCore>& core, std::shared_ptr<Controller>& controller) {
    controller.reset();
    if (core) core->removeExpired();
    core.reset();
}

}  // namespace zelartnet
