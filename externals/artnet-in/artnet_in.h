// The instance record of a zel.artnet.in box and the functions that work on it.
// The record is allocated by the host (which zeroes everything after the object
// header); the C++ members are constructed in place by artnet_in_new and
// destroyed by artnet_in_free.
//
// Threads: the engine's I/O thread only stores frames (universe_store.h); the
// box's queue element puts them out on the main thread, at most one delivery
// pending at a time. Handlers and accessors may run on the main or the scheduler
// thread; everything they share with the I/O thread lives in the store.
#pragma once

#include "announcement_budget.h"
#include "delivery_queue.h"
#include "engine_connection.h"
#include "max_api.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace zelartnet_in {
class UniverseStore;
struct Delivery;
}  // namespace zelartnet_in

struct t_artnet_in {
    t_object header;
    std::shared_ptr<zelartnet_in::UniverseStore> store;
    zelexternals::EngineLink link;
    // What one delivery puts out; used only inside the queue element's function.
    std::vector<zelartnet_in::Delivery> deliveries;
    zelexternals::DeliveryQueue delivery;
    void *dataOutlet;     // left: the channel values
    void *addressOutlet;  // middle: the Port-Address
    void *infoOutlet;     // right: "source", "source_overflow" and "stats"
    // The `source` lines of the main thread's deliveries, and the clock that
    // wakes a delivery to say how many senders a second held back, should
    // none come by itself.
    zelexternals::AnnouncementBudget announcements;
    t_clock *overflowClock;
    // Ends synchronous mode when no ArtSync came for 4 s (universe_store.h).
    t_clock *syncClock;

    // Attribute values, as the inspector reads them.
    t_atom_long net;
    t_atom_long subnet;
    t_atom_long universe;
    t_atom_long num_universes;
    char enabled;
    char changes_only;
    t_symbol *source_ip;
    char artsync;
};

void *artnet_in_new(t_symbol *s, long argc, t_atom *argv);
void artnet_in_free(t_artnet_in *x);

void artnet_in_register_attributes(t_class *c);
void artnet_in_register_messages(t_class *c);

// The queue element's function: puts out what the store has due.
void artnet_in_deliver(t_artnet_in *x);
// The overflow clock's function (scheduler thread): asks for a delivery.
void artnet_in_overflow_due(t_artnet_in *x);
// The sync clock's function (scheduler thread).
void artnet_in_sync_due(t_artnet_in *x);

// Universes taken from the store per delivery; more wait for the next one, so a
// large window never holds the main thread for long nor needs a large buffer.
constexpr std::size_t ARTNET_IN_UNIVERSES_PER_DELIVERY = 256;
