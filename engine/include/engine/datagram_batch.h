// Puts a run of queued datagrams on a non-blocking UDP socket in as few system
// calls as Linux allows. One sendmmsg(2) takes the whole run; within it,
// datagrams for one destination that follow each other with one size go as a
// single message that the kernel cuts back into exactly those datagrams (UDP
// segmentation offload, UDP_SEGMENT). Each leaves with UDP and IP headers of its
// own, byte for byte what one sendto(2) per datagram would have put on the
// wire, in the same order; but the route lookup, the firewall hooks and the way
// down through the stack are paid once per message instead of once per datagram.
// A whole universe range to one node is one such message per 64 universes.
//
// Where the kernel has no UDP_SEGMENT, nothing is ever segmented. Where a path
// refuses a segmented message (a link whose MTU is smaller than one datagram,
// which plain sends would fragment), the sender goes back to one message per
// datagram for good, and sends that message's datagrams again that way: finding
// out loses nothing.
#pragma once

#include <boost/asio/ip/udp.hpp>

#include <cstddef>
#include <cstdint>

#include <sys/socket.h>

namespace zelengine::batch {

struct Datagram {
    const std::uint8_t* bytes;
    std::size_t length;
    const boost::asio::ip::udp::endpoint* target;
    int error = 0;  // set by `send`: the errno for which the kernel refused it
};

struct Progress {
    std::size_t sent = 0;       // datagrams the kernel took
    std::size_t failed = 0;     // datagrams it refused; they are dropped
    std::size_t segmented = 0;  // messages of several datagrams among those sent
    bool wouldBlock = false;    // the socket's buffer is full: the rest wait
};

// Most datagrams handed to one call of `send`.
constexpr std::size_t maxDatagrams = 512;
// Most datagrams in one segmented message: the limit of every kernel that has
// UDP_SEGMENT, and 64 of the largest Art-Net packets stay far below the 64 KiB
// of one IP datagram.
constexpr std::size_t maxSegments = 64;

// Room for the one control message that carries a message's segment size.
union SegmentControl {
    cmsghdr header;
    unsigned char bytes[CMSG_SPACE(sizeof(std::uint16_t))];
};

// Makes `message` a segmented one, its control message in `control`: the kernel
// cuts its payload into datagrams of `size` bytes, the last possibly shorter.
void setSegmentSize(msghdr& message, SegmentControl& control, std::uint16_t size);

// Whether the kernel behind `fd` knows UDP_SEGMENT.
bool segmentationSupported(int fd);

// Hands `datagrams[0, count)` to the kernel in order, until every one is settled
// or the socket would block; the settled ones are the first `sent + failed`,
// and the refused ones among them carry their error.
// `segmenting` is whether runs may be segmented; it goes false, for good, when a
// path refuses a segmented message.
Progress send(int fd, Datagram* datagrams, std::size_t count, bool& segmenting);

}  // namespace zelengine::batch
