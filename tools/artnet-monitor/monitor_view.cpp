#include "monitor_view.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace zelmonitor {

namespace {

std::string fixed(double value, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    return buf;
}

}  // namespace

MonitorView::MonitorView(std::ostream& out, ViewStyle style) : out_(out), style_(style) {}

std::string MonitorView::portAddressText(zelartnet::PortAddress portAddress) {
    std::ostringstream s;
    s << unsigned{portAddress.net()} << ':' << unsigned{portAddress.subnet()} << ':'
      << unsigned{portAddress.universe()};
    return s.str();
}

std::string MonitorView::bar(const UniverseStats& u, std::size_t count, bool unicode) {
    // Eight steps plus blank: a value of 0 is a blank, 255 the full block.
    static const char* const blocks[] = {" ",      "\u2581", "\u2582", "\u2583", "\u2584",
                                         "\u2585", "\u2586", "\u2587", "\u2588"};
    static const char ascii[] = " .:-=+*#@";
    std::string s;
    for (std::size_t i = 0; i < count; ++i) {
        if (i >= u.lastLength || u.datagrams == 0) {
            s += ' ';
            continue;
        }
        const unsigned v = u.lastData[i];
        const unsigned step = v == 0 ? 0u : 1u + (v - 1u) * 8u / 255u;  // 1..8 for 1..255
        if (unicode) {
            s += blocks[step];
        } else {
            s += ascii[step];
        }
    }
    return s;
}

std::string MonitorView::liveRow(const UniverseStats& u, const ViewStyle& style) {
    std::ostringstream s;
    char head[96];
    std::snprintf(head, sizeof head, "%5u  %-8s  %3u  %5.1f/s  %9llu  ", static_cast<unsigned>(u.portAddress),
                  portAddressText(u.address()).c_str(), static_cast<unsigned>(u.lastSequence), u.recentRate,
                  static_cast<unsigned long long>(u.datagrams));
    s << head << '|' << bar(u, style.barChannels, style.unicodeBars) << '|';
    return s.str();
}

std::string MonitorView::plainLine(const UniverseStats& u, double elapsedSeconds, std::size_t channels) {
    std::ostringstream s;
    s << "monitor " << fixed(elapsedSeconds, 2) << "s port-address " << u.portAddress << " ("
      << portAddressText(u.address()) << ") datagrams " << u.datagrams << " seq "
      << static_cast<unsigned>(u.lastSequence) << " rate " << fixed(u.recentRate, 1) << "/s ch";
    const std::size_t n = std::min(channels, u.lastLength);
    for (std::size_t i = 0; i < n; ++i) {
        s << ' ' << static_cast<unsigned>(u.lastData[i]);
    }
    return s.str();
}

void MonitorView::draw(const std::vector<UniverseStats>& universes, double elapsedSeconds) {
    if (!style_.live) {
        for (const UniverseStats& u : universes) {
            out_ << plainLine(u, elapsedSeconds, std::min<std::size_t>(style_.barChannels, 8)) << '\n';
        }
        out_.flush();
        return;
    }
    if (drawnLines_ > 0) {
        out_ << "\x1b[" << drawnLines_ << 'A';  // back to the heading
    }
    std::size_t lines = 0;
    out_ << "\r\x1b[2K"
         << "Art-Net monitor, " << fixed(elapsedSeconds, 1) << " s\n";
    char columns[128];
    std::snprintf(columns, sizeof columns, "%5s  %-8s  %3s  %7s  %9s  channels 1-%zu", "port", "n:s:u", "seq",
                  "rate", "datagrams", style_.barChannels);
    out_ << "\r\x1b[2K" << columns << '\n';
    lines += 2;
    for (const UniverseStats& u : universes) {
        out_ << "\r\x1b[2K" << liveRow(u, style_) << '\n';
        ++lines;
    }
    drawnLines_ = lines;
    out_.flush();
}

void MonitorView::finish() {
    drawnLines_ = 0;
    out_.flush();
}

bool environmentIsUtf8() {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* v = std::getenv(name);
        if (v != nullptr && *v != '\0') {
            std::string s(v);
            std::transform(s.begin(), s.end(), s.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            return s.find("utf-8") != std::string::npos || s.find("utf8") != std::string::npos;
        }
    }
    return false;
}

}  // namespace zelmonitor
