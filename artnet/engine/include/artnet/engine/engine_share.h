// How a box joins the process-wide engine, without Boost in sight (see
// ipv4_address.h for why the externals' sources must not include it).
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace zelartnet {

class ArtNetCore;
class Controller;
class InputListener;

// A box's share of the engine: the core and its own Controller on it.
struct EngineShare {
    std::shared_ptr<ArtNetCore> core;
    std::shared_ptr<Controller> controller;
};

// The engine's socket could not be opened, set up or bound; what() is the
// system's report ("bind: Address already in use").
class EngineSocketError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// ArtNetCore::instance() and a new Controller from it. A failure of the socket
// is thrown as EngineSocketError; anything else the engine throws passes as it is.
EngineShare joinEngine();

// For a box that only listens: ArtNetCore::instance() with the listener
// registered on it weakly; failures as for joinEngine.
std::shared_ptr<ArtNetCore> joinEngineAsListener(std::weak_ptr<InputListener> listener);
// The same without exceptions, for a box's new routine: null on failure, with
// the reason for the Max Console in `error` ("cannot open the Art-Net socket
// on UDP port 6454: bind: ...").
std::shared_ptr<ArtNetCore> joinEngineAsListener(std::weak_ptr<InputListener> listener, std::string& error);

// Sends one ArtPoll from the engine's socket, to a unicast address (host byte
// order) or to one of the two broadcast addresses, as a Controller picks its
// destination. Thread-safe; returns at once.
void sendArtPoll(ArtNetCore& core, bool unicast, std::uint32_t unicastAddress, bool altBroadcast);

// Releases the Controller, purges it from the core's registry and releases the
// core; either may be empty. The last release of the core ends the engine.
void leaveEngine(std::shared_ptr<ArtNetCore>& core, std::shared_ptr<Controller>& controller);
// The same for a box that only listens (its listener already released).
void leaveEngine(std::shared_ptr<ArtNetCore>& core);

}  // namespace zelartnet
