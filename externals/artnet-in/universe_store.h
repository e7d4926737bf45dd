// The frames a zel.artnet.in box has received and not yet put out.
//
// The engine's I/O thread offers every ArtDmx of the box's window; the store
// keeps only the latest frame of each universe, drops what the ordering and
// source rules refuse, and asks for one delivery (the wake function) when the
// first universe becomes due. The main thread then takes what is due. Memory is
// bounded by the window: one slot per universe that has received a frame, a few
// senders per slot, and the list of due universes.
//
// Knows nothing of the engine or of Max: every call takes plain values. All
// members are safe to call from any thread.
#pragma once

#include "artnet/wire/port_address.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace zelartnet_in {

constexpr std::size_t maxChannels = 512;
// Senders remembered per universe; a further one replaces the one heard from
// least recently (which is announced again if it comes back).
constexpr std::size_t maxSendersPerUniverse = 8;

// One received ArtDmx. `data` holds `length` bytes (at most 512).
struct Arrival {
    std::uint16_t portAddress = 0;
    std::uint8_t sequence = 0;
    const std::uint8_t *data = nullptr;
    std::size_t length = 0;
    std::uint32_t sourceAddress = 0;               // IPv4, host byte order
    std::chrono::steady_clock::time_point time{};  // when it arrived
};

// One universe as the main thread puts it out: first the senders new on it,
// then, when `hasData`, its channel values.
struct Delivery {
    std::uint16_t portAddress = 0;
    std::uint16_t length = 0;
    bool hasData = false;
    std::uint8_t newSourceCount = 0;
    std::array<std::uint32_t, maxSendersPerUniverse> newSources{};
    std::array<std::uint8_t, maxChannels> data{};
};

struct Statistics {
    std::uint64_t received = 0;        // datagrams offered while enabled
    std::uint64_t delivered = 0;       // universes put out (countDelivered)
    std::uint64_t coalesced = 0;       // frames replaced by a later one before delivery
    std::uint64_t outOfOrder = 0;      // dropped for an older Sequence
    std::uint64_t unwantedSource = 0;  // dropped by the source filter
    std::uint64_t syncsTaken = 0;      // ArtSync that closed a frame
    std::uint64_t syncsIgnored = 0;    // ArtSync refused by the rules below, or with sync off
};

// Sequence runs 1..255 and wraps to 1. A value 1 to `maxSequenceLag` behind
// the last one of its sender is older: a datagram the network reordered. One
// further behind is a sender that started again (a new box, a restarted
// program) and is taken, as E1.31 receivers do with their window of 20; Art-Net
// 4 leaves the window to the receiver. 0 on either side means no ordering.
constexpr int maxSequenceLag = 20;
bool sequenceIsOlder(std::uint8_t sequence, std::uint8_t last);
// A sender silent for this long on a universe starts afresh there: its next
// Sequence is taken, whatever it is.
constexpr std::chrono::milliseconds senderSilence{2000};

// ArtSync, as Art-Net 4 wants a node to honour it. A taken ArtSync makes the
// store synchronous: from then on each new frame is held, newest per universe,
// and the next taken ArtSync makes every held universe due at once, to go out
// in one turn of the main thread. An ArtSync is taken only from the sender of
// the most recent ArtDmx of the window, and not while the window merges (a
// second sender fed it within `mergeSilence`); the others are ignored. The
// store goes back to putting frames out as they come when no ArtSync was taken
// for `syncSilence`, when merging starts, and when sync is switched off; held
// frames then become due at once.
constexpr std::chrono::milliseconds syncSilence{4000};
constexpr std::chrono::milliseconds mergeSilence{10000};

class UniverseStore {
public:
    using Wake = void (*)(void *);

    UniverseStore();
    ~UniverseStore();
    UniverseStore(const UniverseStore &) = delete;
    UniverseStore &operator=(const UniverseStore &) = delete;

    // Called with `argument` when the first universe becomes due after a take;
    // not again until the next take. Called on the offering thread with the
    // store's lock held. A null function stops the calls: once this returns, no
    // call is running or will start.
    void setWake(Wake wake, void *argument);

    // The window of Port-Addresses, clipped to the addresses that exist and to
    // at least one universe. A different window forgets every frame and
    // sender. Read lock-free by the engine's listener.
    void setWindow(zelartnet::PortWindow window);
    zelartnet::PortWindow window() const {
        return zelartnet::PortWindow(first_.load(std::memory_order_relaxed),
                                     static_cast<std::uint64_t>(count_.load(std::memory_order_relaxed)));
    }

    // While disabled, arrivals are ignored and not counted.
    void setEnabled(bool enabled);
    // On: a frame equal to the latest one of its universe is not due again.
    void setChangesOnly(bool changesOnly);
    // Only datagrams from `address` are taken, unless `any`.
    void setSourceFilter(bool any, std::uint32_t address);

    void offer(const Arrival &arrival);

    // On (the default): ArtSync is honoured. Off ends synchronous mode.
    void setSyncEnabled(bool enabled);
    // One ArtSync from `sourceAddress` (IPv4, host byte order), arriving at `time`.
    void offerSync(std::uint32_t sourceAddress, std::chrono::steady_clock::time_point time);
    // Whether frames are being held for the next ArtSync.
    bool synchronous() const;
    // The owner's timer, for a sender that stops sending altogether (arrivals
    // check `syncSilence` themselves): true when an ArtSync was taken since the
    // last call, and the owner is to call syncTimerDue `syncSilence` from now.
    // Every taken ArtSync asks for a wake, so that the owner comes to call it.
    bool armSyncTimer();
    // Ends synchronous mode unless an ArtSync was taken since armSyncTimer.
    void syncTimerDue();

    // Moves up to `limit` due universes into `out` (which it resizes), in
    // Port-Address order, and returns whether more are still due. Those stay
    // due, and no wake is asked for them: the caller takes again.
    bool take(std::vector<Delivery> &out, std::size_t limit);

    // Copies the latest frame of up to `limit` universes that have one, from
    // window index `from` on, into `out`; returns the index to go on from
    // (the window's universes when done). Leaves what is due as it is.
    std::int32_t snapshot(std::int32_t from, std::vector<Delivery> &out, std::size_t limit);

    // Forgets every frame, sender and due universe; the counters stay.
    void clear();

    // Adds to the count of universes put out, which the store keeps with the others.
    void countDelivered(std::uint64_t universes);

    Statistics statistics() const;

private:
    struct Sender {
        std::uint32_t address = 0;
        std::uint8_t lastSequence = 0;
        bool announced = false;
        std::uint64_t lastHeard = 0;  // arrival count, for the least recently heard
        std::chrono::steady_clock::time_point lastTime{};
    };
    struct Slot {
        bool hasFrame = false;
        bool dataDue = false;
        bool queued = false;  // in due_
        bool held = false;    // `heldData` waits for the next ArtSync (in held_)
        std::uint16_t heldLength = 0;
        std::uint16_t length = 0;
        std::uint8_t senderCount = 0;
        std::array<Sender, maxSendersPerUniverse> senders{};
        std::array<std::uint8_t, maxChannels> data{};
        // Apart from `data`, so that a frame a sync made due still goes out
        // whole when the next frame arrives before the main thread took it.
        std::array<std::uint8_t, maxChannels> heldData{};
    };

    Sender *senderFor(Slot &slot, std::uint32_t address, bool &isNew);
    void forgetFramesLocked();
    // Puts `index` into due_ unless it is there; `mutex_` held.
    void queueLocked(Slot &slot, std::int32_t index);
    // Every held frame becomes due, to be taken in one go; `mutex_` held.
    void releaseHeldLocked();
    void leaveSyncLocked();
    // A taken ArtSync the owner has not armed its timer for yet; `mutex_` held.
    bool syncTimerWantedLocked() const;
    void wakeLocked();

    mutable std::mutex mutex_;
    std::atomic<std::int32_t> first_{0};
    std::atomic<std::int32_t> count_{1};
    bool enabled_ = true;
    bool changesOnly_ = true;
    bool anySource_ = true;
    std::uint32_t sourceAddress_ = 0;
    Wake wake_ = nullptr;
    void *wakeArgument_ = nullptr;
    bool wakeAsked_ = false;
    std::uint64_t arrivals_ = 0;  // clock of the senders' lastHeard
    std::vector<std::unique_ptr<Slot>> slots_;
    std::vector<std::int32_t> due_;  // window indices; each at most once
    bool dueSorted_ = true;
    // The next take moves at least this many: what a sync made due goes out together.
    std::size_t takeAtLeast_ = 0;

    bool syncEnabled_ = true;
    bool synchronous_ = false;
    std::uint64_t syncTimerMark_ = 0;  // syncsTaken at the last armSyncTimer
    std::chrono::steady_clock::time_point lastSync_{};
    std::vector<std::int32_t> held_;  // window indices; each at most once
    // The sender of the window's most recent ArtDmx, and the most recent one
    // before it of any other sender: merging while that one is recent.
    bool heardDmx_ = false;
    std::uint32_t lastDmxSource_ = 0;
    std::chrono::steady_clock::time_point lastDmxTime_{};
    bool heardOther_ = false;
    std::chrono::steady_clock::time_point otherDmxTime_{};
    Statistics statistics_;
};

}  // namespace zelartnet_in
