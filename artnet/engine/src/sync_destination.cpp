#include "sync_destination.h"

#include <vector>

#if defined(_WIN32)
#include <winsock2.h>
#include <iphlpapi.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#endif

namespace zelartnet {

namespace {

constexpr std::uint32_t loopbackNetwork = 0x7F000000u;
constexpr std::uint32_t loopbackMask = 0xFF000000u;

// The IPv4 networks of the interfaces that are up, loopback left out.
std::vector<InterfaceNetwork> interfaceNetworks() {
    std::vector<InterfaceNetwork> networks;
#if defined(_WIN32)
    ULONG size = 16 * 1024;
    std::vector<unsigned char> buffer;
    ULONG result = ERROR_BUFFER_OVERFLOW;
    // The list may grow between the call that sizes it and the one that fills it.
    for (int attempt = 0; attempt < 3 && result == ERROR_BUFFER_OVERFLOW; ++attempt) {
        buffer.resize(size);
        result = GetAdaptersAddresses(
            AF_INET, GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER, nullptr,
            reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
    }
    if (result != NO_ERROR) return networks;
    for (auto* adapter = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()); adapter != nullptr;
         adapter = adapter->Next) {
        if (adapter->OperStatus != IfOperStatusUp || adapter->IfType == IF_TYPE_SOFTWARE_LOOPBACK) continue;
        for (auto* unicast = adapter->FirstUnicastAddress; unicast != nullptr; unicast = unicast->Next) {
            const sockaddr* address = unicast->Address.lpSockaddr;
            if (address == nullptr || address->sa_family != AF_INET) continue;
            const std::uint32_t value = ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr);
            const unsigned prefix = unicast->OnLinkPrefixLength;
            const std::uint32_t mask = prefix == 0    ? 0
                                       : prefix >= 32 ? 0xFFFFFFFFu
                                                      : ~(0xFFFFFFFFu >> prefix);
            networks.push_back({value, mask});
        }
    }
#else
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return networks;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || entry->ifa_netmask == nullptr ||
            entry->ifa_addr->sa_family != AF_INET)
            continue;
        if ((entry->ifa_flags & IFF_UP) == 0 || (entry->ifa_flags & IFF_LOOPBACK) != 0) continue;
        const std::uint32_t value =
            ntohl(reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr);
        const std::uint32_t mask =
            ntohl(reinterpret_cast<const sockaddr_in*>(entry->ifa_netmask)->sin_addr.s_addr);
        networks.push_back({value, mask});
    }
    ::freeifaddrs(list);
#endif
    return networks;
}

}  // namespace

std::uint32_t syncDestinationAmong(std::uint32_t destination, const InterfaceNetwork* networks,
                                   std::size_t count) {
    if ((destination & loopbackMask) == loopbackNetwork) return destination;
    for (std::size_t i = 0; i < count; ++i) {
        const InterfaceNetwork& n = networks[i];
        // A mask of 0 would claim every destination for one interface.
        if (n.netmask == 0) continue;
        if ((destination & n.netmask) == (n.address & n.netmask)) return n.address | ~n.netmask;
    }
    return destination;
}

std::uint32_t syncDestinationFor(std::uint32_t destination) {
    // Loopback needs no look at the interfaces.
    if ((destination & loopbackMask) == loopbackNetwork) return destination;
    const std::vector<InterfaceNetwork> networks = interfaceNetworks();
    return syncDestinationAmong(destination, networks.data(), networks.size());
}

}  // namespace zelartnet
