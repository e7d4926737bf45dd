#include "node_store.h"

#include <algorithm>
#include <iterator>

namespace zelartnet_nodes {

void NodeStore::merge(std::map<std::uint32_t, Node> &into, const Node &reply) {
    auto it = into.find(reply.address);
    if (it == into.end()) {
        if (into.size() >= maxNodes) {
            full_ = true;
            return;
        }
        it = into.emplace(reply.address, reply).first;
        if (it->second.portAddresses.size() > maxPortsPerNode)
            it->second.portAddresses.resize(maxPortsPerNode);
        return;
    }
    Node &node = it->second;
    std::vector<std::int32_t> ports;
    std::set_union(node.portAddresses.begin(), node.portAddresses.end(), reply.portAddresses.begin(),
                   reply.portAddresses.end(), std::back_inserter(ports));
    if (ports.size() > maxPortsPerNode) ports.resize(maxPortsPerNode);
    node.portAddresses = std::move(ports);
}

void NodeStore::offer(const Node &reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (gathering_) merge(gathered_, reply);
    if (tracking_) merge(interval_, reply);
}

void NodeStore::startGathering() {
    std::lock_guard<std::mutex> lock(mutex_);
    gathering_ = true;
    gathered_.clear();
}

void NodeStore::finishGathering() {
    std::lock_guard<std::mutex> lock(mutex_);
    gathering_ = false;
    Listing listing;
    listing.nodes.reserve(gathered_.size());
    for (auto &entry : gathered_) listing.nodes.push_back(std::move(entry.second));
    gathered_.clear();
    // A listing already begun ends first, so that each has all its lines and
    // its "done"; of those not begun only the newest is worth putting out.
    if (listing_) {
        nextListing_ = std::move(listing);
    } else {
        listing_ = std::move(listing);
    }
}

void NodeStore::setTracking(bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    tracking_ = on;
    interval_.clear();
    tracked_.clear();
    told_.clear();
    changesWaiting_ = false;
}

void NodeStore::closeInterval() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = tracked_.begin(); it != tracked_.end();) {
        if (interval_.count(it->first) == 0 && ++it->second.missed >= missedPollsUntilGone) {
            it = tracked_.erase(it);
            changesWaiting_ = true;
        } else {
            ++it;
        }
    }
    for (auto &entry : interval_) {
        auto it = tracked_.find(entry.first);
        if (it == tracked_.end()) {
            // Room made by the nodes just gone counts.
            if (tracked_.size() >= maxNodes) {
                full_ = true;
                continue;
            }
            it = tracked_.emplace(entry.first, Tracked{}).first;
        }
        if (it->second.node != entry.second) changesWaiting_ = true;
        it->second.node = std::move(entry.second);
        it->second.missed = 0;
    }
    interval_.clear();
}

void NodeStore::takeListings(std::vector<Line> &lines, std::size_t most) {
    while (listing_ && lines.size() < most) {
        Line line;
        if (listing_->next < listing_->nodes.size()) {
            line.kind = Line::Kind::node;
            line.node = std::move(listing_->nodes[listing_->next++]);
        } else {
            line.kind = Line::Kind::done;
            line.count = listing_->nodes.size();
            listing_ = std::move(nextListing_);
            nextListing_.reset();
        }
        lines.push_back(std::move(line));
    }
}

void NodeStore::takeChanges(std::vector<Line> &lines, std::size_t most) {
    if (!changesWaiting_) return;
    // The difference between what the lines told and what is tracked now, taken
    // afresh each time: nothing queues, and a node that changed twice before its
    // line went out is told once, as it is now.
    for (auto it = told_.begin(); it != told_.end() && lines.size() < most;) {
        if (tracked_.count(it->first) != 0) {
            ++it;
            continue;
        }
        Line line;
        line.kind = Line::Kind::remove;
        line.node.address = it->first;
        lines.push_back(std::move(line));
        it = told_.erase(it);
    }
    for (auto it = tracked_.begin(); it != tracked_.end() && lines.size() < most; ++it) {
        auto told = told_.find(it->first);
        if (told != told_.end() && told->second == it->second.node) continue;
        Line line;
        line.kind = Line::Kind::add;
        line.node = it->second.node;
        lines.push_back(std::move(line));
        told_[it->first] = it->second.node;
    }
    // A full chunk may have taken the last change: the next take finds out.
    if (lines.size() < most) changesWaiting_ = false;
}

bool NodeStore::take(std::vector<Line> &lines, std::size_t most) {
    std::lock_guard<std::mutex> lock(mutex_);
    lines.clear();
    takeListings(lines, most);
    takeChanges(lines, most);
    return listing_.has_value() || changesWaiting_;
}

bool NodeStore::takeFullNotice() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!full_ || fullNoticed_) return false;
    fullNoticed_ = true;
    return true;
}

}  // namespace zelartnet_nodes
