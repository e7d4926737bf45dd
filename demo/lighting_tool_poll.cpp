#include "lighting_tool_poll.h"

#include "artnet/wire/packet_art_poll.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>

#include <array>
#include <cstdint>

namespace zeldemo {

std::string pollAsLightingTool(const std::string &fromAddress) {
    boost::system::error_code ec;
    const boost::asio::ip::address_v4 from = boost::asio::ip::make_address_v4(fromAddress, ec);
    // Only loopback: what the demo sends stays on this machine.
    if (ec || !from.is_loopback() || from == boost::asio::ip::address_v4::loopback())
        return fromAddress + " is no loopback address other than 127.0.0.1";
    boost::asio::io_context io;
    boost::asio::ip::udp::socket socket(io);
    socket.open(boost::asio::ip::udp::v4(), ec);
    if (!ec) socket.bind({from, 0}, ec);
    if (ec) return "cannot open a socket at " + fromAddress + ": " + ec.message();

    std::array<std::uint8_t, zelartnet::PacketArtPoll::wireSize> bytes{};
    std::uint8_t *cursor = bytes.data();
    zelartnet::PacketArtPoll().write(cursor);
    const boost::asio::ip::udp::endpoint process(boost::asio::ip::address_v4::loopback(), 6454);
    socket.send_to(boost::asio::buffer(bytes.data(), static_cast<std::size_t>(cursor - bytes.data())),
                   process, 0, ec);
    return ec ? "cannot send the poll: " + ec.message() : "";
}

}  // namespace zeldemo
