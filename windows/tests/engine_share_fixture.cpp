// A DLL that links the engine in, as every external does; two copies of it
// stand for two externals in one Max.
#include "artnet/engine/art_net_core.h"

#include <memory>

namespace {
std::shared_ptr<zelartnet::ArtNetCore> held;
}

// Holds the process's engine (making it when none is alive); returns its address.
extern "C" __declspec(dllexport) void* engine_share_hold() {
    held = zelartnet::ArtNetCore::instance();
    return held.get();
}

extern "C" __declspec(dllexport) void engine_share_release() {
    held.reset();
}
