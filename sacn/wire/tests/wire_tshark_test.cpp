// Cross-check against an independent decoder: Wireshark's ACN dissector reads a
// capture file of data packets written by the send path's template. No live
// capture, no network traffic. tshark 4.0's dissector knows only the data
// packet's root vector; the synchronization and discovery packets are checked
// byte for byte against the standard's tables in their own tests.
#include "sacn/wire/data_packet.h"
#include "sacn/testing/tshark_support.h"
#include "sacn/testing/wire_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace zelsacn::test {
namespace {

#if !defined(_WIN32)

using namespace zelsacn::testkit;

struct DataCase {
    std::string sourceName;
    unsigned priority, sync, sequence, options, universe, startCode;
    std::size_t slots;
};

TEST(SacnTsharkCrossCheck, WiresharkReadsOurDataPacketsAsWritten) {
    if (!tsharkAvailable()) {
        GTEST_SKIP() << "tshark not found on PATH (Debian package tshark): Wireshark cross-check not run";
    }
    const Cid cid = *Cid::fromText("ef07c8dd-0064-4401-a3a2-459ef8e6143e");
    const DataCase cases[] = {
        {"zel.sacn on stage-left", 100, 0, 0, 0x00, 1, 0x00, 512},
        {"lobby", 150, 7, 1, 0x00, 2, 0x00, 24},
        {"preview only", 0, 0, 2, 0x80, 256, 0x00, 6},
        {"stream terminated", 200, 63999, 255, 0x40, 63999, 0x00, 511},
        {"terminated preview", 99, 1, 128, 0xC0, 7962, 0x00, 100},
        {"synchronized", 100, 4, 17, 0x20, 300, 0x00, 512},
        {"per-address priority", 120, 0, 3, 0x00, 5, 0xDD, 512},
        {"r\xC3\xA9gie \xE2\x82\xAC", 1, 0, 9, 0x00, 64, 0x00, 40},
        {std::string(63, 'n'), 100, 0, 10, 0x00, 1000, 0x00, 512},
        // tshark 4.0 calls a data packet of fewer than 6 slots malformed where it
        // lays out the values (the packets are as the standard has them: see
        // DataPacketWire); it still reads every other field.
        {"one slot", 100, 0, 11, 0x00, 3, 0x00, 1},
        {"no slots", 100, 0, 12, 0x40, 4, 0x00, 0},
    };
    std::vector<Bytes> payloads;
    std::vector<Bytes> slots;
    for (const DataCase& c : cases) {
        const DataPacketTemplate tmpl(cid, SourceName::fromText(c.sourceName),
                                      static_cast<std::uint8_t>(c.priority),
                                      c.sync == 0 ? std::nullopt : Universe::fromValue(c.sync));
        slots.push_back(pattern(c.slots, c.sequence));
        Bytes out(DataPacket::maxWireSize);
        const std::size_t n =
            tmpl.write(out.data(), out.size(), *Universe::fromValue(c.universe),
                       static_cast<std::uint8_t>(c.sequence), static_cast<std::uint8_t>(c.options),
                       slots.back().data(), slots.back().size(), static_cast<std::uint8_t>(c.startCode));
        ASSERT_EQ(n, 126 + c.slots);
        out.resize(n);
        payloads.push_back(out);
    }
    const std::string path = capturePath("data");
    writeCapture(path, payloads);
    const auto rows = dissect(path, {"acn.preamble_size",
                                     "acn.postamble_size",
                                     "acn.packet_identifier",
                                     "acn.protocol_id",
                                     "acn.cid",
                                     "acn.pdu.length",
                                     "acn.dmx_vector",
                                     "acn.dmx.source_name",
                                     "acn.dmx.priority",
                                     "acn.dmx.reserved",
                                     "acn.dmx.seq_number",
                                     "acn.dmx.options",
                                     "acn.dmx.option_p",
                                     "acn.dmx.option_s",
                                     "acn.dmx.universe",
                                     "acn.dmp_vector",
                                     "acn.dmx.first_property_address",
                                     "acn.dmx.increment",
                                     "acn.dmx.count",
                                     "acn.dmx.start_code2",
                                     "acn.dmx.data",
                                     "_ws.malformed"});
    std::remove(path.c_str());
    ASSERT_EQ(rows.size(), std::size(cases)) << "tshark did not dissect the capture";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const DataCase& c = cases[i];
        const auto& r = rows[i];
        SCOPED_TRACE("packet " + std::to_string(i) + ", " + std::to_string(c.slots) + " slots");
        EXPECT_EQ(number(r[0]), 16);
        EXPECT_EQ(number(r[1]), 0);
        EXPECT_EQ(r[2], "ASC-E1.17");
        EXPECT_EQ(number(r[3]), 4);  // VECTOR_ROOT_E131_DATA
        EXPECT_EQ(r[4], cid.text());
        const long total = static_cast<long>(126 + c.slots);
        EXPECT_EQ(r[5], std::to_string(total - 16) + "," + std::to_string(total - 38) + "," +
                            std::to_string(total - 115));
        EXPECT_EQ(number(r[6]), 2);  // VECTOR_E131_DATA_PACKET
        EXPECT_EQ(r[7], c.sourceName);
        EXPECT_EQ(number(r[8]), static_cast<long>(c.priority));
        EXPECT_EQ(number(r[9]),
                  static_cast<long>(c.sync));  // 4.0 names the synchronization address "reserved"
        EXPECT_EQ(number(r[10]), static_cast<long>(c.sequence));
        EXPECT_EQ(number(r[11]), static_cast<long>(c.options));
        EXPECT_EQ(r[12], (c.options & 0x80) ? "1" : "0");
        EXPECT_EQ(r[13], (c.options & 0x40) ? "1" : "0");
        EXPECT_EQ(number(r[14]), static_cast<long>(c.universe));
        EXPECT_EQ(number(r[15]), 2);  // VECTOR_DMP_SET_PROPERTY
        EXPECT_EQ(number(r[16]), 0);
        EXPECT_EQ(number(r[17]), 1);
        EXPECT_EQ(number(r[18]), static_cast<long>(1 + c.slots));
        EXPECT_EQ(number(r[19]), static_cast<long>(c.startCode));
        if (c.slots >= 6) {
            EXPECT_EQ(hexSlots(r[20]), slots[i]);
            EXPECT_EQ(r[21], "");
        }
    }
}

#else

TEST(SacnTsharkCrossCheck, WiresharkReadsOurDataPacketsAsWritten) {
    GTEST_SKIP() << "the Wireshark cross-check runs on the Linux build only";
}

#endif

}  // namespace
}  // namespace zelsacn::test
