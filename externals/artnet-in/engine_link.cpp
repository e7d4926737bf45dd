#include "engine_link.h"

#include "universe_store.h"

#include "artnet/engine/engine_share.h"
#include "artnet/engine/input_listener.h"
#include "artnet/wire/packet_art_output.h"

namespace zelartnet_in {

namespace {

// Reads its window from the store, so a window set on the main thread applies
// to the next datagram without touching the engine.
class StoreListener : public zelartnet::InputListener {
public:
    explicit StoreListener(std::shared_ptr<UniverseStore> store) : store_(std::move(store)) {}

    zelartnet::PortWindow window() const override {
        return zelartnet::PortWindow(store_->first(), static_cast<std::uint64_t>(store_->count()));
    }

    void deliver(const zelartnet::PacketArtOutput &packet, const zelartnet::DatagramSource &source) override {
        Arrival arrival;
        arrival.portAddress = packet.portAddress();
        arrival.sequence = packet.sequence;
        arrival.data = packet.data.data();
        arrival.length = packet.length();
        arrival.sourceAddress = source.address;
        arrival.time = std::chrono::steady_clock::now();
        store_->offer(arrival);
    }

    void deliverSync(const zelartnet::DatagramSource &source) override {
        store_->offerSync(source.address, std::chrono::steady_clock::now());
    }

private:
    const std::shared_ptr<UniverseStore> store_;
};

}  // namespace

struct EngineLink::Parts {
    std::unique_ptr<zelartnet::ListenerShare> share;
};

EngineLink::EngineLink(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

EngineLink::~EngineLink() = default;

std::string EngineLink::takeSocketNotice() {
    return zelartnet::takeSocketNotice(parts_->share->core());
}

std::unique_ptr<EngineLink> EngineLink::connect(std::shared_ptr<UniverseStore> store, std::string *error) {
    std::string reason;
    auto parts = std::make_unique<Parts>();
    parts->share = zelartnet::ListenerShare::join(std::make_shared<StoreListener>(std::move(store)), reason);
    if (!parts->share) {
        if (error) *error = reason;
        return nullptr;
    }
    return std::unique_ptr<EngineLink>(new EngineLink(std::move(parts)));
}

}  // namespace zelartnet_in
