#include "artnet/wire/packet_art_timecode.h"
#include "artnet/testing/wire_test_support.h"

#include <gtest/gtest.h>

namespace zelartnet::test {
namespace {

Bytes timecodeDatagram(unsigned frames, unsigned seconds, unsigned minutes, unsigned hours, unsigned type,
                       unsigned filler1 = 0, unsigned streamId = 0, unsigned verLo = 0x0E,
                       unsigned verHi = 0x00) {
    return Builder()
        .id()
        .run({0x00, 0x97, verHi, verLo, filler1, streamId, frames, seconds, minutes, hours, type})
        .bytes();
}

TEST(TimecodeWire, WritesNineteenBytes) {
    const struct {
        std::uint8_t frames, seconds, minutes, hours;
        std::int32_t type;
        unsigned wireType;
    } cases[] = {{24, 59, 59, 23, 3, 3},
                 {0, 0, 0, 0, 0, 0},
                 {29, 1, 2, 3, 2, 2},
                 {0xFF, 0xFF, 0xFF, 0xFF, 0x1FF, 0xFF},
                 {1, 2, 3, 4, 0x103, 0x03}};
    for (const auto& c : cases) {
        PacketArtTimecode packet;
        packet.frames = c.frames;
        packet.seconds = c.seconds;
        packet.minutes = c.minutes;
        packet.hours = c.hours;
        packet.type = c.type;
        const Written w = writeOut(packet);
        EXPECT_TRUE(w.guardIntact);
        EXPECT_EQ(w.bytes, timecodeDatagram(c.frames, c.seconds, c.minutes, c.hours, c.wireType))
            << "type " << c.type;
        EXPECT_EQ(packet.type, c.type) << "write changed the packet";
    }
}

// OLA's own vector for SMPTE 10:20:30:11 (what ola_timecode sends), and the
// same time on other streams: StreamId travels at byte 13 both ways.
TEST(TimecodeWire, WritesAndReadsTheStreamId) {
    const Bytes ola{0x41, 0x72, 0x74, 0x2D, 0x4E, 0x65, 0x74, 0x00, 0x00, 0x97,
                    0x00, 0x0E, 0x00, 0x00, 0x0B, 0x1E, 0x14, 0x0A, 0x03};
    for (const unsigned stream : {0u, 1u, 7u, 255u}) {
        PacketArtTimecode packet;
        packet.streamId = static_cast<std::uint8_t>(stream);
        packet.hours = 10;
        packet.minutes = 20;
        packet.seconds = 30;
        packet.frames = 11;
        packet.type = 3;
        Bytes expected = ola;
        expected[13] = static_cast<std::uint8_t>(stream);
        EXPECT_EQ(writeOut(packet).bytes, expected) << "stream " << stream;

        PacketArtTimecode back;
        ASSERT_EQ(readFrom(back, expected), Ok);
        EXPECT_EQ(back.streamId, stream);
        EXPECT_EQ(back.hours, 10);
        EXPECT_EQ(back.frames, 11);
    }
}

TEST(TimecodeWire, ReadsTheFieldsPastAnyFillerLaterVersionOrTrailingBytes) {
    Bytes longer = timecodeDatagram(24, 59, 59, 23, 3);
    longer.insert(longer.end(), {0x01, 0x02, 0x03});
    const Bytes cases[] = {
        timecodeDatagram(24, 59, 59, 23, 3),
        timecodeDatagram(24, 59, 59, 23, 3, 0xAB, 0xCD),
        timecodeDatagram(24, 59, 59, 23, 3, 0, 0, 0x0F),
        timecodeDatagram(24, 59, 59, 23, 3, 0, 0, 0x00, 0xFF),
        longer,
    };
    for (const Bytes& datagram : cases) {
        PacketArtTimecode packet;
        std::size_t consumed = 0;
        ASSERT_EQ(readFrom(packet, datagram, &consumed), Ok);
        EXPECT_EQ(consumed, 19u);
        EXPECT_EQ(packet.opCode, OpTimeCode);
        EXPECT_EQ(packet.frames, 24);
        EXPECT_EQ(packet.seconds, 59);
        EXPECT_EQ(packet.minutes, 59);
        EXPECT_EQ(packet.hours, 23);
        EXPECT_EQ(packet.type, 3);
    }
}

TEST(TimecodeWire, TypeReadsBackZeroExtended) {
    PacketArtTimecode packet;
    packet.type = -1;
    ASSERT_EQ(readFrom(packet, timecodeDatagram(0, 0, 0, 0, 0xFF)), Ok);
    EXPECT_EQ(packet.type, 255);
}

TEST(TimecodeWire, RefusesShortForeignOrOlderDatagramsAndLeavesThePacket) {
    std::vector<Bytes> refused;
    const Bytes whole = timecodeDatagram(24, 59, 59, 23, 3);
    for (std::size_t n = 0; n < 19; ++n) {
        refused.emplace_back(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
    }
    Bytes eighthByte = whole;
    eighthByte[7] = 0x01;
    refused.push_back(eighthByte);
    Bytes otherKind = whole;
    otherKind[9] = 0x98;
    refused.push_back(otherKind);
    refused.push_back(timecodeDatagram(24, 59, 59, 23, 3, 0, 0, 0x0D));
    refused.push_back(timecodeDatagram(24, 59, 59, 23, 3, 0, 0, 0x00));

    for (const Bytes& datagram : refused) {
        PacketArtTimecode packet;
        packet.frames = 7;
        packet.type = 0x55;
        std::size_t consumed = 99;
        EXPECT_EQ(readFrom(packet, datagram, &consumed), BadPacket) << datagram.size() << " bytes";
        EXPECT_EQ(consumed, 0u);
        EXPECT_EQ(packet.opCode, OpTimeCode);
        EXPECT_EQ(packet.frames, 7);
        EXPECT_EQ(packet.type, 0x55);
    }
}

}  // namespace
}  // namespace zelartnet::test
