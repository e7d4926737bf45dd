// Another program with UDP 6454 bound beside the engine's socket: the helper
// artnet_port_sharer (port_sharer.cpp) started as a process of its own, in the
// test's network namespace, and ended by its process id when the object goes.
// Programs that link zel::artnet_testing and use it depend on the helper's
// target, whose path ZEL_PORT_SHARER gives.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <string>

namespace zelartnet::testkit {

class PortSharer {
public:
    // Returns once the helper has the port bound on `address` ("0.0.0.0",
    // "127.0.0.2", "::"); throws with what it said when it could not.
    explicit PortSharer(const std::string& address) {
        start(address);
        const std::string said = readLine();
        if (said != "bound") {
            stop();
            throw std::runtime_error("artnet_port_sharer " + address + ": " +
                                     (said.empty() ? "no answer" : said));
        }
    }
    ~PortSharer() { stop(); }
    PortSharer(const PortSharer&) = delete;
    PortSharer& operator=(const PortSharer&) = delete;

private:
#ifdef _WIN32
    void start(const std::string& address) {
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        HANDLE write = nullptr;
        if (!::CreatePipe(&output_, &write, &inherit, 0)) throw std::runtime_error("CreatePipe");
        ::SetHandleInformation(output_, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = write;
        startup.hStdError = write;
        startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
        std::string command = std::string("\"") + ZEL_PORT_SHARER + "\" " + address;
        PROCESS_INFORMATION process{};
        const BOOL made = ::CreateProcessA(ZEL_PORT_SHARER, &command[0], nullptr, nullptr, TRUE, 0, nullptr,
                                           nullptr, &startup, &process);
        ::CloseHandle(write);
        if (!made) {
            ::CloseHandle(output_);
            throw std::runtime_error("CreateProcess " + std::string(ZEL_PORT_SHARER));
        }
        ::CloseHandle(process.hThread);
        process_ = process.hProcess;
    }
    // Up to the first line end, or what came before the pipe closed.
    std::string readLine() {
        std::string line;
        char c;
        DWORD n = 0;
        while (::ReadFile(output_, &c, 1, &n, nullptr) && n == 1 && c != '\n') {
            if (c != '\r') line += c;
        }
        return line;
    }
    void stop() {
        if (!process_) return;
        ::TerminateProcess(process_, 0);
        ::WaitForSingleObject(process_, INFINITE);
        ::CloseHandle(process_);
        ::CloseHandle(output_);
        process_ = nullptr;
    }
    HANDLE process_ = nullptr;
    HANDLE output_ = nullptr;
#else
    void start(const std::string& address) {
        int pipe[2];
        if (::pipe(pipe) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
        ::posix_spawn_file_actions_addclose(&actions, pipe[0]);
        ::posix_spawn_file_actions_addclose(&actions, pipe[1]);
        std::string program = ZEL_PORT_SHARER;
        std::string argument = address;
        char* argv[] = {&program[0], &argument[0], nullptr};
        const int result = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ);
        ::posix_spawn_file_actions_destroy(&actions);
        ::close(pipe[1]);
        if (result != 0) {
            ::close(pipe[0]);
            pid_ = -1;
            throw std::runtime_error("posix_spawn " + program);
        }
        output_ = pipe[0];
    }
    // Up to the first line end, or what came before the pipe closed or the
    // failsafe deadline passed (a helper that hangs must not hang the test).
    std::string readLine() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        std::string line;
        for (char c = 0;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd readable{output_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&readable, 1, static_cast<int>(left.count())) != 1) break;
            if (::read(output_, &c, 1) != 1 || c == '\n') break;
            line += c;
        }
        return line;
    }
    void stop() {
        if (pid_ < 0) return;
        ::kill(pid_, SIGKILL);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
        ::close(output_);
        pid_ = -1;
    }
    pid_t pid_ = -1;
    int output_ = -1;
#endif
};

}  // namespace zelartnet::testkit
