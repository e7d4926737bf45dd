// The eight attributes of zel.artnet.in: declaration, clip filters, inspector
// metadata and the setters. Values live in the record, so the host's getters
// read them; each setter hands the new setting on to the store.

#include "artnet_in.h"
#include "atom_text.h"
#include "attribute_table.h"
#include "destination_settings.h"
#include "number_setting.h"

#include "universe_store.h"

#include "artnet/wire/port_address.h"

#include <cstddef>
#include <string>

namespace {

using zelexternals::hasValue;

// The window shrinks to what fits below the last Port-Address whenever its
// start moves up, and the store gets the new window.
void applyWindow(t_artnet_in *x) {
    const auto window = zelartnet::PortWindow::fromParts(x->net, x->subnet, x->universe,
                                                         static_cast<std::uint64_t>(x->num_universes));
    x->num_universes = static_cast<t_atom_long>(window.addressable());
    x->store->setWindow(window);
}

// A part of the window (its start's Net, Sub-Net or Universe, or its size),
// brought into its range.
template <t_atom_long t_artnet_in::*field, t_atom_long low, t_atom_long high>
t_max_err windowSet(t_artnet_in *x, void *attr, long argc, t_atom *argv) {
    t_atom_long value = 0;
    if (!zelexternals::clampedSetting(&x->header, attr, argc, argv, low, high, &value)) return MAX_ERR_NONE;
    x->*field = value;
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
    if (zelexternals::atomText(argv).empty()) {
        x->source_ip = gensym("");
        x->store->setSourceFilter(true, 0);
        return MAX_ERR_NONE;
    }
    std::string text;
    zelengine::Ipv4Address address;
    if (!zelexternals::addressSetting(&x->header, argv, &text, &address)) return MAX_ERR_NONE;
    x->source_ip = gensym(text.c_str());
    x->store->setSourceFilter(false, address.toUint());
    return MAX_ERR_NONE;
}

constexpr t_atom_long portAddresses = zelartnet::PortAddress::count;

using AttributeDeclaration = zelexternals::AttributeDeclaration<t_artnet_in>;

using zelexternals::atEdge;

const AttributeDeclaration attributes[] = {
    {"universe", "atom_long", "Start Universe", nullptr, true, 0, 15, offsetof(t_artnet_in, universe),
     nullptr, atEdge<windowSet<&t_artnet_in::universe, 0, 15>>},
    {"subnet", "atom_long", "Start Sub-Net", nullptr, true, 0, 15, offsetof(t_artnet_in, subnet), nullptr,
     atEdge<windowSet<&t_artnet_in::subnet, 0, 15>>},
    {"net", "atom_long", "Start Net", nullptr, true, 0, 127, offsetof(t_artnet_in, net), nullptr,
     atEdge<windowSet<&t_artnet_in::net, 0, 127>>},
    {"num_universes", "atom_long", "Universe Count", nullptr, true, 1, portAddresses,
     offsetof(t_artnet_in, num_universes), nullptr,
     atEdge<windowSet<&t_artnet_in::num_universes, 1, portAddresses>>},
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
