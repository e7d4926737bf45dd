// Queue elements: main-thread work that is pending at most once however often it
// is set, and the main thread's wake-up when work arrives.
#include "internal.h"

using maxhost::HostAccess;

namespace maxhost {
namespace detail {

// A new element is not pending; its function runs only after set has queued it and the main thread
// calls run.
QelemQueue::Element *QelemQueue::make(void *owner, method fn) {
    return new Element{kMagicQelem, owner, fn};
}

// Setting a pending element again does nothing, so three calls before the next run give one call
// of the function.
void QelemQueue::set(Element *q) {
    {
        std::lock_guard<std::mutex> lk(mu_);
        if (q->queued) return;
        q->queued = true;
        queue_.push_back(q);
        work_ = true;
    }
    cv_.notify_all();
}

// Only takes back a pending call; a function that is already running goes on.
void QelemQueue::unset(Element *q) {
    std::lock_guard<std::mutex> lk(mu_);
    if (!q->queued) return;
    q->queued = false;
    for (auto it = queue_.begin(); it != queue_.end(); ++it) {
        if (*it == q) {
            queue_.erase(it);
            break;
        }
    }
}

void QelemQueue::free(Element *q) {
    // Has to come before the lock below, since unset locks mu_ itself.
    unset(q);
    std::unique_lock<std::mutex> lk(mu_);
    if (running_ == q) {
        if (std::this_thread::get_id() == running_thread_) {
            // Freed from inside its own function: deleted when that returns.
            q->free_pending = true;
            return;
        }
        // Another thread is running the function, which may still use the owner, so the caller is
        // held until it returns.
        cv_.wait(lk, [&] { return running_ != q; });
        // The function may have set it again before it returned.
        if (q->queued) {
            q->queued = false;
            for (auto it = queue_.begin(); it != queue_.end(); ++it) {
                if (*it == q) {
                    queue_.erase(it);
                    break;
                }
            }
        }
    }
    q->magic = kMagicFreed;
    delete q;
}

std::size_t QelemQueue::run() {
    std::unique_lock<std::mutex> lk(mu_);
    std::size_t ran = 0;
    // The count is fixed at the start, so an element that sets itself again waits for the next run
    // instead of looping here forever. The emptiness test is needed because a function may unset
    // others.
    for (std::size_t due = queue_.size(); due > 0 && !queue_.empty(); --due) {
        Element *q = queue_.front();
        queue_.pop_front();
        // Cleared before the call, so that the function can queue its own element again.
        q->queued = false;
        running_ = q;
        running_thread_ = std::this_thread::get_id();
        // The function runs unlocked, as it may call set, unset or free, which lock mu_.
        lk.unlock();
        try {
            if (q->fn) reinterpret_cast<void (*)(void *)>(reinterpret_cast<void (*)()>(q->fn))(q->owner);
        } catch (...) {
            object_error(nullptr, "a qelem function threw an exception");
        }
        lk.lock();
        running_ = nullptr;
        running_thread_ = std::thread::id();
        if (q->free_pending) {
            q->magic = kMagicFreed;
            delete q;
        }
        ++ran;
        cv_.notify_all();
    }
    return ran;
}

void QelemQueue::clear() {
    std::lock_guard<std::mutex> lk(mu_);
    for (Element *q : queue_) q->queued = false;
    queue_.clear();
}

void QelemQueue::notify() {
    {
        std::lock_guard<std::mutex> lk(mu_);
        work_ = true;
    }
    cv_.notify_all();
}

void QelemQueue::wait_for_work(std::chrono::steady_clock::duration d) {
    std::unique_lock<std::mutex> lk(mu_);
    // work_ remembers a wake-up that came before the wait began, and keeps a spurious one from
    // ending it.
    cv_.wait_for(lk, d, [&] { return work_; });
    work_ = false;
}

}  // namespace detail
}  // namespace maxhost

namespace {
using Element = maxhost::detail::QelemQueue::Element;
Element *element(void *q) {
    return static_cast<Element *>(q);
}
}  // namespace

extern "C" {

void *qelem_new(void *obj, method fn) {
    return HostAccess::impl().qelems.make(obj, fn);
}

void qelem_set(void *q) {
    if (q) HostAccess::impl().qelems.set(element(q));
}

void qelem_unset(void *q) {
    if (q) HostAccess::impl().qelems.unset(element(q));
}

void qelem_free(void *x) {
    if (x) HostAccess::impl().qelems.free(element(x));
}

}  // extern "C"
