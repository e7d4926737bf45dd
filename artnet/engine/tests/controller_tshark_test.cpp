// What a Controller puts on the wire, decoded by Wireshark's Art-Net dissector:
// every Length even and at least 2, no Port-Address above 32767, the channel
// bytes with their padding zero. Captured on 127.0.0.2:6454.
#include "artnet/engine/art_net_core.h"
#include "artnet/engine/controller.h"
#include "artnet/testing/engine_test_support.h"
#include "artnet/testing/sent_capture.h"
#include "artnet/testing/tshark_support.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace zelartnet::testkit;
using zelartnet::ArtNetCore;
using zelartnet::Controller;

struct Output {
    std::size_t channels;
    int net, subnet, universe;
};

TEST(TsharkCrossCheck, WiresharkSeesEvenLengthsAndNoPortAddressAbove32767) {
    if (!tsharkAvailable()) {
        GTEST_SKIP() << "tshark not found on PATH (Debian package tshark): Wireshark cross-check "
                        "not run";
    }
    const Output outputs[] = {
        {1, 0, 0, 0}, {3, 0, 0, 5}, {513, 0, 1, 0}, {1024, 127, 15, 15}, {1025, 127, 15, 14}};
    // What each datagram must carry, computed here from the outputs.
    struct Expected {
        long portAddress;
        Bytes data;
    };
    std::vector<Expected> expected;
    Capture sink;
    std::vector<Bytes> datagrams;
    {
        auto core = ArtNetCore::instance();
        auto controller = core->createController();
        controller->unicastAddress = boost::asio::ip::make_address_v4("127.0.0.2");
        for (const Output& o : outputs) {
            controller->startNet = o.net;
            controller->startSubnet = o.subnet;
            controller->startUniverse = o.universe;
            const Bytes values = pattern(o.channels, static_cast<unsigned>(o.channels));
            controller->send(values.data(), values.size());
            const long first = o.net * 256 + o.subnet * 16 + o.universe;
            for (std::size_t k = 0; 512 * k < o.channels && first + static_cast<long>(k) <= 32767; ++k) {
                const std::size_t n = std::min<std::size_t>(512, o.channels - 512 * k);
                Bytes data(values.begin() + static_cast<long>(512 * k),
                           values.begin() + static_cast<long>(512 * k + n));
                if (n % 2 != 0) data.push_back(0);
                expected.push_back({first + static_cast<long>(k), data});
            }
        }
        datagrams = sink.waitFor(expected.size());
        ASSERT_EQ(allSent(sink, core->udpService()).size(), expected.size());
    }
    ASSERT_EQ(datagrams.size(), expected.size());

    const std::string path = capturePath("controller");
    writeCapture(path, datagrams);
    const auto rows =
        dissect(path, {"artnet.header.opcode", "artnet.header.protver", "artnet.output.universe",
                       "artnet.output.length", "dmx_chan.data_filter"});
    std::remove(path.c_str());
    ASSERT_EQ(rows.size(), expected.size()) << "tshark did not dissect the capture";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE("datagram " + std::to_string(i));
        const auto& r = rows[i];
        EXPECT_EQ(number(r[0]), 0x5000);
        EXPECT_EQ(number(r[1]), 14);
        EXPECT_EQ(number(r[2]), expected[i].portAddress);
        EXPECT_LE(number(r[2]), 32767);
        const long length = number(r[3]);
        EXPECT_EQ(length % 2, 0) << "Length " << length;
        EXPECT_GE(length, 2);
        EXPECT_EQ(length, static_cast<long>(expected[i].data.size()));
        EXPECT_EQ(hexBytes(r[4]), expected[i].data);
    }
}

}  // namespace
