// Wireshark's Art-Net dissector as an independent decoder: our datagrams go into
// a capture file (raw IPv4 + UDP records, 127.0.0.1:6454 to 127.0.0.1:6454) that
// tshark reads back field by field. No live capture, no network traffic.
#pragma once

#if !defined(_WIN32)

#include "testkit/tshark.h"

#include <string>
#include <vector>

namespace zelartnet::testkit {

using Bytes = zeltest::Bytes;
using zeltest::dissect;
using zeltest::hexBytes;
using zeltest::number;
using zeltest::tsharkAvailable;

// Each record an IPv4 + UDP datagram from 127.0.0.1:6454 to 127.0.0.1:6454
// carrying one of our packets.
inline void writeCapture(const std::string& path, const std::vector<Bytes>& payloads) {
    zeltest::writeCapture(path, payloads, 6454);
}

inline std::string capturePath(const std::string& name) {
    return zeltest::capturePath("zelartnet_" + name);
}

}  // namespace zelartnet::testkit

#endif
