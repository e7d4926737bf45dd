// A zel.artnet.nodes box's tie to the process's Art-Net engine: a share of the
// engine, a listener on it that hands every ArtPollReply to the box's store, and
// the sending of ArtPoll. The engine's headers stay inside engine_link.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace zelartnet_nodes {

class NodeStore;

// Where a poll goes, in the controller's terms: the unicast address, or one of
// the two broadcast addresses.
struct PollTarget {
    bool unicast = true;
    std::uint32_t unicastAddress = 0x7F000001;  // host byte order
    bool altBroadcast = false;                  // 10.255.255.255 instead of 2.255.255.255
};

class EngineLink {
public:
    // Joins (or starts) the engine and registers the listener. Null on failure,
    // with the reason in *error.
    static std::unique_ptr<EngineLink> connect(std::shared_ptr<NodeStore> store, std::string *error);

    // Unregisters the listener and releases the share of the engine.
    ~EngineLink();

    EngineLink(const EngineLink &) = delete;
    EngineLink &operator=(const EngineLink &) = delete;

    // The engine's word on its socket for the console, given to the first box
    // of an engine only (zelartnet::takeSocketNotice); empty otherwise.
    std::string takeSocketNotice();

    // Sends one ArtPoll from the engine's socket (port 6454, so that the nodes
    // answer to where the engine listens). Thread-safe; returns at once.
    void poll(const PollTarget &target);

private:
    struct Parts;
    explicit EngineLink(std::unique_ptr<Parts> parts);
    std::unique_ptr<Parts> parts_;
};

}  // namespace zelartnet_nodes
