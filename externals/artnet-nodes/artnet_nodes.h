// The instance record of a zel.artnet.nodes box and the functions that work on
// it. The record is allocated by the host (which zeroes everything after the
// object header); the C++ members are constructed in place by artnet_nodes_new
// and destroyed by artnet_nodes_free.
//
// Threads: the engine's I/O thread only offers replies to the store; messages
// and attributes arrive on the main thread, the two clocks fire on the scheduler
// thread, where they only decide (end a gathering, close a poll interval) and
// set the queue element; every line leaves from the queue element, on the main
// thread, so that a long listing never holds up other boxes' clocks. `mutex`
// serialises the settings and the clocks' arming between them and is never held
// across an outlet call.
#pragma once

#include "delivery_queue.h"
#include "destination_settings.h"
#include "engine_connection.h"
#include "max_api.h"
#include "refused_sends.h"

#include <cstddef>
#include <memory>
#include <mutex>

namespace zelartnet_nodes {
class NodeStore;
}  // namespace zelartnet_nodes

struct t_artnet_nodes {
    t_object header;
    std::shared_ptr<zelartnet_nodes::NodeStore> store;
    zelexternals::EngineLink link;
    std::mutex mutex;
    bool closing;                          // set when freeing begins: clocks neither poll nor re-arm
    bool ready;                            // creation done: `auto` may poll
    t_clock *gatherClock;                  // ends a gathering that `bang` started
    t_clock *pollClock;                    // the next poll of `auto`
    zelexternals::DeliveryQueue delivery;  // puts out the store's waiting lines
    // Says on the console when the system refuses the box's polls, and when
    // they go out again.
    zelexternals::RefusedSends refusals;
    unsigned pollSeed;  // spreads the `auto` polls over 2.5 to 3 s
    void *outlet;

    // Attribute values, as the inspector reads them.
    t_atom_long timeout;
    char auto_poll;  // the attribute `auto`
    zelexternals::DestinationFields destination;
};

void *artnet_nodes_new(t_symbol *s, long argc, t_atom *argv);
void artnet_nodes_free(t_artnet_nodes *x);

void artnet_nodes_register_attributes(t_class *c);
void artnet_nodes_register_messages(t_class *c);

// The clocks' functions (scheduler thread).
void artnet_nodes_gather_end(t_artnet_nodes *x);
void artnet_nodes_poll_tick(t_artnet_nodes *x);
// The queue element's function (main thread).
void artnet_nodes_deliver(t_artnet_nodes *x);
// The refused polls' queue element (main thread).
void artnet_nodes_refusals(t_artnet_nodes *x);

// Starts or stops `auto` polling; the first poll goes out at once.
void artnet_nodes_set_auto(t_artnet_nodes *x, bool on);

// Art-Net's default wait for replies, and the interval of a controller's polls.
constexpr t_atom_long ARTNET_NODES_DEFAULT_TIMEOUT_MS = 3000;
constexpr double ARTNET_NODES_POLL_MIN_MS = 2500;
constexpr double ARTNET_NODES_POLL_MAX_MS = 3000;
// Lines put out per run of the queue element; more wait for the next run, so
// that a thousand nodes never hold the main thread for long.
constexpr std::size_t ARTNET_NODES_LINES_PER_DELIVERY = 64;
