// The instance record of a zel.artnet.controller box and the functions that
// work on it. The record is allocated by the host (which zeroes everything after
// the object header); the C++ members are constructed in place by
// artnet_controller_new and destroyed by artnet_controller_free.
#pragma once

#include "as_method.h"
#include "max_api.h"
#include "number_setting.h"

// The engine only through Boost-free headers: Max's headers define macros
// (`post`) that would rewrite Boost's.
#include "artnet/engine/controller.h"
#include "output_warnings.h"
#include "artnet/engine/engine_share.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// Output modes, the values of the `mode` attribute.
enum artnet_controller_mode : std::int32_t {
    ARTNET_MODE_ON_BANG = 0,
    ARTNET_MODE_ON_UPDATE = 1,
    ARTNET_MODE_ON_CHANGE = 2,
    ARTNET_MODE_AUTOMATIC = 3,
    ARTNET_MODE_FORCED_FRAMERATE = 4,
};

// The keep-alive period of mode "Automatic".
constexpr long ARTNET_KEEP_ALIVE_MS = 4000;

struct t_artnet_controller {
    t_object header;
    std::shared_ptr<zelartnet::ArtNetCore> core;
    std::shared_ptr<zelartnet::Controller> controller;
    t_clock *tickClock;
    void *sendOutlet;
    std::vector<std::uint8_t> channels;
    char enabled;
    // A full integer field read back by a custom getter, so that any integer the
    // setter stored (7, 300, -1, 2^40) reads back unchanged although the
    // attribute is declared "char", and so that reading it takes the instance lock.
    t_atom_long mode;
    double framerate;

    // Serialises every handler, accessor and tick of this box: messages and
    // attribute calls arrive on the main thread while the clock fires on the
    // scheduler thread. Never held across outlet_bang, because a patch may route
    // the outlet straight back into this box.
    std::mutex mutex;

    // Set under the lock when freeing begins: a tick already running on the
    // scheduler thread then neither sends nor re-arms the clock that is about
    // to be freed.
    bool closing;

    // Console warnings about outputs that did not wholly go out.
    zelartnet_controller::OutputWarnings outputWarnings;
    // When the box last said that channels given NaN were left as they were.
    zelexternals::OncePerSecond nanNotice;
    // Set from the engine's I/O thread when a destination refuses datagrams or
    // takes them again; reports that on the main thread.
    void *healthQelem;

    // Declared storage of the attributes whose values live in the Controller.
    // Their custom accessors never touch it; it only gives the declarations a
    // well-formed offset inside the record.
    t_atom_long controllerAttributeStorage;
};

void *artnet_controller_new(t_symbol *s, long argc, t_atom *argv);
void artnet_controller_free(t_artnet_controller *x);

// Registers the thirteen attributes on the class.
void artnet_controller_register_attributes(t_class *c);
// Registers the messages on the class.
void artnet_controller_register_messages(t_class *c);

// One output: the whole channel array through the Controller, then one bang.
// Does nothing while `enabled` is 0. Takes the lock itself.
void artnet_controller_output(t_artnet_controller *x);
// The clock callback; the mode setter runs it directly too. Takes the lock itself.
void artnet_controller_tick(t_artnet_controller *x);
// The health queue element: reports refused sends (and their end) on the console.
void artnet_controller_health(t_artnet_controller *x);

// The parts of output and tick that run under the lock. Each returns true when
// the caller must bang the outlet once it has released the lock.
bool artnet_controller_output_locked(t_artnet_controller *x);
bool artnet_controller_tick_locked(t_artnet_controller *x);

// Stores up to channels.size() numbers; with detectChange the result says
// whether any stored byte changed, without it the result is true once stored.
// A non-numeric atom among the stored ones stores nothing and returns false;
// the error text is then left in *error for the caller to report after
// releasing the lock. A NaN leaves its channel as it was, counted in *nan; a
// list of nothing but NaN stores nothing and returns false. Runs under the lock.
bool artnet_controller_store_list(t_artnet_controller *x, long argc, const t_atom *argv, bool detectChange,
                                  const char **error, zelexternals::NanChannels *nan);

// Whether input outputs at once, whether it is gated on change, whether the
// clock runs: the three rules every handler applies to the mode value.
inline bool artnet_controller_input_outputs(t_atom_long mode) {
    return mode != ARTNET_MODE_ON_BANG && mode != ARTNET_MODE_FORCED_FRAMERATE;
}
inline bool artnet_controller_input_gated(t_atom_long mode) {
    return mode == ARTNET_MODE_ON_CHANGE || mode == ARTNET_MODE_AUTOMATIC;
}
inline bool artnet_controller_clock_runs(t_atom_long mode) {
    return mode == ARTNET_MODE_AUTOMATIC || mode == ARTNET_MODE_FORCED_FRAMERATE;
}

extern const char *const ARTNET_ERROR_CHANNEL_INDEX;
extern const char *const ARTNET_ERROR_NON_NUMERIC;
