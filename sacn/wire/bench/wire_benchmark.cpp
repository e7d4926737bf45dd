// Cost of the sACN wire layer's hot paths: writing a data packet for every
// universe of every output (through the send path's template, and from a
// DataPacket's fields), and decoding every datagram that reaches port 5568.
#include "sacn/wire/data_packet.h"
#include "sacn/wire/parse_packet.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using namespace zelsacn;
using Bytes = std::vector<std::uint8_t>;

const Cid benchCid = *Cid::fromText("5ac01d5e-2f1a-4b3c-8d9e-0f1a2b3c4d5e");

std::array<std::uint8_t, 512> channelValues() {
    std::array<std::uint8_t, 512> values{};
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<std::uint8_t>(i * 7);
    return values;
}

DataPacket fullUniverse() {
    DataPacket p;
    p.cid = benchCid;
    p.sourceName = SourceName::fromText("zel.sacn benchmark");
    p.sequence = 17;
    p.universe = *Universe::fromValue(1234);
    p.slots = channelValues();
    p.slotCount = 512;
    return p;
}

Bytes wireForm(const DataPacket& packet) {
    Bytes out(DataPacket::maxWireSize);
    out.resize(packet.write(out.data(), out.size()));
    return out;
}

// What the send path does for each universe: one template, a new universe and
// sequence each time.
void BM_TemplateWriteData512(benchmark::State& state) {
    const DataPacketTemplate tmpl(benchCid, SourceName::fromText("zel.sacn benchmark"));
    const auto values = channelValues();
    std::array<std::uint8_t, 1024> buffer{};
    std::uint8_t sequence = 0;
    std::uint16_t universe = 1;
    for (auto _ : state) {
        const std::size_t n = tmpl.write(buffer.data(), buffer.size(), *Universe::fromValue(universe),
                                         ++sequence, 0, values.data(), values.size());
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
        universe = static_cast<std::uint16_t>(universe % 4096 + 1);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 638);
}
BENCHMARK(BM_TemplateWriteData512);

void BM_DataPacketWrite512(benchmark::State& state) {
    const DataPacket packet = fullUniverse();
    std::array<std::uint8_t, 1024> buffer{};
    for (auto _ : state) {
        const std::size_t n = packet.write(buffer.data(), buffer.size());
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 638);
}
BENCHMARK(BM_DataPacketWrite512);

// The floor under the writes above: copying the same 638 bytes and nothing else.
void BM_BaselineCopy638(benchmark::State& state) {
    const Bytes source = wireForm(fullUniverse());
    std::array<std::uint8_t, 1024> buffer{};
    for (auto _ : state) {
        std::memcpy(buffer.data(), source.data(), source.size());
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BaselineCopy638);

// One datagram decoded into the receiver's one packet, as the transport will
// for every receive: in place once the slot holds a data packet.
void parseLoop(benchmark::State& state, const Bytes& datagram, ParseResult expected) {
    SacnPacket packet;
    if (parseSacnPacket(datagram.data(), datagram.size(), packet) != expected) {
        state.SkipWithError("datagram does not decode as expected");
        return;
    }
    for (auto _ : state) {
        const ParseResult result = parseSacnPacket(datagram.data(), datagram.size(), packet);
        benchmark::DoNotOptimize(result);
        benchmark::ClobberMemory();
    }
}

void BM_ParseData512(benchmark::State& state) {
    parseLoop(state, wireForm(fullUniverse()), ParseResult::Ok);
}
BENCHMARK(BM_ParseData512);

void BM_ParseData24(benchmark::State& state) {
    DataPacket p = fullUniverse();
    p.slotCount = 24;
    parseLoop(state, wireForm(p), ParseResult::Ok);
}
BENCHMARK(BM_ParseData24);

// Data and sync packets alternating, so that the slot changes kind every time.
void BM_ParseDataThenSync(benchmark::State& state) {
    const Bytes data = wireForm(fullUniverse());
    SyncPacket sync;
    sync.cid = benchCid;
    sync.syncAddress = *Universe::fromValue(7);
    Bytes syncBytes(SyncPacket::wireSize);
    sync.write(syncBytes.data(), syncBytes.size());
    SacnPacket packet;
    for (auto _ : state) {
        benchmark::DoNotOptimize(parseSacnPacket(data.data(), data.size(), packet));
        benchmark::DoNotOptimize(parseSacnPacket(syncBytes.data(), syncBytes.size(), packet));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 2);
}
BENCHMARK(BM_ParseDataThenSync);

void BM_RejectBadIdentifier(benchmark::State& state) {
    Bytes datagram = wireForm(fullUniverse());
    datagram[12] = '8';
    parseLoop(state, datagram, ParseResult::BadPacket);
}
BENCHMARK(BM_RejectBadIdentifier);

void BM_RejectBadPropertyCount(benchmark::State& state) {
    Bytes datagram = wireForm(fullUniverse());
    datagram[124] = 0x02;
    parseLoop(state, datagram, ParseResult::BadPacket);
}
BENCHMARK(BM_RejectBadPropertyCount);

}  // namespace

BENCHMARK_MAIN();
