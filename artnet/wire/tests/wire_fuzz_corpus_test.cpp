// Replays the fuzzer's seed corpus and its kept crash inputs through parsePacket.
#include "artnet/wire/packet_art_output.h"
#include "artnet/wire/parse_packet.h"
#include "artnet/testing/wire_test_support.h"
#include "testkit/fuzz_corpus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace zelartnet::test {
namespace {

namespace fs = std::filesystem;

using zeltest::corpusInputs;
using zeltest::loadFile;

ParseResult parseExact(const Bytes& datagram, std::unique_ptr<Packet>& slot) {
    const Bytes exact = zeltest::exactCopy(datagram);
    return parsePacket(exact.empty() ? nullptr : exact.data(), exact.size(), slot);
}

TEST(FuzzCorpus, EverySeedDecodesAndWritesBackTheBytesItShares) {
    const auto seeds = corpusInputs(fs::path(ZEL_FUZZ_DIR) / "corpus");
    ASSERT_GE(seeds.size(), 4u) << "seed corpus missing";
    for (const fs::path& seed : seeds) {
        SCOPED_TRACE(seed.filename().string());
        const Bytes bytes = loadFile(seed);
        std::unique_ptr<Packet> slot;
        ASSERT_EQ(parseExact(bytes, slot), Ok);
        const Bytes written = writeOut(*slot).bytes;
        const std::size_t shared = std::min(bytes.size(), written.size());
        EXPECT_TRUE(
            std::equal(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(shared), written.begin()));
    }
}

TEST(FuzzRegressions, KeptCrashInputsDecodeOrAreRefusedCleanly) {
    for (const fs::path& input : corpusInputs(fs::path(ZEL_FUZZ_DIR) / "regressions")) {
        SCOPED_TRACE(input.filename().string());
        const Bytes bytes = loadFile(input);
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
