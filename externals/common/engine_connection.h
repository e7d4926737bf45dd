// A listening box's store, which its listener fills on the engine's I/O thread,
// and its share of the process's Art-Net engine, with that listener registered
// on it. The store comes first, so that the box's settings are in it before the
// engine can offer anything; the share last.
//
// The engine's share is ListenerShare itself (engine_share.h, Boost-free); the
// box's listener is a small class of the box, made from the store, that turns
// what the engine delivers into the store's plain values.
#pragma once

#include "delivery_queue.h"
#include "max_api.h"
#include "no_port_listener.h"

#include "artnet/engine/engine_share.h"
#include "artnet/engine/input_listener.h"

#include <memory>
#include <new>
#include <string>

namespace zelexternals {

using EngineLink = std::unique_ptr<zelartnet::ListenerShare>;

// The base of a box's listener: the store it fills, which it keeps alive for a
// delivery that is still running on the I/O thread when the box goes.
template <typename Store, typename Base = zelartnet::InputListener>
class StoreListener : public Base {
public:
    explicit StoreListener(std::shared_ptr<Store> store) : store_(std::move(store)) {}

protected:
    const std::shared_ptr<Store> store_;
};

// What the first box of an engine says when another program shares the
// engine's port; nothing for the others.
inline void postSocketNotice(t_object *box, zelartnet::ArtNetCore &core) {
    const std::string notice = zelartnet::takeSocketNotice(core);
    if (!notice.empty()) object_warn(box, "%s", notice.c_str());
}

// False, with one console line, when the store cannot be made: the box cannot
// work then.
template <typename Store>
bool makeStore(t_object *box, const char *storeName, std::shared_ptr<Store> &store) {
    try {
        store = std::make_shared<Store>();
        return true;
    } catch (const std::bad_alloc &) {
        object_error(box, "cannot allocate the %s", storeName);
        return false;
    }
}

// The end of freeing a listening box, once nothing can set its queue any
// more: the queue element goes, then the share of the engine (the last box's
// release ends the engine: its socket and both its threads), then the store.
template <typename Box>
void closeListeningBox(Box *x) {
    x->delivery.close();
    x->link.reset();
    x->store.reset();
}

// Joins (or starts) the engine with a `Listener(store)` registered. False, with
// the engine's reason on the console, when it cannot start. The first box of an
// engine also says here when another program shares the engine's port.
template <typename Listener, typename Store>
bool connectToEngine(t_object *box, const std::shared_ptr<Store> &store, EngineLink &link) {
    std::string error;
    link = zelartnet::ListenerShare::join(std::make_shared<Listener>(store), error);
    if (!link) {
        object_error(box, "%s", error.c_str());
        return false;
    }
    postSocketNotice(box, link->core());
    return true;
}

// The end of the setup of a box whose store wakes its delivery queue: the
// box's arguments over its defaults, then the wake, then the engine, so that
// the first datagram already finds the box's settings and its queue.
template <typename Listener, typename Box>
bool startListening(Box *x, long argc, t_atom *argv) {
    attr_args_process(x, static_cast<short>(argc), argv);
    x->store->setWake(DeliveryQueue::wake, &x->delivery);
    return connectToEngine<Listener>(&x->header, x->store, x->link);
}

// The first step of freeing such a box: no wake after this, so the queue
// element can go; a delivery running on the I/O thread may still finish into
// the store, which the listener keeps alive.
template <typename Box>
void stopWaking(Box *x) {
    if (x->store) x->store->setWake(nullptr, nullptr);
}

}  // namespace zelexternals
