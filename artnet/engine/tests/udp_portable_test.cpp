// Engine checks written on Boost.Asio sockets alone, so that they run on every
// platform the engine ships for (natively here, under Wine for the Windows
// builds): the send path without sendmmsg, the Windows receive-loop fix and the
// teardown of the Windows socket layer. Binds UDP port 6454.
#include "artnet/engine/art_net_core.h"
#include "artnet/engine/art_net_udp_service.h"
#include "artnet/engine/controller.h"
#include "artnet/wire/packet_art_output.h"
#include "artnet/testing/engine_test_support.h"
#include "artnet/testing/sent_capture.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using boost::asio::ip::make_address_v4;
using boost::asio::ip::udp;
using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

// A socket of the test's own on 127.0.0.2:6454, read with a timeout. Made after
// the engine: Wine binds a socket asked for a loopback address other than
// 127.0.0.1 to 0.0.0.0, where the socket bound last wins each datagram, whereas
// natively (and on Windows) the more specific address always does.
class Receiver {
public:
    Receiver() : socket_(io_) {
        socket_.open(udp::v4());
        socket_.set_option(boost::asio::socket_base::reuse_address(true));
        socket_.set_option(boost::asio::socket_base::receive_buffer_size(8 * 1024 * 1024));
        socket_.bind(udp::endpoint(make_address_v4("127.0.0.2"), 6454));
        socket_.non_blocking(true);
    }
    // Up to `count` datagrams, waiting at most `timeout` in all.
    std::vector<Bytes> receive(std::size_t count, std::chrono::milliseconds timeout = 5s) {
        std::vector<Bytes> got;
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        std::uint8_t buffer[2048];
        while (got.size() < count && std::chrono::steady_clock::now() < deadline) {
            boost::system::error_code ec;
            const std::size_t n = socket_.receive(boost::asio::buffer(buffer), 0, ec);
            if (ec) {
                std::this_thread::sleep_for(1ms);
                continue;
            }
            got.emplace_back(buffer, buffer + n);
        }
        return got;
    }

private:
    boost::asio::io_context io_;
    udp::socket socket_;
};

void sendRaw(const Bytes& bytes, const char* address) {
    boost::asio::io_context io;
    udp::socket s(io, udp::v4());
    s.send_to(boost::asio::buffer(bytes), udp::endpoint(make_address_v4(address), 6454));
}

TEST(PortableEngine, ControllerOutputArrivesWithLengthsAndPortAddresses) {
    auto controller = zelartnet::ArtNetCore::instance()->createController();
    Receiver receiver;
    controller->unicastAddress = make_address_v4("127.0.0.2");
    controller->startUniverse = 15;
    Bytes values(600);
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<std::uint8_t>(i % 253 + 1);
    for (int output = 0; output < 100; ++output) controller->send(values.data(), values.size());

    const std::vector<Bytes> got = receiver.receive(200);
    const auto s = controller->core->udpService().statistics();
    ASSERT_EQ(got.size(), 200u) << "engine: " << s.queued << " queued, " << s.sent << " sent, " << s.failed
                                << " failed, " << s.dropped << " dropped";
    for (std::size_t i = 0; i < got.size(); ++i) {
        const Bytes& d = got[i];
        const bool first = i % 2 == 0;
        ASSERT_EQ(d.size(), first ? 530u : 18u + 88u) << "datagram " << i;
        EXPECT_EQ(d[12], i / 2 + 1) << "sequence of datagram " << i;
        EXPECT_EQ(d[14], first ? 15 : 16) << "SubUni of datagram " << i;
        EXPECT_EQ(d[16] * 256 + d[17], first ? 512 : 88) << "Length of datagram " << i;
        EXPECT_TRUE(std::equal(d.begin() + 18, d.end(), values.begin() + (first ? 0 : 512)));
    }
}

// An output with ArtSync is its ArtDmx and then one 14-byte ArtSync from the
// same socket; without, the ArtDmx alone. A loopback node gets the ArtSync
// itself (loopback has no broadcast).
TEST(PortableEngine, ArtSyncFollowsTheLastArtDmxOfEachOutputThatAsksForIt) {
    auto controller = zelartnet::ArtNetCore::instance()->createController();
    Receiver receiver;
    controller->unicastAddress = make_address_v4("127.0.0.2");
    const Bytes values(600, 7);
    const bool asks[] = {true, false, false, true, true};
    std::size_t expected = 0;
    for (bool artSync : asks) {
        controller->artSync = artSync;
        EXPECT_EQ(controller->send(values.data(), values.size()).synced, artSync);
        expected += artSync ? 3 : 2;
    }
    const Bytes sync{0x41, 0x72, 0x74, 0x2D, 0x4E, 0x65, 0x74, 0x00, 0x00, 0x52, 0x00, 0x0E, 0x00, 0x00};
    const std::vector<Bytes> got = receiver.receive(expected);
    ASSERT_EQ(got.size(), expected);
    std::size_t i = 0;
    for (std::size_t output = 0; output < std::size(asks); ++output) {
        for (int universe = 0; universe < 2; ++universe, ++i) {
            ASSERT_GE(got[i].size(), 18u);
            EXPECT_EQ(got[i][9], 0x50) << "output " << output << ", datagram " << i << " is not ArtDmx";
            EXPECT_EQ(got[i][14], universe) << "output " << output;
        }
        if (asks[output]) {
            EXPECT_EQ(got[i++], sync) << "output " << output;
        }
    }
}

// On Windows a datagram of ours that finds no listener makes the next receive
// of an unconnected socket fail with a connection reset unless that reporting is
// switched off; either way the receive loop must go on. This bites on Windows
// itself: Wine (8.0) reports no such reset, and Linux only with IP_RECVERR,
// which the Linux suite sets to drive the same rule.
TEST(PortableEngine, DatagramToAPortWithoutListenerLeavesTheReceiveLoopRunning) {
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<unsigned> ports;
    zelartnet::ArtNetUdpService service([&](zelartnet::Packet& packet) {
        if (auto* dmx = dynamic_cast<zelartnet::PacketArtOutput*>(&packet)) {
            std::lock_guard<std::mutex> lock(mutex);
            ports.push_back(dmx->portAddress());
            arrived.notify_all();
        }
    });
    zelartnet::PacketArtOutput packet;
    packet.setLength(2);
    for (int i = 0; i < 3; ++i) {
        service.send(packet, udp::endpoint(make_address_v4("127.0.0.1"), 9));  // nothing listens
        // Handed to the kernel, which on loopback answers it (where it reports
        // the refusal at all) before the send returns: the refusal comes first.
        ASSERT_TRUE(
            zelartnet::testkit::eventually([&] { return zelartnet::testkit::sendQueueEmpty(service); }));
        sendRaw(zelartnet::testkit::encodeDmx(40 + static_cast<unsigned>(i), Bytes(4, 7)), "127.0.0.1");
    }
    std::unique_lock<std::mutex> lock(mutex);
    arrived.wait_for(lock, 5s, [&] { return ports.size() >= 3; });
    EXPECT_EQ(ports, (std::vector<unsigned>{40, 41, 42}));
}

TEST(PortableEngine, EachNewEngineBindsAgainAndHears) {
    for (int cycle = 0; cycle < 5; ++cycle) {
        std::weak_ptr<zelartnet::ArtNetCore> watch;
        std::unique_ptr<Receiver> receiver;
        {
            auto controller = zelartnet::ArtNetCore::instance()->createController();
            receiver = std::make_unique<Receiver>();
            watch = controller->core;
            controller->unicastAddress = make_address_v4("127.0.0.2");
            const std::uint8_t value = static_cast<std::uint8_t>(cycle + 1);
            controller->send(&value, 1);
        }
        EXPECT_TRUE(watch.expired());
        const std::vector<Bytes> got = receiver->receive(1);
        ASSERT_EQ(got.size(), 1u) << "cycle " << cycle;
        ASSERT_EQ(got[0].size(), 20u) << "one channel goes out padded to two";
        EXPECT_EQ(got[0][18], cycle + 1);
    }
}

}  // namespace
