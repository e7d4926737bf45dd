// Creation and freeing of a zel.artnet.nodes box, and its listener on the
// engine.

#include "artnet_nodes.h"
#include "attribute_table.h"
#include "box_creation.h"
#include "engine_connection.h"

#include "node_store.h"

#include "artnet/wire/packet_art_poll_reply.h"
#include "artnet/wire/port_address.h"

#include <algorithm>
#include <cstdint>

namespace {

using zelartnet_nodes::Node;

template <std::size_t N>
std::string text(const std::array<std::uint8_t, N> &field) {
    const auto end = std::find(field.begin(), field.end(), std::uint8_t{0});
    return std::string(field.begin(), end);
}

// A node's ports as Port-Addresses: Net, Sub-Net and the port's own universe.
// Output ports (which take Art-Net in) and input ports alike. PortTypes says
// which of the four ports exist, NumPorts is not read: Art-Net 4 lets a
// receiver ignore it, and nodes such as QLC+ announce four ports with a
// NumPorts of 1.
std::vector<std::int32_t> portAddresses(const zelartnet::PacketArtPollReply &reply) {
    const auto address = [&](std::uint8_t port) {
        return zelartnet::PortAddress::fromParts(reply.netSwitch & 0x7F, reply.subSwitch & 0x0F, port & 0x0F)
            ->value();
    };
    std::vector<std::int32_t> out;
    for (std::size_t i = 0; i < reply.portTypes.size(); ++i) {
        if (reply.portTypes[i] & 0x80) out.push_back(address(reply.swOut[i]));
        if (reply.portTypes[i] & 0x40) out.push_back(address(reply.swIn[i]));
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Hands every ArtPollReply to the store.
class ReplyListener
    : public zelexternals::StoreListener<zelartnet_nodes::NodeStore, zelexternals::NoPortListener> {
public:
    using StoreListener::StoreListener;

    void deliverPollReply(const zelartnet::PacketArtPollReply &reply,
                          const zelartnet::DatagramSource &source) override {
        Node node;
        const auto &ip = reply.ipAddress;
        node.address =
            std::uint32_t{ip[0]} << 24 | std::uint32_t{ip[1]} << 16 | std::uint32_t{ip[2]} << 8 | ip[3];
        // A node that does not fill in its address is listed under its sender's.
        if (node.address == 0) node.address = source.address;
        if (node.address == 0) return;
        node.shortName = text(reply.shortName);
        node.longName = text(reply.longName);
        node.portAddresses = portAddresses(reply);
        store_->offer(node);
    }
};

auto members(t_artnet_nodes *x) {
    return std::tie(x->store, x->link, x->mutex, x->delivery, x->refusals);
}

bool setUp(t_artnet_nodes *x, long argc, t_atom *argv) {
    x->outlet = outlet_new(x, nullptr);
    x->gatherClock = static_cast<t_clock *>(clock_new(x, zelexternals::asMethod<artnet_nodes_gather_end>()));
    x->pollClock = static_cast<t_clock *>(clock_new(x, zelexternals::asMethod<artnet_nodes_poll_tick>()));
    x->delivery.open<artnet_nodes_deliver>(x);
    x->pollSeed = static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(x) >> 4) ^ 0x9E3779B9u;

    if (!zelexternals::makeStore(&x->header, "node list", x->store)) return false;
    // The controller's destination defaults: loopback, never a broadcast
    // unless the patch asks for one. `auto` last among the box's arguments
    // would poll before the target is known, so it applies once every argument
    // has, and the engine is there.
    zelexternals::setDefaults(&x->header, {{"unicast", 1},
                                           {"unicast_ip", "127.0.0.1"},
                                           {"alt_broadcast_ip", 0},
                                           {"timeout", static_cast<int>(ARTNET_NODES_DEFAULT_TIMEOUT_MS)}});
    attr_args_process(x, static_cast<short>(argc), argv);
    if (!zelexternals::connectToEngine<ReplyListener>(&x->header, x->store, x->link)) return false;
    x->refusals.open<artnet_nodes_refusals>(x, *x->link);
    x->ready = true;
    if (x->auto_poll) artnet_nodes_set_auto(x, true);
    return true;
}

}  // namespace

void *artnet_nodes_new(t_symbol *, long argc, t_atom *argv) {
    return zelexternals::createBox<t_artnet_nodes>(members, setUp, argc, argv);
}

void artnet_nodes_free(t_artnet_nodes *x) {
    zelexternals::stopClocks(x, x->gatherClock, x->pollClock);
    zelexternals::freeClock(x->gatherClock);
    zelexternals::freeClock(x->pollClock);
    x->refusals.close(x->link.get());
    // The clocks, which set it, are gone.
    zelexternals::closeListeningBox(x);
    zelexternals::destroyMembers(members(x));
}
