// The datagrams waiting for the network, first in first out, between the
// threads that send and the one thread that puts them on the wire.
//
// `push` may be called from any thread (the host's main and scheduler threads
// may call it at the same time): it serialises the packet into a slot of its own
// under the queue's lock and says whether the taker, idle until then, must be
// woken. The taker (the transport's I/O thread) takes the head in bursts; a
// burst's slots are neither waiting nor free, so nothing rewrites their bytes
// while the kernel reads them, and they go back to the free list only when the
// taker takes the next burst. Slots live in chunks that never move and are
// reused, so steady-state sending allocates nothing per datagram, and the taker
// reads a burst's bytes without the lock.
//
// Light wants the newest frame, not every frame: once the network falls behind,
// a datagram of a stream (one universe's frames, as the protocol numbers them:
// Art-Net by an ArtDmx's Port-Address, sACN by a data packet's universe) for a
// destination that already has one of that stream waiting overwrites that one
// in its slot, keeping its place in the queue, instead of queueing behind it.
// Each universe then waits at most once, so what goes out is never more than
// about one output behind the newest, and the queue holds at most one datagram
// per universe of the boxes (plus a calm backlog, below). While the network
// keeps up nothing is replaced: every datagram of every output goes out, in
// order. Datagrams of no stream always queue.
//
// The queue knows no socket, no I/O service and no protocol: where a datagram
// goes is only the address and port it carries to the taker, and what it holds
// is whatever bytes the protocol's writer put in its slot.
#pragma once

#include <boost/asio/ip/udp.hpp>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace zelengine {

class SendQueue {
public:
    using Endpoint = boost::asio::ip::udp::endpoint;
    using SlotIndex = std::uint32_t;

    // The stream a datagram belongs to, as its protocol numbers its universes;
    // noStream for a datagram that always queues, as do keys from streamKeys on.
    using StreamKey = std::uint32_t;
    static constexpr StreamKey noStream = 0xFFFFFFFFu;
    static constexpr StreamKey streamKeys = 65536;

    // Every datagram waits in a slot of its own, big enough for any Art-Net
    // packet (maxPacketSize, rounded up).
    static constexpr std::size_t slotBytes = 544;
    static constexpr std::size_t slotsPerChunk = 256;
    // Room for 4 Mi slots (a box of 32512 universes needs 32512): the table of
    // chunks never moves, so the taker reads the slots of its burst without the
    // lock while callers add chunks.
    static constexpr std::size_t defaultCapacity = 16384 * slotsPerChunk;
    // How many datagrams may wait before the queue counts as behind even though
    // the kernel still takes everything: a burst of outputs that the taker
    // clears within a few milliseconds goes out whole, while a steady stream
    // faster than one thread can send is thinned like a slow link.
    static constexpr std::size_t calmBacklog = 8192;
    // Most datagrams the taker holds at once.
    static constexpr std::size_t burstSize = 512;

    enum class Outcome {
        queued,    // waits behind the queue's other datagrams
        replaced,  // took the slot of a waiting datagram of an earlier output,
                   // which will not go out
        dropped    // the queue is full, or no memory for another slot
    };

    struct Pushed {
        Outcome outcome = Outcome::queued;
        // The taker was idle: whoever pushed must wake it, once.
        bool wakeTaker = false;
    };

    // Read them from any thread.
    struct Counters {
        std::uint64_t queued = 0;      // datagrams accepted by `push` (replacing ones too)
        std::uint64_t superseded = 0;  // waiting datagrams a newer one replaced
        std::uint64_t dropped = 0;     // refused by `push`, or given up by `dropBurst`
    };

    // One datagram as the taker hands it to the kernel.
    struct Datagram {
        const std::uint8_t* bytes;
        std::size_t length;
        const Endpoint* target;
    };

    // The datagrams the taker has taken off the head, in queue order. Owned by
    // the taker's thread; the queue only fills it in `take`.
    class Burst {
    public:
        // Those not yet handed to the kernel.
        std::size_t pending() const { return count_ - next_; }
        // The i-th of those; i below pending().
        Datagram operator[](std::size_t i) const;
        // The first `n` pending ones are settled: sent, or refused for good.
        void settle(std::size_t n) { next_ += n < pending() ? n : pending(); }

    private:
        friend class SendQueue;
        const SendQueue* queue_ = nullptr;
        std::array<SlotIndex, burstSize> slots_{};
        std::size_t count_ = 0;
        std::size_t next_ = 0;
    };

    // Holds at most `capacity` datagrams (waiting and in the taker's burst);
    // memory for them is taken as they come, a chunk of slots at a time.
    explicit SendQueue(std::size_t capacity = defaultCapacity);

    SendQueue(const SendQueue&) = delete;
    SendQueue& operator=(const SendQueue&) = delete;

    // Has `write` put one datagram for `target` at the queue's end, or into the
    // slot of the waiting datagram of the same destination and stream while the
    // queue is behind. `write(bytes)` writes at most slotBytes at `bytes` and
    // returns how many; it runs under the queue's lock, so it only copies.
    // Thread-safe.
    template <typename Write>
    Pushed push(const Endpoint& target, StreamKey stream, const Write& write) {
        return pushWith(target, stream, &callWriter<Write>, &write);
    }

    // For the taker: hands the slots of `burst` back, then fills it from the
    // head. False when nothing waits; the taker counts as idle from then on, the
    // queue as no longer behind, and the next `push` says to wake it.
    bool take(Burst& burst);

    // The kernel would not take a datagram: the network is behind, and waiting
    // datagrams of streams are replaced from now until the queue is next empty.
    void markBehind();

    // Waits, at most `limit`, until the taker is idle; true when it is.
    bool waitUntilIdle(std::chrono::milliseconds limit);

    // Gives up what is left: the pending datagrams of `burst` and all that wait,
    // counted as dropped. Only once no other thread pushes or takes.
    void dropBurst(Burst& burst);

    // Datagrams waiting, not counting a taken burst.
    std::size_t waiting() const;

    Counters counters() const;

private:
    static constexpr SlotIndex noSlot = 0xFFFFFFFFu;

    using WriteFunction = std::size_t (*)(const void* writer, std::uint8_t* bytes);
    template <typename Write>
    static std::size_t callWriter(const void* writer, std::uint8_t* bytes) {
        return (*static_cast<const Write*>(writer))(bytes);
    }
    Pushed pushWith(const Endpoint& target, StreamKey stream, WriteFunction write, const void* writer);

    struct Slot {
        std::size_t length = 0;
        Endpoint target;
        std::uint16_t destination = 0;  // index into destinations_
        StreamKey stream = noStream;
    };
    struct Chunk {
        std::uint8_t bytes[slotsPerChunk][slotBytes];
        Slot slots[slotsPerChunk];
    };
    // The waiting datagrams of one destination's streams, by stream key.
    struct Destination {
        Endpoint endpoint;
        // Covers the highest key pushed there so far; noSlot where none waits.
        std::vector<SlotIndex> waiting;
        std::size_t mapped = 0;  // entries that are not noSlot
    };
    // First-in first-out order of the waiting slots; grows by doubling, never
    // shrinks.
    struct SlotRing {
        std::vector<SlotIndex> entries;
        std::size_t head = 0;
        std::size_t size = 0;
        void push(SlotIndex slot);
        SlotIndex pop();
    };

    // A free slot, or noSlot when the queue is full or no memory is left;
    // `mutex_` held.
    SlotIndex freeSlot();
    // The waiting table of `endpoint`, made or reused if needed, and grown to
    // cover `stream`; `mutex_` held.
    std::uint16_t destinationOf(const Endpoint& endpoint, StreamKey stream);
    // Takes a slot leaving the waiting line out of its destination's table;
    // `mutex_` held.
    void unmap(SlotIndex index);
    Pushed refuse();

    Chunk& chunkOf(SlotIndex slot) const { return *chunks_[slot / slotsPerChunk]; }
    Slot& slotAt(SlotIndex slot) const { return chunkOf(slot).slots[slot % slotsPerChunk]; }
    std::uint8_t* bytesOf(SlotIndex slot) const { return chunkOf(slot).bytes[slot % slotsPerChunk]; }

    const std::size_t capacity_;
    const std::size_t maxChunks_;

    // The callers' side on cache lines of its own: a counter next to a field the
    // taker writes for every datagram would bounce that line between the cores.
    alignas(64) mutable std::mutex mutex_;
    std::unique_ptr<std::unique_ptr<Chunk>[]> chunks_;
    std::size_t chunkCount_ = 0;
    std::size_t slotCount_ = 0;  // slots in the chunks made so far
    std::vector<SlotIndex> freeSlots_;
    SlotRing waiting_;
    std::vector<Destination> destinations_;
    std::uint16_t lastDestination_ = 0;
    // The kernel refused a datagram since the queue was last empty.
    bool behind_ = false;
    bool takerBusy_ = false;
    std::condition_variable idle_;  // takerBusy_ went false
    std::atomic<std::uint64_t> queued_{0};
    std::atomic<std::uint64_t> dropped_{0};
    std::atomic<std::uint64_t> superseded_{0};
};

}  // namespace zelengine
