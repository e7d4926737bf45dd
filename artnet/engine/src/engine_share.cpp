#include "artnet/engine/engine_share.h"

#include "artnet/engine/art_net_core.h"
#include "artnet/engine/controller.h"

#include <boost/system/system_error.hpp>

namespace zelartnet {

EngineShare joinEngine() {
    EngineShare share;
    try {
        share.core = ArtNetCore::instance();
    } catch (const boost::system::system_error& e) {
        throw EngineSocketError(e.what());
    }
    share.controller = share.core->createController();
    return share;
}

std::shared_ptr<ArtNetCore> joinEngineAsListener(std::weak_ptr<InputListener> listener) {
    std::shared_ptr<ArtNetCore> core;
    try {
        core = ArtNetCore::instance();
    } catch (const boost::system::system_error& e) {
        throw EngineSocketError(e.what());
    }
    core->addInputListener(std::move(listener));
    return core;
}

void leaveEngine(std::shared_ptr<ArtNetCore>& core, std::shared_ptr<Controller>& controller) {
    controller.reset();
    if (core) core->removeExpired();
    core.reset();
}

}  // namespace zelartnet
