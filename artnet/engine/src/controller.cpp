#include "artnet/engine/controller.h"

#include "artnet/engine/art_net_core.h"
#include "artnet/engine/art_net_udp_service.h"
#include "artnet/wire/packet_art_output.h"
#include "artnet/wire/packet_art_sync.h"
#include "sequence_memory.h"
#include "sync_destination.h"

#include <boost/asio/ip/udp.hpp>

#include <algorithm>
#include <cstring>
#include <utility>

namespace zelartnet {

namespace {

boost::asio::ip::udp::endpoint endpointOf(std::uint32_t address, std::uint16_t port) {
    return boost::asio::ip::udp::endpoint(boost::asio::ip::address_v4(address), port);
}

// Sequence runs 1..255 and wraps to 1: 0 means "not sequenced" in Art-Net.
std::uint8_t following(std::uint8_t sequence) {
    return sequence >= 255 ? std::uint8_t{1} : static_cast<std::uint8_t>(sequence + 1);
}

}  // namespace

Controller::Controller(std::shared_ptr<ArtNetCore> engine) : core(std::move(engine)) {
    announceSettings();
}

PortWindow Controller::outputWindow() const {
    // The fields are not validated here: the window clips what has no address.
    return PortWindow::fromParts(startNet, startSubnet, startUniverse,
                                 PortWindow::universesFor(channelCount));
}

void Controller::announceSettings() {
    // Only what has an address is announced, so both halves fit 32 bits
    // whatever the unchecked fields hold.
    const PortWindow window = outputWindow();
    const std::uint64_t universes = window.addressable();
    const std::uint64_t first = universes == 0 ? 0 : window.at(0).value();
    announced_.store(first << 32 | universes, std::memory_order_relaxed);
}

PortWindow Controller::announcedWindow() const {
    const std::uint64_t packed = announced_.load(std::memory_order_relaxed);
    return PortWindow(static_cast<std::int64_t>(packed >> 32), packed & 0xFFFFFFFFu);
}

Controller::SendReport Controller::send(const std::uint8_t* data, std::size_t length) {
    core->throwIfSendFails();
    announceSettings();
    SendReport report;
    report.universes = (length + PacketArtOutput::maxLength - 1) / PacketArtOutput::maxLength;
    if (length > 0) {
        ArtNetUdpService& service = core->udpService();
        const boost::asio::ip::udp::endpoint target =
            unicast ? boost::asio::ip::udp::endpoint(boost::asio::ip::address_v4(unicastAddress.toUint()),
                                                     ArtNetUdpService::artNetPort)
            : altBroadcast ? service.altBroadcastEndpoint()
                           : service.broadcastEndpoint();

        // The universes of this output, which need not be channelCount's.
        const PortWindow window(outputWindow().first(), report.universes);
        const std::size_t addressable = window.addressable();
        report.unaddressable = window.skipped();

        SequenceMemory& memory = SequenceMemory::process();
        const Stream stream{target.address().to_v4().to_uint(), target.port(), window.first(), addressable};
        if (addressable > 0 && !(stream == lastStream_)) {
            if (lastStream_.port != 0)
                service.followMove(endpointOf(lastStream_.address, lastStream_.port), target);
            const std::uint8_t last = memory.lastSent(stream.address, stream.port, window);
            if (last != 0) sequenceNumber = following(last);
            lastStream_ = stream;
        }

        // One packet reused for every universe: the transport copies each one out
        // during its send, so nothing of the output needs to stay alive here.
        PacketArtOutput packet;
        packet.sequence = sequenceNumber;
        packet.physical = 0;
        if (blackout) packet.data.fill(0);

        for (std::size_t k = 0; k < addressable; ++k) {
            const std::size_t offset = k * PacketArtOutput::maxLength;
            const std::size_t count = std::min(PacketArtOutput::maxLength, length - offset);
            const PortAddress address = window.at(k);
            packet.net = address.net();
            packet.subUni = address.subUni();
            if (!blackout) {
                std::memcpy(packet.data.data(), data + offset, count);
                // The padding channel; the copy above never reaches it, since an
                // odd count only happens in the last universe.
                if (count % 2 != 0) packet.data[count] = 0;
            }
            packet.setLength(count + count % 2);
            switch (service.send(packet, target)) {
            case ArtNetUdpService::SendOutcome::replaced:
                ++report.superseded;
                ++report.queued;
                break;
            case ArtNetUdpService::SendOutcome::queued:
                ++report.queued;
                break;
            case ArtNetUdpService::SendOutcome::dropped:
                ++report.dropped;
                break;
            }
        }
        memory.sent(stream.address, stream.port, window, sequenceNumber);

        // Queued after the frames it closes; the transport never lets a later
        // datagram overtake an earlier one, and a newer ArtDmx that replaces a
        // waiting one takes its place ahead of this sync.
        if (artSync && addressable > 0) {
            const boost::asio::ip::udp::endpoint syncTarget =
                unicast ? boost::asio::ip::udp::endpoint(
                              boost::asio::ip::address_v4(syncDestination(unicastAddress.toUint())),
                              ArtNetUdpService::artNetPort)
                        : target;
            if (service.send(PacketArtSync(), syncTarget) == ArtNetUdpService::SendOutcome::dropped) {
                ++report.dropped;
            } else {
                report.synced = true;
            }
        }
    }
    sequenceNumber = following(sequenceNumber);
    return report;
}

std::uint32_t Controller::syncDestination(std::uint32_t unicastTarget) {
    constexpr std::int64_t syncRecheck = 1'000'000'000;  // ns
    const std::int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count();
    if (syncCheckedAt_ == 0 || syncFor_ != unicastTarget || now - syncCheckedAt_ >= syncRecheck) {
        syncTo_ = syncDestinationFor(unicastTarget);
        syncFor_ = unicastTarget;
        syncCheckedAt_ = now == 0 ? 1 : now;
    }
    return syncTo_;
}

Controller::SendHealth Controller::sendHealth() const {
    if (lastStream_.port == 0) return SendHealth{};
    return core->udpService().sendHealth(endpointOf(lastStream_.address, lastStream_.port));
}

}  // namespace zelartnet
