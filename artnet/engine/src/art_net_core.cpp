#include "artnet/engine/art_net_core.h"

#include "artnet/engine/controller.h"
#include "artnet/engine/input_listener.h"
#include "artnet/wire/packet.h"
#include "artnet/wire/packet_art_output.h"
#include "artnet/wire/packet_art_timecode.h"
#include "artnet/wire/port_address.h"
#include "artnet/engine/process_core.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <new>
#include <optional>
#include <utility>

namespace zelartnet {

namespace {

template <typename T>
void dropExpired(std::vector<std::weak_ptr<T>>& entries) {
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [](const std::weak_ptr<T>& entry) { return entry.expired(); }),
                  entries.end());
}

}  // namespace

std::shared_ptr<ArtNetCore> ArtNetCore::instance() {
    // Weak, so that the engine lives exactly as long as the boxes and
    // Controllers that hold it.
    std::weak_ptr<ArtNetCore>& processCore = detail::processCore();
    if (std::shared_ptr<ArtNetCore> live = processCore.lock()) return live;
    // Stored only once construction has succeeded: a failure leaves the process
    // without an engine and the next call tries again.
    auto core = std::make_shared<ArtNetCore>();
    processCore = core;
    return core;
}

void ArtNetCore::throwIfSendFails() {
    std::uint32_t left = failingSends_.load(std::memory_order_relaxed);
    while (left > 0) {
        if (failingSends_.compare_exchange_weak(left, left - 1)) throw std::bad_alloc();
    }
}

ArtNetCore::ArtNetCore() {
    pollDelays_.seed(static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    // The transport never outlives the engine, so a plain pointer is enough.
    udpService_ = std::make_unique<ArtNetUdpService>(ArtNetUdpService::SourcedPacketHandler(
        [this](Packet& packet, const boost::asio::ip::udp::endpoint& sender) {
            DatagramSource source;
            if (sender.address().is_v4()) source.address = sender.address().to_v4().to_uint();
            source.port = sender.port();
            handlePacket(packet, source);
        }));
    udpService_->setHealthHandler([this] { sendHealthChanged(); });
    thread_ = std::thread([this] { run(); });
}

ArtNetCore::~ArtNetCore() {
    {
        std::lock_guard<std::mutex> lock(stopMutex_);
        stopRequested_.store(true);
    }
    stopSignal_.notify_all();
    if (thread_.joinable()) thread_.join();
    // Stops and joins the I/O thread and closes the socket: no packet reaches
    // handlePacket after this. Its last sends report to no one.
    udpService_->setHealthHandler(nullptr);
    udpService_.reset();
    thread_ = std::thread();
    inputListeners_.clear();
    controllers_.clear();
    healthWakes_.clear();
}

void ArtNetCore::run() {
    // The core thread sends the answers to ArtPoll when they are due.
    boost::asio::io_context probes;
    auto next = PollResponder::Clock::time_point::max();
    std::unique_lock<std::mutex> lock(stopMutex_);
    while (!stopRequested_.load()) {
        auto woken = [this] { return stopRequested_.load() || pollWake_; };
        if (next == PollResponder::Clock::time_point::max()) {
            stopSignal_.wait(lock, woken);
        } else {
            stopSignal_.wait_until(lock, next, woken);
        }
        pollWake_ = false;
        if (stopRequested_.load()) break;
        lock.unlock();
        answerDuePolls(probes, &next);
        lock.lock();
    }
    stopRequested_.store(false);
}

std::shared_ptr<Controller> ArtNetCore::createController() {
    std::shared_ptr<ArtNetCore> self = shared_from_this();
    auto controller = std::make_shared<Controller>(std::move(self));
    std::lock_guard<std::mutex> lock(mutex_);
    controllers_.push_back(controller);
    return controller;
}

void ArtNetCore::sendHealthChanged() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const std::weak_ptr<Controller>& entry : controllers_) {
        if (const std::shared_ptr<Controller> controller = entry.lock()) controller->healthChanged();
    }
    for (const std::weak_ptr<HealthWake>& entry : healthWakes_) {
        if (const std::shared_ptr<HealthWake> wake = entry.lock()) wake->run();
    }
}

void ArtNetCore::removeExpired() {
    std::lock_guard<std::mutex> lock(mutex_);
    dropExpired(controllers_);
    dropExpired(inputListeners_);
    dropExpired(healthWakes_);
}

void ArtNetCore::addHealthWake(std::weak_ptr<HealthWake> wake) {
    std::lock_guard<std::mutex> lock(mutex_);
    healthWakes_.push_back(std::move(wake));
}

void ArtNetCore::addInputListener(std::weak_ptr<InputListener> listener) {
    std::lock_guard<std::mutex> lock(mutex_);
    inputListeners_.push_back(std::move(listener));
}

std::size_t ArtNetCore::controllerEntryCount() {
    std::lock_guard<std::mutex> lock(mutex_);
    return controllers_.size();
}

std::size_t ArtNetCore::inputListenerEntryCount() {
    std::lock_guard<std::mutex> lock(mutex_);
    return inputListeners_.size();
}

void ArtNetCore::offerTimecode(const Packet& packet, const DatagramSource& source) {
    const auto* timecode = dynamic_cast<const PacketArtTimecode*>(&packet);
    if (timecode == nullptr) return;
    offerToListeners([&](InputListener& listener) { listener.deliverTimecode(*timecode, source); });
}

void ArtNetCore::handlePacket(Packet& packet, const DatagramSource& source) {
    if (packet.opCode == OpPoll) {
        pollArrived(source);
        return;
    }
    if (packet.opCode == OpPollReply) {
        offerPollReply(packet, source);
        return;
    }
    if (packet.opCode == OpTimeCode) {
        offerTimecode(packet, source);
        return;
    }
    if (packet.opCode == OpSync) {
        offerToListeners([&](InputListener& listener) { listener.deliverSync(source); });
        return;
    }
    if (packet.opCode != OpOutput) return;
    const auto* dmx = dynamic_cast<const PacketArtOutput*>(&packet);
    if (dmx == nullptr) return;
    const std::optional<PortAddress> address = dmx->address();
    if (!address) return;

    offerToListeners([&](InputListener& listener) {
        if (listener.window().contains(*address)) listener.deliver(*dmx, source);
    });
}

}  // namespace zelartnet
