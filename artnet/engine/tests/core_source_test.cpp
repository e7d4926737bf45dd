// Listeners learn where each ArtDmx came from: the sender's IPv4 address and
// UDP port, as the socket reported them.
#include "artnet/engine/art_net_core.h"
#include "artnet/testing/engine_test_support.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace {

using namespace zelartnet::testkit;
using zelartnet::ArtNetCore;
using zelartnet::DatagramSource;

class SourceRecorder : public RecordingListener {
public:
    SourceRecorder() : RecordingListener(0, 0, 0, 512) {}

    void deliver(const zelartnet::PacketArtOutput& packet, const DatagramSource& source) override {
        {
            std::lock_guard<std::mutex> lock(sourcesMutex_);
            sources_.push_back(source);
        }
        RecordingListener::deliver(packet, source);
    }
    std::vector<DatagramSource> sources() {
        std::lock_guard<std::mutex> lock(sourcesMutex_);
        return sources_;
    }

private:
    std::mutex sourcesMutex_;
    std::vector<DatagramSource> sources_;
};

std::uint16_t boundPort(const RawSocket& socket) {
    sockaddr_in a{};
    socklen_t size = sizeof a;
    ::getsockname(socket.fd(), reinterpret_cast<sockaddr*>(&a), &size);
    return ntohs(a.sin_port);
}

TEST(CoreListeners, DeliverTellsEachPacketsSender) {
    auto core = ArtNetCore::instance();
    auto withSource = std::make_shared<SourceRecorder>();
    auto plain = std::make_shared<RecordingListener>(0, 0, 0, 512);
    core->addInputListener(withSource);
    core->addInputListener(plain);

    RawSocket first, second;
    first.bind("127.0.0.5", 0);
    second.bind("127.0.0.6", 0);
    first.sendTo(encodeDmx(0, pattern(4, 1)), "127.0.0.1");
    second.sendTo(encodeDmx(0, pattern(4, 2)), "127.0.0.1");
    ASSERT_EQ(plain->waitFor(2).size(), 2u);

    const std::vector<DatagramSource> sources = withSource->sources();
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(sources[0].address, 0x7F000005u);
    EXPECT_EQ(sources[0].port, boundPort(first));
    EXPECT_EQ(sources[1].address, 0x7F000006u);
    EXPECT_EQ(sources[1].port, boundPort(second));
    EXPECT_EQ(withSource->packets().size(), 2u);
}

}  // namespace
