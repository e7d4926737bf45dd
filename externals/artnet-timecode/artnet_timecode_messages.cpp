// Messages, the generator's clock and the queue element of a
// zel.artnet.timecode box: `h m s f` (or `time h m s f`) sends one ArtTimeCode,
// `run 1` / `run 0` start and stop running timecode from the scheduler,
// `locate h m s f` says where it runs from; the queue element puts out the
// newest ArtTimeCode that arrived.
//
// Nothing here holds the box's lock while it calls an outlet: whatever is
// connected may send straight back into this box, from inside the outlet call.

#include "artnet_timecode.h"

#include "atom_text.h"
#include "destination_settings.h"
#include "number_setting.h"
#include "outlet_atoms.h"

#include "timecode_store.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

using zelartnet_timecode::Timecode;
using zelartnet_timecode::TimecodeType;

TimecodeType typeOf(const t_artnet_timecode *x) {
    return static_cast<TimecodeType>(x->type);
}

// With the lock held: the datagram for `time` in the box's type and stream
// (the master stream while the box listens to every stream).
zelartnet::TimecodeFrame outgoing(const t_artnet_timecode *x, const Timecode &time) {
    zelartnet::TimecodeFrame out;
    out.hours = static_cast<std::uint8_t>(time.hours);
    out.minutes = static_cast<std::uint8_t>(time.minutes);
    out.seconds = static_cast<std::uint8_t>(time.seconds);
    out.frames = static_cast<std::uint8_t>(time.frames);
    out.type = static_cast<std::uint8_t>(x->type);
    out.streamId = static_cast<std::uint8_t>(x->stream < 0 ? 0 : x->stream);
    return out;
}

void send(t_artnet_timecode *x, const zelartnet::TimecodeFrame &frame, const zelartnet::Destination &to) {
    x->link->sendArtTimecode(frame, to);
}

// Four whole numbers that make a time of the box's type, or false with one
// console line naming the message and what is wrong: nothing is sent then.
bool readTime(t_artnet_timecode *x, const char *selector, long argc, t_atom *argv, Timecode *time) {
    if (argc != 4 || !argv) {
        object_error(&x->header, "%s: needs 4 numbers, hours minutes seconds frames; got %ld", selector,
                     argc);
        return false;
    }
    double values[4] = {};
    for (int i = 0; i < 4; ++i) {
        if (!zelexternals::wholeNumberArgument(&x->header, selector, argv + i, &values[i])) return false;
    }
    TimecodeType type;
    {
        std::lock_guard<std::mutex> guard(x->mutex);
        type = typeOf(x);
    }
    // Each field's range first, on the number as given: a whole number of any
    // size is out of range, not "not whole", and only in range does it fit an int.
    std::string why;
    for (int i = 0; i < 4; ++i) {
        if (!zelartnet_timecode::fieldInRange(i, values[i], zelexternals::numberText(argv + i), type, &why)) {
            object_error(&x->header, "%s: %s in %s timecode", selector, why.c_str(),
                         zelartnet_timecode::typeName(type));
            return false;
        }
    }
    *time = Timecode{static_cast<int>(values[0]), static_cast<int>(values[1]), static_cast<int>(values[2]),
                     static_cast<int>(values[3])};
    if (!zelartnet_timecode::isValid(*time, type, &why)) {
        object_error(&x->header, "%s: %s in %s timecode", selector, why.c_str(),
                     zelartnet_timecode::typeName(type));
        return false;
    }
    return true;
}

void sendTime(t_artnet_timecode *x, const char *selector, long argc, t_atom *argv) {
    Timecode time;
    if (!readTime(x, selector, argc, argv, &time)) return;
    zelartnet::TimecodeFrame out;
    zelartnet::Destination to;
    {
        std::lock_guard<std::mutex> guard(x->mutex);
        if (x->closing) return;
        out = outgoing(x, time);
        to = zelexternals::destinationOf(x);
    }
    send(x, out, to);
}

void artnet_timecode_list(t_artnet_timecode *x, t_symbol *, long argc, t_atom *argv) {
    sendTime(x, "list", argc, argv);
}

void artnet_timecode_time(t_artnet_timecode *x, t_symbol *, long argc, t_atom *argv) {
    sendTime(x, "time", argc, argv);
}

// With the lock held: the time the generator would send next.
Timecode nextTime(const t_artnet_timecode *x) {
    const TimecodeGenerator &g = x->generator;
    if (!g.running || g.restart) return g.cue;
    return zelartnet_timecode::timeOfFrame(g.anchorIndex + g.next, typeOf(x));
}

// With the lock held: the next tick starts the schedule anew from the cue, at
// once.
void restartFromCue(t_artnet_timecode *x) {
    x->generator.restart = true;
    clock_fdelay(x->runClock, 0);
}

void artnet_timecode_run(t_artnet_timecode *x, t_symbol *, long argc, t_atom *argv) {
    if (argc <= 0 || !argv) {
        object_error(&x->header, "run: needs 1 or 0");
        return;
    }
    // Exactly 1 or 0, as an integer or a float (a toggle through arithmetic
    // gives 1.): 2, -1 or 0.9 is no command, and stopping on it, as any value
    // but 1 once did, would halt a show's timecode without a word.
    t_atom_long command = 0;
    if (!zelexternals::rangedArgument(&x->header, "run", argv, 0, 1, &command)) return;
    const bool on = command == 1;
    std::lock_guard<std::mutex> guard(x->mutex);
    if (x->closing || on == x->generator.running) return;
    if (on) {
        x->generator.running = true;
        restartFromCue(x);
    } else {
        // A later run goes on from the frame that was due next.
        x->generator.cue = nextTime(x);
        x->generator.running = false;
        clock_unset(x->runClock);
    }
}

void artnet_timecode_locate(t_artnet_timecode *x, t_symbol *, long argc, t_atom *argv) {
    Timecode time;
    if (!readTime(x, "locate", argc, argv, &time)) return;
    std::lock_guard<std::mutex> guard(x->mutex);
    if (x->closing) return;
    x->generator.cue = time;
    if (x->generator.running) restartFromCue(x);
}

void artnet_timecode_assist(t_artnet_timecode *, void *, long m, long a, char *s) {
    // 1 is the inlet, 2 an outlet; the host's buffer holds 512 bytes.
    const char *text = "h m s f: send one ArtTimeCode; run 1/0, locate h m s f, attributes";
    if (m == 2) {
        text = a == 0   ? "hours minutes seconds frames of the ArtTimeCode received"
               : a == 1 ? "its type: film, ebu, df or smpte"
                        : "its source: <ip> <stream>, source_overflow <count>";
    }
    std::snprintf(s, 512, "%s", text);
}

// Fits a time into a type that counts fewer frames, or leaves out the first
// two of some minutes: the nearest frame that exists.
Timecode fitTo(Timecode time, TimecodeType type) {
    const int fps = zelartnet_timecode::framesPerSecond(type);
    if (time.frames >= fps) time.frames = fps - 1;
    if (!zelartnet_timecode::isValid(time, type, nullptr)) time.frames = 2;
    return time;
}

}  // namespace

void artnet_timecode_type_changed(t_artnet_timecode *x, TimecodeType before) {
    TimecodeGenerator &g = x->generator;
    if (!g.running || g.restart) {
        g.cue = fitTo(g.cue, typeOf(x));
        return;
    }
    g.cue = fitTo(zelartnet_timecode::timeOfFrame(g.anchorIndex + g.next, before), typeOf(x));
    restartFromCue(x);
}

void artnet_timecode_tick(t_artnet_timecode *x) {
    zelartnet::TimecodeFrame out;
    zelartnet::Destination to;
    {
        std::lock_guard<std::mutex> guard(x->mutex);
        TimecodeGenerator &g = x->generator;
        if (x->closing || !g.running) return;
        const TimecodeType type = typeOf(x);
        const double period = zelartnet_timecode::frameMilliseconds(type);
        // Inside a clock's function the scheduler's time is the tick's due time.
        double now = 0;
        clock_getftime(&now);
        if (g.restart) {
            g.restart = false;
            g.anchorTime = now;
            g.anchorIndex = zelartnet_timecode::frameIndex(g.cue, type);
            g.next = 0;
        }
        // A scheduler that fell more than a frame behind catches up by going on
        // with the frame of now, not with a burst of stale ones.
        const auto due = static_cast<std::int64_t>(std::floor((now - g.anchorTime) / period + 1e-9));
        if (due > g.next) g.next = due;
        out = outgoing(x, zelartnet_timecode::timeOfFrame(g.anchorIndex + g.next, type));
        to = zelexternals::destinationOf(x);
        ++g.next;
        // Re-armed before the send, so that a send that throws does not stop
        // the frames after it.
        clock_fdelay(x->runClock, g.anchorTime + static_cast<double>(g.next) * period - now);
    }
    send(x, out, to);
}

void artnet_timecode_deliver(t_artnet_timecode *x) {
    x->delivery.run([x] {
        const double now = static_cast<double>(gettime());
        // The senders a second that is over held back, before anything newer.
        if (const std::uint64_t held = x->sources.takeHeldBack(now)) {
            t_atom count;
            atom_setlong(&count, static_cast<t_atom_long>(held));
            zelexternals::putAnything(x->sourceOutlet, "source_overflow", &count, 1);
        }
        zelartnet_timecode::ReceivedTimecode t;
        const bool taken = x->store->take(&t);
        // Only an admitted sender's address becomes a symbol.
        const bool announced = taken && x->sources.announce(t.address, now);
        if (x->sources.holdsBack()) {
            clock_fdelay(x->overflowClock, std::max(0.0, x->sources.secondEndsAt() - now));
        }
        if (!taken) return;
        const zelartnet::TimecodeFrame &f = t.frame;
        // Right to left, as Max's objects do: the source and the type are in
        // place when the time arrives.
        if (announced) {
            t_atom source[2];
            atom_setsym(&source[0], zelexternals::addressSymbol(t.address));
            atom_setlong(&source[1], f.streamId);
            zelexternals::putAnything(x->sourceOutlet, "source", source, 2);
        }
        if (f.type <= 3) {
            zelexternals::putAnything(
                x->typeOutlet, zelartnet_timecode::typeName(static_cast<TimecodeType>(f.type)), nullptr, 0);
        } else {
            // A type Art-Net does not define goes out as its number.
            zelexternals::putInt(x->typeOutlet, f.type);
        }
        const std::uint8_t fields[4] = {f.hours, f.minutes, f.seconds, f.frames};
        t_atom time[4];
        zelexternals::setLongs(time, fields, 4);
        zelexternals::putList(x->timeOutlet, time, 4);
    });
}

void artnet_timecode_overflow_due(t_artnet_timecode *x) {
    x->delivery.ask();
}

void artnet_timecode_refusals(t_artnet_timecode *x) {
    if (x->link) x->refusals.report(&x->header, *x->link);
}

void artnet_timecode_register_messages(t_class *c) {
    class_addmethod(c, zelexternals::asMethod<artnet_timecode_assist>(), "assist", A_CANT, 0);
    class_addmethod(c, zelexternals::asMethod<artnet_timecode_list>(), "list", A_GIMME, 0);
    class_addmethod(c, zelexternals::asMethod<artnet_timecode_time>(), "time", A_GIMME, 0);
    class_addmethod(c, zelexternals::asMethod<artnet_timecode_run>(), "run", A_GIMME, 0);
    class_addmethod(c, zelexternals::asMethod<artnet_timecode_locate>(), "locate", A_GIMME, 0);
}
