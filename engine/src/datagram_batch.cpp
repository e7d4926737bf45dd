#include "engine/datagram_batch.h"

#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/udp.h>
#include <sys/socket.h>
#include <sys/uio.h>

#ifndef UDP_SEGMENT
#define UDP_SEGMENT 103  // linux/udp.h, Linux 4.18 on
#endif

namespace zelengine::batch {

namespace {

// Largest UDP payload of one IPv4 datagram.
constexpr std::size_t maxPayload = 65507;

// How many of `datagrams[0, available)` can go as one segmented message: the
// same destination, the same size, except that the last may be shorter.
std::size_t segmentRun(const Datagram* datagrams, std::size_t available) {
    const Datagram& first = datagrams[0];
    std::size_t n = 1;
    std::size_t total = first.length;
    while (n < available && n < maxSegments) {
        const Datagram& next = datagrams[n];
        if (next.length == 0 || next.length > first.length || total + next.length > maxPayload ||
            !(*next.target == *first.target)) {
            break;
        }
        total += next.length;
        ++n;
        if (next.length < first.length) break;
    }
    return n;
}

}  // namespace

void setSegmentSize(msghdr& message, SegmentControl& control, std::uint16_t size) {
    message.msg_control = control.bytes;
    message.msg_controllen = sizeof control.bytes;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = IPPROTO_UDP;
    header->cmsg_type = UDP_SEGMENT;
    header->cmsg_len = CMSG_LEN(sizeof(std::uint16_t));
    std::memcpy(CMSG_DATA(header), &size, sizeof size);
}

bool segmentationSupported(int fd) {
    int value = 0;
    socklen_t length = sizeof value;
    return ::getsockopt(fd, IPPROTO_UDP, UDP_SEGMENT, &value, &length) == 0;
}

Progress send(int fd, Datagram* datagrams, std::size_t count, bool& segmenting) {
    Progress progress;
    mmsghdr messages[maxDatagrams];
    iovec vectors[maxDatagrams];
    std::size_t segments[maxDatagrams];
    SegmentControl controls[maxDatagrams];
    if (count > maxDatagrams) count = maxDatagrams;
    std::size_t done = 0;
    while (done < count) {
        unsigned built = 0;
        for (std::size_t i = done; i < count; ++built) {
            const std::size_t n = segmenting ? segmentRun(datagrams + i, count - i) : 1;
            for (std::size_t k = 0; k < n; ++k) {
                vectors[i - done + k].iov_base = const_cast<std::uint8_t*>(datagrams[i + k].bytes);
                vectors[i - done + k].iov_len = datagrams[i + k].length;
            }
            msghdr& header = messages[built].msg_hdr;
            header = msghdr{};
            header.msg_name = const_cast<sockaddr*>(datagrams[i].target->data());
            header.msg_namelen = static_cast<socklen_t>(datagrams[i].target->size());
            header.msg_iov = &vectors[i - done];
            header.msg_iovlen = n;
            if (n > 1)
                setSegmentSize(header, controls[built], static_cast<std::uint16_t>(datagrams[i].length));
            messages[built].msg_len = 0;
            segments[built] = n;
            i += n;
        }
        const int result = ::sendmmsg(fd, messages, built, MSG_DONTWAIT);
        if (result < 0) {
            const int error = errno;
            if (error == EINTR) continue;
            if (error == EAGAIN || error == EWOULDBLOCK) {
                progress.wouldBlock = true;
                return progress;
            }
            if (segments[0] > 1 && (error == EMSGSIZE || error == EINVAL || error == EIO)) {
                // This path will not take segmented messages: the same datagrams
                // go again, one message each.
                segmenting = false;
                continue;
            }
            // The first message cannot go (no route, refused by a firewall, no
            // buffer in the device queue, ...): its datagrams are dropped, as UDP
            // would, and the rest carry on rather than spin on it.
            for (std::size_t k = 0; k < segments[0]; ++k) datagrams[done + k].error = error;
            progress.failed += segments[0];
            done += segments[0];
            continue;
        }
        for (int k = 0; k < result; ++k) {
            progress.sent += segments[k];
            if (segments[k] > 1) ++progress.segmented;
            done += segments[k];
        }
    }
    return progress;
}

}  // namespace zelengine::batch
