// What a zel.artnet.nodes box knows about the nodes that answered its polls.
//
// The engine's I/O thread offers every ArtPollReply it receives; the box's
// clocks take what a gathering found (`bang`) and what changed between two polls
// (`auto`). A node is one IP address: the replies of a node with many ports
// (one per BindIndex) are merged. Thread-safe: one lock, held only inside these
// calls.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace zelartnet_nodes {

struct Node {
    std::uint32_t address = 0;  // host byte order
    std::string shortName;
    std::string longName;
    std::vector<std::int32_t> portAddresses;  // sorted, each once

    bool operator==(const Node &other) const {
        return address == other.address && shortName == other.shortName && longName == other.longName &&
               portAddresses == other.portAddresses;
    }
    bool operator!=(const Node &other) const { return !(*this == other); }
};

// Nodes that miss this many polls in a row are taken for gone.
constexpr int missedPollsUntilGone = 3;

struct Changes {
    std::vector<Node> added;             // new nodes and nodes whose description changed
    std::vector<std::uint32_t> removed;  // nodes gone
};

class NodeStore {
public:
    // One received ArtPollReply (I/O thread).
    void offer(const Node &reply);

    // Starts a gathering, forgetting what an earlier one found.
    void startGathering();
    // Ends the gathering: every node that answered since, in address order.
    std::vector<Node> finishGathering();

    // Starts or ends tracking (`auto`); both forget the tracked nodes.
    void setTracking(bool on);
    // Closes one poll interval of tracking, right before the next poll: nodes that
    // answered are added (or updated), nodes silent for missedPollsUntilGone
    // polls are removed. Both lists in address order.
    Changes closeInterval();

private:
    struct Tracked {
        Node node;
        int missed = 0;
    };

    static void merge(std::map<std::uint32_t, Node> &into, const Node &reply);

    std::mutex mutex_;
    bool gathering_ = false;
    std::map<std::uint32_t, Node> gathered_;
    bool tracking_ = false;
    std::map<std::uint32_t, Node> interval_;  // replies since the last poll
    std::map<std::uint32_t, Tracked> tracked_;
};

}  // namespace zelartnet_nodes
