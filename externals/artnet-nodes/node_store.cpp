#include "node_store.h"

#include <algorithm>

namespace zelartnet_nodes {

void NodeStore::merge(std::map<std::uint32_t, Node> &into, const Node &reply) {
    auto [it, fresh] = into.emplace(reply.address, reply);
    if (fresh) return;
    Node &node = it->second;
    std::vector<std::int32_t> ports;
    std::set_union(node.portAddresses.begin(), node.portAddresses.end(), reply.portAddresses.begin(),
                   reply.portAddresses.end(), std::back_inserter(ports));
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

std::vector<Node> NodeStore::finishGathering() {
    std::lock_guard<std::mutex> lock(mutex_);
    gathering_ = false;
    std::vector<Node> nodes;
    for (auto &entry : gathered_) nodes.push_back(std::move(entry.second));
    gathered_.clear();
    return nodes;
}

void NodeStore::setTracking(bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    tracking_ = on;
    interval_.clear();
    tracked_.clear();
}

Changes NodeStore::closeInterval() {
    std::lock_guard<std::mutex> lock(mutex_);
    Changes changes;
    for (auto it = tracked_.begin(); it != tracked_.end();) {
        if (interval_.count(it->first) == 0 && ++it->second.missed >= missedPollsUntilGone) {
            changes.removed.push_back(it->first);
            it = tracked_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto &entry : interval_) {
        auto [it, fresh] = tracked_.emplace(entry.first, Tracked{entry.second, 0});
        if (fresh || it->second.node != entry.second) changes.added.push_back(entry.second);
        it->second.node = std::move(entry.second);
        it->second.missed = 0;
    }
    interval_.clear();
    return changes;
}

}  // namespace zelartnet_nodes
