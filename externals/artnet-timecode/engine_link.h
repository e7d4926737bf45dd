// A zel.artnet.timecode box's tie to the process's Art-Net engine: a share of
// the engine, a listener on it that keeps the newest ArtTimeCode of the box's
// stream for the main thread, and the sending of ArtTimeCode. The engine's
// headers stay inside engine_link.cpp.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace zelartnet_timecode {

// One ArtTimeCode as it arrived: the fields as they travel (a sender may put
// anything in them) and where it came from.
struct ReceivedTimecode {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    int frames = 0;
    int type = 0;
    int stream = 0;
    std::uint32_t address = 0;  // host byte order
};

// The newest ArtTimeCode of the wanted stream, from the I/O thread to the main
// thread: a newer one overwrites one that has not gone out, since a patch that
// follows timecode wants the time now, not a backlog. The first offer after a
// take asks for one delivery (the wake function).
class ReceivedStore {
public:
    using Wake = void (*)(void *);

    // Null turns the wake off: after the call no wake runs.
    void setWake(Wake wake, void *argument);
    // -1: every stream; 0 to 255: that one only.
    void setStreamFilter(int stream) { filter_.store(stream); }

    // I/O thread.
    void offer(const ReceivedTimecode &timecode);
    // Main thread: the waiting one, if any.
    bool take(ReceivedTimecode *timecode);

private:
    std::mutex mutex_;
    std::atomic<int> filter_{0};
    ReceivedTimecode latest_;
    bool waiting_ = false;
    Wake wake_ = nullptr;
    void *wakeArgument_ = nullptr;
};

// Where a datagram goes, in the controller's terms.
struct Destination {
    bool unicast = false;
    std::uint32_t unicastAddress = 0x7F000001;  // host byte order
    bool altBroadcast = false;                  // 10.255.255.255 instead of 2.255.255.255
};

// One ArtTimeCode to send.
struct OutgoingTimecode {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    int frames = 0;
    int type = 0;
    int stream = 0;
};

class EngineLink {
public:
    // Joins (or starts) the engine and registers the listener. Null on failure,
    // with the reason in *error.
    static std::unique_ptr<EngineLink> connect(std::shared_ptr<ReceivedStore> store, std::string *error);

    // Unregisters the listener and releases the share of the engine.
    ~EngineLink();

    EngineLink(const EngineLink &) = delete;
    EngineLink &operator=(const EngineLink &) = delete;

    // Sends one ArtTimeCode from the engine's socket. Thread-safe; returns at once.
    void send(const OutgoingTimecode &timecode, const Destination &to);

    // The console line on another program sharing UDP 6454, for the first box
    // of an engine only (zelartnet::takeSocketNotice); empty otherwise.
    std::string takeSocketNotice();

private:
    struct Parts;
    explicit EngineLink(std::unique_ptr<Parts> parts);
    std::unique_ptr<Parts> parts_;
};

}  // namespace zelartnet_timecode
