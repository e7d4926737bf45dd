#include "sacn/wire/source_name.h"

#include <cstring>

namespace zelsacn {

namespace {

// The length of `text` up to its first zero byte.
std::size_t untilZero(std::string_view text) {
    const std::size_t zero = text.find('\0');
    return zero == std::string_view::npos ? text.size() : zero;
}

// The longest prefix of at most maxBytes that does not end inside a UTF-8
// sequence: the byte after the cut must not be a continuation byte (10xxxxxx).
std::size_t cutAt(std::string_view text) {
    std::size_t cut = untilZero(text);
    if (cut <= SourceName::maxBytes) return cut;
    cut = SourceName::maxBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return cut;
}

}  // namespace

SourceName SourceName::fromText(std::string_view text) {
    SourceName name;
    const std::size_t n = cutAt(text);
    if (n > 0) std::memcpy(name.bytes_.data(), text.data(), n);
    name.size_ = static_cast<std::uint8_t>(n);
    return name;
}

SourceName SourceName::fromField(const std::uint8_t* field) {
    return fromText(std::string_view(reinterpret_cast<const char*>(field), fieldSize));
}

bool SourceName::fits(std::string_view text) {
    return text.size() <= maxBytes && untilZero(text) == text.size();
}

void SourceName::writeField(std::uint8_t* field) const {
    std::memcpy(field, bytes_.data(), size_);
    std::memset(field + size_, 0, fieldSize - size_);
}

}  // namespace zelsacn
