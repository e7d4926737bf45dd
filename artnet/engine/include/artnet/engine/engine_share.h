// How a box joins the process-wide engine, without Boost in sight (see
// ipv4_address.h for why the externals' sources must not include it).
#pragma once

#include "engine/send_health.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace zelartnet {

using zelengine::HealthWake;
using zelengine::SendHealth;

class ArtNetCore;
class Controller;
class InputListener;

// A box's share of the engine: the core and its own Controller on it.
struct EngineShare {
    std::shared_ptr<ArtNetCore> core;
    std::shared_ptr<Controller> controller;
};

// ArtNetCore::instance() and a new Controller from it. Empty on failure, with
// the reason for the Max Console in `error`, as ListenerShare::join gives it.
EngineShare joinEngine(std::string& error);

// Where a box's datagram goes, as a Controller picks its destination: one
// unicast address, or one of the two broadcast addresses.
struct Destination {
    bool unicast = false;
    std::uint32_t unicastAddress = 0x7F000001;  // host byte order
    bool altBroadcast = false;                  // 10.255.255.255 instead of 2.255.255.255
};

// One ArtTimeCode, as it travels (PacketArtTimecode's fields, without the
// engine's headers): hours, minutes, seconds, frames, the Art-Net type (0 Film,
// 1 EBU, 2 DF, 3 SMPTE) and the stream, 0 the master.
struct TimecodeFrame {
    std::uint8_t hours = 0;
    std::uint8_t minutes = 0;
    std::uint8_t seconds = 0;
    std::uint8_t frames = 0;
    std::uint8_t type = 0;
    std::uint8_t streamId = 0;
};

// A listening box's share of the engine: the core, with the box's listener
// registered on it weakly for as long as the share lives, and the box's sends,
// whose destination's health it gives the box as a Controller does.
class ListenerShare {
public:
    // ArtNetCore::instance() with the listener registered. Null on failure, with
    // the reason for the Max Console in `error` ("cannot open the Art-Net socket
    // on UDP port 6454: bind: ...").
    static std::unique_ptr<ListenerShare> join(std::shared_ptr<InputListener> listener, std::string& error);

    // Releases the listener, purges it from the core's registry and releases the
    // core; the last release ends the engine. A delivery already running on the
    // I/O thread may still finish meanwhile.
    ~ListenerShare();

    ListenerShare(const ListenerShare&) = delete;
    ListenerShare& operator=(const ListenerShare&) = delete;

    ArtNetCore& core() const { return *core_; }

    // Sends one ArtPoll from the engine's socket (port 6454, so that the nodes
    // answer to where the engine listens). Thread-safe; returns at once.
    void sendArtPoll(const Destination& to);
    // Sends one ArtTimeCode from the engine's socket. Thread-safe; returns at once.
    void sendArtTimecode(const TimecodeFrame& frame, const Destination& to);

    // What the system said to the datagrams for the destination of the last
    // send, as Controller::sendHealth says it for an output; a send to another
    // destination while the last one refuses has the engine watch the new one
    // in the same way. Thread-safe.
    SendHealth sendHealth() const;
    // As Controller::setHealthWake: `wake(argument)` on the I/O thread
    // whenever a destination refused a datagram or took one again after
    // refusals. Thread-safe; once a call with a null `wake` returns, no wake
    // is running or will start.
    void setHealthWake(HealthWake::Function wake, void* argument) { healthWake_->set(wake, argument); }

private:
    ListenerShare(std::shared_ptr<ArtNetCore> core, std::shared_ptr<InputListener> listener);
    // Both sends: the destination noted, then the datagram queued.
    template <typename Datagram>
    void send(const Datagram& packet, const Destination& to);

    std::shared_ptr<ArtNetCore> core_;
    std::shared_ptr<InputListener> listener_;
    std::shared_ptr<HealthWake> healthWake_;
    // The address of the last send, for sendHealth; every send notes it.
    mutable std::mutex sendMutex_;
    bool sent_ = false;
    std::uint32_t lastAddress_ = 0;  // host byte order
};

// What the first box of an engine says about its socket on the Max Console:
// "UDP port 6454 is shared with another program: ..." when another program has
// the port bound too; empty for every later box of that engine, and for an
// engine alone on its port.
std::string takeSocketNotice(ArtNetCore& core);

// Releases the Controller, purges it from the core's registry and releases the
// core; either may be empty. The last release of the core ends the engine.
void leaveEngine(std::shared_ptr<ArtNetCore>& core, std::shared_ptr<Controller>& controller);

}  // namespace zelartnet
