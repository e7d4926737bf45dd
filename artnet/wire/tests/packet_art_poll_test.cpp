#include "artnet/wire/packet_art_poll.h"
#include "artnet/testing/wire_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace zelartnet::test {
namespace {

Bytes pollDatagram(unsigned talkToMe, unsigned priority, unsigned verHi = 0x00, unsigned verLo = 0x0E) {
    return Builder().id().run({0x00, 0x20, verHi, verLo, talkToMe, priority}).bytes();
}

TEST(PollWire, WritesFourteenBytes) {
    const struct {
        std::uint8_t talkToMe;
        std::int32_t priority;
        unsigned wirePriority;
    } cases[] = {
        {0x02, 0x10, 0x10}, {0x00, 0x00, 0x00}, {0xFF, 0xE0, 0xE0}, {0x06, 0x1FF, 0xFF}, {0x02, -1, 0xFF}};
    for (const auto& c : cases) {
        PacketArtPoll packet;
        packet.talkToMe = c.talkToMe;
        packet.priority = c.priority;
        const Written w = writeOut(packet);
        EXPECT_TRUE(w.guardIntact);
        EXPECT_EQ(w.bytes, pollDatagram(c.talkToMe, c.wirePriority)) << "priority " << c.priority;
        EXPECT_EQ(packet.priority, c.priority) << "write changed the packet";
        EXPECT_EQ(packet.talkToMe, c.talkToMe);
    }
}

TEST(PollWire, ReadsFieldsOfVersion14OnWhateverTheLength) {
    struct Case {
        std::string name;
        Bytes datagram;
    };
    Bytes artNet4 = pollDatagram(0x02, 0x10);  // later revisions append 8 bytes
    artNet4.insert(artNet4.end(), {0x00, 0x01, 0x00, 0x10, 0x7F, 0xFF, 0xFF, 0xFF});
    const Case cases[] = {
        {"Version14", pollDatagram(0x02, 0x10)},
        {"Version0x000F", pollDatagram(0x02, 0x10, 0x00, 0x0F)},
        {"Version0xFF00", pollDatagram(0x02, 0x10, 0xFF, 0x00)},
        {"LongerDatagram", artNet4},
    };
    for (const Case& c : cases) {
        PacketArtPoll packet;
        std::size_t consumed = 0;
        ASSERT_EQ(readFrom(packet, c.datagram, &consumed), Ok) << c.name;
        EXPECT_EQ(consumed, 14u) << c.name;
        EXPECT_EQ(packet.opCode, OpPoll) << c.name;
        EXPECT_EQ(packet.talkToMe, 2) << c.name;
        EXPECT_EQ(packet.priority, 16) << c.name;
    }
}

// Priority and TalkToMe bytes of 0x80 and above read as 128 to 255.
TEST(PollWire, ReadsBytesAbove0x7FUnsigned) {
    for (unsigned value : {0x80u, 0xC0u, 0xE0u, 0xFFu}) {
        PacketArtPoll packet;
        ASSERT_EQ(readFrom(packet, pollDatagram(value, value)), Ok) << value;
        EXPECT_EQ(packet.priority, static_cast<std::int32_t>(value));
        EXPECT_EQ(packet.talkToMe, value);
    }
}

TEST(PollWire, RefusesShortForeignOrOlderDatagramsAndLeavesThePacket) {
    std::vector<Bytes> refused;
    const Bytes whole = pollDatagram(0x02, 0x10);
    for (std::size_t n = 0; n < 14; ++n) {
        refused.emplace_back(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
    }
    Bytes eighthByte = whole;
    eighthByte[7] = 0x20;
    refused.push_back(eighthByte);
    refused.push_back(Builder().id().run({0x00, 0x50, 0x00, 0x0E, 0x02, 0x10}).bytes());
    refused.push_back(pollDatagram(0x02, 0x10, 0x00, 0x0D));
    refused.push_back(pollDatagram(0x02, 0x10, 0x00, 0x00));

    for (const Bytes& datagram : refused) {
        PacketArtPoll packet;
        packet.talkToMe = 0x99;
        packet.priority = 0x1234;
        std::size_t consumed = 99;
        EXPECT_EQ(readFrom(packet, datagram, &consumed), BadPacket) << datagram.size() << " bytes";
        EXPECT_EQ(consumed, 0u);
        EXPECT_EQ(packet.opCode, OpPoll);
        EXPECT_EQ(packet.talkToMe, 0x99);
        EXPECT_EQ(packet.priority, 0x1234);
    }
}

}  // namespace
}  // namespace zelartnet::test
