// Replays the fuzzer's seed corpus and its kept crash inputs through parsePacket.
#include "artnet/wire/packet_art_output.h"
#include "artnet/wire/parse_packet.h"
#include "artnet/testing/wire_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zelartnet::test {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> inputsIn(const fs::path& dir) {
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.is_regular_file() && entry.path().extension() != ".md") out.push_back(entry.path());
    }
    std::sort(out.begin(), out.end());
    return out;
}

Bytes load(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ParseResult parseExact(const Bytes& datagram, std::unique_ptr<Packet>& slot) {
    Bytes exact(datagram);
    exact.shrink_to_fit();
    return parsePacket(exact.empty() ? nullptr : exact.data(), exact.size(), slot);
}

TEST(FuzzCorpus, EverySeedDecodesAndWritesBackTheBytesItShares) {
    const auto seeds = inputsIn(fs::path(ZEL_FUZZ_DIR) / "corpus");
    ASSERT_GE(seeds.size(), 4u) << "seed corpus missing";
    for (const fs::path& seed : seeds) {
        SCOPED_TRACE(seed.filename().string());
        const Bytes bytes = load(seed);
        std::unique_ptr<Packet> slot;
        ASSERT_EQ(parseExact(bytes, slot), Ok);
        const Bytes written = writeOut(*slot).bytes;
        const std::size_t shared = std::min(bytes.size(), written.size());
        EXPECT_TRUE(
            std::equal(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(shared), written.begin()));
    }
}

TEST(FuzzRegressions, KeptCrashInputsDecodeOrAreRefusedCleanly) {
    for (const fs::path& input : inputsIn(fs::path(ZEL_FUZZ_DIR) / "regressions")) {
        SCOPED_TRACE(input.filename().string());
        const Bytes bytes = load(input);
        std::unique_ptr<Packet> slot = std::make_unique<PacketArtOutput>();
        const Packet* const held = slot.get();
        const ParseResult result = parseExact(bytes, slot);
        ASSERT_TRUE(result == Ok || result == BadPacket || result == UnsupportedOpCode);
        if (result != Ok) {
            EXPECT_EQ(slot.get(), held);
            continue;
        }
        const Written first = writeOut(*slot);
        EXPECT_TRUE(first.withinLimit);
        EXPECT_TRUE(first.guardIntact);
        std::unique_ptr<Packet> again;
        ASSERT_EQ(parseExact(first.bytes, again), Ok);
        EXPECT_EQ(writeOut(*again).bytes, first.bytes);
    }
}

}  // namespace
}  // namespace zelartnet::test
