// The three attributes with which a box chooses where it sends, as a
// controller's do: `unicast` (one address, or broadcast), `unicast_ip` (that
// address) and `alt_broadcast_ip` (10.255.255.255 instead of 2.255.255.255).
// For a box whose record keeps them in a DestinationFields member
// `destination` under its `mutex`: the host's getters read the fields, these
// setters write them under the lock, which the box's clocks take to read them.
#pragma once

#include "atom_text.h"
#include "attribute_table.h"
#include "max_api.h"
#include "number_setting.h"

#include "artnet/engine/engine_share.h"
#include "engine/ipv4_address.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

namespace zelexternals {

// The attributes' values, as the inspector reads them.
struct DestinationFields {
    char unicast;
    t_symbol *unicast_ip;
    char alt_broadcast_ip;
    // unicast_ip as a number, host byte order.
    unsigned long unicastAddress;
};

namespace detail {

// An on/off value into `field` under the box's lock; false, as onOffSetting
// says, when there is none.
template <typename Box>
bool storeOnOff(Box *x, void *attr, long argc, t_atom *argv, char DestinationFields::*field, bool *on) {
    if (!onOffSetting(&x->header, attr, argc, argv, on)) return false;
    std::lock_guard<std::mutex> guard(x->mutex);
    x->destination.*field = *on ? 1 : 0;
    return true;
}

}  // namespace detail

// The first atom as an IPv4 address into *address, with its text in *text.
// False with a console line when it is none; the caller's previous address
// then stays in force.
inline bool addressSetting(t_object *box, const t_atom *atom, std::string *text,
                           zelengine::Ipv4Address *address) {
    *text = atomText(atom);
    if (zelengine::Ipv4Address::parse(text->c_str(), *address)) return true;
    object_error(box, "%s is not a valid IP address", text->c_str());
    return false;
}

// Only the setting that applies stays editable in the inspector: the address
// while `unicast` is on, the broadcast choice while it is off.
inline void greyDestination(t_object *box, bool unicast) {
    object_attr_setdisabled(box, gensym("unicast_ip"), unicast ? 0 : 1);
    object_attr_setdisabled(box, gensym("alt_broadcast_ip"), unicast ? 1 : 0);
}

template <typename Box>
t_max_err unicastSetting(Box *x, void *attr, long argc, t_atom *argv) {
    bool on = false;
    if (!detail::storeOnOff(x, attr, argc, argv, &DestinationFields::unicast, &on)) return MAX_ERR_NONE;
    greyDestination(&x->header, on);
    return MAX_ERR_NONE;
}

template <typename Box>
t_max_err unicastIpSetting(Box *x, void *, long argc, t_atom *argv) {
    std::string text;
    zelengine::Ipv4Address address;
    if (!hasValue(argc, argv) || !addressSetting(&x->header, argv, &text, &address)) return MAX_ERR_NONE;
    std::lock_guard<std::mutex> guard(x->mutex);
    x->destination.unicast_ip = gensym(address.toString().c_str());
    x->destination.unicastAddress = address.toUint();
    return MAX_ERR_NONE;
}

template <typename Box>
t_max_err altBroadcastSetting(Box *x, void *attr, long argc, t_atom *argv) {
    bool on = false;
    detail::storeOnOff(x, attr, argc, argv, &DestinationFields::alt_broadcast_ip, &on);
    return MAX_ERR_NONE;
}

// With the box's lock held: where the box sends now.
template <typename Box>
zelartnet::Destination destinationOf(const Box *x) {
    zelartnet::Destination to;
    to.unicast = x->destination.unicast != 0;
    to.unicastAddress = static_cast<std::uint32_t>(x->destination.unicastAddress);
    to.altBroadcast = x->destination.alt_broadcast_ip != 0;
    return to;
}

// The three attributes' declarations, for the end of the box's table.
template <typename Box>
std::array<AttributeDeclaration<Box>, 3> destinationAttributes() {
    const auto at = [](std::size_t field) { return offsetof(Box, destination) + field; };
    return {{
        {"unicast", "char", "Unicast Mode", "onoff", false, 0, 0, at(offsetof(DestinationFields, unicast)),
         nullptr, atEdge<unicastSetting<Box>>},
        {"unicast_ip", "symbol", "Unicast IP", nullptr, false, 0, 0,
         at(offsetof(DestinationFields, unicast_ip)), nullptr, atEdge<unicastIpSetting<Box>>},
        {"alt_broadcast_ip", "char", "Alternate Broadcast IP", "onoff", false, 0, 0,
         at(offsetof(DestinationFields, alt_broadcast_ip)), nullptr, atEdge<altBroadcastSetting<Box>>},
    }};
}

}  // namespace zelexternals
