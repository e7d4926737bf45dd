// The creation of a box whose record holds C++ members. The host allocates the
// record (zeroing everything after the object header); the members are
// constructed in place, then the box is set up behind the exception edge. A box
// whose setup failed or threw is freed at once, through the class's free
// function, which copes with whatever was made, and the host gets no box.
#pragma once

#include "as_method.h"
#include "max_api.h"

namespace zelexternals {

// `construct(x)` builds the members; `setUp(x)` returns false, with its own
// console line, when the box cannot work.
template <typename Box, typename Construct, typename SetUp>
Box *createBox(t_class *c, Construct construct, SetUp setUp) {
    auto *x = static_cast<Box *>(object_alloc(c));
    if (!x) return nullptr;
    construct(x);
    bool made = false;
    if (!runGuarded(x, [&] { made = setUp(x); }) || !made) {
        freeobject(&x->header);
        return nullptr;
    }
    return x;
}

}  // namespace zelexternals
