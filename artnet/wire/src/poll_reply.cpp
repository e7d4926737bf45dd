#include "artnet/wire/poll_reply.h"

#include "artnet/wire/port_address.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>

namespace zelartnet {

namespace {

// Copied up to one byte short of the field, so a zero always ends the text.
template <std::size_t N>
void putText(std::array<std::uint8_t, N> &field, const std::string &text) {
    field.fill(0);
    const std::size_t n = std::min(text.size(), N - 1);
    std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), field.begin());
}

struct Port {
    std::uint8_t type;
    std::uint8_t universe;  // the Port-Address's Universe
};

// The values of `ports` that are Port-Addresses, sorted, each once.
std::vector<PortAddress> sortedUnique(const std::vector<std::int32_t> &ports) {
    std::vector<PortAddress> out;
    for (std::int32_t value : ports) {
        if (const std::optional<PortAddress> address = PortAddress::fromValue(value)) out.push_back(*address);
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// The first Port-Address of `address`'s Net and Sub-Net.
PortAddress groupOf(PortAddress address) {
    return *PortAddress::fromParts(address.net(), address.subnet(), 0);
}

}  // namespace

std::string nodeReport(std::uint16_t code, std::uint32_t count, const std::string &text) {
    char head[32];
    std::snprintf(head, sizeof head, "#%04x [%04u] ", static_cast<unsigned>(code),
                  static_cast<unsigned>(count % 10000u));
    return head + text;
}

std::vector<PacketArtPollReply> buildPollReplies(const NodeDescription &node) {
    // Ports grouped by Net and Sub-Net, which the four ports of one reply share.
    std::map<PortAddress, std::vector<Port>> groups;
    for (PortAddress a : sortedUnique(node.inputPorts)) {
        groups[groupOf(a)].push_back({portTypeInput, a.universe()});
    }
    for (PortAddress a : sortedUnique(node.outputPorts)) {
        groups[groupOf(a)].push_back({portTypeOutput, a.universe()});
    }

    PacketArtPollReply base;
    base.ipAddress = node.ipAddress;
    base.port = 6454;
    base.versInfoH = 1;
    base.versInfoL = 0;
    base.oemHi = 0x00;
    base.oem = 0xFF;  // OemUnknown
    base.style = styleController;
    base.bindIp = node.ipAddress;
    base.status2 = status2PortAddress15;
    putText(base.shortName, node.shortName);
    putText(base.longName, node.longName);

    std::vector<PacketArtPollReply> replies;
    auto add = [&](PortAddress group, const std::vector<Port> &ports, std::size_t from) {
        PacketArtPollReply reply = base;
        reply.netSwitch = group.net();
        reply.subSwitch = group.subnet();
        const std::size_t count = std::min(portsPerPollReply, ports.size() - from);
        reply.numPortsLo = static_cast<std::uint8_t>(count);
        for (std::size_t i = 0; i < count; ++i) {
            const Port &p = ports[from + i];
            reply.portTypes[i] = p.type;
            if (p.type == portTypeInput) {
                reply.swIn[i] = p.universe;
                reply.goodInput[i] = 0x80;  // data received (from the patch)
            } else {
                reply.swOut[i] = p.universe;
                reply.goodOutput[i] = 0x80;  // data transmitted (into the patch)
            }
        }
        reply.bindIndex = static_cast<std::uint8_t>(replies.size() + 1);
        putText(reply.nodeReport,
                nodeReport(reportPowerOk, node.replyCount + static_cast<std::uint32_t>(replies.size()),
                           node.reportText));
        replies.push_back(reply);
    };
    for (const auto &[group, ports] : groups) {
        for (std::size_t from = 0; from < ports.size() && replies.size() < maxPollReplies;
             from += portsPerPollReply) {
            add(group, ports, from);
        }
    }
    if (replies.empty()) add(PortAddress(), {}, 0);
    return replies;
}

}  // namespace zelartnet
