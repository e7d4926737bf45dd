// Sends the system refuses, and a sender that moves on to a destination that
// takes them: the engine watches the new destination, marks its first datagram
// out as a recovery and wakes the sender's owner, who said that its sends were
// refused and can now say that they go out again. For a Controller's outputs
// and for the sends of a listening box's share alike. In a namespace that the
// test makes for itself, with only loopback: 10.1.2.3 and 2.255.255.255 have
// no route there, so nothing leaves it.
#include "artnet/engine/art_net_core.h"
#include "artnet/engine/controller.h"
#include "artnet/engine/engine_share.h"
#include "artnet/engine/input_listener.h"
#include "artnet/testing/engine_test_support.h"
#include "artnet/testing/own_namespace.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <functional>
#include <string>

namespace {

using namespace zelartnet::testkit;
using zelartnet::SendHealth;

struct Wakes {
    std::atomic<int> count{0};
    static void wake(void *wakes) { ++static_cast<Wakes *>(wakes)->count; }
    bool reach(int n) {
        return eventually([&] { return count.load() >= n; });
    }
};

class Quiet : public zelartnet::InputListener {
public:
    zelartnet::PortWindow window() const override { return zelartnet::PortWindow(); }
    void deliver(const zelartnet::PacketArtOutput &, const zelartnet::DatagramSource &) override {}
};

// Four sends, each after the one before has settled: refused at 10.1.2.3,
// taken at 127.0.0.1 (which never refused), refused at 2.255.255.255, and taken
// at 127.0.0.1 again; each one wakes the owner once, and the health of the last
// destination says what happened there.
void moveBetweenRefusingAndWorkingDestinations(
    const std::function<void(const zelartnet::Destination &)> &send,
    const std::function<SendHealth()> &health, Wakes &wakes) {
    zelartnet::Destination refusing;
    refusing.unicast = true;
    refusing.unicastAddress = 0x0A010203;  // 10.1.2.3
    zelartnet::Destination loopback;
    loopback.unicast = true;
    zelartnet::Destination broadcast;  // 2.255.255.255

    send(refusing);
    ASSERT_TRUE(wakes.reach(1));
    SendHealth h = health();
    EXPECT_EQ(h.destination, "10.1.2.3");
    EXPECT_EQ(h.failures, 1u);
    EXPECT_EQ(h.error, "Network is unreachable");
    EXPECT_EQ(h.errorCode, ENETUNREACH);
    EXPECT_FALSE(h.recovered);

    send(loopback);
    ASSERT_TRUE(wakes.reach(2)) << "no wake when the first datagram to 127.0.0.1 went out";
    h = health();
    EXPECT_EQ(h.destination, "127.0.0.1");
    EXPECT_EQ(h.failures, 0u);
    EXPECT_TRUE(h.recovered);

    send(broadcast);
    ASSERT_TRUE(wakes.reach(3));
    EXPECT_EQ(health().destination, "2.255.255.255");
    EXPECT_EQ(health().failures, 1u);

    // 127.0.0.1 was marked before: it is watched again for this move.
    send(loopback);
    ASSERT_TRUE(wakes.reach(4)) << "no wake for the second move to 127.0.0.1";
    EXPECT_EQ(health().destination, "127.0.0.1");
    EXPECT_TRUE(health().recovered);
}

TEST(RefusedSends, AControllerThatMovesToADestinationThatTakesItsOutputsIsWoken) {
    inOwnNamespace([] { return true; },
                   [] {
                       const auto core = engineInOwnNamespace();
                       ASSERT_TRUE(core);
                       const auto controller = core->createController();
                       Wakes wakes;
                       controller->setHealthWake(&Wakes::wake, &wakes);
                       const std::uint8_t data[2] = {};
                       moveBetweenRefusingAndWorkingDestinations(
                           [&](const zelartnet::Destination &to) {
                               controller->unicast = to.unicast;
                               controller->unicastAddress = zelartnet::Ipv4Address(to.unicastAddress);
                               controller->send(data, sizeof data);
                           },
                           [&] { return controller->sendHealth(); }, wakes);
                       controller->setHealthWake(nullptr, nullptr);
                   });
}

TEST(RefusedSends, AListeningShareThatMovesToADestinationThatTakesItsSendsIsWoken) {
    inOwnNamespace([] { return true; },
                   [] {
                       const auto core = engineInOwnNamespace();
                       ASSERT_TRUE(core);
                       std::string error;
                       const auto share = zelartnet::ListenerShare::join(std::make_shared<Quiet>(), error);
                       ASSERT_TRUE(share) << error;
                       EXPECT_EQ(share->sendHealth().destination, "") << "nothing sent yet";
                       Wakes wakes;
                       share->setHealthWake(&Wakes::wake, &wakes);
                       moveBetweenRefusingAndWorkingDestinations(
                           [&](const zelartnet::Destination &to) {
                               share->sendArtTimecode(zelartnet::TimecodeFrame{}, to);
                           },
                           [&] { return share->sendHealth(); }, wakes);
                       share->setHealthWake(nullptr, nullptr);
                   });
}

}  // namespace
