// Where the process keeps its one weak reference to the live engine.
//
// Natively the engine is one shared library, so a static is one per process. On
// Windows every external DLL links the engine in, and a static would give each
// DLL an engine, and a socket on 6454, of its own: a unicast datagram then
// reaches only one of them, and a zel.artnet.in box could miss what arrives for
// it. There the reference lives in memory named after the process and the
// engine's build, so the DLLs of one build share one engine; a DLL of another
// build (whose layouts may differ) keeps its own.
#pragma once

#include <memory>

namespace zelartnet {

class ArtNetCore;

namespace detail {

// Only ever used on the host's main thread, as ArtNetCore::instance() is.
std::weak_ptr<ArtNetCore>& processCore();

}  // namespace detail
}  // namespace zelartnet
