#include "artnet/engine/ipv4_address.h"

#include <boost/asio/ip/address_v4.hpp>
#include <boost/system/error_code.hpp>

namespace zelartnet {

std::string Ipv4Address::toString() const {
    return boost::asio::ip::address_v4(value_).to_string();
}

bool Ipv4Address::parse(const char* text, Ipv4Address& out) {
    boost::system::error_code ec;
    const boost::asio::ip::address_v4 address = boost::asio::ip::make_address_v4(text, ec);
    if (ec) return false;
    out = Ipv4Address(address.to_uint());
    return true;
}

}  // namespace zelartnet
