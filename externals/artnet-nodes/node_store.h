// What a zel.artnet.nodes box knows about the nodes that answered its polls,
// and the lines it has still to put out about them.
//
// The engine's I/O thread offers every ArtPollReply it receives; the box's
// clocks end a gathering (`bang`) and close the interval between two polls
// (`auto`); the box's queue element takes the lines that follow from them, a
// few at a time, on the main thread. A node is one IP address: the replies of a
// node with many ports (one per BindIndex) are merged. Everything is bounded:
// at most maxNodes nodes of maxPortsPerNode Port-Addresses each, whatever
// floods the network. Thread-safe: one lock, held only inside these calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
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
// The most nodes a gathering lists and `auto` follows; replies of further nodes
// are not kept. A flood of spoofed replies then costs a bounded amount of
// memory and of output.
constexpr std::size_t maxNodes = 1024;
// The most Port-Addresses kept for one node: Art-Net's most, 255 replies
// (BindIndex 1 to 255) of four ports each.
constexpr std::size_t maxPortsPerNode = 255 * 4;

// One line for the box's outlet.
struct Line {
    enum class Kind { node, done, add, remove };
    Kind kind = Kind::node;
    Node node;              // node and add: the node; remove: only its address
    std::size_t count = 0;  // done: how many nodes the gathering listed
};

class NodeStore {
public:
    // One received ArtPollReply (I/O thread).
    void offer(const Node &reply);

    // Starts a gathering, forgetting what an earlier one found.
    void startGathering();
    // Ends the gathering: a "node" line for every node that answered since, in
    // address order, then "done", wait to be taken (after the lines of an earlier
    // gathering still being taken).
    void finishGathering();

    // Starts or ends tracking (`auto`); both forget the tracked nodes and the
    // changes not yet taken.
    void setTracking(bool on);
    // Closes one poll interval of tracking, right before the next poll: nodes that
    // answered are added (or updated), nodes silent for missedPollsUntilGone
    // polls are removed. What changed against the lines taken so far waits to be
    // taken: "remove" lines, then "add" lines, each in address order. Changes that
    // pile up before they are taken merge: only the latest state of a node counts.
    void closeInterval();

    // Appends up to `most` waiting lines to `lines` (emptied first): the
    // gatherings' lines, then the changes. Returns whether more are waiting.
    bool take(std::vector<Line> &lines, std::size_t most);

    // True once in the store's life: after the first reply that was not kept
    // because maxNodes nodes were known.
    bool takeFullNotice();

private:
    struct Tracked {
        Node node;
        int missed = 0;
    };
    // The nodes of one ended gathering, put out from `next` on, then "done".
    struct Listing {
        std::vector<Node> nodes;
        std::size_t next = 0;
    };

    // Merges a reply into `into`, unless that would make more than maxNodes.
    void merge(std::map<std::uint32_t, Node> &into, const Node &reply);
    void takeListings(std::vector<Line> &lines, std::size_t most);
    void takeChanges(std::vector<Line> &lines, std::size_t most);

    std::mutex mutex_;
    bool gathering_ = false;
    std::map<std::uint32_t, Node> gathered_;
    std::optional<Listing> listing_;      // being taken
    std::optional<Listing> nextListing_;  // the latest gathering ended meanwhile

    bool tracking_ = false;
    std::map<std::uint32_t, Node> interval_;  // replies since the last poll
    std::map<std::uint32_t, Tracked> tracked_;
    // What the taken "add" and "remove" lines have told: the nodes as last added.
    std::map<std::uint32_t, Node> told_;
    bool changesWaiting_ = false;  // told_ may differ from tracked_

    bool full_ = false;         // a reply was not kept for want of room
    bool fullNoticed_ = false;  // takeFullNotice said so
};

}  // namespace zelartnet_nodes
