#include "engine_link.h"

#include "node_store.h"

#include "artnet/engine/engine_share.h"
#include "artnet/engine/input_listener.h"
#include "artnet/wire/packet_art_poll_reply.h"

#include <algorithm>

namespace zelartnet_nodes {

namespace {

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
    const std::int32_t top = (reply.netSwitch & 0x7F) << 8 | (reply.subSwitch & 0x0F) << 4;
    std::vector<std::int32_t> out;
    for (std::size_t i = 0; i < reply.portTypes.size(); ++i) {
        if (reply.portTypes[i] & 0x80) out.push_back(top | (reply.swOut[i] & 0x0F));
        if (reply.portTypes[i] & 0x40) out.push_back(top | (reply.swIn[i] & 0x0F));
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Covers no Port-Address (an empty window): it wants only the replies.
class ReplyListener : public zelartnet::InputListener {
public:
    explicit ReplyListener(std::shared_ptr<NodeStore> store) : store_(std::move(store)) {}

    zelartnet::PortWindow window() const override { return {}; }
    void deliver(const zelartnet::PacketArtOutput &, const zelartnet::DatagramSource &) override {}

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

private:
    const std::shared_ptr<NodeStore> store_;
};

}  // namespace

struct EngineLink::Parts {
    std::unique_ptr<zelartnet::ListenerShare> share;
};

EngineLink::EngineLink(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

EngineLink::~EngineLink() = default;

std::string EngineLink::takeSocketNotice() {
    return zelartnet::takeSocketNotice(parts_->share->core());
}

std::unique_ptr<EngineLink> EngineLink::connect(std::shared_ptr<NodeStore> store, std::string *error) {
    std::string reason;
    auto parts = std::make_unique<Parts>();
    parts->share = zelartnet::ListenerShare::join(std::make_shared<ReplyListener>(std::move(store)), reason);
    if (!parts->share) {
        if (error) *error = reason;
        return nullptr;
    }
    return std::unique_ptr<EngineLink>(new EngineLink(std::move(parts)));
}

void EngineLink::poll(const PollTarget &target) {
    zelartnet::sendArtPoll(parts_->share->core(), target.unicast, target.unicastAddress, target.altBroadcast);
}

}  // namespace zelartnet_nodes
