// The base of an engine listener that covers no Port-Address. Without Max's
// headers, so that tests which listen beside the boxes can use it too.
#pragma once

#include "artnet/engine/input_listener.h"

namespace zelexternals {

// A listener that covers no Port-Address (an empty window): it
// wants only what every listener gets, ArtPollReply or ArtTimeCode.
class NoPortListener : public zelartnet::InputListener {
public:
    zelartnet::PortWindow window() const override { return {}; }
    void deliver(const zelartnet::PacketArtOutput &, const zelartnet::DatagramSource &) override {}
};

}  // namespace zelexternals
