// Replays the fuzzer's seed corpus and its kept crash inputs through parseSacnPacket.
#include "sacn/wire/parse_packet.h"
#include "sacn/testing/wire_test_support.h"
#include "testkit/fuzz_corpus.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace zelsacn::test {
namespace {

namespace fs = std::filesystem;

using zeltest::corpusInputs;
using zeltest::loadFile;

ParseResult parseExact(const Bytes& datagram, SacnPacket& packet) {
    const Bytes exact = zeltest::exactCopy(datagram);
    return parseSacnPacket(exact.empty() ? nullptr : exact.data(), exact.size(), packet);
}

Written writePacket(const SacnPacket& packet) {
    return writeGuarded([&](std::uint8_t* out, std::size_t room) -> std::size_t {
        if (const auto* d = std::get_if<DataPacket>(&packet)) return d->write(out, room);
        if (const auto* s = std::get_if<SyncPacket>(&packet)) return s->write(out, room);
        if (const auto* u = std::get_if<DiscoveryPacket>(&packet)) return u->write(out, room);
        return 0;
    });
}

// The seeds are packets as a source sends them: each decodes and is written
// back byte for byte.
TEST(SacnFuzzCorpus, EverySeedDecodesAndWritesBackItsOwnBytes) {
    const auto seeds = corpusInputs(fs::path(ZEL_SACN_FUZZ_DIR) / "corpus");
    ASSERT_GE(seeds.size(), 3u) << "seed corpus missing";
    std::size_t kinds[4] = {};
    for (const fs::path& seed : seeds) {
        SCOPED_TRACE(seed.filename().string());
        const Bytes bytes = loadFile(seed);
        SacnPacket packet;
        ASSERT_EQ(parseExact(bytes, packet), ParseResult::Ok);
        ++kinds[packet.index()];
        const Written written = writePacket(packet);
        EXPECT_TRUE(written.guardIntact);
        EXPECT_EQ(written.bytes, bytes);
    }
    EXPECT_GT(kinds[1], 0u) << "no data packet among the seeds";
    EXPECT_GT(kinds[2], 0u) << "no synchronization packet among the seeds";
    EXPECT_GT(kinds[3], 0u) << "no discovery packet among the seeds";
}

TEST(SacnFuzzRegressions, KeptCrashInputsDecodeOrAreRefusedCleanly) {
    for (const fs::path& input : corpusInputs(fs::path(ZEL_SACN_FUZZ_DIR) / "regressions")) {
        SCOPED_TRACE(input.filename().string());
        const Bytes bytes = loadFile(input);
        SacnPacket packet = SyncPacket();
        const ParseResult result = parseExact(bytes, packet);
        ASSERT_TRUE(result == ParseResult::Ok || result == ParseResult::BadPacket ||
                    result == ParseResult::Unsupported);
        if (result != ParseResult::Ok) {
            EXPECT_TRUE(std::holds_alternative<SyncPacket>(packet));
            continue;
        }
        const Written first = writePacket(packet);
        EXPECT_TRUE(first.guardIntact);
        SacnPacket again;
        ASSERT_EQ(parseExact(first.bytes, again), ParseResult::Ok);
        EXPECT_EQ(writePacket(again).bytes, first.bytes);
    }
}

}  // namespace
}  // namespace zelsacn::test
