// The newest ArtTimeCode of a zel.artnet.timecode box's stream, from the
// engine's I/O thread to the main thread: a newer one overwrites one that has
// not gone out, since a patch that follows timecode wants the time now, not a
// backlog. The first offer after a take asks for one delivery (the wake
// function).
//
// Knows nothing of the engine or of Max: every call takes plain values. All
// members are safe to call from any thread.
#pragma once

#include "artnet/engine/engine_share.h"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace zelartnet_timecode {

// One ArtTimeCode as it arrived: the fields as they travel (a sender may put
// anything in them) and where it came from.
struct ReceivedTimecode {
    zelartnet::TimecodeFrame frame;
    std::uint32_t address = 0;  // host byte order
};

class TimecodeStore {
public:
    using Wake = void (*)(void *);

    // Null turns the wake off: after the call no wake runs.
    void setWake(Wake wake, void *argument);
    // -1: every stream; 0 to 255: that one only.
    void setStreamFilter(int stream) { filter_.store(stream); }

    // I/O thread.
    void offer(const ReceivedTimecode &timecode);
    // Main thread: the waiting one, if any.
    bool take(ReceivedTimecode *timecode);

private:
    std::mutex mutex_;
    std::atomic<int> filter_{0};
    ReceivedTimecode latest_;
    bool waiting_ = false;
    Wake wake_ = nullptr;
    void *wakeArgument_ = nullptr;
};

}  // namespace zelartnet_timecode
