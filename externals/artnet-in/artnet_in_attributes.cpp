// The seven attributes of zel.artnet.in: declaration, clip filters, inspector
// metadata and the setters. Values live in the record, so the host's getters
// read them; each setter hands the new setting on to the store.

#include "artnet_in.h"
#include "atom_text.h"

#include "artnet/engine/ipv4_address.h"
#include "universe_store.h"

#include <cstddef>
#include <string>

namespace {

using Setter = t_max_err (*)(t_artnet_in *, void *, long, t_atom *);

bool hasValue(long argc, t_atom *argv) {
    return argc > 0 && argv;
}

// "On" is an integer reading of exactly 1; 2 and -1 are off like 0.
bool isOn(long argc, t_atom *argv) {
    return hasValue(argc, argv) && atom_getlong(argv) == 1;
}

t_atom_long bounded(t_atom_long value, t_atom_long low, t_atom_long high) {
    return value < low ? low : (value > high ? high : value);
}

// The window shrinks to what fits below the last Port-Address whenever its
// start moves up, and the store gets the new window.
void applyWindow(t_artnet_in *x) {
    const t_atom_long first = x->net * 256 + x->subnet * 16 + x->universe;
    x->num_universes = bounded(x->num_universes, 1, ARTNET_IN_PORT_ADDRESSES - first);
    x->store->setWindow(static_cast<std::int32_t>(first), static_cast<std::int32_t>(x->num_universes));
}

t_max_err universe_set(t_artnet_in *x, void *, long argc, t_atom *argv) {
    if (!hasValue(argc, argv)) return MAX_ERR_NONE;
    x->universe = bounded(atom_getlong(argv), 0, 15);
    applyWindow(x);
    return MAX_ERR_NONE;
}

t_max_err subnet_set(t_artnet_in *x, void *, long argc, t_atom *argv) {
    if (!hasValue(argc, argv)) return MAX_ERR_NONE;
    x->subnet = bounded(atom_getlong(argv), 0, 15);
    applyWindow(x);
    return MAX_ERR_NONE;
}

t_max_err net_set(t_artnet_in *x, void *, long argc, t_atom *argv) {
    if (!hasValue(argc, argv)) return MAX_ERR_NONE;
    x->net = bounded(atom_getlong(argv), 0, 127);
    applyWindow(x);
    return MAX_ERR_NONE;
}

t_max_err num_universes_set(t_artnet_in *x, void *, long argc, t_atom *argv) {
    if (!hasValue(argc, argv)) return MAX_ERR_NONE;
    x->num_universes = bounded(atom_getlong(argv), 1, ARTNET_IN_PORT_ADDRESSES);
    applyWindow(x);
    return MAX_ERR_NONE;
}

t_max_err enabled_set(t_artnet_in *x, void *, long argc, t_atom *argv) {
    if (!hasValue(argc, argv)) return MAX_ERR_NONE;
    x->enabled = isOn(argc, argv) ? 1 : 0;
    x->store->setEnabled(x->enabled != 0);
    return MAX_ERR_NONE;
}

t_max_err changes_only_set(t_artnet_in *x, void *, long argc, t_atom *argv) {
    if (!hasValue(argc, argv)) return MAX_ERR_NONE;
    x->changes_only = isOn(argc, argv) ? 1 : 0;
    x->store->setChangesOnly(x->changes_only != 0);
    return MAX_ERR_NONE;
}

t_max_err source_ip_set(t_artnet_in *x, void *, long argc, t_atom *argv) {
    if (!hasValue(argc, argv)) return MAX_ERR_NONE;
    const std::string text = zelexternals::atomText(argv);
    if (text.empty()) {
        x->source_ip = gensym("");
        x->store->setSourceFilter(true, 0);
        return MAX_ERR_NONE;
    }
    zelartnet::Ipv4Address address;
    if (!zelartnet::Ipv4Address::parse(text.c_str(), address)) {
        // The previous filter stays in force.
        object_error(&x->header, "%s is not a valid IP address", text.c_str());
        return MAX_ERR_NONE;
    }
    x->source_ip = gensym(text.c_str());
    x->store->setSourceFilter(false, address.toUint());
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
    {"universe", "atom_long", "Start Universe", nullptr, true, 0, 15, offsetof(t_artnet_in, universe),
     universe_set},
    {"subnet", "atom_long", "Start Sub-Net", nullptr, true, 0, 15, offsetof(t_artnet_in, subnet), subnet_set},
    {"net", "atom_long", "Start Net", nullptr, true, 0, 127, offsetof(t_artnet_in, net), net_set},
    {"num_universes", "atom_long", "Universe Count", nullptr, true, 1, 32768,
     offsetof(t_artnet_in, num_universes), num_universes_set},
    {"enabled", "char", "Input Enabled", "onoff", false, 0, 0, offsetof(t_artnet_in, enabled), enabled_set},
    {"changes_only", "char", "Changes Only", "onoff", false, 0, 0, offsetof(t_artnet_in, changes_only),
     changes_only_set},
    {"source_ip", "symbol", "Source IP", nullptr, false, 0, 0, offsetof(t_artnet_in, source_ip),
     source_ip_set},
};

}  // namespace

void artnet_in_register_attributes(t_class *c) {
    int order = 0;
    for (const AttributeDeclaration &a : attributes) {
        t_object *attr =
            attr_offset_new(a.name, gensym(a.type), 0, nullptr, nullptr, static_cast<long>(a.offset));
        class_addattr(c, attr);
        void *declared = class_attr_get(c, gensym(a.name));
        if (a.clip) attr_addfilter_clip(declared, a.clipMin, a.clipMax, 1, 1);
        object_method(declared, gensym("setmethod"), gensym("set"), artnet_in_method(a.setter));
        if (a.style) class_attr_addattr_parse(c, a.name, "style", gensym("symbol"), 0, a.style);
        class_attr_addattr_format(c, a.name, "label", gensym("symbol"), 0, "s", gensym_tr(a.label));
        const std::string orderText = std::to_string(++order);
        class_attr_addattr_parse(c, a.name, "order", gensym("long"), 0, orderText.c_str());
        class_attr_addattr_parse(c, a.name, "category", gensym("symbol"), 0, str_tr("Settings"));
    }
}
