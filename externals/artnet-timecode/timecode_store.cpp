#include "timecode_store.h"

namespace zelartnet_timecode {

void TimecodeStore::setWake(Wake wake, void *argument) {
    std::lock_guard<std::mutex> guard(mutex_);
    wake_ = wake;
    wakeArgument_ = argument;
}

void TimecodeStore::offer(const ReceivedTimecode &timecode) {
    const int filter = filter_.load();
    if (filter >= 0 && timecode.frame.streamId != filter) return;
    std::lock_guard<std::mutex> guard(mutex_);
    latest_ = timecode;
    // Under the lock, so that setWake(nullptr) waits for a wake that is running.
    if (!waiting_) {
        waiting_ = true;
        if (wake_) wake_(wakeArgument_);
    }
}

bool TimecodeStore::take(ReceivedTimecode *timecode) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (!waiting_) return false;
    *timecode = latest_;
    waiting_ = false;
    return true;
}

}  // namespace zelartnet_timecode
