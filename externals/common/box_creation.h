// The creation and freeing of a box whose record holds C++ members. The host
// allocates the record (zeroing everything after the object header); the members
// are constructed in place, then the box is set up behind the exception edge. A
// box whose setup failed or threw is freed at once, through the class's free
// function, which copes with whatever was made, and the host gets no box.
#pragma once

#include "as_method.h"
#include "box_class.h"
#include "max_api.h"

#include <mutex>
#include <new>
#include <tuple>
#include <type_traits>

namespace zelexternals {

// The C++ members of a box's record, as a box lists them: std::tie(x->a, x->b).
// Default-constructed in place in that order, destroyed in the reverse order.
template <typename... Member>
void constructMembers(std::tuple<Member &...> members) {
    std::apply([](auto &...m) { (new (&m) std::remove_reference_t<decltype(m)>(), ...); }, members);
}

namespace detail {
inline void destroyInReverse() {}
template <typename First, typename... Rest>
void destroyInReverse(First &first, Rest &...rest) {
    destroyInReverse(rest...);
    first.~First();
}
}  // namespace detail

template <typename... Member>
void destroyMembers(std::tuple<Member &...> members) {
    std::apply([](auto &...m) { detail::destroyInReverse(m...); }, members);
}

// `members(x)` lists the members to construct; `setUp(x, argc, argv)` (the
// box's arguments) returns false, with its own console line, when the box
// cannot work.
template <typename Box, typename Members>
Box *createBox(Members members, bool (*setUp)(Box *, long, t_atom *), long argc, t_atom *argv) {
    auto *x = static_cast<Box *>(object_alloc(boxClass<Box>));
    if (!x) return nullptr;
    constructMembers(members(x));
    bool made = false;
    if (!runGuarded(x, [&] { made = setUp(x, argc, argv); }) || !made) {
        freeobject(&x->header);
        return nullptr;
    }
    return x;
}

// The first step of freeing a box whose clocks fire on the scheduler thread:
// under the box's lock, `closing` is set and every clock is cancelled. A tick
// already running sees `closing` once it has the lock and arms nothing, so the
// clock_unset here also cancels a re-arm it made before.
template <typename Box, typename... Clock>
void stopClocks(Box *x, Clock *...clocks) {
    std::lock_guard<std::mutex> guard(x->mutex);
    x->closing = true;
    ((clocks ? clock_unset(clocks) : void()), ...);
}

// Frees a clock (if it was made), which waits for a tick that is running; the
// box's lock must not be held, since the tick may need it.
inline void freeClock(t_clock *&clock) {
    if (!clock) return;
    freeobject(reinterpret_cast<t_object *>(clock));
    clock = nullptr;
}

}  // namespace zelexternals
