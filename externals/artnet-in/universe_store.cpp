#include "universe_store.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace zelartnet_in {

namespace {
using Guard = std::lock_guard<std::mutex>;
// Sequence values that are in use: 1 to 255.
constexpr int sequenceRange = 255;
}  // namespace

bool sequenceIsOlder(std::uint8_t sequence, std::uint8_t last) {
    if (sequence == 0 || last == 0) return false;
    const int behind = ((int{last} - int{sequence}) % sequenceRange + sequenceRange) % sequenceRange;
    return behind >= 1 && behind <= maxSequenceLag;
}

UniverseStore::UniverseStore() {
    slots_.resize(1);
    due_.reserve(1);
    held_.reserve(1);
}

UniverseStore::~UniverseStore() = default;

void UniverseStore::setWake(Wake wake, void *argument) {
    Guard guard(mutex_);
    wake_ = wake;
    wakeArgument_ = argument;
}

void UniverseStore::setWindow(zelartnet::PortWindow window) {
    const auto first =
        static_cast<std::int32_t>(std::clamp<std::int64_t>(window.first(), 0, zelartnet::PortAddress::last));
    const auto count = static_cast<std::int32_t>(
        std::max<std::uint64_t>(1, zelartnet::PortWindow(first, window.universes()).addressable()));
    Guard guard(mutex_);
    if (first == first_.load() && count == count_.load()) return;
    first_.store(first);
    count_.store(count);
    forgetFramesLocked();
    slots_.resize(static_cast<std::size_t>(count));
    slots_.shrink_to_fit();
    due_.reserve(static_cast<std::size_t>(count));
    held_.reserve(static_cast<std::size_t>(count));
}

void UniverseStore::setEnabled(bool enabled) {
    Guard guard(mutex_);
    enabled_ = enabled;
}

void UniverseStore::setChangesOnly(bool changesOnly) {
    Guard guard(mutex_);
    changesOnly_ = changesOnly;
}

void UniverseStore::setSourceFilter(bool any, std::uint32_t address) {
    Guard guard(mutex_);
    anySource_ = any;
    sourceAddress_ = address;
}

UniverseStore::Sender *UniverseStore::senderFor(Slot &slot, std::uint32_t address, bool &isNew) {
    isNew = false;
    for (std::size_t i = 0; i < slot.senderCount; ++i) {
        if (slot.senders[i].address == address) return &slot.senders[i];
    }
    isNew = true;
    Sender *sender = nullptr;
    if (slot.senderCount < maxSendersPerUniverse) {
        sender = &slot.senders[slot.senderCount++];
    } else {
        sender =
            &*std::min_element(slot.senders.begin(), slot.senders.end(),
                               [](const Sender &a, const Sender &b) { return a.lastHeard < b.lastHeard; });
    }
    *sender = Sender{};
    sender->address = address;
    return sender;
}

void UniverseStore::offer(const Arrival &arrival) {
    Guard guard(mutex_);
    if (!enabled_) return;
    ++statistics_.received;
    const std::int32_t index = std::int32_t{arrival.portAddress} - first_.load();
    if (index < 0 || index >= count_.load()) return;
    if (!anySource_ && arrival.sourceAddress != sourceAddress_) {
        ++statistics_.unwantedSource;
        return;
    }
    const std::size_t length = std::min(arrival.length, maxChannels);
    if (length == 0 || arrival.data == nullptr) return;

    std::unique_ptr<Slot> &slotHandle = slots_[static_cast<std::size_t>(index)];
    if (!slotHandle) {
        // The only allocation on this thread, once per universe of the window.
        slotHandle.reset(new (std::nothrow) Slot);
        if (!slotHandle) return;
    }
    Slot &slot = *slotHandle;

    bool newSender = false;
    Sender *sender = senderFor(slot, arrival.sourceAddress, newSender);
    sender->lastHeard = ++arrivals_;
    if (!newSender && arrival.time - sender->lastTime >= senderSilence) sender->lastSequence = 0;
    sender->lastTime = arrival.time;
    if (sequenceIsOlder(arrival.sequence, sender->lastSequence)) {
        ++statistics_.outOfOrder;
        return;
    }
    sender->lastSequence = arrival.sequence;

    if (heardDmx_ && arrival.sourceAddress != lastDmxSource_) {
        heardOther_ = true;
        otherDmxTime_ = lastDmxTime_;
    }
    heardDmx_ = true;
    lastDmxSource_ = arrival.sourceAddress;
    lastDmxTime_ = arrival.time;
    if (synchronous_ && (arrival.time - lastSync_ >= syncSilence ||
                         (heardOther_ && arrival.time - otherDmxTime_ < mergeSilence))) {
        leaveSyncLocked();
    }

    // Compared with the newest frame the universe received, held or not.
    const std::uint8_t *newest = slot.held ? slot.heldData.data() : slot.data.data();
    const std::size_t newestLength = slot.held ? slot.heldLength : slot.length;
    const bool changed = !(slot.hasFrame || slot.held) || newestLength != length ||
                         std::memcmp(newest, arrival.data, length) != 0;
    bool becameDue = false;
    if (synchronous_ && (changed || !changesOnly_)) {
        if (slot.held) ++statistics_.coalesced;
        std::memcpy(slot.heldData.data(), arrival.data, length);
        slot.heldLength = static_cast<std::uint16_t>(length);
        if (!slot.held) {
            slot.held = true;
            held_.push_back(index);
        }
    } else if (changed || !changesOnly_) {
        if (slot.dataDue) ++statistics_.coalesced;
        std::memcpy(slot.data.data(), arrival.data, length);
        slot.length = static_cast<std::uint16_t>(length);
        slot.hasFrame = true;
        slot.dataDue = true;
        becameDue = true;
    }
    if (becameDue || newSender) queueLocked(slot, index);
    wakeLocked();
}

void UniverseStore::queueLocked(Slot &slot, std::int32_t index) {
    if (slot.queued) return;
    slot.queued = true;
    if (!due_.empty() && due_.back() > index) dueSorted_ = false;
    due_.push_back(index);
}

bool UniverseStore::syncTimerWantedLocked() const {
    return synchronous_ && statistics_.syncsTaken != syncTimerMark_;
}

void UniverseStore::wakeLocked() {
    // A taken ArtSync wakes the owner even when it released nothing, so that
    // the owner arms its timer: otherwise a sender that sends one ArtSync and
    // then only ArtDmx until it stops would leave them held for good.
    if ((!due_.empty() || syncTimerWantedLocked()) && !wakeAsked_ && wake_) {
        wakeAsked_ = true;
        wake_(wakeArgument_);
    }
}

void UniverseStore::releaseHeldLocked() {
    for (const std::int32_t index : held_) {
        Slot &slot = *slots_[static_cast<std::size_t>(index)];
        if (slot.dataDue) ++statistics_.coalesced;
        std::memcpy(slot.data.data(), slot.heldData.data(), slot.heldLength);
        slot.length = slot.heldLength;
        slot.hasFrame = true;
        slot.held = false;
        slot.dataDue = true;
        queueLocked(slot, index);
    }
    held_.clear();
    takeAtLeast_ = due_.size();
    wakeLocked();
}

void UniverseStore::leaveSyncLocked() {
    synchronous_ = false;
    releaseHeldLocked();
}

void UniverseStore::setSyncEnabled(bool enabled) {
    Guard guard(mutex_);
    syncEnabled_ = enabled;
    if (!enabled && synchronous_) leaveSyncLocked();
}

void UniverseStore::offerSync(std::uint32_t sourceAddress, std::chrono::steady_clock::time_point time) {
    Guard guard(mutex_);
    if (!enabled_) return;
    const bool merging = heardOther_ && time - otherDmxTime_ < mergeSilence;
    if (!syncEnabled_ || !heardDmx_ || sourceAddress != lastDmxSource_ || merging) {
        ++statistics_.syncsIgnored;
        return;
    }
    ++statistics_.syncsTaken;
    synchronous_ = true;
    lastSync_ = time;
    releaseHeldLocked();
}

bool UniverseStore::synchronous() const {
    Guard guard(mutex_);
    return synchronous_;
}

bool UniverseStore::armSyncTimer() {
    Guard guard(mutex_);
    if (!syncTimerWantedLocked()) return false;
    syncTimerMark_ = statistics_.syncsTaken;
    return true;
}

void UniverseStore::syncTimerDue() {
    Guard guard(mutex_);
    if (synchronous_ && statistics_.syncsTaken == syncTimerMark_) leaveSyncLocked();
}

bool UniverseStore::take(std::vector<Delivery> &out, std::size_t limit) {
    Guard guard(mutex_);
    if (!dueSorted_) {
        std::sort(due_.begin(), due_.end());
        dueSorted_ = true;
    }
    const std::size_t taken = std::min(std::max(limit, takeAtLeast_), due_.size());
    takeAtLeast_ = 0;
    out.resize(taken);
    const std::int32_t first = first_.load();
    for (std::size_t i = 0; i < taken; ++i) {
        Slot &slot = *slots_[static_cast<std::size_t>(due_[i])];
        Delivery &d = out[i];
        d.portAddress = static_cast<std::uint16_t>(first + due_[i]);
        d.newSourceCount = 0;
        for (std::size_t s = 0; s < slot.senderCount; ++s) {
            Sender &sender = slot.senders[s];
            if (sender.announced) continue;
            sender.announced = true;
            d.newSources[d.newSourceCount++] = sender.address;
        }
        d.hasData = slot.dataDue;
        d.length = slot.length;
        if (slot.dataDue) std::memcpy(d.data.data(), slot.data.data(), slot.length);
        slot.dataDue = false;
        slot.queued = false;
    }
    due_.erase(due_.begin(), due_.begin() + static_cast<std::ptrdiff_t>(taken));
    const bool more = !due_.empty();
    // Whoever takes next is asked for again only once everything is out.
    wakeAsked_ = more;
    return more;
}

std::int32_t UniverseStore::snapshot(std::int32_t from, std::vector<Delivery> &out, std::size_t limit) {
    Guard guard(mutex_);
    out.clear();
    const std::int32_t count = count_.load();
    const std::int32_t first = first_.load();
    std::int32_t index = std::max(from, 0);
    for (; index < count && out.size() < limit; ++index) {
        const Slot *slot = slots_[static_cast<std::size_t>(index)].get();
        if (!slot || !slot->hasFrame) continue;
        out.emplace_back();
        Delivery &d = out.back();
        d.portAddress = static_cast<std::uint16_t>(first + index);
        d.hasData = true;
        d.length = slot->length;
        std::memcpy(d.data.data(), slot->data.data(), slot->length);
    }
    return index;
}

void UniverseStore::forgetFramesLocked() {
    for (std::unique_ptr<Slot> &slot : slots_) slot.reset();
    due_.clear();
    dueSorted_ = true;
    takeAtLeast_ = 0;
    held_.clear();
    synchronous_ = false;
    heardDmx_ = false;
    heardOther_ = false;
}

void UniverseStore::clear() {
    Guard guard(mutex_);
    forgetFramesLocked();
}

void UniverseStore::countDelivered(std::uint64_t universes) {
    Guard guard(mutex_);
    statistics_.delivered += universes;
}

Statistics UniverseStore::statistics() const {
    Guard guard(mutex_);
    return statistics_;
}

}  // namespace zelartnet_in
