// Records behind the opaque types of max_api.h and the shared state of the host.
// Private to the MaxAPI library.
#pragma once

#include "maxhost/host.h"

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <exception>
#include <thread>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace maxhost {
namespace detail {

// o_magic of the objects the host makes; tells them apart in freeobject and object_method.
constexpr t_ptr_int kMagicInstance = 0x5a454c49;  // instance of a registered class
constexpr t_ptr_int kMagicAttr = 0x5a454c41;
constexpr t_ptr_int kMagicClock = 0x5a454c43;
constexpr t_ptr_int kMagicOutlet = 0x5a454c4f;
constexpr t_ptr_int kMagicFreed = 0x5a454c46;
constexpr t_ptr_int kMagicQelem = 0x5a454c51;
constexpr t_ptr_int kMagicDictionary = 0x5a454c44;

// Whether a method of these argument types is Max's alone (A_CANT): a patch
// cannot send it.
inline bool max_only(const std::vector<long> &types) {
    for (long t : types)
        if (t == A_CANT) return true;
    return false;
}

struct Method {
    std::string name;
    t_symbol *sym = nullptr;
    method fn = nullptr;
    std::vector<long> types;
};

struct Attr {
    t_object header;  // first: an attribute is a t_object to the API
    std::string name;
    t_symbol *sym = nullptr;
    t_symbol *type = nullptr;
    long flags = 0;
    method get = nullptr;  // custom getter, null for the host's
    method set = nullptr;  // custom setter, null for the host's
    long offset = 0;
    long size = 1;
    long offsetcount = -1;  // arrays: where the count lives, -1 for single values
    bool clip_min_on = false;
    bool clip_max_on = false;
    double clip_min = 0;
    double clip_max = 0;
    std::vector<std::pair<std::string, Atoms>> metadata;
};

struct InstanceState;
class Scheduler;

// Default accessors, the clip filter and the set/get paths every caller shares.
t_max_err attr_set(t_object *x, Attr *attr, long ac, const t_atom *av);
Atoms attr_get(t_object *x, Attr *attr);
Attr *find_attr(t_class *c, t_symbol *name);
t_class *class_of(const void *x);        // null when x is no instance of ours
InstanceState *state_of(const void *x);  // null when x is no instance of ours

// Sends "notify" (registered name, message, x, data) to the clients attached to
// x with object_attach_byptr_register that have a "notify" method.
void notify_attached(t_object *x, t_symbol *msg, void *data);
// Forgets every attachment of or to x; freeobject calls it.
void detach_all(t_object *x);
// Adds the folder of a loaded external to the search path of locatefile_extended.
void add_search_folder(const std::string &folder);
// freeobject of a dictionary_new object.
void free_dictionary(t_object *d);

// Delivers a typed message with Max's rules (see Box::send); posts the errors.
bool dispatch(t_object *x, t_symbol *sel, long ac, const t_atom *av);

// Calls a creator registered with class_new; null when the arguments do not fit.
void *call_creator(t_class *c, t_symbol *s, long ac, const t_atom *av, std::string *error);

// Console entry for every posting call.
void console_post(ConsoleLine::Kind kind, const void *x, std::string text);
std::string vformat(const char *fmt, va_list ap);

// Text of an atom without quotes: symbol names as they are.
std::string plain_text(const t_atom &a);
std::string plain_text(const Atoms &list);

}  // namespace detail
}  // namespace maxhost

struct maxapi_class {
    t_ptr_int magic = 0;
    std::string name;
    t_symbol *sym = nullptr;
    method mnew = nullptr;
    method mfree = nullptr;
    long size = 0;
    std::vector<long> creator_types;
    t_symbol *name_space = nullptr;
    std::vector<maxhost::detail::Method> methods;
    std::vector<std::unique_ptr<maxhost::detail::Attr>> attrs;

    const maxhost::detail::Method *find_method(t_symbol *s) const {
        for (const auto &m : methods)
            if (m.sym == s) return &m;
        return nullptr;
    }
};

struct maxapi_outlet {
    t_object header;
    maxhost::detail::InstanceState *owner = nullptr;
    std::string type;
    std::size_t made = 0;                 // creation order, 0 first
    std::vector<maxhost::Box *> targets;  // guarded by InstanceState::mu
};

struct maxapi_clock {
    t_object header;
    void *owner = nullptr;
    method fn = nullptr;
    // Scheduler bookkeeping, guarded by the scheduler's mutex.
    bool armed = false;
    double due = 0;
    std::uint64_t seq = 0;
    bool free_pending = false;
};

namespace maxhost {
namespace detail {

struct InstanceState {
    t_class *cls = nullptr;
    t_object *object = nullptr;  // the instance record this state belongs to
    std::string box_name;
    Box *box = nullptr;
    std::vector<std::unique_ptr<t_outlet>> outlets;  // in creation order
    mutable std::mutex mu;                           // events, disabled set, targets
    std::deque<OutletEvent> events;                  // the most recent, at most the host's limit
    std::uint64_t event_total = 0;                   // sends since creation or clear_events()
    std::set<std::string> disabled;
};

// Clocks and the scheduler thread.
class Scheduler {
public:
    Scheduler();
    ~Scheduler();
    void stop();

    void arm(t_clock *c, double delay_ms);
    void unset(t_clock *c);
    void free_clock(t_clock *c);
    double now() const;
    void advance(double ms);
    void run(const std::function<void()> &fn);
    void set_mode(TimeMode mode);
    TimeMode mode() const;
    void clear();
    std::size_t pending() const;
    std::thread::id id() const { return id_; }
    bool on_thread() const { return std::this_thread::get_id() == id_; }

private:
    struct Task {
        const std::function<void()> *fn;
        std::exception_ptr error;
        bool done = false;
    };
    using Key = std::tuple<double, std::uint64_t, t_clock *>;

    void loop();
    void fire(std::unique_lock<std::mutex> &lk, t_clock *c);
    double real_now_locked() const;
    double now_locked() const;

    mutable std::mutex mu_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::set<Key> queue_;
    std::uint64_t seq_ = 0;
    TimeMode mode_ = TimeMode::virtual_time;
    double vnow_ = 0;
    std::chrono::steady_clock::time_point real_base_;
    double real_base_ms_ = 0;
    bool advancing_ = false;
    double target_ = 0;
    std::deque<Task *> tasks_;
    t_clock *firing_ = nullptr;
    double firing_due_ = 0;
    bool stop_ = false;
    std::thread::id id_;
    std::thread thread_;
};

// The queue elements set for the main thread, and the main thread's wake-up:
// Host::wait sleeps on it between runs of deferred work, and qelem_set and defer
// end that sleep at once.
class QelemQueue {
public:
    struct Element {
        t_ptr_int magic;
        void *owner;
        method fn;
        bool queued = false;
        bool free_pending = false;
    };

    Element *make(void *owner, method fn);
    void set(Element *q);
    void unset(Element *q);
    void free(Element *q);
    // On the main thread: runs the elements that were set when it began, each once.
    std::size_t run();
    void clear();

    void notify();
    // Returns once notified (since the last return) or after at most d.
    void wait_for_work(std::chrono::steady_clock::duration d);

private:
    std::mutex mu_;
    std::condition_variable cv_;
    std::deque<Element *> queue_;
    Element *running_ = nullptr;
    std::thread::id running_thread_;
    bool work_ = false;
};

}  // namespace detail

struct Box::Impl {
    std::string name;
    std::string class_name;
    std::string text;
    t_object *obj = nullptr;
    detail::InstanceState *state = nullptr;
};

struct Host::Impl {
    std::thread::id main_id;

    mutable std::mutex console_mu;
    std::vector<ConsoleLine> console;
    std::function<void(const ConsoleLine &)> sink;

    mutable std::mutex class_mu;
    std::vector<std::unique_ptr<t_class>> classes;
    std::vector<std::string> *loading_classes = nullptr;  // collects classes made during a load

    struct Library {
        std::string path;
        void *handle = nullptr;
        LoadResult result;
    };
    std::mutex load_mu;
    std::vector<Library> libraries;

    mutable std::recursive_mutex box_mu;
    std::vector<Box *> boxes;
    std::function<void(const OutletEvent &)> observer;  // guarded by box_mu
    std::atomic<std::size_t> event_limit{Host::default_event_limit};

    struct Deferred {
        void *ob;
        method fn;
        t_symbol *sym;
        Atoms args;
    };
    std::mutex defer_mu;
    std::deque<Deferred> deferred;
    detail::QelemQueue qelems;

    detail::Scheduler scheduler;
};

// Reaches the host's state from the C API.
struct HostAccess {
    using Impl = Host::Impl;
    using Deferred = Host::Impl::Deferred;
    static Host::Impl &impl() { return *Host::instance().impl_; }
    static Box *make_box(std::unique_ptr<Box::Impl> impl) { return new Box(std::move(impl)); }
    static void delete_box(Box *b) { delete b; }
    static Box::Impl &box(Box &b) { return *b.impl_; }
};

}  // namespace maxhost
