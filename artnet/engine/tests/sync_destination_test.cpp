// Where a unicasting controller's ArtSync goes: the directed broadcast of the
// local network that holds the node, else the node itself. The rule over given
// interface networks; the look-up of the host's own interfaces is checked on a
// real link by the tshark test (controller_sync_test.cpp).
#include "../src/sync_destination.h"

#include <boost/asio/ip/address_v4.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zelartnet::InterfaceNetwork;

std::uint32_t ip(const char* text) {
    return boost::asio::ip::make_address_v4(text).to_uint();
}

std::string text(std::uint32_t address) {
    return boost::asio::ip::address_v4(address).to_string();
}

TEST(SyncDestination, TheBroadcastOfTheFirstLocalNetworkThatHoldsTheNodeElseTheNodeItself) {
    const std::vector<InterfaceNetwork> host = {
        {ip("192.168.1.10"), ip("255.255.255.0")},
        {ip("2.0.0.1"), ip("255.0.0.0")},
        {ip("10.1.2.3"), ip("255.255.0.0")},
        {ip("10.1.9.9"), ip("255.0.0.0")},           // a wider network behind the first
        {ip("172.20.0.5"), ip("255.255.255.252")},   // a /30
        {ip("203.0.113.7"), ip("255.255.255.255")},  // a /32 holds only itself
        {ip("198.51.100.1"), 0},                     // no mask: claims nothing
    };
    const struct {
        const char* node;
        const char* expected;
    } cases[] = {
        {"192.168.1.77", "192.168.1.255"},
        {"192.168.1.255", "192.168.1.255"},
        {"2.3.4.5", "2.255.255.255"},
        {"10.1.200.1", "10.1.255.255"},
        {"10.7.0.1", "10.255.255.255"},
        {"172.20.0.6", "172.20.0.7"},
        {"172.20.0.9", "172.20.0.9"},
        {"203.0.113.7", "203.0.113.7"},
        {"198.51.100.2", "198.51.100.2"},
        {"192.168.2.1", "192.168.2.1"},  // behind a router: no directed broadcast
        {"127.0.0.1", "127.0.0.1"},      // loopback has no broadcast
        {"127.1.2.3", "127.1.2.3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text(zelartnet::syncDestinationAmong(ip(c.node), host.data(), host.size())), c.expected)
            << c.node;
    }
    // Loopback stays itself even when an interface network would hold it.
    const InterfaceNetwork everything{ip("127.0.0.1"), ip("255.0.0.0")};
    EXPECT_EQ(text(zelartnet::syncDestinationAmong(ip("127.0.0.5"), &everything, 1)), "127.0.0.5");
}

}  // namespace
