// The five attributes of zel.artnet.nodes: declaration, clip filters, inspector
// metadata and the setters. The destination of the polls is chosen as a
// controller's is, with the same three attributes. Values live in the record,
// so the host's getters read them; the setters take the box's lock, which the
// clocks take to read them.

#include "artnet_nodes.h"
#include "attribute_table.h"
#include "destination_settings.h"
#include "number_setting.h"

#include <cstddef>

namespace {

using Guard = std::lock_guard<std::mutex>;

t_max_err timeout_set(t_artnet_nodes *x, void *attr, long argc, t_atom *argv) {
    t_atom_long ms = 0;
    if (!zelexternals::clampedSetting(&x->header, attr, argc, argv, 1, 60000, &ms)) return MAX_ERR_NONE;
    Guard guard(x->mutex);
    x->timeout = ms;
    return MAX_ERR_NONE;
}

t_max_err auto_set(t_artnet_nodes *x, void *attr, long argc, t_atom *argv) {
    bool on = false;
    if (!zelexternals::onOffSetting(&x->header, attr, argc, argv, &on)) return MAX_ERR_NONE;
    if (!x->ready) {
        // Creation starts the polls once every box argument has applied.
        x->auto_poll = on ? 1 : 0;
        return MAX_ERR_NONE;
    }
    if (on != (x->auto_poll != 0)) artnet_nodes_set_auto(x, on);
    return MAX_ERR_NONE;
}

using AttributeDeclaration = zelexternals::AttributeDeclaration<t_artnet_nodes>;

using zelexternals::atEdge;

const AttributeDeclaration attributes[] = {
    {"timeout", "atom_long", "Reply Timeout (ms)", nullptr, true, 1, 60000, offsetof(t_artnet_nodes, timeout),
     nullptr, atEdge<timeout_set>},
    {"auto", "char", "Poll Continuously", "onoff", false, 0, 0, offsetof(t_artnet_nodes, auto_poll), nullptr,
     atEdge<auto_set>},
};

}  // namespace

void artnet_nodes_register_attributes(t_class *c) {
    zelexternals::declareAttributes(c, attributes, zelexternals::destinationAttributes<t_artnet_nodes>());
}
