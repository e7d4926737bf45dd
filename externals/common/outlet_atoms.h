// The lists a box puts out: atoms filled from plain values, and the outlet
// calls that send them. Every box builds its lists this way, so an address or a
// run of numbers looks the same whichever box puts it out.
#pragma once

#include "max_api.h"

#include "engine/ipv4_address.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zelexternals {

// Our stand-in declares the outlet calls on t_outlet *, the SDK on void *: the
// outlet goes in as whatever the call takes.
template <typename Result, typename Outlet, typename... Rest>
Outlet asOutlet(Result (*)(Outlet, Rest...), void *outlet) {
    return static_cast<Outlet>(outlet);
}

// An IPv4 address (host byte order) as the symbol "192.168.0.10".
inline t_symbol *addressSymbol(std::uint32_t address) {
    return gensym(zelengine::Ipv4Address(address).toString().c_str());
}

// `count` numbers as integer atoms, from `atoms` on.
template <typename Number>
void setLongs(t_atom *atoms, const Number *values, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) atom_setlong(&atoms[i], static_cast<t_atom_long>(values[i]));
}

inline void putAnything(void *outlet, const char *selector, const t_atom *atoms, std::size_t count) {
    outlet_anything(asOutlet(outlet_anything, outlet), gensym(selector), static_cast<short>(count),
                    const_cast<t_atom *>(atoms));
}
inline void putAnything(void *outlet, const char *selector, const std::vector<t_atom> &atoms) {
    putAnything(outlet, selector, atoms.data(), atoms.size());
}

inline void putList(void *outlet, const t_atom *atoms, std::size_t count) {
    outlet_list(asOutlet(outlet_list, outlet), nullptr, static_cast<short>(count),
                const_cast<t_atom *>(atoms));
}

inline void putInt(void *outlet, t_atom_long value) {
    outlet_int(asOutlet(outlet_int, outlet), value);
}

}  // namespace zelexternals
