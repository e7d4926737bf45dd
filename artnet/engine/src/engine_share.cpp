#include "artnet/engine/engine_share.h"

#include "artnet/engine/art_net_core.h"
#include "artnet/engine/controller.h"
#include "artnet/wire/packet_art_poll.h"
#include "artnet/wire/packet_art_timecode.h"

#include <boost/system/system_error.hpp>

namespace zelartnet {

namespace {

// Runs `start`, which starts or joins the engine; false, with the reason for
// the Max Console in `error`, when it throws.
template <typename Start>
bool startEngine(Start&& start, std::string& error) {
    try {
        start();
        return true;
    } catch (const boost::system::system_error& e) {
        error = std::string("cannot open the Art-Net socket on UDP port 6454: ") + e.what();
    } catch (const std::exception& e) {
        error = std::string("cannot start the Art-Net engine: ") + e.what();
    } catch (...) {
        error = "cannot start the Art-Net engine";
    }
    return false;
}

}  // namespace

EngineShare joinEngine(std::string& error) {
    EngineShare share;
    const bool joined = startEngine(
        [&] {
            share.core = ArtNetCore::instance();
            share.controller = share.core->createController();
        },
        error);
    // The core keeps no trace of a failed attempt, so the next box tries again.
    if (!joined) leaveEngine(share.core, share.controller);
    return share;
}

ListenerShare::ListenerShare(std::shared_ptr<ArtNetCore> core, std::shared_ptr<InputListener> listener)
    : core_(std::move(core)), listener_(std::move(listener)), healthWake_(std::make_shared<HealthWake>()) {
    core_->addHealthWake(healthWake_);
}

std::unique_ptr<ListenerShare> ListenerShare::join(std::shared_ptr<InputListener> listener,
                                                   std::string& error) {
    std::unique_ptr<ListenerShare> share;
    startEngine(
        [&] {
            std::shared_ptr<ArtNetCore> core = ArtNetCore::instance();
            core->addInputListener(listener);
            share.reset(new ListenerShare(std::move(core), std::move(listener)));
        },
        error);
    return share;
}

ListenerShare::~ListenerShare() {
    healthWake_.reset();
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

boost::asio::ip::udp::endpoint endpointOf(const ArtNetUdpService& service, const Destination& to) {
    return to.unicast        ? boost::asio::ip::udp::endpoint(boost::asio::ip::address_v4(to.unicastAddress),
                                                              ArtNetUdpService::artNetPort)
           : to.altBroadcast ? service.altBroadcastEndpoint()
                             : service.broadcastEndpoint();
}

boost::asio::ip::udp::endpoint endpointOf(std::uint32_t address) {
    return boost::asio::ip::udp::endpoint(boost::asio::ip::address_v4(address), ArtNetUdpService::artNetPort);
}

}  // namespace

template <typename Datagram>
void ListenerShare::send(const Datagram& packet, const Destination& to) {
    core_->throwIfSendFails();
    ArtNetUdpService& service = core_->udpService();
    const boost::asio::ip::udp::endpoint target = endpointOf(service, to);
    // Under the lock up to the queue, so that the last destination noted is
    // that of the last datagram queued when the main and the scheduler thread
    // send at once.
    std::lock_guard<std::mutex> lock(sendMutex_);
    if (sent_) service.followMove(endpointOf(lastAddress_), target);
    sent_ = true;
    lastAddress_ = target.address().to_v4().to_uint();
    service.send(packet, target);
}

void ListenerShare::sendArtPoll(const Destination& to) {
    PacketArtPoll poll;
    poll.talkToMe = 0;
    poll.priority = 0;
    send(poll, to);
}

void ListenerShare::sendArtTimecode(const TimecodeFrame& frame, const Destination& to) {
    PacketArtTimecode packet;
    packet.hours = frame.hours;
    packet.minutes = frame.minutes;
    packet.seconds = frame.seconds;
    packet.frames = frame.frames;
    packet.type = frame.type;
    packet.streamId = frame.streamId;
    send(packet, to);
}

SendHealth ListenerShare::sendHealth() const {
    std::uint32_t address = 0;
    {
        std::lock_guard<std::mutex> lock(sendMutex_);
        if (!sent_) return SendHealth{};
        address = lastAddress_;
    }
    return core_->udpService().sendHealth(endpointOf(address));
}

void leaveEngine(std::shared_ptr<ArtNetCore>& core, std::shared_ptr<Controller>& controller) {
    controller.reset();
    if (core) core->removeExpired();
    core.reset();
}

}  // namespace zelartnet
