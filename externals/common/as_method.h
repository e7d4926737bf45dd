// The host takes every registered function as a `method` and calls it with the
// signature its registration names. The detour through void (*)(void), the
// generic function pointer type, says that the cast is meant.
#pragma once

#include "max_api.h"

namespace zelexternals {

template <typename Function>
method asMethod(Function *function) {
    return reinterpret_cast<method>(reinterpret_cast<void (*)(void)>(function));
}

}  // namespace zelexternals
