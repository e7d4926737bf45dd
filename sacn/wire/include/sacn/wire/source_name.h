// A source's name as data and discovery packets carry it: UTF-8 in a field of
// 64 bytes that ends with a zero byte, so at most 63 bytes of text.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zelsacn {

class SourceName {
public:
    static constexpr std::size_t fieldSize = 64;
    static constexpr std::size_t maxBytes = fieldSize - 1;

    // The empty name.
    SourceName() = default;

    // `text` up to its first zero byte, cut to at most 63 bytes. A cut never
    // falls inside a UTF-8 sequence: it moves back to the character's first
    // byte, so a valid name stays valid. Bytes are not otherwise checked.
    static SourceName fromText(std::string_view text);

    // The name in a received 64-byte field: up to its first zero byte, or all
    // 64 bytes of a field without one (some sources fill it), then cut as
    // fromText cuts.
    static SourceName fromField(const std::uint8_t* field);

    // Whether `text` is kept whole by fromText.
    static bool fits(std::string_view text);

    std::string_view view() const { return std::string_view(bytes_.data(), size_); }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    // The 64 bytes of the field: the name, then zero bytes.
    void writeField(std::uint8_t* field) const;

    friend bool operator==(const SourceName& a, const SourceName& b) { return a.view() == b.view(); }
    friend bool operator!=(const SourceName& a, const SourceName& b) { return !(a == b); }

private:
    std::array<char, maxBytes> bytes_{};
    std::uint8_t size_ = 0;
};

}  // namespace zelsacn
