// Every function that the host calls in a box (new, free, methods, accessors,
// clocks, queue elements) is registered through asMethod<F>() or, in an
// attribute table, atEdge<F>: both hand the host F behind an edge where every
// C++ exception stops. Max's frames are C; an exception unwinding into them
// ends the process on 32-bit Windows and is undefined elsewhere. At the edge the
// exception is posted on the box's console and the call returns as if it had
// done nothing more: the box's locks are scoped, so it stays usable.
//
// The host takes every registered function as a `method` and calls it with the
// signature its registration names. The detour through void (*)(void), the
// generic function pointer type, says that the cast is meant.
#pragma once

#include "max_api.h"

#include <cstddef>
#include <exception>
#include <new>
#include <type_traits>

namespace zelexternals {

// Runs `work`, stopping whatever it throws: the box (null before there is one)
// gets one console error, and the result is false. True when `work` returned.
template <typename Work>
bool runGuarded(void *box, Work &&work) noexcept {
    auto *object = static_cast<t_object *>(box);
    try {
        work();
        return true;
    } catch (const std::bad_alloc &) {
        object_error(object, "internal error: out of memory");
    } catch (const std::exception &e) {
        object_error(object, "internal error: %s", e.what());
    } catch (...) {
        object_error(object, "internal error: unknown exception");
    }
    return false;
}

namespace detail {

// The box a call is about: its first argument, except for a creator, whose
// first argument is its class name and whose box does not exist yet.
inline void *boxOf(t_symbol *) {
    return nullptr;
}
template <typename T>
void *boxOf(T *first) {
    return first;
}

// What a call that threw answers: nothing, a null pointer (no box made, no
// object), or MAX_ERR_GENERIC from an accessor.
template <typename Result>
Result failed() {
    if constexpr (std::is_pointer_v<Result>) {
        return nullptr;
    } else {
        return static_cast<Result>(MAX_ERR_GENERIC);
    }
}

template <auto Function, typename = decltype(Function)>
struct Edge;

template <auto Function, typename Result, typename First, typename... Rest>
struct Edge<Function, Result (*)(First, Rest...)> {
    static Result call(First first, Rest... rest) noexcept {
        if constexpr (std::is_void_v<Result>) {
            runGuarded(boxOf(first), [&] { Function(first, rest...); });
        } else {
            Result result = failed<Result>();
            runGuarded(boxOf(first), [&] { result = Function(first, rest...); });
            return result;
        }
    }
};

template <typename Function>
method castMethod(Function *function) {
    return reinterpret_cast<method>(reinterpret_cast<void (*)(void)>(function));
}

}  // namespace detail

// A function pointer that has been put behind the edge (or null). Made only by
// atEdge: a bare function does not convert to it, so a table cannot hand the
// host an unguarded accessor by mistake.
template <typename Function>
class EdgeFunction {
public:
    constexpr EdgeFunction(std::nullptr_t = nullptr) {}
    explicit operator bool() const { return function_ != nullptr; }
    method asMethod() const { return detail::castMethod(function_); }

private:
    template <auto F>
    friend constexpr EdgeFunction<std::remove_pointer_t<decltype(F)>> makeEdgeFunction();
    constexpr explicit EdgeFunction(Function *function) : function_(function) {}
    Function *function_ = nullptr;
};

template <auto F>
constexpr EdgeFunction<std::remove_pointer_t<decltype(F)>> makeEdgeFunction() {
    return EdgeFunction<std::remove_pointer_t<decltype(F)>>(&detail::Edge<F>::call);
}

// F behind the edge, for an attribute table.
template <auto F>
constexpr EdgeFunction<std::remove_pointer_t<decltype(F)>> atEdge = makeEdgeFunction<F>();

// F behind the edge, as the host's method.
template <auto F>
method asMethod() {
    return atEdge<F>.asMethod();
}

}  // namespace zelexternals
