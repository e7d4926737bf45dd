// A zel.artnet.in box's tie to the process's Art-Net engine: a share of the
// engine and an input listener registered on it that feeds the box's store.
// The engine's headers stay inside engine_link.cpp.
#pragma once

#include <memory>
#include <string>

namespace zelartnet_in {

class UniverseStore;

class EngineLink {
public:
    // Joins (or starts) the engine and registers a listener for the store's
    // window. Null on failure, with the reason in *error.
    static std::unique_ptr<EngineLink> connect(std::shared_ptr<UniverseStore> store, std::string *error);

    // Unregisters the listener and releases the share of the engine (the last
    // share stops it). A delivery already running on the I/O thread may still
    // finish into the store, which it keeps alive meanwhile.
    ~EngineLink();

    EngineLink(const EngineLink &) = delete;
    EngineLink &operator=(const EngineLink &) = delete;

    // The engine's word on its socket for the console, given to the first box
    // of an engine only (zelartnet::takeSocketNotice); empty otherwise.
    std::string takeSocketNotice();

private:
    struct Parts;
    explicit EngineLink(std::unique_ptr<Parts> parts);
    std::unique_ptr<Parts> parts_;
};

}  // namespace zelartnet_in
