// A box's store, which its listener fills on the engine's I/O thread, and its
// link to the process's Art-Net engine (which registers that listener), made in
// that order, so that the listener has the store from its first datagram on.
#pragma once

#include "max_api.h"

#include <memory>
#include <new>
#include <string>

namespace zelexternals {

// `Link::connect(store, &error)` joins the engine, or returns null with the
// reason. False, with one console line, when the store or the link cannot be
// made: the box cannot work then. The first box of an engine also says here
// when another program shares the engine's port (`Link::takeSocketNotice`).
template <typename Store, typename Link>
bool connectToEngine(t_object *box, const char *storeName, std::shared_ptr<Store> &store,
                     std::unique_ptr<Link> &link) {
    try {
        store = std::make_shared<Store>();
    } catch (const std::bad_alloc &) {
        object_error(box, "cannot allocate the %s", storeName);
        return false;
    }
    std::string error;
    link = Link::connect(store, &error);
    if (!link) {
        object_error(box, "%s", error.c_str());
        return false;
    }
    const std::string notice = link->takeSocketNotice();
    if (!notice.empty()) object_warn(box, "%s", notice.c_str());
    return true;
}

}  // namespace zelexternals
