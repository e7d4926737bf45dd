// Wireshark's ACN dissector as an independent decoder of sACN: our datagrams go
// into a capture file (raw IPv4 + UDP records, 127.0.0.1:5568 to
// 127.0.0.1:5568) that tshark reads back field by field, with its E1.31 data
// dissector turned on. No live capture, no network traffic.
#pragma once

#if !defined(_WIN32)

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

namespace zelsacn::testkit {

using Bytes = std::vector<std::uint8_t>;

inline bool tsharkAvailable() {
    return std::system("tshark -v >/dev/null 2>&1") == 0;
}

inline void putLe32(std::ofstream& out, std::uint32_t v) {
    const char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
    out.write(b, 4);
}
inline void putLe16(std::ofstream& out, std::uint16_t v) {
    const char b[2] = {static_cast<char>(v), static_cast<char>(v >> 8)};
    out.write(b, 2);
}

// Classic pcap, link type raw IPv4: one IPv4 + UDP record per payload, from and
// to `port` on 127.0.0.1.
inline void writeCapture(const std::string& path, const std::vector<Bytes>& payloads,
                         std::uint16_t port = 5568) {
    std::ofstream out(path, std::ios::binary);
    putLe32(out, 0xA1B2C3D4);
    putLe16(out, 2);
    putLe16(out, 4);
    putLe32(out, 0);
    putLe32(out, 0);
    putLe32(out, 65535);
    putLe32(out, 101);  // LINKTYPE_RAW
    std::uint32_t second = 0;
    for (const Bytes& payload : payloads) {
        const auto udpLength = static_cast<std::uint16_t>(8 + payload.size());
        const auto ipLength = static_cast<std::uint16_t>(20 + udpLength);
        Bytes ip = {0x45,
                    0x00,
                    static_cast<std::uint8_t>(ipLength >> 8),
                    static_cast<std::uint8_t>(ipLength),
                    0,
                    0,
                    0,
                    0,
                    64,
                    17,
                    0,
                    0,
                    127,
                    0,
                    0,
                    1,
                    127,
                    0,
                    0,
                    1};
        std::uint32_t sum = 0;
        for (std::size_t i = 0; i < ip.size(); i += 2) sum += (ip[i] << 8) | ip[i + 1];
        while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
        const auto checksum = static_cast<std::uint16_t>(~sum);
        ip[10] = static_cast<std::uint8_t>(checksum >> 8);
        ip[11] = static_cast<std::uint8_t>(checksum);
        const Bytes udp = {static_cast<std::uint8_t>(port >> 8),
                           static_cast<std::uint8_t>(port),
                           static_cast<std::uint8_t>(port >> 8),
                           static_cast<std::uint8_t>(port),
                           static_cast<std::uint8_t>(udpLength >> 8),
                           static_cast<std::uint8_t>(udpLength),
                           0,
                           0};
        putLe32(out, second++);
        putLe32(out, 0);
        putLe32(out, ipLength);
        putLe32(out, ipLength);
        out.write(reinterpret_cast<const char*>(ip.data()), static_cast<std::streamsize>(ip.size()));
        out.write(reinterpret_cast<const char*>(udp.data()), static_cast<std::streamsize>(udp.size()));
        out.write(reinterpret_cast<const char*>(payload.data()),
                  static_cast<std::streamsize>(payload.size()));
    }
}

// tshark's options for sACN: the ACN dissector finds E1.31 by its heuristic
// only, and decodes the data layer only when asked; slot values in hex with
// their leading zeros and zeros as "00", not dots, so that hexSlots can read them.
inline std::string sacnOptions() {
    return "--enable-heuristic acn -o acn.dmx_enable:TRUE -o acn.dmx_display_view:Hex "
           "-o acn.dmx_display_zeros:TRUE -o acn.dmx_display_leading_zeros:TRUE";
}

// One row per frame, one column per requested field.
inline std::vector<std::vector<std::string>> dissect(const std::string& path,
                                                     const std::vector<std::string>& fields) {
    std::string command = "tshark -n -r '" + path + "' " + sacnOptions() + " -T fields -E separator=/t";
    for (const std::string& f : fields) command += " -e " + f;
    command += " 2>/dev/null";
    std::vector<std::vector<std::string>> rows;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return rows;
    std::string text;
    char chunk[4096];
    std::size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) text.append(chunk, n);
    pclose(pipe);
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> row;
        std::size_t start = 0;
        for (;;) {
            const std::size_t tab = line.find('\t', start);
            row.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
            if (tab == std::string::npos) break;
            start = tab + 1;
        }
        row.resize(fields.size());
        rows.push_back(row);
    }
    return rows;
}

inline long number(const std::string& text) {
    return std::strtol(text.c_str(), nullptr, 0);
}

// The slot values of acn.dmx.data. tshark prints the field once per display
// line, joined by commas: first a ruler of slot numbers, then lines such as
// "001-020: 03 0A ... | 49 50 ..." (a range, then up to 20 values in hex with
// a bar after the tenth). Returns the values of every line after the ruler;
// anything that is not a two-digit hex value makes the result one byte longer,
// so that a comparison fails.
inline Bytes hexSlots(const std::string& field) {
    Bytes out;
    std::stringstream lines(field);
    std::string line;
    bool ruler = true;
    while (std::getline(lines, line, ',')) {
        if (ruler) {
            ruler = false;
            continue;
        }
        const std::size_t colon = line.find(": ");
        if (colon == std::string::npos) {
            out.push_back(0xFF);
            continue;
        }
        std::istringstream values(line.substr(colon + 2));
        std::string value;
        while (values >> value) {
            if (value == "|") continue;
            char* end = nullptr;
            const unsigned long v = std::strtoul(value.c_str(), &end, 16);
            if (value.size() != 2 || *end != '\0') {
                out.push_back(0xFF);
                out.push_back(0xFF);
                continue;
            }
            out.push_back(static_cast<std::uint8_t>(v));
        }
    }
    return out;
}

inline std::string capturePath(const std::string& name) {
    return ::testing::TempDir() + "zelsacn_" + name + "_" + std::to_string(::getpid()) + ".pcap";
}

}  // namespace zelsacn::testkit

#endif
