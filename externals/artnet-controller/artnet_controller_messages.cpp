// Messages, output and the clock of a zel.artnet.controller box.
//
// Every entry point locks the box, does its work and decides whether an output
// happened, releases the lock and only then bangs the outlet: whatever is
// connected to the outlet may send straight back into this box, from inside
// outlet_bang, on the same thread.

#include "artnet_controller.h"
#include "channel_value.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

using zelartnet_controller::channelValueFromFloat;
using zelartnet_controller::channelValueFromInteger;

const char *const ARTNET_ERROR_CHANNEL_INDEX = "Invalid channel index, greater than channel count";
const char *const ARTNET_ERROR_NON_NUMERIC = "Invalid input list, contains an non-numeric item";

namespace {

using Guard = std::lock_guard<std::mutex>;

void bang(t_artnet_controller *x) {
    outlet_bang(x->sendOutlet);
}

// What a handler says once it has released the lock: the index or list error,
// and the line about channels given NaN when one is due.
struct Said {
    const char *error = nullptr;
    std::string nanLine;
    void sayOn(t_artnet_controller *x) const {
        if (error) object_error(&x->header, "%s", error);
        if (!nanLine.empty()) object_error(&x->header, "%s", nanLine.c_str());
    }
};

// The caller holds the lock: the line for `nan`, if the box says one now.
void sayNan(t_artnet_controller *x, const zelexternals::NanChannels &nan, const char *message, Said *said) {
    if (nan.count() > 0 && x->nanNotice.due(static_cast<double>(gettime())))
        said->nanLine = nan.line(message);
}

// One channel's value as a message gives it: a byte, or NaN, which stands for
// no byte and leaves the channel as it was.
struct ChannelValue {
    bool nan;
    std::uint8_t byte;
};

ChannelValue fromInteger(t_atom_long value) {
    return {false, channelValueFromInteger(value)};
}
ChannelValue fromFloat(double value) {
    return {std::isnan(value), channelValueFromFloat(value)};
}

// Stores one channel value; the caller holds the lock. Returns whether a
// value was taken and *changed whether it differs from the one held; on a bad
// index or a NaN value nothing is stored and *said has what to say.
bool storeChannel(t_artnet_controller *x, const char *message, t_atom_long index, ChannelValue value,
                  bool *changed, Said *said) {
    if (index < 1 || static_cast<unsigned long long>(index) > x->channels.size()) {
        said->error = ARTNET_ERROR_CHANNEL_INDEX;
        return false;
    }
    if (value.nan) {
        zelexternals::NanChannels nan;
        nan.skip(static_cast<std::size_t>(index));
        sayNan(x, nan, message, said);
        return false;
    }
    std::uint8_t &slot = x->channels[static_cast<std::size_t>(index - 1)];
    *changed = slot != value.byte;
    slot = value.byte;
    return true;
}

// "channel", "int" and "float": store, then output by the mode rules. Input
// that stored nothing outputs nothing, in mode 1 too.
void channelInput(t_artnet_controller *x, const char *message, t_atom_long index, ChannelValue value) {
    Said said;
    bool output = false;
    {
        Guard guard(x->mutex);
        bool changed = false;
        if (storeChannel(x, message, index, value, &changed, &said) &&
            (changed || !artnet_controller_input_gated(x->mode)) &&
            artnet_controller_input_outputs(x->mode)) {
            output = artnet_controller_output_locked(x);
        }
    }
    said.sayOn(x);
    if (output) bang(x);
}

void artnet_controller_bang(t_artnet_controller *x) {
    artnet_controller_output(x);
}

void artnet_controller_int(t_artnet_controller *x, t_atom_long value) {
    channelInput(x, "int", 1, fromInteger(value));
}

void artnet_controller_float(t_artnet_controller *x, double value) {
    channelInput(x, "float", 1, fromFloat(value));
}

// Both arguments are integers by the time they arrive: Max converts what the
// patch gave (7.9 gives 7, and a NaN whatever Max makes of it) before the call.
void artnet_controller_channel(t_artnet_controller *x, t_atom_long index, t_atom_long value) {
    channelInput(x, "channel", index, fromInteger(value));
}

void artnet_controller_setchannel(t_artnet_controller *x, t_atom_long index, t_atom_long value) {
    Said said;
    {
        Guard guard(x->mutex);
        bool changed = false;
        storeChannel(x, "setchannel", index, fromInteger(value), &changed, &said);
    }
    said.sayOn(x);
}

void artnet_controller_list(t_artnet_controller *x, t_symbol *, long argc, t_atom *argv) {
    Said said;
    bool output = false;
    {
        Guard guard(x->mutex);
        zelexternals::NanChannels nan;
        const bool mayOutput = artnet_controller_store_list(
            x, argc, argv, artnet_controller_input_gated(x->mode), &said.error, &nan);
        sayNan(x, nan, "list", &said);
        if (mayOutput && artnet_controller_input_outputs(x->mode)) {
            output = artnet_controller_output_locked(x);
        }
    }
    said.sayOn(x);
    if (output) bang(x);
}

void artnet_controller_set(t_artnet_controller *x, t_symbol *, long argc, t_atom *argv) {
    Said said;
    {
        Guard guard(x->mutex);
        zelexternals::NanChannels nan;
        artnet_controller_store_list(x, argc, argv, false, &said.error, &nan);
        sayNan(x, nan, "set", &said);
    }
    said.sayOn(x);
}

void artnet_controller_assist(t_artnet_controller *, void *, long m, long, char *s) {
    // The host's buffer holds 512 bytes.
    std::snprintf(s, 512, "%s", m == ASSIST_INLET ? "zel.artnet.controller" : "bang on packet send");
}

}  // namespace

bool artnet_controller_store_list(t_artnet_controller *x, long argc, const t_atom *argv, bool detectChange,
                                  const char **error, zelexternals::NanChannels *nan) {
    const std::size_t n = argc <= 0 ? 0 : std::min(static_cast<std::size_t>(argc), x->channels.size());
    for (std::size_t i = 0; i < n; ++i) {
        const long type = atom_gettype(argv + i);
        if (type != A_LONG && type != A_FLOAT) {
            *error = ARTNET_ERROR_NON_NUMERIC;
            return false;
        }
    }
    bool changed = false;
    for (std::size_t i = 0; i < n; ++i) {
        const t_atom *a = argv + i;
        const ChannelValue value =
            atom_gettype(a) == A_LONG ? fromInteger(atom_getlong(a)) : fromFloat(atom_getfloat(a));
        if (value.nan) {
            nan->skip(i + 1);
            continue;
        }
        changed = changed || x->channels[i] != value.byte;
        x->channels[i] = value.byte;
    }
    if (detectChange) return changed;
    // A list of NaN alone takes nothing, and an empty one is taken as ever.
    return n == 0 || nan->count() < n;
}

namespace {

// One Controller::send of the whole array, and what it could not put out said
// on the console. Posting takes no lock of this box and calls nothing back.
void sendChannels(t_artnet_controller *x) {
    // The setting the warnings are about; the fields are not validated, and
    // warnings compare the start only with earlier ones.
    const auto first = static_cast<std::uint32_t>(x->controller->outputWindow().first());
    const zelartnet::Controller::SendReport report =
        x->controller->send(x->channels.data(), x->channels.size());
    for (const std::string &line :
         x->outputWarnings.afterOutput(report, first, static_cast<double>(gettime()))) {
        object_warn(&x->header, "%s", line.c_str());
    }
}

}  // namespace

bool artnet_controller_output_locked(t_artnet_controller *x) {
    if (x->enabled != 1) return false;
    sendChannels(x);
    return true;
}

void artnet_controller_output(t_artnet_controller *x) {
    bool output;
    {
        Guard guard(x->mutex);
        output = artnet_controller_output_locked(x);
    }
    if (output) bang(x);
}

bool artnet_controller_tick_locked(t_artnet_controller *x) {
    // A tick that finds output off does not re-arm: timed output then stays
    // stopped until the mode is set again.
    if (x->closing || x->enabled != 1) return false;
    // Re-armed before the output and the bang: a send that throws then leaves
    // the timed output running, and a patch reacting to the bang (say, by
    // setting another mode, which unsets the clock) has the last word.
    if (x->mode == ARTNET_MODE_AUTOMATIC) {
        clock_delay(x->tickClock, ARTNET_KEEP_ALIVE_MS);
    } else if (x->mode == ARTNET_MODE_FORCED_FRAMERATE) {
        // The clip filter keeps framerate at 0.001 or more; the guard only
        // keeps a record that was never set from dividing by zero.
        const double rate = x->framerate > 0.0 ? x->framerate : 0.001;
        clock_fdelay(x->tickClock, 1000.0 / rate);
    }
    sendChannels(x);
    return true;
}

void artnet_controller_tick(t_artnet_controller *x) {
    bool output;
    {
        Guard guard(x->mutex);
        output = artnet_controller_tick_locked(x);
    }
    if (output) bang(x);
}

void artnet_controller_health(t_artnet_controller *x) {
    std::vector<zelartnet_controller::OutputWarnings::HealthLine> lines;
    {
        Guard guard(x->mutex);
        if (x->closing || !x->controller) return;
        lines =
            x->outputWarnings.afterSendHealth(x->controller->sendHealth(), static_cast<double>(gettime()));
    }
    for (const auto &line : lines) {
        if (line.error) {
            object_error(&x->header, "%s", line.text.c_str());
        } else {
            object_post(&x->header, "%s", line.text.c_str());
        }
    }
}

void artnet_controller_register_messages(t_class *c) {
    class_addmethod(c, zelexternals::asMethod<artnet_controller_assist>(), "assist", A_CANT, 0);
    class_addmethod(c, zelexternals::asMethod<artnet_controller_bang>(), "bang", 0);
    class_addmethod(c, zelexternals::asMethod<artnet_controller_list>(), "list", A_GIMME, 0);
    class_addmethod(c, zelexternals::asMethod<artnet_controller_int>(), "int", A_LONG, 0);
    class_addmethod(c, zelexternals::asMethod<artnet_controller_float>(), "float", A_FLOAT, 0);
    class_addmethod(c, zelexternals::asMethod<artnet_controller_set>(), "set", A_GIMME, 0);
    class_addmethod(c, zelexternals::asMethod<artnet_controller_channel>(), "channel", A_LONG, A_LONG, 0);
    class_addmethod(c, zelexternals::asMethod<artnet_controller_setchannel>(), "setchannel", A_LONG, A_LONG,
                    0);
}
