#include "engine_link.h"

#include "artnet/engine/engine_share.h"
#include "artnet/engine/input_listener.h"
#include "artnet/wire/packet_art_timecode.h"

namespace zelartnet_timecode {

void ReceivedStore::setWake(Wake wake, void *argument) {
    std::lock_guard<std::mutex> guard(mutex_);
    wake_ = wake;
    wakeArgument_ = argument;
}

void ReceivedStore::offer(const ReceivedTimecode &timecode) {
    const int filter = filter_.load();
    if (filter >= 0 && timecode.stream != filter) return;
    std::lock_guard<std::mutex> guard(mutex_);
    latest_ = timecode;
    // Under the lock, so that setWake(nullptr) waits for a wake that is running.
    if (!waiting_) {
        waiting_ = true;
        if (wake_) wake_(wakeArgument_);
    }
}

bool ReceivedStore::take(ReceivedTimecode *timecode) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (!waiting_) return false;
    *timecode = latest_;
    waiting_ = false;
    return true;
}

namespace {

// Covers no Port-Address (an empty window): it wants only the timecode.
class TimecodeListener : public zelartnet::InputListener {
public:
    explicit TimecodeListener(std::shared_ptr<ReceivedStore> store) : store_(std::move(store)) {}

    zelartnet::PortWindow window() const override { return {}; }
    void deliver(const zelartnet::PacketArtOutput &, const zelartnet::DatagramSource &) override {}

    void deliverTimecode(const zelartnet::PacketArtTimecode &packet,
                         const zelartnet::DatagramSource &source) override {
        ReceivedTimecode t;
        t.hours = packet.hours;
        t.minutes = packet.minutes;
        t.seconds = packet.seconds;
        t.frames = packet.frames;
        t.type = packet.type;
        t.stream = packet.streamId;
        t.address = source.address;
        store_->offer(t);
    }

private:
    const std::shared_ptr<ReceivedStore> store_;
};

}  // namespace

struct EngineLink::Parts {
    std::unique_ptr<zelartnet::ListenerShare> share;
};

EngineLink::EngineLink(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

EngineLink::~EngineLink() = default;

std::unique_ptr<EngineLink> EngineLink::connect(std::shared_ptr<ReceivedStore> store, std::string *error) {
    std::string reason;
    auto parts = std::make_unique<Parts>();
    parts->share =
        zelartnet::ListenerShare::join(std::make_shared<TimecodeListener>(std::move(store)), reason);
    if (!parts->share) {
        if (error) *error = reason;
        return nullptr;
    }
    return std::unique_ptr<EngineLink>(new EngineLink(std::move(parts)));
}

void EngineLink::send(const OutgoingTimecode &timecode, const Destination &to) {
    zelartnet::TimecodeFrame frame;
    frame.hours = static_cast<std::uint8_t>(timecode.hours);
    frame.minutes = static_cast<std::uint8_t>(timecode.minutes);
    frame.seconds = static_cast<std::uint8_t>(timecode.seconds);
    frame.frames = static_cast<std::uint8_t>(timecode.frames);
    frame.type = static_cast<std::uint8_t>(timecode.type);
    frame.streamId = static_cast<std::uint8_t>(timecode.stream);
    zelartnet::sendArtTimecode(parts_->share->core(), frame, to.unicast, to.unicastAddress, to.altBroadcast);
}

std::string EngineLink::takeSocketNotice() {
    return zelartnet::takeSocketNotice(parts_->share->core());
}

}  // namespace zelartnet_timecode
