// The output side of one Art-Net sender (one controller box).
//
// The owner keeps the channel values and passes them at every `send`, which cuts
// them into universes of 512 channels and puts one ArtDmx per universe on the
// wire: consecutive Port-Addresses from the start address, one sequence value for
// the whole output. Fields are plain public data without locking; the owner reads
// and writes them on its own threads. Free of Boost, as the externals include it.
#pragma once

#include "artnet/wire/port_address.h"
#include "engine/ipv4_address.h"
#include "engine/send_health.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace zelartnet {

using zelengine::HealthWake;
using zelengine::Ipv4Address;
using zelengine::SendHealth;

class ArtNetCore;

class Controller {
public:
    // Keeps the engine (and with it the socket) alive while the Controller exists.
    const std::shared_ptr<ArtNetCore> core;

    std::int32_t channelCount = 512;  // the owner sizes its channel array to this
    std::int32_t startUniverse = 0;   // 0..15
    std::int32_t startSubnet = 0;     // 0..15
    std::int32_t startNet = 0;        // 0..127
    bool altBroadcast = false;        // broadcast to 10.255.255.255 instead of 2.255.255.255
    bool unicast = true;              // send to unicastAddress instead of broadcasting
    Ipv4Address unicastAddress = Ipv4Address::loopback();
    bool blackout = false;      // all-zero data, same packets otherwise
    bool syncUniverses = true;  // stored for the owner; changes no output
    // Every output that sends anything ends with one ArtSync, queued after its
    // last ArtDmx: nodes in synchronous mode then put out all its universes at
    // once. It goes to the broadcast address the ArtDmx use, or with `unicast`
    // to the directed broadcast of the local network that holds unicastAddress
    // (a loopback address, or one no local network holds, gets it itself).
    bool artSync = false;
    // Sequence of the next output, always 1..255. An output to another
    // destination or range of Port-Addresses than the last one (the first
    // output too) continues instead from the Sequence the process last sent
    // there, if it sent there, so that a re-created box does not fall behind
    // its predecessor at the receivers.
    std::uint8_t sequenceNumber = 1;

    // The Port-Addresses of the output the current settings make, whether or
    // not they have an address (PortWindow::skipped). Owner's thread.
    PortWindow outputWindow() const;

    // What one `send` did, for the owner to report.
    struct SendReport {
        std::size_t queued = 0;  // datagrams the transport took
        // Of those, how many overwrote a datagram of an earlier output that was
        // still waiting for the network: that one never goes out.
        std::size_t superseded = 0;
        std::size_t dropped = 0;  // datagrams the transport had no memory for
        // Universes past PortAddress::last, not sent; the first of them is
        // universe `universes - unaddressable` of the output (counted from 0).
        std::size_t unaddressable = 0;
        std::size_t universes = 0;  // ceil(length / 512)
        bool synced = false;        // an ArtSync was queued after them
    };

    // Made only by ArtNetCore::createController; public for std::make_shared.
    // Announces its Port-Addresses from the start.
    explicit Controller(std::shared_ptr<ArtNetCore> engine);

    // Makes the current start address and channel count what the engine
    // announces to pollers, before any output: the owner calls it after it
    // changes startNet, startSubnet, startUniverse or channelCount (plain
    // fields, which the engine's thread must not read). `send` calls it too.
    void announceSettings();
    // The addressable part of the window announceSettings last saw: the input
    // ports the engine's ArtPollReply announces. Lock-free, for the engine's
    // thread.
    PortWindow announcedWindow() const;

    // Sends one ArtDmx packet per universe of ceil(length / 512), universe k
    // carrying channels 512k+1 .. 512k+512 to Port-Address first + k, as long as
    // that address is at most PortAddress::last. A last universe with an odd count
    // goes out padded with one zero channel: Art-Net wants an even Length, and
    // receivers drop an odd one. Advances sequenceNumber once, also for length 0,
    // which sends nothing. `data` is only read during the call.
    SendReport send(const std::uint8_t* data, std::size_t length);

    // What the system said to the datagrams for the destination of the last
    // output (send_health.h; empty before the first output); the owner's
    // thread, like `send`. An output to another destination than the last
    // one, while that one refuses, has the engine watch the new one
    // (ArtNetUdpService::followMove), so that the owner hears when its outputs
    // go out again.
    using SendHealth = zelengine::SendHealth;
    SendHealth sendHealth() const;

    // `wake(argument)` runs on the engine's I/O thread whenever a destination
    // refused a datagram or took one again after refusals: the owner then
    // reads sendHealth on its own thread (a Max box sets a queue element).
    // Thread-safe; once a call with a null `wake` returns, no wake is running
    // or will start.
    using HealthWake = zelengine::HealthWake::Function;
    void setHealthWake(HealthWake wake, void* argument) { healthWake_.set(wake, argument); }
    // Called by the engine on its I/O thread.
    void healthChanged() { healthWake_.run(); }

private:
    // The announced window, lock-free: its first Port-Address in the high 32
    // bits, its number of universes in the low 32.
    std::atomic<std::uint64_t> announced_{0};

    // The destination and Port-Addresses of the last output.
    struct Stream {
        std::uint32_t address = 0;
        std::uint16_t port = 0;
        std::int64_t first = 0;
        std::size_t universes = 0;
        bool operator==(const Stream& other) const {
            return address == other.address && port == other.port && first == other.first &&
                   universes == other.universes;
        }
    };
    Stream lastStream_;

    // The ArtSync destination for a unicast address, looked up again when the
    // address changes and at most once per syncRecheck otherwise: the host's
    // interfaces change rarely, outputs come up to 44 times a second.
    std::uint32_t syncFor_ = 0;
    std::uint32_t syncTo_ = 0;
    std::int64_t syncCheckedAt_ = 0;  // steady clock, ns; 0: never
    std::uint32_t syncDestination(std::uint32_t unicastTarget);

    zelengine::HealthWake healthWake_;
};

}  // namespace zelartnet
