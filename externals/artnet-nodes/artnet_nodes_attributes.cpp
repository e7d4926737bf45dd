// The five attributes of zel.artnet.nodes: declaration, clip filters, inspector
// metadata and the setters. The destination of the polls is chosen as a
// controller's is, with the same three attributes. Values live in the record,
// so the host's getters read them; the setters take the box's lock, which the
// clocks take to read them.

#include "artnet_nodes.h"
#include "atom_text.h"

#include "artnet/engine/ipv4_address.h"

#include <cstddef>
#include <string>

namespace {

using Setter = t_max_err (*)(t_artnet_nodes *, void *, long, t_atom *);
using Guard = std::lock_guard<std::mutex>;

bool hasValue(long argc, t_atom *argv) {
    return argc > 0 && argv;
}

// "On" is an integer reading of exactly 1; 2 and -1 are off like 0.
bool isOn(long argc, t_atom *argv) {
    return hasValue(argc, argv) && atom_getlong(argv) == 1;
}

void grey(t_artnet_nodes *x, const char *name, bool disabled) {
    object_attr_setdisabled(&x->header, gensym(name), disabled ? 1 : 0);
}

t_max_err timeout_set(t_artnet_nodes *x, void *, long argc, t_atom *argv) {
    if (!hasValue(argc, argv)) return MAX_ERR_NONE;
    const t_atom_long ms = atom_getlong(argv);
    Guard guard(x->mutex);
    x->timeout = ms < 1 ? 1 : (ms > 60000 ? 60000 : ms);
    return MAX_ERR_NONE;
}

t_max_err auto_set(t_artnet_nodes *x, void *, long argc, t_atom *argv) {
    if (!hasValue(argc, argv)) return MAX_ERR_NONE;
    const bool on = isOn(argc, argv);
    if (!x->ready) {
        // Creation starts the polls once every box argument has applied.
        x->auto_poll = on ? 1 : 0;
        return MAX_ERR_NONE;
    }
    if (on != (x->auto_poll != 0)) artnet_nodes_set_auto(x, on);
    return MAX_ERR_NONE;
}

t_max_err unicast_set(t_artnet_nodes *x, void *, long argc, t_atom *argv) {
    if (!hasValue(argc, argv)) return MAX_ERR_NONE;
    const bool on = isOn(argc, argv);
    {
        Guard guard(x->mutex);
        x->unicast = on ? 1 : 0;
    }
    // Only the setting that applies stays editable in the inspector.
    grey(x, "unicast_ip", !on);
    grey(x, "alt_broadcast_ip", on);
    return MAX_ERR_NONE;
}

t_max_err unicast_ip_set(t_artnet_nodes *x, void *, long argc, t_atom *argv) {
    if (!hasValue(argc, argv)) return MAX_ERR_NONE;
    const std::string text = zelexternals::atomText(argv);
    zelartnet::Ipv4Address address;
    if (!zelartnet::Ipv4Address::parse(text.c_str(), address)) {
        // The previous address stays in force.
        object_error(&x->header, "%s is not a valid IP address", text.c_str());
        return MAX_ERR_NONE;
    }
    Guard guard(x->mutex);
    x->unicast_ip = gensym(address.toString().c_str());
    x->unicastAddress = address.toUint();
    return MAX_ERR_NONE;
}

t_max_err alt_broadcast_ip_set(t_artnet_nodes *x, void *, long argc, t_atom *argv) {
    if (!hasValue(argc, argv)) return MAX_ERR_NONE;
    Guard guard(x->mutex);
    x->alt_broadcast_ip = isOn(argc, argv) ? 1 : 0;
    return MAX_ERR_NONE;
}

struct AttributeDeclaration {
    const char *name;
    const char *type;
    const char *label;
    const char *style;  // null: none
    bool clip;
    double clipMin;
    double clipMax;
    std::size_t offset;
    Setter setter;
};

const AttributeDeclaration attributes[] = {
    {"timeout", "atom_long", "Reply Timeout (ms)", nullptr, true, 1, 60000, offsetof(t_artnet_nodes, timeout),
     timeout_set},
    {"auto", "char", "Poll Continuously", "onoff", false, 0, 0, offsetof(t_artnet_nodes, auto_poll),
     auto_set},
    {"unicast", "char", "Unicast Mode", "onoff", false, 0, 0, offsetof(t_artnet_nodes, unicast), unicast_set},
    {"unicast_ip", "symbol", "Unicast IP", nullptr, false, 0, 0, offsetof(t_artnet_nodes, unicast_ip),
     unicast_ip_set},
    {"alt_broadcast_ip", "char", "Alternate Broadcast IP", "onoff", false, 0, 0,
     offsetof(t_artnet_nodes, alt_broadcast_ip), alt_broadcast_ip_set},
};

}  // namespace

void artnet_nodes_register_attributes(t_class *c) {
    int order = 0;
    for (const AttributeDeclaration &a : attributes) {
        t_object *attr =
            attr_offset_new(a.name, gensym(a.type), 0, nullptr, nullptr, static_cast<long>(a.offset));
        class_addattr(c, attr);
        void *declared = class_attr_get(c, gensym(a.name));
        if (a.clip) attr_addfilter_clip(declared, a.clipMin, a.clipMax, 1, 1);
        object_method(declared, gensym("setmethod"), gensym("set"), artnet_nodes_method(a.setter));
        if (a.style) class_attr_addattr_parse(c, a.name, "style", gensym("symbol"), 0, a.style);
        class_attr_addattr_format(c, a.name, "label", gensym("symbol"), 0, "s", gensym_tr(a.label));
        const std::string orderText = std::to_string(++order);
        class_attr_addattr_parse(c, a.name, "order", gensym("long"), 0, orderText.c_str());
        class_attr_addattr_parse(c, a.name, "category", gensym("symbol"), 0, str_tr("Settings"));
    }
}
