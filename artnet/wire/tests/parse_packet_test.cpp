#include "artnet/wire/packet_art_output.h"
#include "artnet/wire/packet_art_poll.h"
#include "artnet/wire/packet_art_poll_reply.h"
#include "artnet/wire/packet_art_sync.h"
#include "artnet/wire/packet_art_timecode.h"
#include "artnet/wire/parse_packet.h"
#include "artnet/testing/wire_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace zelartnet::test {
namespace {

Bytes dmx(std::size_t length, unsigned verHi = 0x00, unsigned verLo = 0x0E) {
    return Builder()
        .id()
        .run({0x00, 0x50, verHi, verLo, 0x01, 0x00, 0x23, 0x01, static_cast<unsigned>(length >> 8),
              static_cast<unsigned>(length & 0xFF)})
        .run(pattern(length))
        .bytes();
}
Bytes poll() {
    return Builder().id().run({0x00, 0x20, 0x00, 0x0E, 0x02, 0x10}).bytes();
}
Bytes timecode() {
    return Builder().id().run({0x00, 0x97, 0x00, 0x0E, 0, 0, 24, 59, 59, 23, 3}).bytes();
}
Bytes sync() {
    return Builder().id().run({0x00, 0x52, 0x00, 0x0E, 0x00, 0x00}).bytes();
}
Bytes pollReply() {
    PacketArtPollReply r;
    r.shortName[0] = 'z';
    return writeOut(r).bytes;
}
Bytes withOpCode(unsigned lo, unsigned hi) {
    return Builder().id().run({lo, hi, 0x00, 0x0E}).fill(20, 0).bytes();
}

ParseResult parse(const Bytes& datagram, std::unique_ptr<Packet>& slot) {
    Bytes exact(datagram);  // exactly sized, so sanitizers see any overread
    exact.shrink_to_fit();
    return parsePacket(exact.empty() ? nullptr : exact.data(), exact.size(), slot);
}

TEST(ParsePacket, MakesTheClassItsOpCodeNames) {
    std::unique_ptr<Packet> slot;

    ASSERT_EQ(parse(dmx(5), slot), Ok);
    ASSERT_NE(dynamic_cast<PacketArtOutput*>(slot.get()), nullptr);
    EXPECT_EQ(slot->opCode, OpOutput);
    const auto& out = static_cast<const PacketArtOutput&>(*slot);
    EXPECT_EQ(out.portAddress(), 0x0123);
    EXPECT_EQ(out.length(), 5u);
    EXPECT_EQ(out.sequence, 1);

    ASSERT_EQ(parse(poll(), slot), Ok);
    ASSERT_NE(dynamic_cast<PacketArtPoll*>(slot.get()), nullptr);
    EXPECT_EQ(slot->opCode, OpPoll);
    EXPECT_EQ(static_cast<const PacketArtPoll&>(*slot).priority, 0x10);

    ASSERT_EQ(parse(pollReply(), slot), Ok);
    ASSERT_NE(dynamic_cast<PacketArtPollReply*>(slot.get()), nullptr);
    EXPECT_EQ(slot->opCode, OpPollReply);
    EXPECT_EQ(static_cast<const PacketArtPollReply&>(*slot).shortName[0], 'z');

    ASSERT_EQ(parse(timecode(), slot), Ok);
    ASSERT_NE(dynamic_cast<PacketArtTimecode*>(slot.get()), nullptr);
    EXPECT_EQ(slot->opCode, OpTimeCode);
    EXPECT_EQ(static_cast<const PacketArtTimecode&>(*slot).frames, 24);

    ASSERT_EQ(parse(sync(), slot), Ok);
    ASSERT_NE(dynamic_cast<PacketArtSync*>(slot.get()), nullptr);
    EXPECT_EQ(slot->opCode, OpSync);
}

TEST(ParsePacket, RefusesWithTheResultOfTheTable) {
    Bytes eighthByte = dmx(2);
    eighthByte[7] = 0x01;
    Bytes badIdUnknownOp = withOpCode(0x00, 0x60);
    badIdUnknownOp[0] = 'X';
    const struct {
        std::string name;
        Bytes datagram;
        ParseResult expected;
    } cases[] = {
        {"OpCodeBytesSwapped0x0050", withOpCode(0x50, 0x00), UnsupportedOpCode},
        {"ArtTodRequest0x8000", withOpCode(0x00, 0x80), UnsupportedOpCode},
        {"ArtAddress0x6000", withOpCode(0x00, 0x60), UnsupportedOpCode},
        {"OpCode0x0000", withOpCode(0x00, 0x00), UnsupportedOpCode},
        {"OpCode0xFFFF", withOpCode(0xFF, 0xFF), UnsupportedOpCode},
        {"IdEighthByteNotZero", eighthByte, BadPacket},
        {"BadIdBeatsUnknownOpCode", badIdUnknownOp, BadPacket},
        {"DmxVersion0x000D", dmx(2, 0x00, 0x0D), BadPacket},
        {"DmxVersion0x0000", dmx(2, 0x00, 0x00), BadPacket},
        // An OpCode is both bytes: the high byte of a known one is not enough.
        {"OpCode0x5001", withOpCode(0x01, 0x50), UnsupportedOpCode},
        {"OpCode0x50FF", withOpCode(0xFF, 0x50), UnsupportedOpCode},
        {"OpCode0x2001", withOpCode(0x01, 0x20), UnsupportedOpCode},
        {"OpCode0x2180", withOpCode(0x80, 0x21), UnsupportedOpCode},
        {"OpCode0x9701", withOpCode(0x01, 0x97), UnsupportedOpCode},
        {"OpCode0x5201", withOpCode(0x01, 0x52), UnsupportedOpCode},
        // Ten bytes hold the ID and the OpCode: enough to know it is Art-Net.
        {"TenBytesUnknownOpCode", Builder().id().run({0x00, 0x60}).bytes(), UnsupportedOpCode},
        {"TenBytesOfArtDmx", Builder().id().run({0x00, 0x50}).bytes(), BadPacket},
        {"TenBytesOfArtSync", Builder().id().run({0x00, 0x52}).bytes(), BadPacket},
        {"Empty", {}, BadPacket},
        {"IdOnly", Builder().id().bytes(), BadPacket},
        {"IdAndOneOpCodeByte", Builder().id().u8(0x00).bytes(), BadPacket},
        {"NotArtNetAtAll", Bytes(600, 0x00), BadPacket},
    };
    for (const auto& c : cases) {
        std::unique_ptr<Packet> slot;
        EXPECT_EQ(parse(c.datagram, slot), c.expected) << c.name;
        EXPECT_EQ(slot, nullptr) << c.name;
    }
    // Every byte of the ID counts, not only its ends.
    for (std::size_t i = 0; i < 8; ++i) {
        for (const Bytes& good : {dmx(2), poll(), pollReply(), timecode(), sync()}) {
            Bytes datagram = good;
            datagram[i] ^= 0x20;
            std::unique_ptr<Packet> slot;
            EXPECT_EQ(parse(datagram, slot), BadPacket) << "ID byte " << i << " changed";
            EXPECT_EQ(slot, nullptr);
        }
    }
}

// The largest datagram the transport takes in is 1024 bytes; each kind padded to
// it still decodes, and an ArtDmx of a later protocol version too.
TEST(ParsePacket, DecodesEveryKindIn1024ByteDatagramsAndLaterDmxVersions) {
    const auto padded = [](Bytes datagram) {
        datagram.resize(1024, 0xA5);
        return datagram;
    };
    const struct {
        std::string name;
        Bytes datagram;
        std::int32_t opCode;
    } cases[] = {
        {"ArtDmx512In1024", padded(dmx(512)), OpOutput},
        {"ArtDmx7In1024", padded(dmx(7)), OpOutput},
        {"ArtPollIn1024", padded(poll()), OpPoll},
        {"ArtPollReplyIn1024", padded(pollReply()), OpPollReply},
        {"ArtTimeCodeIn1024", padded(timecode()), OpTimeCode},
        {"ArtSyncIn1024", padded(sync()), OpSync},
        {"DmxVersion0x000F", dmx(2, 0x00, 0x0F), OpOutput},
        {"DmxVersion0x010E", dmx(2, 0x01, 0x0E), OpOutput},
    };
    for (const auto& c : cases) {
        std::unique_ptr<Packet> slot;
        ASSERT_EQ(parse(c.datagram, slot), Ok) << c.name;
        ASSERT_NE(slot, nullptr) << c.name;
        EXPECT_EQ(slot->opCode, c.opCode) << c.name;
        if (const auto* out = dynamic_cast<const PacketArtOutput*>(slot.get())) {
            EXPECT_EQ(out->portAddress(), 0x0123) << c.name;
            const Bytes channels = pattern(out->length());
            EXPECT_TRUE(std::equal(channels.begin(), channels.end(), out->data.begin())) << c.name;
        }
    }
}

// Art-Net 4 asks a receiver to ignore every packet below protocol version 14 and
// to take any later one: one rule for every kind that carries a version, both
// of its bytes counted. An ArtPollReply carries none; its bytes 10 and 11 begin
// the IP address, which may be anything.
TEST(ParsePacket, EveryKindWithAVersionIsTakenFromVersion14OnAndArtPollReplyWhateverItsAddress) {
    const struct {
        unsigned hi, lo;
    } versions[] = {{0x00, 0x00}, {0x00, 0x01}, {0x00, 0x0D}, {0x00, 0x0E}, {0x00, 0x0F}, {0x00, 0xFF},
                    {0x01, 0x00}, {0x01, 0x0D}, {0x0D, 0x00}, {0xFF, 0x00}, {0xFF, 0xFF}};
    const struct {
        std::string kind;
        Bytes datagram;
        std::int32_t opCode;
        bool versioned;
    } kinds[] = {
        {"ArtDmx", dmx(2), OpOutput, true},
        {"ArtPoll", poll(), OpPoll, true},
        {"ArtSync", sync(), OpSync, true},
        {"ArtTimeCode", timecode(), OpTimeCode, true},
        {"ArtPollReply", pollReply(), OpPollReply, false},
    };
    for (const auto& k : kinds) {
        for (const auto& v : versions) {
            Bytes datagram = k.datagram;
            datagram[header::protVerHi] = static_cast<std::uint8_t>(v.hi);
            datagram[header::protVerLo] = static_cast<std::uint8_t>(v.lo);
            const bool taken = !k.versioned || v.hi * 256 + v.lo >= 14;
            std::unique_ptr<Packet> slot;
            const ParseResult result = parse(datagram, slot);
            const std::string name =
                k.kind + " with bytes 10, 11 = " + std::to_string(v.hi) + ", " + std::to_string(v.lo);
            if (taken) {
                EXPECT_EQ(result, Ok) << name;
                ASSERT_NE(slot, nullptr) << name;
                EXPECT_EQ(slot->opCode, k.opCode) << name;
            } else {
                EXPECT_EQ(result, BadPacket) << name;
                EXPECT_EQ(slot, nullptr) << name;
            }
        }
    }
}

TEST(ParsePacket, NullDatagramOfLengthZeroIsRefused) {
    std::unique_ptr<Packet> slot;
    EXPECT_EQ(parsePacket(nullptr, 0, slot), BadPacket);
    EXPECT_EQ(slot, nullptr);
}

// Every prefix of a valid datagram of each kind: below the kind's minimum it is
// refused, from it on it decodes; an exactly sized buffer lets the sanitizer builds
// catch any read at or past the end.
TEST(ParsePacket, EveryTruncationIsRefusedOrDecodedWithoutOverread) {
    const struct {
        std::string kind;
        Bytes datagram;
        std::size_t minimum;
    } kinds[] = {
        {"ArtDmx512", dmx(512), 530},       {"ArtDmx7", dmx(7), 25},         {"ArtPoll", poll(), 14},
        {"ArtPollReply", pollReply(), 207}, {"ArtTimeCode", timecode(), 19}, {"ArtSync", sync(), 14},
    };
    for (const auto& k : kinds) {
        for (std::size_t n = 0; n <= k.datagram.size(); ++n) {
            const Bytes prefix(k.datagram.begin(), k.datagram.begin() + static_cast<std::ptrdiff_t>(n));
            std::unique_ptr<Packet> slot;
            const ParseResult result = parse(prefix, slot);
            if (n < k.minimum) {
                EXPECT_EQ(result, BadPacket) << k.kind << " cut to " << n;
                EXPECT_EQ(slot, nullptr) << k.kind << " cut to " << n;
            } else {
                EXPECT_EQ(result, Ok) << k.kind << " cut to " << n;
                EXPECT_NE(slot, nullptr) << k.kind << " cut to " << n;
            }
        }
    }
}

// Lets a test see whether the slot's old packet was freed.
class Tracked : public Packet {
public:
    explicit Tracked(int* alive) : Packet(0x7777), alive_(alive) { ++*alive_; }
    ~Tracked() override { --*alive_; }
    void write(std::uint8_t*&) const override {}
    ParseResult read(const std::uint8_t*&, const std::uint8_t*) override { return Ok; }

private:
    int* alive_;
};

TEST(ParsePacket, FailureLeavesTheSlotsPacketInPlace) {
    const Bytes shortDmx = dmx(5);
    const Bytes failures[] = {dmx(2, 0x00, 0x0D), withOpCode(0x00, 0x60), Bytes(3, 0x41),
                              Bytes(shortDmx.begin(), shortDmx.begin() + 20)};
    int alive = 0;
    std::unique_ptr<Packet> slot = std::make_unique<Tracked>(&alive);
    Packet* const held = slot.get();
    for (const Bytes& datagram : failures) {
        EXPECT_NE(parse(datagram, slot), Ok);
        // A slot emptied, replaced or freed would make the check below read a
        // freed or null packet: stop here instead of taking the suite down.
        ASSERT_EQ(slot.get(), held);
        ASSERT_EQ(alive, 1);
    }
    EXPECT_EQ(slot->opCode, 0x7777);
}

}  // namespace
}  // namespace zelartnet::test
