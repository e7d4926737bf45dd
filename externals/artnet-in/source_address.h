// The text form of a sender's address that `source_ip` takes and "source"
// messages show.
#pragma once

#include <cstdint>
#include <string>

namespace zelartnet_in {

// Four decimal numbers from 0 to 255 joined by dots, without leading zeros, as
// the controller's `unicast_ip` takes them; the older short and octal forms are
// refused, so a patch reads the same on every platform. Host byte order.
bool parseSourceAddress(const char *text, std::uint32_t *address);

// "192.168.0.10".
std::string sourceAddressText(std::uint32_t address);

}  // namespace zelartnet_in
