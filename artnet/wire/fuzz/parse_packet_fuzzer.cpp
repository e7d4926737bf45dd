// libFuzzer target for parsePacket: any datagram, however hostile, must decode or
// be refused without touching memory outside its buffers, and whatever decodes
// must hold the packet invariants and survive a write/parse round trip intact.
#include "artnet/wire/packet_art_output.h"
#include "artnet/wire/packet_art_poll.h"
#include "artnet/wire/packet_art_poll_reply.h"
#include "artnet/wire/packet_art_timecode.h"
#include "artnet/wire/parse_packet.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

using namespace zelartnet;

void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "parse_packet_fuzzer: %s\n", what);
        std::abort();
    }
}

bool byteSized(std::int32_t v) {
    return v >= 0 && v <= 255;
}

void checkInvariants(const Packet& packet) {
    switch (packet.opCode) {
    case OpOutput: {
        const auto* p = dynamic_cast<const PacketArtOutput*>(&packet);
        check(p != nullptr, "ArtDmx opCode on another class");
        check(p->length() <= PacketArtOutput::maxLength, "ArtDmx Length above 512");
        break;
    }
    case OpPoll: {
        const auto* p = dynamic_cast<const PacketArtPoll*>(&packet);
        check(p != nullptr, "ArtPoll opCode on another class");
        check(byteSized(p->priority), "ArtPoll priority not a byte");
        break;
    }
    case OpPollReply: {
        const auto* p = dynamic_cast<const PacketArtPollReply*>(&packet);
        check(p != nullptr, "ArtPollReply opCode on another class");
        bool ok = byteSized(p->status1) && byteSized(p->swVideo) && byteSized(p->swMacro) &&
                  byteSized(p->swRemote) && byteSized(p->style) && byteSized(p->status2);
        for (int i = 0; i < 4; ++i) {
            ok =
                ok && byteSized(p->portTypes[i]) && byteSized(p->goodInput[i]) && byteSized(p->goodOutput[i]);
        }
        check(ok, "ArtPollReply 32-bit field not a byte");
        break;
    }
    case OpTimeCode: {
        const auto* p = dynamic_cast<const PacketArtTimecode*>(&packet);
        check(p != nullptr, "ArtTimeCode opCode on another class");
        check(byteSized(p->type), "ArtTimeCode type not a byte");
        break;
    }
    default:
        check(false, "decoded an OpCode outside the table");
    }
}

// Writes into a guarded buffer and returns the byte count.
std::size_t writeGuarded(const Packet& packet, std::array<std::uint8_t, maxPacketSize + 64>& buf) {
    buf.fill(0xA5);
    std::uint8_t* cursor = buf.data();
    packet.write(cursor);
    const auto size = static_cast<std::size_t>(cursor - buf.data());
    check(size <= maxPacketSize, "write exceeded maxPacketSize");
    for (std::size_t i = size; i < buf.size(); ++i) check(buf[i] == 0xA5, "write past its cursor");
    return size;
}

// A packet the slot holds before each call, to see that failures leave it alone.
class Sentinel : public Packet {
public:
    Sentinel() : Packet(0x7FFF0000) {}
    void write(std::uint8_t*&) const override {}
    ParseResult read(const std::uint8_t*&, const std::uint8_t*) override { return Ok; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::unique_ptr<Packet> slot = std::make_unique<Sentinel>();
    const Packet* const held = slot.get();
    const ParseResult result = parsePacket(data, size, slot);
    check(result == Ok || result == BadPacket || result == UnsupportedOpCode, "result outside 0, 4, 5");
    if (result != Ok) {
        check(slot.get() == held && slot->opCode == 0x7FFF0000, "slot changed on failure");
        return 0;
    }
    check(slot != nullptr && slot.get() != held, "slot not replaced on success");
    checkInvariants(*slot);

    // What we decoded, written and decoded again, writes the very same bytes.
    std::array<std::uint8_t, maxPacketSize + 64> first{};
    std::array<std::uint8_t, maxPacketSize + 64> second{};
    const std::size_t firstSize = writeGuarded(*slot, first);
    std::unique_ptr<Packet> again;
    check(parsePacket(first.data(), firstSize, again) == Ok, "own wire form refused");
    check(again->opCode == slot->opCode, "round trip changed the kind");
    const std::size_t secondSize = writeGuarded(*again, second);
    check(firstSize == secondSize && std::memcmp(first.data(), second.data(), firstSize) == 0,
          "round trip changed the wire form");
    // An ArtTimeCode goes out again as it came in: the time, the type and the
    // stream it belongs to (a receiver that filters by stream depends on it).
    if (slot->opCode == OpTimeCode) {
        constexpr std::size_t from = PacketArtTimecode::Offset::streamId;
        check(std::memcmp(first.data() + from, data + from, PacketArtTimecode::wireSize - from) == 0,
              "ArtTimeCode written back with other StreamId, time or type");
    }
    return 0;
}
