// Clocks and the scheduler thread, in virtual or real time.
#include "internal.h"

#include <cmath>

using maxhost::HostAccess;
using maxhost::TimeMode;

namespace maxhost {
namespace detail {

namespace {
// A clock whose due time lies this far behind the wall clock is re-based on the
// wall clock instead of firing in a burst to catch up.
constexpr double kMaxLagMs = 1000.0;
}  // namespace

Scheduler::Scheduler() : real_base_(std::chrono::steady_clock::now()) {
    // The new thread starts by locking mu_, so holding it here ensures that id_ is set before loop
    // goes any further.
    std::unique_lock<std::mutex> lk(mu_);
    thread_ = std::thread([this] { loop(); });
    id_ = thread_.get_id();
}

Scheduler::~Scheduler() {
    stop();
}

// Can be called again, as the destructor does. A task or callback in progress is completed, then
// the thread ends; clocks still armed do not fire.
void Scheduler::stop() {
    {
        std::lock_guard<std::mutex> lk(mu_);
        if (stop_) return;
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

// Counts on from real_base_ms_, the time reached when real time was switched on.
double Scheduler::real_now_locked() const {
    const auto elapsed = std::chrono::steady_clock::now() - real_base_;
    return real_base_ms_ + std::chrono::duration<double, std::milli>(elapsed).count();
}

double Scheduler::now_locked() const {
    if (mode_ == TimeMode::virtual_time) return vnow_;
    // A callback that re-arms its clock counts from its own due time, so periodic
    // clocks keep their period exactly, fractions of a millisecond included.
    if (firing_ && std::this_thread::get_id() == id_) return firing_due_;
    return real_now_locked();
}

double Scheduler::now() const {
    std::lock_guard<std::mutex> lk(mu_);
    return now_locked();
}

// Arming an armed clock moves it, so a clock is in the queue at most once.
void Scheduler::arm(t_clock *c, double delay_ms) {
    if (!c) return;
    {
        std::lock_guard<std::mutex> lk(mu_);
        // The entry is found by its old due time and sequence number, so it must be erased before
        // either changes.
        if (c->armed) queue_.erase(Key{c->due, c->seq, c});
        if (!(delay_ms >= 0)) delay_ms = 0;  // negative and NaN fire as soon as possible
        // In a real-time callback now_locked gives the clock's own due time: one due at 10.5 that
        // re-arms for 10.5 gets 21.0, however late it ran.
        c->due = now_locked() + delay_ms;
        // Clocks with equal due times fire in the order they were armed.
        c->seq = ++seq_;
        c->armed = true;
        queue_.insert(Key{c->due, c->seq, c});
    }
    wake_.notify_all();
}

// Does not stop a callback that has already begun, nor wait for it.
void Scheduler::unset(t_clock *c) {
    if (!c) return;
    std::lock_guard<std::mutex> lk(mu_);
    if (c->armed) queue_.erase(Key{c->due, c->seq, c});
    c->armed = false;
}

void Scheduler::free_clock(t_clock *c) {
    if (!c) return;
    std::unique_lock<std::mutex> lk(mu_);
    if (c->armed) queue_.erase(Key{c->due, c->seq, c});
    c->armed = false;
    if (firing_ == c) {
        if (std::this_thread::get_id() == id_) {
            // Freed from inside its own callback: the scheduler deletes it on return.
            c->free_pending = true;
            return;
        }
        // Waits for a callback running on the scheduler thread, because the owner is often freed
        // right after its clock.
        done_.wait(lk, [&] { return firing_ != c; });
        // The callback may have re-armed the clock while we waited for it.
        if (c->armed) queue_.erase(Key{c->due, c->seq, c});
        c->armed = false;
    }
    c->header.o_magic = kMagicFreed;
    delete c;
}

// Entered and left with lk held, but releases it around the callback, which may arm, unset or free
// clocks. Other state may therefore have changed when it returns.
void Scheduler::fire(std::unique_lock<std::mutex> &lk, t_clock *c) {
    queue_.erase(queue_.begin());
    c->armed = false;
    firing_ = c;
    firing_due_ = c->due;
    lk.unlock();
    try {
        if (c->fn) reinterpret_cast<void (*)(void *)>(reinterpret_cast<void (*)()>(c->fn))(c->owner);
    } catch (...) {
        object_error(nullptr, "a clock callback threw an exception");
    }
    lk.lock();
    firing_ = nullptr;
    // free_clock left the deletion to this point because the clock was still in use.
    if (c->free_pending) {
        c->header.o_magic = kMagicFreed;
        delete c;
    }
    // done_ is shared by free_clock, run and advance, so all waiters are woken and each tests its
    // own condition.
    done_.notify_all();
}

// Does one thing per turn and then starts over, so a waiting task runs before the next clock and a
// stop or mode change is noticed between callbacks.
void Scheduler::loop() {
    std::unique_lock<std::mutex> lk(mu_);
    while (!stop_) {
        if (!tasks_.empty()) {
            Task *t = tasks_.front();
            tasks_.pop_front();
            lk.unlock();
            try {
                (*t->fn)();
            } catch (...) {
                // Kept so that run can rethrow it in the thread that asked for the task.
                t->error = std::current_exception();
            }
            lk.lock();
            // The task lives on the stack of the waiting run call, so it must not be touched once
            // the lock is released after this.
            t->done = true;
            done_.notify_all();
            continue;
        }
        if (mode_ == TimeMode::virtual_time) {
            if (advancing_) {
                // A clock due exactly at the target still fires: from 0, advance(10) runs a clock
                // with a period of 5 at 5 and at 10.
                if (!queue_.empty() && std::get<0>(*queue_.begin()) <= target_) {
                    t_clock *c = std::get<2>(*queue_.begin());
                    // A clock that was already overdue when the mode changed to virtual time must
                    // not turn time back.
                    if (c->due > vnow_) vnow_ = c->due;
                    fire(lk, c);
                    continue;
                }
                vnow_ = target_;
                advancing_ = false;
                done_.notify_all();
                continue;
            }
            // Virtual time stands still between calls of advance, so armed clocks just wait here.
            wake_.wait(lk);
            continue;
        }
        if (!queue_.empty()) {
            t_clock *c = std::get<2>(*queue_.begin());
            const double now = real_now_locked();
            if (c->due <= now) {
                if (now - c->due > kMaxLagMs) {
                    // Move it to now, keeping it first among equals by its sequence number.
                    queue_.erase(queue_.begin());
                    c->due = now;
                    queue_.insert(Key{c->due, c->seq, c});
                }
                fire(lk, c);
                continue;
            }
            const auto wait_for = std::chrono::duration<double, std::milli>(c->due - now);
            // The wait may end early for an earlier clock, a task, a mode change or stop; the loop
            // then looks at everything afresh.
            wake_.wait_for(lk, std::chrono::duration_cast<std::chrono::steady_clock::duration>(wait_for));
            continue;
        }
        wake_.wait(lk);
    }
}

void Scheduler::advance(double ms) {
    // The scheduler thread would be waiting for itself.
    if (on_thread()) throw std::logic_error("advance() called from the scheduler thread");
    if (!(ms >= 0)) ms = 0;
    std::unique_lock<std::mutex> lk(mu_);
    if (mode_ == TimeMode::real_time) {
        lk.unlock();
        // In real time the clocks fire on their own, so it is enough to let the time pass.
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms));
        return;
    }
    if (stop_) return;  // the host has quit: nothing fires any more
    target_ = vnow_ + ms;
    advancing_ = true;
    wake_.notify_all();
    // Returns once every clock due up to the target has fired, including those armed along the
    // way.
    done_.wait(lk, [&] { return !advancing_; });
}

// Blocks until fn has run on the scheduler thread, and passes on its exception. Called on that
// thread it runs fn directly, as queueing it would never finish.
void Scheduler::run(const std::function<void()> &fn) {
    if (on_thread()) {
        fn();
        return;
    }
    // Queued by address together with the caller's fn; the wait below keeps both alive until the
    // task is done.
    Task t{&fn, nullptr, false};
    {
        std::unique_lock<std::mutex> lk(mu_);
        if (stop_) throw std::logic_error("run_on_scheduler() after the host has quit");
        tasks_.push_back(&t);
        wake_.notify_all();
        done_.wait(lk, [&] { return t.done; });
    }
    if (t.error) std::rethrow_exception(t.error);
}

// Time carries on across the switch: after 250 virtual milliseconds, real time starts at 250.
// Armed clocks keep their due times.
void Scheduler::set_mode(TimeMode mode) {
    {
        std::lock_guard<std::mutex> lk(mu_);
        if (mode == mode_) return;
        if (mode == TimeMode::real_time) {
            real_base_ = std::chrono::steady_clock::now();
            real_base_ms_ = vnow_;
        } else {
            vnow_ = real_now_locked();
        }
        mode_ = mode;
    }
    wake_.notify_all();
}

TimeMode Scheduler::mode() const {
    std::lock_guard<std::mutex> lk(mu_);
    return mode_;
}

// Disarms the clocks without deleting them, so their owners still have to free them.
void Scheduler::clear() {
    std::lock_guard<std::mutex> lk(mu_);
    for (auto &k : queue_) std::get<2>(k)->armed = false;
    queue_.clear();
    mode_ = TimeMode::virtual_time;
    vnow_ = 0;
}

std::size_t Scheduler::pending() const {
    std::lock_guard<std::mutex> lk(mu_);
    return queue_.size();
}

}  // namespace detail
}  // namespace maxhost

extern "C" {

// The clock starts unarmed. Its header carries kMagicClock, by which freeobject recognises it and
// passes it to free_clock.
void *clock_new(void *owner, method fn) {
    auto *c = new t_clock;
    c->header.o_messlist = nullptr;
    c->header.o_magic = maxhost::detail::kMagicClock;
    c->header.o_inlet = nullptr;
    c->header.o_outlet = nullptr;
    c->owner = owner;
    c->fn = fn;
    return c;
}

void clock_delay(void *x, long ms) {
    HostAccess::impl().scheduler.arm(static_cast<t_clock *>(x), static_cast<double>(ms));
}

void clock_fdelay(void *x, double ms) {
    HostAccess::impl().scheduler.arm(static_cast<t_clock *>(x), ms);
}

void clock_unset(void *x) {
    HostAccess::impl().scheduler.unset(static_cast<t_clock *>(x));
}

long gettime(void) {
    // Whole milliseconds, rounded down: 12.9 gives 12. clock_getftime keeps the fraction.
    return static_cast<long>(std::floor(HostAccess::impl().scheduler.now()));
}

void clock_getftime(double *time) {
    if (time) *time = HostAccess::impl().scheduler.now();
}

short systhread_ismainthread(void) {
    return std::this_thread::get_id() == HostAccess::impl().main_id ? 1 : 0;
}

short systhread_istimerthread(void) {
    return HostAccess::impl().scheduler.on_thread() ? 1 : 0;
}

}  // extern "C"
