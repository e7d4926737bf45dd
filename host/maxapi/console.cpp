// Console lines and deferred main-thread work.
#include "internal.h"

using maxhost::ConsoleLine;
using maxhost::HostAccess;

namespace maxhost {
namespace detail {

// Records a line in the history and passes it to the sink, if one is set. A null x leaves the
// class name empty, so the line prints without a prefix.
void console_post(ConsoleLine::Kind kind, const void *x, std::string text) {
    ConsoleLine line;
    line.kind = kind;
    if (x) line.object_class = object_classname(const_cast<void *>(x))->s_name;
    line.text = std::move(text);
    auto &impl = HostAccess::impl();
    std::function<void(const ConsoleLine &)> sink;
    {
        std::lock_guard<std::mutex> lock(impl.console_mu);
        impl.console.push_back(line);
        // The sink is copied under the lock but called after its release, so it may itself post or
        // clear the console without locking the mutex twice.
        sink = impl.sink;
    }
    if (sink) sink(line);
}

}  // namespace detail
}  // namespace maxhost

namespace {

void *queue_deferred(void *ob, method fn, t_symbol *sym, short argc, t_atom *argv) {
    auto &impl = HostAccess::impl();
    HostAccess::Deferred d{ob, fn, sym, {}};
    // The atoms are copied because the caller's array may be gone by the time the function runs.
    if (argc > 0 && argv) d.args.assign(argv, argv + argc);
    {
        std::lock_guard<std::mutex> lock(impl.defer_mu);
        impl.deferred.push_back(std::move(d));
    }
    // Comes after the push, so a thread woken from wait_for_work finds the entry.
    impl.qelems.notify();
    return nullptr;
}

}  // namespace

extern "C" {

void post(const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string text = maxhost::detail::vformat(fmt, ap);
    va_end(ap);
    maxhost::detail::console_post(ConsoleLine::Kind::post, nullptr, std::move(text));
}

void object_post(t_object *x, const char *s, ...) {
    va_list ap;
    va_start(ap, s);
    std::string text = maxhost::detail::vformat(s, ap);
    va_end(ap);
    maxhost::detail::console_post(ConsoleLine::Kind::post, x, std::move(text));
}

void object_error(t_object *x, const char *s, ...) {
    va_list ap;
    va_start(ap, s);
    std::string text = maxhost::detail::vformat(s, ap);
    va_end(ap);
    maxhost::detail::console_post(ConsoleLine::Kind::error, x, std::move(text));
}

void object_warn(t_object *x, const char *s, ...) {
    va_list ap;
    va_start(ap, s);
    std::string text = maxhost::detail::vformat(s, ap);
    va_end(ap);
    maxhost::detail::console_post(ConsoleLine::Kind::warning, x, std::move(text));
}

// On the main thread the function runs before defer returns, with the caller's own array; on other
// threads it is queued for Host::run_deferred.
void *defer(void *ob, method fn, t_symbol *sym, short argc, t_atom *argv) {
    if (systhread_ismainthread()) {
        using deferred_fn = void (*)(void *, t_symbol *, short, t_atom *);
        reinterpret_cast<deferred_fn>(reinterpret_cast<void (*)()>(fn))(ob, sym, argc, argv);
        return nullptr;
    }
    return queue_deferred(ob, fn, sym, argc, argv);
}

// Queues even on the main thread, so the function runs after the current call has returned to the
// host.
void *defer_low(void *ob, method fn, t_symbol *sym, short argc, t_atom *argv) {
    return queue_deferred(ob, fn, sym, argc, argv);
}

}  // extern "C"
