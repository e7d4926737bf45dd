#include "sacn/wire/cid.h"

namespace zelsacn {

namespace {

// Where the hyphens stand in the text form.
constexpr bool hyphenAt(std::size_t i) {
    return i == 8 || i == 13 || i == 18 || i == 23;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<Cid> Cid::fromText(std::string_view text) {
    if (text.size() != textSize) return std::nullopt;
    Bytes bytes{};
    std::size_t digit = 0;
    for (std::size_t i = 0; i < textSize; ++i) {
        if (hyphenAt(i)) {
            if (text[i] != '-') return std::nullopt;
            continue;
        }
        const int v = hexValue(text[i]);
        if (v < 0) return std::nullopt;
        bytes[digit / 2] = static_cast<std::uint8_t>(bytes[digit / 2] | (digit % 2 == 0 ? v << 4 : v));
        ++digit;
    }
    return Cid(bytes);
}

void Cid::writeText(char* out) const {
    static constexpr char digits[] = "0123456789abcdef";
    std::size_t at = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out[at++] = '-';
        out[at++] = digits[bytes_[i] >> 4];
        out[at++] = digits[bytes_[i] & 0x0F];
    }
}

std::string Cid::text() const {
    std::string out(textSize, '\0');
    writeText(out.data());
    return out;
}

}  // namespace zelsacn
