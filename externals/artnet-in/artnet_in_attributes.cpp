// The eight attributes of zel.artnet.in: declaration, clip filters, inspector
// metadata and the setters. Values live in the record, so the host's getters
// read them; each setter hands the new setting on to the store.

#include "artnet_in.h"
#include "atom_text.h"
#include "attribute_table.h"
#include "number_setting.h"

#include "artnet/engine/ipv4_address.h"
#include "universe_store.h"

#include <cstddef>
#include <string>

namespace {

bool hasValue(long argc, t_atom *argv) {
    return argc > 0 && argv;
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

t_max_err universe_set(t_artnet_in *x, void *attr, long argc, t_atom *argv) {
    t_atom_long value = 0;
    if (!zelexternals::integerSetting(&x->header, attr, argc, argv, &value)) return MAX_ERR_NONE;
    x->universe = bounded(value, 0, 15);
    applyWindow(x);
    return MAX_ERR_NONE;
}

t_max_err subnet_set(t_artnet_in *x, void *attr, long argc, t_atom *argv) {
    t_atom_long value = 0;
    if (!zelexternals::integerSetting(&x->header, attr, argc, argv, &value)) return MAX_ERR_NONE;
    x->subnet = bounded(value, 0, 15);
    applyWindow(x);
    return MAX_ERR_NONE;
}

t_max_err net_set(t_artnet_in *x, void *attr, long argc, t_atom *argv) {
    t_atom_long value = 0;
    if (!zelexternals::integerSetting(&x->header, attr, argc, argv, &value)) return MAX_ERR_NONE;
    x->net = bounded(value, 0, 127);
    applyWindow(x);
    return MAX_ERR_NONE;
}

t_max_err num_universes_set(t_artnet_in *x, void *attr, long argc, t_atom *argv) {
    t_atom_long value = 0;
    if (!zelexternals::integerSetting(&x->header, attr, argc, argv, &value)) return MAX_ERR_NONE;
    x->num_universes = bounded(value, 1, ARTNET_IN_PORT_ADDRESSES);
    applyWindow(x);
    return MAX_ERR_NONE;
}

// An on/off attribute: the record's field, and the store told of it.
template <char t_artnet_in::*field, void (zelartnet_in::UniverseStore::*apply)(bool)>
t_max_err onOffSet(t_artnet_in *x, void *attr, long argc, t_atom *argv) {
    bool on = false;
    if (!zelexternals::onOffSetting(&x->header, attr, argc, argv, &on)) return MAX_ERR_NONE;
    x->*field = on ? 1 : 0;
    ((*x->store).*apply)(on);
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

using AttributeDeclaration = zelexternals::AttributeDeclaration<t_artnet_in>;

using zelexternals::atEdge;

const AttributeDeclaration attributes[] = {
    {"universe", "atom_long", "Start Universe", nullptr, true, 0, 15, offsetof(t_artnet_in, universe),
     nullptr, atEdge<universe_set>},
    {"subnet", "atom_long", "Start Sub-Net", nullptr, true, 0, 15, offsetof(t_artnet_in, subnet), nullptr,
     atEdge<subnet_set>},
    {"net", "atom_long", "Start Net", nullptr, true, 0, 127, offsetof(t_artnet_in, net), nullptr,
     atEdge<net_set>},
    {"num_universes", "atom_long", "Universe Count", nullptr, true, 1, 32768,
     offsetof(t_artnet_in, num_universes), nullptr, atEdge<num_universes_set>},
    {"enabled", "char", "Input Enabled", "onoff", false, 0, 0, offsetof(t_artnet_in, enabled), nullptr,
     atEdge<onOffSet<&t_artnet_in::enabled, &zelartnet_in::UniverseStore::setEnabled>>},
    {"changes_only", "char", "Changes Only", "onoff", false, 0, 0, offsetof(t_artnet_in, changes_only),
     nullptr, atEdge<onOffSet<&t_artnet_in::changes_only, &zelartnet_in::UniverseStore::setChangesOnly>>},
    {"source_ip", "symbol", "Source IP", nullptr, false, 0, 0, offsetof(t_artnet_in, source_ip), nullptr,
     atEdge<source_ip_set>},
    {"artsync", "char", "Honour ArtSync", "onoff", false, 0, 0, offsetof(t_artnet_in, artsync), nullptr,
     atEdge<onOffSet<&t_artnet_in::artsync, &zelartnet_in::UniverseStore::setSyncEnabled>>},
};

}  // namespace

void artnet_in_register_attributes(t_class *c) {
    zelexternals::declareAttributes(c, attributes);
}
