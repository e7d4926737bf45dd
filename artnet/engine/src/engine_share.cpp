#include "artnet/engine/engine_share.h"

#include "artnet/engine/art_net_core.h"
#include "artnet/engine/controller.h"
#include "artnet/wire/packet_art_poll.h"
#include "artnet/wire/packet_art_timecode.h"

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

namespace {

// Where a box's datagram goes, as a Controller picks it.
boost::asio::ip::udp::endpoint destination(const ArtNetUdpService& service, bool unicast,
                                           std::uint32_t unicastAddress, bool altBroadcast) {
    return unicast        ? boost::asio::ip::udp::endpoint(boost::asio::ip::address_v4(unicastAddress),
                                                           ArtNetUdpService::artNetPort)
           : altBroadcast ? service.altBroadcastEndpoint()
                          : service.broadcastEndpoint();
}

}  // namespace

void sendArtPoll(ArtNetCore& core, bool unicast, std::uint32_t unicastAddress, bool altBroadcast) {
    core.throwIfSendFails();
    ArtNetUdpService& service = core.udpService();
    PacketArtPoll poll;
    poll.talkToMe = 0;
    poll.priority = 0;
    service.send(poll, destination(service, unicast, unicastAddress, altBroadcast));
}

void sendArtTimecode(ArtNetCore& core, const TimecodeFrame& frame, bool unicast, std::uint32_t unicastAddress,
                     bool altBroadcast) {
    core.throwIfSendFails();
    ArtNetUdpService& service = core.udpService();
    PacketArtTimecode packet;
    packet.hours = frame.hours;
    packet.minutes = frame.minutes;
    packet.seconds = frame.seconds;
    packet.frames = frame.frames;
    packet.type = frame.type;
    packet.streamId = frame.streamId;
    service.send(packet, destination(service, unicast, unicastAddress, altBroadcast));
}

void leaveEngine(std::shared_ptr<ArtNetCore>& core, std::shared_ptr<Controller>& controller) {
    controller.reset();
    if (core) core->removeExpired();
    core.reset();
}

}  // namespace zelartnet
