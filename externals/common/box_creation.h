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

namespace zelexternals {

// Default-constructs each member in place, in the order given.
template <typename... Member>
void constructMembers(Member &...members) {
    (new (&members) Member(), ...);
}

// Destroys the members in the reverse of the order given (that of
// constructMembers).
inline void destroyMembers() {}
template <typename First, typename... Rest>
void destroyMembers(First &first, Rest &...rest) {
    destroyMembers(rest...);
    first.~First();
}

// `construct(x)` builds the members; `setUp(x)` returns false, with its own
// console line, when the box cannot work.
template <typename Box, typename Construct, typename SetUp>
Box *createBox(Construct construct, SetUp setUp) {
    auto *x = static_cast<Box *>(object_alloc(boxClass<Box>));
    if (!x) return nullptr;
    construct(x);
    bool made = false;
    if (!runGuarded(x, [&] { made = setUp(x); }) || !made) {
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
