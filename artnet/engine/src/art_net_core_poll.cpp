// The engine's side of discovery: answering ArtPoll with ArtPollReply and
// handing received ArtPollReply packets to the listeners.

#include "artnet/engine/art_net_core.h"

#include "artnet/engine/controller.h"
#include "artnet/engine/input_listener.h"
#include "artnet/wire/packet_art_poll_reply.h"
#include "artnet/wire/poll_reply.h"
#include "artnet/wire/port_address.h"

#include <boost/asio/ip/host_name.hpp>
#include <boost/asio/ip/udp.hpp>

#include <string>
#include <vector>

namespace zelartnet {

namespace {

// The local address the system would send from to reach `address`: for a poll
// from the local network, the address of the interface it came in on. Zero when
// there is no route.
std::uint32_t localAddressFor(boost::asio::io_context& probes, std::uint32_t address) {
    boost::system::error_code ec;
    boost::asio::ip::udp::socket probe(probes);
    probe.open(boost::asio::ip::udp::v4(), ec);
    if (ec) return 0;
    // Connecting a datagram socket sends nothing; it only picks the route.
    probe.connect({boost::asio::ip::address_v4(address), ArtNetUdpService::artNetPort}, ec);
    if (ec) return 0;
    const boost::asio::ip::udp::endpoint local = probe.local_endpoint(ec);
    if (ec || !local.address().is_v4()) return 0;
    return local.address().to_v4().to_uint();
}

std::string hostName() {
    boost::system::error_code ec;
    std::string name = boost::asio::ip::host_name(ec);
    return ec || name.empty() ? std::string("this host") : name;
}

// The window's addressable universes as ports, as long as `ports` holds fewer
// than `maxPorts`.
void announce(const PortWindow& window, std::vector<std::int32_t>& ports, std::size_t maxPorts) {
    for (std::uint64_t k = 0; k < window.addressable() && ports.size() < maxPorts; ++k) {
        ports.push_back(window.at(k).value());
    }
}

std::string plural(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

void ArtNetCore::pollArrived(const DatagramSource& source) {
    if (source.address == 0) return;  // nowhere to answer to
    std::uniform_int_distribution<long long> spread(
        0, std::chrono::duration_cast<std::chrono::microseconds>(PollResponder::maxDelay).count() - 1);
    const std::chrono::microseconds delay(spread(pollDelays_));
    bool wake = false;
    pollResponder_.pollReceived({source.address, source.port}, PollResponder::Clock::now(), delay, &wake);
    if (!wake) return;
    {
        std::lock_guard<std::mutex> lock(stopMutex_);
        pollWake_ = true;
    }
    stopSignal_.notify_all();
}

void ArtNetCore::offerPollReply(const Packet& packet, const DatagramSource& source) {
    const auto* reply = dynamic_cast<const PacketArtPollReply*>(&packet);
    if (reply == nullptr) return;
    offerToListeners([&](InputListener& listener) { listener.deliverPollReply(*reply, source); });
}

NodeDescription ArtNetCore::describeNode(std::uint32_t address) {
    NodeDescription node;
    node.ipAddress = {static_cast<std::uint8_t>(address >> 24), static_cast<std::uint8_t>(address >> 16),
                      static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address)};
    node.shortName = "zel.artnet";
    node.longName = "zel.artnet on " + hostName();
    node.replyCount = replyCount_;

    // More ports than the replies can carry are not collected.
    const std::size_t maxPorts = maxPollReplies * portsPerPollReply;
    std::size_t senders = 0, receivers = 0;
    std::lock_guard<std::mutex> lock(mutex_);
    for (const std::weak_ptr<Controller>& entry : controllers_) {
        const std::shared_ptr<Controller> controller = entry.lock();
        if (!controller) continue;
        ++senders;
        announce(controller->announcedWindow(), node.inputPorts, maxPorts);
    }
    for (const std::weak_ptr<InputListener>& entry : inputListeners_) {
        const std::shared_ptr<InputListener> listener = entry.lock();
        if (!listener) continue;
        const PortWindow window = listener->window();
        if (window.universes() == 0) continue;
        ++receivers;
        announce(window, node.outputPorts, maxPorts);
    }
    node.reportText =
        plural(senders, "sender", "senders") + ", " + plural(receivers, "receiver", "receivers");
    return node;
}

void ArtNetCore::answerPoll(boost::asio::io_context& probes, const PollResponder::Poller& poller) {
    const std::uint32_t local = localAddressFor(probes, poller.address);
    if (local == 0) return;
    // Our own socket's polls (a discovery box of this process) come from one of
    // our addresses and port 6454; the process does not list itself.
    if (poller.port == ArtNetUdpService::artNetPort && local == poller.address) return;
    const std::vector<PacketArtPollReply> replies = buildPollReplies(describeNode(local));
    replyCount_ += static_cast<std::uint32_t>(replies.size());
    // Art-Net sends every packet to port 6454, whatever port the poll came from.
    const boost::asio::ip::udp::endpoint target(boost::asio::ip::address_v4(poller.address),
                                                ArtNetUdpService::artNetPort);
    for (const PacketArtPollReply& reply : replies) udpService_->send(reply, target);
}

void ArtNetCore::answerDuePolls(boost::asio::io_context& probes, PollResponder::Clock::time_point* next) {
    for (const PollResponder::Poller& poller : pollResponder_.takeDue(PollResponder::Clock::now(), next)) {
        answerPoll(probes, poller);
        settledPolls_.fetch_add(1);
    }
}

}  // namespace zelartnet
