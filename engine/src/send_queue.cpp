#include "engine/send_queue.h"

#include <algorithm>
#include <new>

namespace zelengine {

SendQueue::Datagram SendQueue::Burst::operator[](std::size_t i) const {
    const SlotIndex index = slots_[next_ + i];
    const Slot& slot = queue_->slotAt(index);
    return Datagram{queue_->bytesOf(index), slot.length, &slot.target};
}

SendQueue::SendQueue(std::size_t capacity)
    : capacity_(capacity),
      maxChunks_((capacity + slotsPerChunk - 1) / slotsPerChunk),
      chunks_(new std::unique_ptr<Chunk>[maxChunks_]) {}

void SendQueue::SlotRing::push(SlotIndex slot) {
    if (size == entries.size()) {
        // Unrolled into the new storage from the head on, so head becomes 0.
        std::vector<SlotIndex> grown(std::max<std::size_t>(1024, 2 * entries.size()));
        for (std::size_t i = 0; i < size; ++i) grown[i] = entries[(head + i) % entries.size()];
        entries.swap(grown);
        head = 0;
    }
    entries[(head + size) % entries.size()] = slot;
    ++size;
}

SendQueue::SlotIndex SendQueue::SlotRing::pop() {
    const SlotIndex slot = entries[head];
    head = (head + 1) % entries.size();
    --size;
    return slot;
}

SendQueue::SlotIndex SendQueue::freeSlot() {
    if (freeSlots_.empty()) {
        if (chunkCount_ == maxChunks_) return noSlot;
        const std::size_t added = std::min(slotsPerChunk, capacity_ - slotCount_);
        try {
            std::unique_ptr<Chunk> chunk(new Chunk);
            // Room for every slot at once, so that handing slots back on the
            // taker's thread never allocates.
            const std::size_t slots = slotCount_ + added;
            if (freeSlots_.capacity() < slots) {
                freeSlots_.reserve(std::max(slots, 2 * freeSlots_.capacity()));
            }
            chunks_[chunkCount_] = std::move(chunk);
        } catch (const std::bad_alloc&) {
            return noSlot;
        }
        const std::size_t first = chunkCount_++ * slotsPerChunk;
        for (std::size_t i = added; i-- > 0;) freeSlots_.push_back(static_cast<SlotIndex>(first + i));
        slotCount_ += added;
    }
    const SlotIndex slot = freeSlots_.back();
    freeSlots_.pop_back();
    return slot;
}

std::uint16_t SendQueue::destinationOf(const Endpoint& endpoint, StreamKey stream) {
    std::uint16_t found = lastDestination_;
    if (found >= destinations_.size() || destinations_[found].endpoint != endpoint) {
        std::size_t reusable = destinations_.size();
        std::size_t i = 0;
        for (; i < destinations_.size() && destinations_[i].endpoint != endpoint; ++i) {
            if (destinations_[i].mapped == 0) reusable = i;
        }
        if (i == destinations_.size()) {
            // A box whose address keeps changing must not grow a table per
            // address: a table with nothing waiting in it is taken over.
            if (reusable == destinations_.size()) destinations_.push_back(Destination{endpoint, {}, 0});
            destinations_[reusable].endpoint = endpoint;
            i = reusable;
        }
        found = static_cast<std::uint16_t>(i);
        lastDestination_ = found;
    }
    // Grown by powers of two, so that a destination's table is resized a few
    // times at most, and never while its streams keep their keys.
    std::vector<SlotIndex>& waiting = destinations_[found].waiting;
    if (stream >= waiting.size()) {
        std::size_t size = 1024;
        while (size <= stream) size *= 2;
        waiting.resize(size, noSlot);
    }
    return found;
}

SendQueue::Pushed SendQueue::refuse() {
    dropped_.fetch_add(1, std::memory_order_relaxed);
    return Pushed{Outcome::dropped, false};
}

SendQueue::Pushed SendQueue::pushWith(const Endpoint& target, StreamKey stream, WriteFunction write,
                                      const void* writer) {
    if (stream >= streamKeys) stream = noStream;
    const bool replaceable = stream != noStream;
    Pushed pushed;
    std::lock_guard<std::mutex> lock(mutex_);
    SlotIndex slot = noSlot;
    std::uint16_t destination = 0;
    if (replaceable) {
        try {
            destination = destinationOf(target, stream);
        } catch (const std::bad_alloc&) {
            return refuse();
        }
        if (behind_ || waiting_.size > calmBacklog) slot = destinations_[destination].waiting[stream];
    }
    if (slot != noSlot) {
        pushed.outcome = Outcome::replaced;
        superseded_.fetch_add(1, std::memory_order_relaxed);
    } else {
        slot = freeSlot();
        if (slot == noSlot) return refuse();
        try {
            waiting_.push(slot);
        } catch (const std::bad_alloc&) {
            freeSlots_.push_back(slot);
            return refuse();
        }
        Slot& fresh = slotAt(slot);
        fresh.target = target;
        fresh.destination = destination;
        fresh.stream = stream;
        if (replaceable) {
            Destination& table = destinations_[destination];
            if (table.waiting[stream] == noSlot) ++table.mapped;
            table.waiting[stream] = slot;
        }
        if (!takerBusy_) {
            takerBusy_ = true;
            pushed.wakeTaker = true;
        }
    }
    slotAt(slot).length = std::min(write(writer, bytesOf(slot)), slotBytes);
    queued_.fetch_add(1, std::memory_order_relaxed);
    return pushed;
}

void SendQueue::unmap(SlotIndex index) {
    const Slot& slot = slotAt(index);
    if (slot.stream == noStream) return;
    // Only the newest of a stream is in the table; an older one leaving
    // (queued while calm) leaves the newer one in place.
    Destination& table = destinations_[slot.destination];
    if (table.waiting[slot.stream] == index) {
        table.waiting[slot.stream] = noSlot;
        --table.mapped;
    }
}

bool SendQueue::take(Burst& burst) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (std::size_t i = 0; i < burst.count_; ++i) freeSlots_.push_back(burst.slots_[i]);
    burst.queue_ = this;
    burst.count_ = 0;
    burst.next_ = 0;
    while (burst.count_ < burstSize && waiting_.size > 0) {
        const SlotIndex index = waiting_.pop();
        unmap(index);
        burst.slots_[burst.count_++] = index;
    }
    if (burst.count_ > 0) return true;
    behind_ = false;
    takerBusy_ = false;
    idle_.notify_all();
    return false;
}

void SendQueue::markBehind() {
    std::lock_guard<std::mutex> lock(mutex_);
    behind_ = true;
}

bool SendQueue::waitUntilIdle(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(mutex_);
    return idle_.wait_for(lock, limit, [this] { return !takerBusy_; });
}

void SendQueue::dropBurst(Burst& burst) {
    std::lock_guard<std::mutex> lock(mutex_);
    dropped_.fetch_add(burst.pending() + waiting_.size, std::memory_order_relaxed);
    burst.next_ = burst.count_;
    while (waiting_.size > 0) {
        const SlotIndex index = waiting_.pop();
        unmap(index);
        freeSlots_.push_back(index);
    }
}

std::size_t SendQueue::waiting() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return waiting_.size;
}

SendQueue::Counters SendQueue::counters() const {
    Counters c;
    c.queued = queued_.load(std::memory_order_relaxed);
    c.superseded = superseded_.load(std::memory_order_relaxed);
    c.dropped = dropped_.load(std::memory_order_relaxed);
    return c;
}

}  // namespace zelengine
