// The three attributes with which a box chooses where it sends, as a
// controller's do: `unicast` (one address, or broadcast), `unicast_ip` (that
// address) and `alt_broadcast_ip` (10.255.255.255 instead of 2.255.255.255).
// For a box whose record keeps them as fields (`unicast`, `unicast_ip` with its
// number `unicastAddress` in host byte order, `alt_broadcast_ip`) under its
// `mutex`: the host's getters read the fields, these setters write them under
// the lock, which the box's clocks take to read them.
#pragma once

#include "atom_text.h"
#include "max_api.h"
#include "number_setting.h"

#include "artnet/engine/engine_share.h"
#include "artnet/engine/ipv4_address.h"

#include <cstdint>
#include <mutex>
#include <string>

namespace zelexternals {

namespace detail {

// An on/off value into `field` under the box's lock; false, as onOffSetting
// says, when there is none.
template <typename Box>
bool storeOnOff(Box *x, void *attr, long argc, t_atom *argv, char Box::*field, bool *on) {
    if (!onOffSetting(&x->header, attr, argc, argv, on)) return false;
    std::lock_guard<std::mutex> guard(x->mutex);
    x->*field = *on ? 1 : 0;
    return true;
}

}  // namespace detail

// The first atom as an IPv4 address into *address, with its text in *text.
// False with a console line when it is none; the caller's previous address
// then stays in force.
inline bool addressSetting(t_object *box, const t_atom *atom, std::string *text,
                           zelartnet::Ipv4Address *address) {
    *text = atomText(atom);
    if (zelartnet::Ipv4Address::parse(text->c_str(), *address)) return true;
    object_error(box, "%s is not a valid IP address", text->c_str());
    return false;
}

template <typename Box>
t_max_err unicastSetting(Box *x, void *attr, long argc, t_atom *argv) {
    bool on = false;
    if (!detail::storeOnOff(x, attr, argc, argv, &Box::unicast, &on)) return MAX_ERR_NONE;
    // Only the setting that applies stays editable in the inspector.
    object_attr_setdisabled(&x->header, gensym("unicast_ip"), on ? 0 : 1);
    object_attr_setdisabled(&x->header, gensym("alt_broadcast_ip"), on ? 1 : 0);
    return MAX_ERR_NONE;
}

template <typename Box>
t_max_err unicastIpSetting(Box *x, void *, long argc, t_atom *argv) {
    std::string text;
    zelartnet::Ipv4Address address;
    if (!hasValue(argc, argv) || !addressSetting(&x->header, argv, &text, &address)) return MAX_ERR_NONE;
    std::lock_guard<std::mutex> guard(x->mutex);
    x->unicast_ip = gensym(address.toString().c_str());
    x->unicastAddress = address.toUint();
    return MAX_ERR_NONE;
}

template <typename Box>
t_max_err altBroadcastSetting(Box *x, void *attr, long argc, t_atom *argv) {
    bool on = false;
    detail::storeOnOff(x, attr, argc, argv, &Box::alt_broadcast_ip, &on);
    return MAX_ERR_NONE;
}

// With the box's lock held: where the box sends now.
template <typename Box>
zelartnet::Destination destinationOf(const Box *x) {
    zelartnet::Destination to;
    to.unicast = x->unicast != 0;
    to.unicastAddress = static_cast<std::uint32_t>(x->unicastAddress);
    to.altBroadcast = x->alt_broadcast_ip != 0;
    return to;
}

}  // namespace zelexternals
