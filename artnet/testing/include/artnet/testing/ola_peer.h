// OLA's olad (Debian package ola) as an independent Art-Net peer for tests:
// started by the test in a network namespace it names, as OLA's own user olad,
// with only the Art-Net plugin enabled, and ended by its process id (with its
// process group) whatever the test's outcome, its temporary folder removed.
//
// OLA's client tools start a daemon of their own (`olad --daemon --syslog`,
// found on PATH, with the default configuration) when nothing answers on
// 127.0.0.1:9010. Such a daemon would outlive the test and answer in place of
// the test's own. So the clients run here by absolute path with a PATH that
// holds nothing, and only once the test's olad accepts connections on its RPC
// port, which the test checks itself with a plain TCP connect.
#pragma once

#include "artnet/testing/netns_support.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace zelartnet::testkit {

// OLA's command-line clients always connect to this port; they have no option
// for another, so every olad here listens on it, each in its own namespace.
constexpr std::uint16_t olaRpcPort = 9010;

// Where an executable lies on the test's own PATH; empty when it is not there.
inline std::string executablePath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        const std::string candidate = dir + "/" + name;
        if (!dir.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

// What keeps a test from starting an OLA peer here ("" when nothing does).
inline std::string olaPeerMissing(std::initializer_list<const char*> moreTools = {}) {
    std::vector<const char*> tools = {"olad", "ola_dev_info", "ola_patch", "setpriv", "ip"};
    tools.insert(tools.end(), moreTools.begin(), moreTools.end());
    for (const char* tool : tools) {
        if (executablePath(tool).empty()) return std::string(tool) + " is not installed";
    }
    if (::getpwnam("olad") == nullptr) return "there is no user olad";
    return {};
}

// A folder /tmp/zel-ola-XXXXXX, removed with everything in it.
class OlaScratchFolder {
public:
    OlaScratchFolder() {
        char name[] = "/tmp/zel-ola-XXXXXX";
        if (::mkdtemp(name) != nullptr) path_ = name;
    }
    ~OlaScratchFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    OlaScratchFolder(const OlaScratchFolder&) = delete;
    OlaScratchFolder& operator=(const OlaScratchFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// A process started by posix_spawn in a process group of its own.
inline pid_t spawnInOwnGroup(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                             posix_spawn_file_actions_t* files) {
    std::vector<char*> args, vars;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    for (const std::string& e : env) vars.push_back(const_cast<char*>(e.c_str()));
    args.push_back(nullptr);
    vars.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    pid_t pid = -1;
    if (::posix_spawn(&pid, args[0], files, &attributes, args.data(), vars.data()) != 0) pid = -1;
    posix_spawnattr_destroy(&attributes);
    return pid;
}

// A descriptor that becomes readable when the process ends (-1 where the
// kernel has none).
inline int processDescriptor(pid_t pid) {
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

// Waits for a child to end within `failsafe`, then kills its group; reaps it.
inline int endWithin(pid_t pid, std::chrono::milliseconds failsafe) {
    const int done = processDescriptor(pid);
    if (done >= 0) {
        pollfd ended{done, POLLIN, 0};
        if (::poll(&ended, 1, static_cast<int>(failsafe.count())) != 1) ::kill(-pid, SIGKILL);
        ::close(done);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

// The environment every OLA process here gets: a PATH with nothing on it, so
// that a client's attempt to start a daemon of its own fails.
inline std::vector<std::string> olaEnvironment(const std::string& emptyFolder) {
    return {"PATH=" + emptyFolder, "HOME=" + emptyFolder, "LC_ALL=C"};
}

inline std::vector<std::string> asOladUser(const std::string& executable) {
    return {executablePath("setpriv"), "--reuid=olad", "--regid=nogroup", "--clear-groups", executable};
}

struct OlaClientRun {
    int status = -1;     // as waitpid gives it
    std::string output;  // stdout and stderr together
    bool exitedZero() const { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }
    // Most of OLA's clients exit 0 also when olad refused the request ("Port
    // doesn't exist", "Device doesn't exist"); they print nothing on success.
    bool succeededSilently() const { return exitedZero() && output.empty(); }
};

// Runs OLA client `tool` (e.g. "ola_dev_info") with `args` as the user olad,
// inside `where`, with PATH set to `emptyFolder`. Ended after `failsafe`.
inline OlaClientRun runOlaClient(const NetworkNamespace& where, const std::string& emptyFolder,
                                 const std::string& tool, const std::vector<std::string>& args,
                                 std::chrono::milliseconds failsafe = std::chrono::seconds(20)) {
    OlaClientRun result;
    std::vector<std::string> argv = asOladUser(executablePath(tool));
    argv.insert(argv.end(), args.begin(), args.end());
    const bool entered = where.run([&] {
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&files, out[1], 1);
        posix_spawn_file_actions_adddup2(&files, out[1], 2);
        const pid_t pid = spawnInOwnGroup(argv, olaEnvironment(emptyFolder), &files);
        posix_spawn_file_actions_destroy(&files);
        ::close(out[1]);
        if (pid > 0) {
            const auto deadline = std::chrono::steady_clock::now() + failsafe;
            pollfd readable{out[0], POLLIN, 0};
            char buffer[4096];
            for (;;) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now());
                if (left.count() <= 0 || ::poll(&readable, 1, static_cast<int>(left.count())) != 1) {
                    result.output += "[" + tool + " still running after the failsafe deadline: killed]\n";
                    ::kill(-pid, SIGKILL);
                    break;
                }
                const ssize_t n = ::read(out[0], buffer, sizeof buffer);
                if (n <= 0) break;
                result.output.append(buffer, static_cast<std::size_t>(n));
            }
            result.status = endWithin(pid, failsafe);
        }
        ::close(out[0]);
    });
    if (!entered) result.output = "cannot enter the peer's network namespace";
    return result;
}

// An OLA device as ola_dev_info lists it.
struct OlaDevice {
    int id = -1;
    std::vector<int> inputPorts;
    std::vector<int> outputPorts;
};

// The first device whose name (up to its " [address]") is `name`, from
// ola_dev_info's listing ("Device 1: ArtNet [2.0.0.2]" and its "port 0, IN, ..."
// lines); id -1 when there is none.
inline OlaDevice findOlaDevice(const std::string& listing, const std::string& name) {
    OlaDevice found;
    const std::regex deviceLine(R"(Device (\d+): (.*?)(?: \[.*\])?)");
    const std::regex portLine(R"(\s+port (\d+), (IN|OUT)\b.*)");
    std::istringstream lines(listing);
    bool inside = false;
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (std::regex_match(line, m, deviceLine)) {
            if (inside) break;
            inside = m[2] == name;
            if (inside) found.id = std::stoi(m[1]);
        } else if (inside && std::regex_match(line, m, portLine)) {
            (m[2] == "IN" ? found.inputPorts : found.outputPorts).push_back(std::stoi(m[1]));
        }
    }
    return found;
}

struct OlaPeerSettings {
    std::string ip;              // the interface the Art-Net plugin uses
    std::string artNetConfig;    // more lines for ola-artnet.conf ("short_name = X\n", ...)
    std::uint16_t httpPort = 0;  // olad's web server, 0 for none
};

class OlaPeer {
public:
    // olad in `where` (which outlives this peer; its interface with
    // settings.ip already up): the Art-Net plugin alone.
    OlaPeer(const NetworkNamespace& where, const OlaPeerSettings& settings) : where_(where) {
        const std::string& dir = folder_.path();
        const passwd* olad = ::getpwnam("olad");
        if (dir.empty() || !where_.valid() || olad == nullptr) return;
        // Every plugin of OLA 0.10 off but Art-Net: a plugin without a file of
        // its own would start with its defaults.
        for (const char* plugin :
             {"dummy",    "dmx4linux", "e131",      "espnet",          "ftdidmx", "gpio",
              "karate",   "kinet",     "milinst",   "nanoleaf",        "opendmx", "osc",
              "pathport", "renard",    "sandnet",   "shownet",         "spi",     "stageprofi",
              "uartdmx",  "usbdmx",    "usbserial", "openpixelcontrol"}) {
            std::ofstream(dir + "/ola-" + plugin + ".conf") << "enabled = false\n";
        }
        std::ofstream(dir + "/ola-artnet.conf") << "enabled = true\nip = " << settings.ip << "\n"
                                                << settings.artNetConfig;
        // olad writes its settings back into the folder.
        if (::chown(dir.c_str(), olad->pw_uid, static_cast<gid_t>(-1)) != 0) return;
        for (const auto& file : std::filesystem::directory_iterator(dir)) {
            if (::chown(file.path().c_str(), olad->pw_uid, static_cast<gid_t>(-1)) != 0) return;
        }
        // The clients' PATH: a folder of root's with nothing in it.
        emptyPath_ = dir + "/empty-path";
        if (::mkdir(emptyPath_.c_str(), 0555) != 0) return;

        std::vector<std::string> argv = asOladUser(executablePath("olad"));
        for (const std::string& a :
             {std::string("-c"), dir, std::string("--rpc-port"), std::to_string(olaRpcPort),
              std::string("--no-register-with-dns-sd"), std::string("-l"), std::string("3")}) {
            argv.push_back(a);
        }
        if (settings.httpPort != 0) {
            argv.push_back("--http-port");
            argv.push_back(std::to_string(settings.httpPort));
        } else {
            argv.push_back("--no-http");
        }
        const std::string log = logPath();
        where_.run([&] {
            posix_spawn_file_actions_t files;
            posix_spawn_file_actions_init(&files);
            posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
            posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            posix_spawn_file_actions_adddup2(&files, 1, 2);
            pid_ = spawnInOwnGroup(argv, olaEnvironment(emptyPath_), &files);
            posix_spawn_file_actions_destroy(&files);
        });
        if (pid_ > 0) ended_ = processDescriptor(pid_);
    }

    ~OlaPeer() {
        if (pid_ > 0) {
            ::kill(-pid_, SIGTERM);
            endWithin(pid_, std::chrono::seconds(10));
        }
        if (ended_ >= 0) ::close(ended_);
    }
    OlaPeer(const OlaPeer&) = delete;
    OlaPeer& operator=(const OlaPeer&) = delete;

    pid_t pid() const { return pid_; }

    // Waits until olad accepts a TCP connection on its RPC port (then its
    // plugins are loaded: olad serves requests only after that). False at once
    // if olad ends first, or at the failsafe deadline.
    bool waitUntilAnswering(std::chrono::milliseconds failsafe = std::chrono::seconds(30)) {
        if (pid_ <= 0 || ended_ < 0) return false;
        const auto deadline = std::chrono::steady_clock::now() + failsafe;
        while (!answering_ && std::chrono::steady_clock::now() < deadline) {
            where_.run([&] { answering_ = accepts(olaRpcPort); });
            // Between attempts: olad's end cuts the wait short.
            pollfd ended{ended_, POLLIN, 0};
            if (!answering_ && ::poll(&ended, 1, 10) != 0) return false;
        }
        return answering_;
    }

    // An OLA client against this olad; refused until olad has answered.
    OlaClientRun client(const std::string& tool, const std::vector<std::string>& args) const {
        if (!answering_) return {-1, "olad has not answered on its RPC port yet: " + tool + " not run"};
        return runOlaClient(where_, emptyPath_, tool, args);
    }

    // The ArtNet device, by name, and the ola_dev_info run it came from.
    OlaDevice artNetDevice(OlaClientRun* listing = nullptr) const {
        const OlaClientRun info = client("ola_dev_info", {});
        if (listing) *listing = info;
        return info.exitedZero() ? findOlaDevice(info.output, "ArtNet") : OlaDevice{};
    }

    // Patches `port` of `device` to OLA universe `universe`, an input port
    // (Art-Net into OLA) or an output port; "" on success, else what olad said.
    std::string patch(const OlaDevice& device, int port, bool input, int universe) const {
        std::vector<std::string> args = {"-d", std::to_string(device.id), "-p", std::to_string(port),
                                         "-u", std::to_string(universe)};
        if (input) args.push_back("-i");
        const OlaClientRun run = client("ola_patch", args);
        return run.succeededSilently() ? std::string() : "ola_patch failed: " + run.output;
    }

    // The body of GET `target` from olad's web server, inside its namespace;
    // empty when it does not answer.
    std::string httpGet(std::uint16_t port, const std::string& target) const {
        std::string reply;
        where_.run([&] {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd < 0) return;
            timeval failsafe{10, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &failsafe, sizeof failsafe);
            const sockaddr_in to = loopback(port);
            if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) {
                const std::string request = "GET " + target + " HTTP/1.0\r\n\r\n";
                if (::write(fd, request.data(), request.size()) == static_cast<ssize_t>(request.size())) {
                    char buffer[4096];
                    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
                        reply.append(buffer, static_cast<std::size_t>(n));
                    }
                }
            }
            ::close(fd);
        });
        const std::size_t body = reply.find("\r\n\r\n");
        return body == std::string::npos ? std::string() : reply.substr(body + 4);
    }

    // The channel values OLA universe `universe` holds, from the web API
    // (GET /get_dmx?u=N answers {"dmx": [v, ...], ...}); empty when none.
    std::vector<int> universe(std::uint16_t httpPort, int universe) const {
        std::vector<int> values;
        const std::string reply = httpGet(httpPort, "/get_dmx?u=" + std::to_string(universe));
        std::smatch m;
        if (!std::regex_search(reply, m, std::regex(R"("dmx"\s*:\s*\[([^\]]*)\])"))) return values;
        std::istringstream list(m[1].str());
        for (std::string v; std::getline(list, v, ',');) values.push_back(std::atoi(v.c_str()));
        return values;
    }

    std::string log() const {
        std::ifstream in(logPath());
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    static sockaddr_in loopback(std::uint16_t port) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return to;
    }
    static bool accepts(std::uint16_t port) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return false;
        const sockaddr_in to = loopback(port);
        const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0;
        ::close(fd);
        return connected;
    }
    std::string logPath() const { return folder_.path() + "/olad.log"; }

    const NetworkNamespace& where_;
    OlaScratchFolder folder_;  // removed after the destructor's body has ended olad
    std::string emptyPath_;
    pid_t pid_ = -1;
    int ended_ = -1;
    bool answering_ = false;
};

}  // namespace zelartnet::testkit
