// The instance record of a zel.artnet.timecode box and the functions that work
// on it. The record is allocated by the host (which zeroes everything after the
// object header); the C++ members are constructed in place by
// artnet_timecode_new and destroyed by artnet_timecode_free.
//
// Threads: the engine's I/O thread only offers received timecode to the store,
// whose wake sets the queue element; what arrived leaves from the queue
// element, on the main thread. Messages and attributes arrive on the main
// thread; the generator's clock fires on the scheduler thread and sends from
// there. `mutex` serialises the settings and the generator's state between
// them and is never held across an outlet call.
#pragma once

#include "delivery_queue.h"
#include "destination_settings.h"
#include "engine_connection.h"
#include "max_api.h"
#include "refused_sends.h"
#include "timecode_frames.h"
#include "timecode_sources.h"

#include <cstdint>
#include <memory>
#include <mutex>

namespace zelartnet_timecode {
class TimecodeStore;
}  // namespace zelartnet_timecode

// The running timecode: frame `anchorIndex + n` goes out at scheduler time
// `anchorTime + n * frameMilliseconds(type)`, each time reckoned from the
// anchor, never from the previous frame, so that the rate does not drift.
struct TimecodeGenerator {
    bool running;
    bool restart;                      // the next tick takes its own due time as the anchor
    zelartnet_timecode::Timecode cue;  // where the next run (or restart) begins
    double anchorTime;                 // scheduler milliseconds
    std::int64_t anchorIndex;          // frame index of cue at the anchor
    std::int64_t next;                 // n of the next frame to go out
};

struct t_artnet_timecode {
    t_object header;
    std::shared_ptr<zelartnet_timecode::TimecodeStore> store;
    zelexternals::EngineLink link;
    std::mutex mutex;
    bool closing;                          // set when freeing begins: the clock neither sends nor re-arms
    t_clock *runClock;                     // the generator's next frame
    zelexternals::DeliveryQueue delivery;  // puts out what arrived
    TimecodeGenerator generator;
    void *timeOutlet;    // left: hours minutes seconds frames
    void *typeOutlet;    // middle: film, ebu, df or smpte
    void *sourceOutlet;  // right: source <ip> <stream>, source_overflow <count>
    // Which frames the deliveries put out with their source line, and the
    // clock that wakes a delivery to say how many new senders a second held
    // back, should no frame come by itself. Main thread.
    zelartnet_timecode::SourceAnnouncements sources;
    t_clock *overflowClock;
    // Says on the console when the system refuses the box's sends, and when
    // they go out again.
    zelexternals::RefusedSends refusals;

    // Attribute values, as the inspector reads them.
    t_atom_long type;
    t_atom_long stream;
    zelexternals::DestinationFields destination;
};

void *artnet_timecode_new(t_symbol *s, long argc, t_atom *argv);
void artnet_timecode_free(t_artnet_timecode *x);

void artnet_timecode_register_attributes(t_class *c);
void artnet_timecode_register_messages(t_class *c);

// The clock's function (scheduler thread).
void artnet_timecode_tick(t_artnet_timecode *x);
// The queue element's function (main thread).
void artnet_timecode_deliver(t_artnet_timecode *x);
// The overflow clock's function (scheduler thread): asks for a delivery.
void artnet_timecode_overflow_due(t_artnet_timecode *x);
// The refused sends' queue element (main thread).
void artnet_timecode_refusals(t_artnet_timecode *x);

// With the lock held: the type changed from `before`; a running generator goes
// on from the time it was about to send, in the new type's frames.
void artnet_timecode_type_changed(t_artnet_timecode *x, zelartnet_timecode::TimecodeType before);

constexpr t_atom_long ARTNET_TIMECODE_DEFAULT_TYPE = 3;  // SMPTE, 30 fps
