// A box's class as Max sees it: made and registered once, when the external
// loads, and kept for the creation of every box of it.
#pragma once

#include "as_method.h"
#include "max_api.h"

namespace zelexternals {

// The class of the box whose record is Box; null until registerBox ran.
template <typename Box>
inline t_class *boxClass = nullptr;

// A class whose boxes take any arguments (A_GIMME: their attributes), made by
// New and freed by Free, with the box's messages and attributes on it, in the
// box namespace. `messages` and `attributes` are the box's own registrations.
template <typename Box, auto New, auto Free>
void registerBox(const char *name, void (*messages)(t_class *), void (*attributes)(t_class *)) {
    common_symbols_gettable();
    t_class *c = class_new(name, asMethod<New>(), asMethod<Free>(), static_cast<long>(sizeof(Box)), nullptr,
                           A_GIMME, 0);
    messages(c);
    attributes(c);
    class_register(gensym("box"), c);
    boxClass<Box> = c;
}

}  // namespace zelexternals
