#include "engine/ipv4_address.h"

#include <cstddef>

namespace zelengine {

std::string Ipv4Address::toString() const {
    return std::to_string(value_ >> 24) + '.' + std::to_string(value_ >> 16 & 0xFF) + '.' +
           std::to_string(value_ >> 8 & 0xFF) + '.' + std::to_string(value_ & 0xFF);
}

bool Ipv4Address::parse(const char* text, Ipv4Address& out) {
    if (text == nullptr) return false;
    std::uint32_t value = 0;
    int parts = 0;
    for (const char* p = text;; ++p) {
        const char* start = p;
        unsigned part = 0;
        while (*p >= '0' && *p <= '9') part = part * 10 + static_cast<unsigned>(*p++ - '0');
        const std::ptrdiff_t digits = p - start;
        if (digits < 1 || digits > 3 || (digits > 1 && *start == '0') || part > 255) return false;
        value = value << 8 | part;
        ++parts;
        if (*p != '.') {
            if (*p != '\0' || parts != 4) return false;
            out = Ipv4Address(value);
            return true;
        }
        if (parts == 4) return false;
    }
}

}  // namespace zelengine
