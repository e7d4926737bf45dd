// Wireshark as an independent decoder: datagrams go into a capture file (raw
// IPv4 + UDP records on 127.0.0.1) that tshark reads back field by field. No
// live capture, no network traffic. Which port and which dissector options are
// the protocol's to say.
#pragma once

#if !defined(_WIN32)

#include "testkit/bytes.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

namespace zeltest {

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
// to `port` on 127.0.0.1, a second apart.
inline void writeCapture(const std::string& path, const std::vector<Bytes>& payloads, std::uint16_t port) {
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

// One row per frame, one column per requested field; `options` go to tshark
// before the field list (a protocol's dissector settings).
inline std::vector<std::vector<std::string>> dissect(const std::string& path,
                                                     const std::vector<std::string>& fields,
                                                     const std::string& options = std::string()) {
    std::string command = "tshark -n -r '" + path + "'";
    if (!options.empty()) command += " " + options;
    command += " -T fields -E separator=/t";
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

// The bytes as printed for a bytes field: hex digits, possibly with ':' between
// bytes. tshark prints "<MISSING>" for a field of zero bytes.
inline Bytes hexBytes(const std::string& text) {
    Bytes out;
    if (text == "<MISSING>") return out;
    std::string digits;
    for (char ch : text) {
        if (ch != ':') digits += ch;
    }
    for (std::size_t i = 0; i + 2 <= digits.size(); i += 2) {
        out.push_back(static_cast<std::uint8_t>(std::strtoul(digits.substr(i, 2).c_str(), nullptr, 16)));
    }
    if (digits.size() % 2 != 0) out.push_back(0xFF);  // garbled: make the comparison fail
    return out;
}

// A capture file of this test process's own in the test temporary folder;
// `stem` names the protocol and the test.
inline std::string capturePath(const std::string& stem) {
    return ::testing::TempDir() + stem + "_" + std::to_string(::getpid()) + ".pcap";
}

}  // namespace zeltest

#endif
