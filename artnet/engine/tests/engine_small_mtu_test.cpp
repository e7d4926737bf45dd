// A link whose MTU is smaller than one ArtDmx, as on some tunnels: IP fragments
// each datagram and the node reassembles it. The segmented messages in which
// the engine sends runs of datagrams cannot travel there; the engine has to
// notice and go on one datagram at a time without losing the ones that found
// out. The link is the loopback of a network namespace made for the test.
#include "artnet/engine/art_net_core.h"
#include "artnet/engine/art_net_udp_service.h"
#include "artnet/engine/controller.h"
#include "artnet/testing/engine_test_support.h"
#include "artnet/testing/own_namespace.h"
#include "artnet/testing/sent_capture.h"

#include <gtest/gtest.h>

namespace {

using namespace zelartnet::testkit;

TEST(SmallMtu, EveryOutputOverALinkSmallerThanOneDatagramArrivesWholeInFragments) {
    inOwnNamespace([] { return run("ip link set lo mtu 400"); },
                   [] {
                       Capture sink;
                       auto core = engineInOwnNamespace();
                       ASSERT_TRUE(core);
                       auto controller = core->createController();
                       controller->unicastAddress = boost::asio::ip::make_address_v4("127.0.0.2");
                       constexpr std::size_t universes = 600;
                       constexpr int outputs = 2;
                       const Bytes values = pattern(universes * 512);
                       for (int i = 0; i < outputs; ++i) controller->send(values.data(), values.size());

                       const std::vector<Bytes> got = sink.waitFor(outputs * universes, 20s);
                       ASSERT_EQ(got.size(), outputs * universes);
                       for (std::size_t i = 0; i < got.size(); ++i) {
                           const Dmx dmx = decodeDmx(got[i]);
                           const std::size_t k = i % universes;
                           ASSERT_TRUE(dmx.valid) << "datagram " << i;
                           ASSERT_EQ(dmx.portAddress(), k) << "datagram " << i;
                           ASSERT_EQ(dmx.sequence, i / universes + 1) << "datagram " << i;
                           ASSERT_TRUE(std::equal(dmx.data.begin(), dmx.data.end(),
                                                  values.begin() + static_cast<long>(512 * k)))
                               << "datagram " << i;
                       }
                       // The I/O thread counts a run as sent once the call that
                       // sent it returns, which may be after loopback delivered it.
                       EXPECT_TRUE(eventually([&] { return sendQueueEmpty(core->udpService()); }, 10s));
                       const auto s = core->udpService().statistics();
                       EXPECT_EQ(s.sent, outputs * universes);
                       EXPECT_EQ(s.failed, 0u);
                       EXPECT_EQ(s.segmented, 0u);
                   });
}

}  // namespace
