// Cost of the wire layer's two hot paths: writing an ArtDmx for every universe of
// every output, and decoding (or refusing) every datagram that reaches port 6454.
#include "artnet/wire/packet_art_output.h"
#include "artnet/wire/packet_art_poll.h"
#include "artnet/wire/packet_art_poll_reply.h"
#include "artnet/wire/packet_art_timecode.h"
#include "artnet/wire/parse_packet.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace zelartnet;
using Bytes = std::vector<std::uint8_t>;

PacketArtOutput fullUniverse() {
    PacketArtOutput p;
    p.sequence = 17;
    p.net = 0x01;
    p.subUni = 0x23;
    for (std::size_t i = 0; i < p.data.size(); ++i) p.data[i] = static_cast<std::uint8_t>(i * 7);
    p.setLength(512);
    return p;
}

Bytes wireForm(const Packet& packet) {
    std::array<std::uint8_t, maxPacketSize> buffer{};
    std::uint8_t* cursor = buffer.data();
    packet.write(cursor);
    return Bytes(buffer.data(), cursor);
}

void BM_WriteArtDmx512(benchmark::State& state) {
    const PacketArtOutput packet = fullUniverse();
    std::array<std::uint8_t, 1024> buffer{};
    for (auto _ : state) {
        std::uint8_t* cursor = buffer.data();
        packet.write(cursor);
        benchmark::DoNotOptimize(cursor);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 530);
}
BENCHMARK(BM_WriteArtDmx512);

// The floor under the write above: copying the same 530 bytes and nothing else.
void BM_BaselineCopy530(benchmark::State& state) {
    const Bytes source = wireForm(fullUniverse());
    std::array<std::uint8_t, 1024> buffer{};
    for (auto _ : state) {
        std::memcpy(buffer.data(), source.data(), source.size());
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BaselineCopy530);

// One datagram decoded into an empty slot and the packet freed, as the transport
// does for every receive.
void parseLoop(benchmark::State& state, const Bytes& datagram, ParseResult expected) {
    std::unique_ptr<Packet> probe;
    if (parsePacket(datagram.data(), datagram.size(), probe) != expected) {
        state.SkipWithError("datagram does not decode as expected");
        return;
    }
    for (auto _ : state) {
        std::unique_ptr<Packet> slot;
        const ParseResult result = parsePacket(datagram.data(), datagram.size(), slot);
        benchmark::DoNotOptimize(result);
        benchmark::DoNotOptimize(slot.get());
    }
}

void BM_ParseArtDmx512(benchmark::State& state) {
    parseLoop(state, wireForm(fullUniverse()), Ok);
}
BENCHMARK(BM_ParseArtDmx512);

void BM_ParseArtPoll(benchmark::State& state) {
    PacketArtPoll p;
    p.talkToMe = 0x02;
    p.priority = 0x10;
    parseLoop(state, wireForm(p), Ok);
}
BENCHMARK(BM_ParseArtPoll);

void BM_ParseArtPollReply(benchmark::State& state) {
    PacketArtPollReply p;
    p.ipAddress = {192, 168, 1, 50};
    p.shortName[0] = 'z';
    p.numPortsLo = 4;
    parseLoop(state, wireForm(p), Ok);
}
BENCHMARK(BM_ParseArtPollReply);

void BM_ParseArtTimeCode(benchmark::State& state) {
    PacketArtTimecode p;
    p.frames = 24;
    p.type = 3;
    parseLoop(state, wireForm(p), Ok);
}
BENCHMARK(BM_ParseArtTimeCode);

void BM_RejectBadId(benchmark::State& state) {
    Bytes datagram = wireForm(fullUniverse());
    datagram[7] = 0x01;
    parseLoop(state, datagram, BadPacket);
}
BENCHMARK(BM_RejectBadId);

void BM_RejectUnsupportedOpCode(benchmark::State& state) {
    Bytes datagram = wireForm(fullUniverse());
    datagram[9] = 0x60;  // ArtAddress
    parseLoop(state, datagram, UnsupportedOpCode);
}
BENCHMARK(BM_RejectUnsupportedOpCode);

void BM_RejectArtDmxBadVersion(benchmark::State& state) {
    Bytes datagram = wireForm(fullUniverse());
    datagram[11] = 0x0F;
    parseLoop(state, datagram, BadPacket);
}
BENCHMARK(BM_RejectArtDmxBadVersion);

}  // namespace

BENCHMARK_MAIN();
