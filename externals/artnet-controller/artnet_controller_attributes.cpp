// The fourteen attributes of zel.artnet.controller: declaration, clip filters,
// inspector metadata and the accessors.
//
// Eleven of them keep their value in the box's Controller. They are declared as
// offset attributes like the others (the inspector wants a declared type) and
// get a custom getter and setter; the declared storage is never used.

#include "artnet_controller.h"
#include "atom_text.h"
#include "attribute_table.h"
#include "destination_settings.h"
#include "number_setting.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <string>

namespace {

using Guard = std::lock_guard<std::mutex>;

constexpr t_atom_long channelsPerUniverse = 512;
constexpr t_atom_long maxUniverses = 32512;
constexpr t_atom_long maxChannels = maxUniverses * channelsPerUniverse;

using zelexternals::hasValue;

using zelexternals::clampedSetting;
using zelexternals::integerSetting;
using zelexternals::numberSetting;
using zelexternals::onOffSetting;

t_max_err returnLong(long *argc, t_atom **argv, t_atom_long value) {
    char alloc = 0;
    if (atom_alloc(argc, argv, &alloc) != MAX_ERR_NONE) return MAX_ERR_GENERIC;
    atom_setlong(*argv, value);
    return MAX_ERR_NONE;
}

t_max_err returnSym(long *argc, t_atom **argv, t_symbol *value) {
    char alloc = 0;
    if (atom_alloc(argc, argv, &alloc) != MAX_ERR_NONE) return MAX_ERR_GENERIC;
    atom_setsym(*argv, value);
    return MAX_ERR_NONE;
}

void grey(t_artnet_controller *x, const char *name, bool disabled) {
    object_attr_setdisabled(&x->header, gensym(name), disabled ? 1 : 0);
}

// Resizing keeps the values that remain; added channels start at 0.
t_max_err resizeChannels(t_artnet_controller *x, t_atom_long count) {
    try {
        x->channels.resize(static_cast<std::size_t>(count), 0);
        x->controller->channelCount = static_cast<std::int32_t>(count);
        x->controller->announceSettings();
    } catch (const std::bad_alloc &) {
        // Both stay as they were, so the array and the Controller still agree.
        object_error(&x->header, "cannot allocate %ld channels", static_cast<long>(count));
        return MAX_ERR_OUT_OF_MEM;
    }
    return MAX_ERR_NONE;
}

// --- fields of the Controller ---------------------------------------------

// Attributes that only read and write one field of the box's Controller, under
// the box's lock.
template <std::int32_t zelartnet::Controller::*Field>
t_max_err integerFieldGet(t_artnet_controller *x, void *, long *argc, t_atom **argv) {
    Guard guard(x->mutex);
    return returnLong(argc, argv, (*x->controller).*Field);
}
template <std::int32_t zelartnet::Controller::*Field>
t_max_err integerFieldSet(t_artnet_controller *x, void *attr, long argc, t_atom *argv) {
    t_atom_long value = 0;
    if (!integerSetting(&x->header, attr, argc, argv, &value)) return MAX_ERR_NONE;
    Guard guard(x->mutex);
    (*x->controller).*Field = static_cast<std::int32_t>(value);
    x->controller->announceSettings();
    return MAX_ERR_NONE;
}

template <bool zelartnet::Controller::*Field>
t_max_err onOffFieldGet(t_artnet_controller *x, void *, long *argc, t_atom **argv) {
    Guard guard(x->mutex);
    return returnLong(argc, argv, (*x->controller).*Field ? 1 : 0);
}
template <bool zelartnet::Controller::*Field>
t_max_err onOffFieldSet(t_artnet_controller *x, void *attr, long argc, t_atom *argv) {
    bool on = false;
    if (!onOffSetting(&x->header, attr, argc, argv, &on)) return MAX_ERR_NONE;
    Guard guard(x->mutex);
    (*x->controller).*Field = on;
    return MAX_ERR_NONE;
}

// --- size ----------------------------------------------------------------

t_max_err num_universes_get(t_artnet_controller *x, void *, long *argc, t_atom **argv) {
    Guard guard(x->mutex);
    const t_atom_long count = x->controller->channelCount;
    return returnLong(argc, argv, (count + channelsPerUniverse - 1) / channelsPerUniverse);
}
t_max_err num_universes_set(t_artnet_controller *x, void *attr, long argc, t_atom *argv) {
    // The host's clip filter bounds the sizes already; the setter bounds them
    // again because a wrong size here would be a wrong allocation, not a wrong
    // setting.
    t_atom_long universes = 0;
    if (!clampedSetting(&x->header, attr, argc, argv, 1, maxUniverses, &universes)) return MAX_ERR_NONE;
    Guard guard(x->mutex);
    return resizeChannels(x, universes * channelsPerUniverse);
}

t_max_err num_channels_get(t_artnet_controller *x, void *, long *argc, t_atom **argv) {
    Guard guard(x->mutex);
    return returnLong(argc, argv, x->controller->channelCount);
}
t_max_err num_channels_set(t_artnet_controller *x, void *attr, long argc, t_atom *argv) {
    t_atom_long channels = 0;
    if (!clampedSetting(&x->header, attr, argc, argv, 1, maxChannels, &channels)) return MAX_ERR_NONE;
    Guard guard(x->mutex);
    return resizeChannels(x, channels);
}

// --- destination ---------------------------------------------------------

t_max_err unicast_get(t_artnet_controller *x, void *, long *argc, t_atom **argv) {
    Guard guard(x->mutex);
    return returnLong(argc, argv, x->controller->unicast ? 1 : 0);
}
t_max_err unicast_set(t_artnet_controller *x, void *attr, long argc, t_atom *argv) {
    bool on = false;
    if (!onOffSetting(&x->header, attr, argc, argv, &on)) return MAX_ERR_NONE;
    {
        Guard guard(x->mutex);
        x->controller->unicast = on;
    }
    zelexternals::greyDestination(&x->header, on);
    return MAX_ERR_NONE;
}

t_max_err unicast_ip_get(t_artnet_controller *x, void *, long *argc, t_atom **argv) {
    std::string text;
    {
        Guard guard(x->mutex);
        text = x->controller->unicastAddress.toString();
    }
    return returnSym(argc, argv, gensym(text.c_str()));
}
t_max_err unicast_ip_set(t_artnet_controller *x, void *, long argc, t_atom *argv) {
    std::string text;
    zelengine::Ipv4Address address;
    if (!hasValue(argc, argv) || !zelexternals::addressSetting(&x->header, argv, &text, &address)) {
        return MAX_ERR_NONE;
    }
    Guard guard(x->mutex);
    x->controller->unicastAddress = address;
    return MAX_ERR_NONE;
}

// --- output --------------------------------------------------------------

// `enabled` and `framerate` live in the record and are written under the lock
// from either host thread, so they are read under it too: the host's own getter
// would read the field unguarded.
t_max_err enabled_get(t_artnet_controller *x, void *, long *argc, t_atom **argv) {
    Guard guard(x->mutex);
    return returnLong(argc, argv, x->enabled);
}
t_max_err enabled_set(t_artnet_controller *x, void *attr, long argc, t_atom *argv) {
    bool on = false;
    if (!onOffSetting(&x->header, attr, argc, argv, &on)) return MAX_ERR_NONE;
    // Neither starts nor stops the clock: a running clock stops at its next
    // tick, and only setting the mode starts it again.
    Guard guard(x->mutex);
    x->enabled = on ? 1 : 0;
    return MAX_ERR_NONE;
}

t_max_err blackout_get(t_artnet_controller *x, void *, long *argc, t_atom **argv) {
    Guard guard(x->mutex);
    return returnLong(argc, argv, x->controller->blackout ? 1 : 0);
}
t_max_err blackout_set(t_artnet_controller *x, void *attr, long argc, t_atom *argv) {
    bool on = false;
    if (!onOffSetting(&x->header, attr, argc, argv, &on)) return MAX_ERR_NONE;
    bool output = false;
    {
        Guard guard(x->mutex);
        x->controller->blackout = on;
        if (artnet_controller_input_outputs(x->mode)) output = artnet_controller_output_locked(x);
    }
    if (output) outlet_bang(x->sendOutlet);
    return MAX_ERR_NONE;
}

t_max_err mode_get(t_artnet_controller *x, void *, long *argc, t_atom **argv) {
    Guard guard(x->mutex);
    return returnLong(argc, argv, x->mode);
}
t_max_err mode_set(t_artnet_controller *x, void *attr, long argc, t_atom *argv) {
    // Stored whole, so that what reads back is what decides: a value past 32
    // bits is no mode, rather than a mode by its low bits.
    t_atom_long mode = 0;
    if (!integerSetting(&x->header, attr, argc, argv, &mode)) return MAX_ERR_NONE;
    // Greyed first: an output below that throws leaves the inspector right.
    grey(x, "framerate", mode != ARTNET_MODE_FORCED_FRAMERATE);
    bool output = false;
    {
        Guard guard(x->mutex);
        x->mode = mode;
        if (artnet_controller_clock_runs(mode)) {
            // Outputs now and arms (or moves) the pending tick.
            output = artnet_controller_tick_locked(x);
        } else {
            clock_unset(x->tickClock);
        }
    }
    if (output) outlet_bang(x->sendOutlet);
    return MAX_ERR_NONE;
}

t_max_err framerate_get(t_artnet_controller *x, void *, long *argc, t_atom **argv) {
    char alloc = 0;
    if (atom_alloc(argc, argv, &alloc) != MAX_ERR_NONE) return MAX_ERR_GENERIC;
    Guard guard(x->mutex);
    atom_setfloat(*argv, x->framerate);
    return MAX_ERR_NONE;
}
t_max_err framerate_set(t_artnet_controller *x, void *attr, long argc, t_atom *argv) {
    double rate = 0;
    if (!numberSetting(&x->header, attr, argc, argv, &rate)) return MAX_ERR_NONE;
    // A pending tick keeps its time; the new period applies from its re-arm.
    Guard guard(x->mutex);
    x->framerate = rate;
    return MAX_ERR_NONE;
}

// --- declaration ---------------------------------------------------------

using AttributeDeclaration = zelexternals::AttributeDeclaration<t_artnet_controller>;

using zelartnet::Controller;
constexpr std::size_t storage = offsetof(t_artnet_controller, controllerAttributeStorage);

const char *const modeNames =
    "\"On Bang Only\" \"On Update Only\" \"On Change Only\" \"Automatic\" \"Forced Framerate\"";

using zelexternals::atEdge;

const AttributeDeclaration attributes[] = {
    {"universe", "char", "Start Universe", nullptr, true, 0, 15, storage,
     atEdge<integerFieldGet<&Controller::startUniverse>>,
     atEdge<integerFieldSet<&Controller::startUniverse>>},
    {"subnet", "char", "Start Sub-Net", nullptr, true, 0, 15, storage,
     atEdge<integerFieldGet<&Controller::startSubnet>>, atEdge<integerFieldSet<&Controller::startSubnet>>},
    {"net", "char", "Start Net", nullptr, true, 0, 127, storage,
     atEdge<integerFieldGet<&Controller::startNet>>, atEdge<integerFieldSet<&Controller::startNet>>},
    {"num_universes", "atom_long", "Universe Count", nullptr, true, 1, 32512, storage,
     atEdge<num_universes_get>, atEdge<num_universes_set>},
    {"num_channels", "atom_long", "Channel Count", nullptr, true, 1, 16646144, storage,
     atEdge<num_channels_get>, atEdge<num_channels_set>},
    {"unicast", "char", "Unicast Mode", "onoff", false, 0, 0, storage, atEdge<unicast_get>,
     atEdge<unicast_set>},
    {"unicast_ip", "symbol", "Unicast IP", nullptr, false, 0, 0, storage, atEdge<unicast_ip_get>,
     atEdge<unicast_ip_set>},
    {"alt_broadcast_ip", "char", "Alternate Broadcast IP", "onoff", false, 0, 0, storage,
     atEdge<onOffFieldGet<&Controller::altBroadcast>>, atEdge<onOffFieldSet<&Controller::altBroadcast>>},
    {"enabled", "char", "Output Enabled", "onoff", false, 0, 0, offsetof(t_artnet_controller, enabled),
     atEdge<enabled_get>, atEdge<enabled_set>},
    {"blackout", "char", "Blackout Enabled", "onoff", false, 0, 0, storage, atEdge<blackout_get>,
     atEdge<blackout_set>},
    {"sync_universes", "char", "Sync Universes", "onoff", false, 0, 0, storage,
     atEdge<onOffFieldGet<&Controller::syncUniverses>>, atEdge<onOffFieldSet<&Controller::syncUniverses>>},
    {"mode", "char", "Output Mode", "enumindex", false, 0, 0, offsetof(t_artnet_controller, mode),
     atEdge<mode_get>, atEdge<mode_set>, modeNames},
    {"framerate", "float64", "Forced Framerate", nullptr, true, 0.001, 44,
     offsetof(t_artnet_controller, framerate), atEdge<framerate_get>, atEdge<framerate_set>},
    {"artsync", "char", "ArtSync After Each Output", "onoff", false, 0, 0, storage,
     atEdge<onOffFieldGet<&Controller::artSync>>, atEdge<onOffFieldSet<&Controller::artSync>>},
};

}  // namespace

void artnet_controller_register_attributes(t_class *c) {
    zelexternals::declareAttributes(c, attributes);
}
