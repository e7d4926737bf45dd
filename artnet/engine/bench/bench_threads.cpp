// The engine benchmark's receiver and its choice of cores, the same on every
// system, on the primitives of bench_platform_<system>.cpp.
#include "bench_platform.h"

#include <atomic>
#include <cstdio>
#include <thread>

namespace enginebench {

namespace {
int sendCpu = -1, receiveCpu = -1, callerCpu = -1;
}  // namespace

struct Receiver::State {
    std::intptr_t socket = -1;
    std::atomic<bool> stop{false};
    std::atomic<std::uint64_t> count{0};
    std::atomic<std::uint64_t> tid{0};
    std::thread thread;
};

Receiver::Receiver() : state_(std::make_unique<State>()) {
    state_->socket = system::openReceiveSocket();
    state_->thread = std::thread([s = state_.get()] {
        s->tid = currentThread();
        system::pinCurrentThread(receiveCpu);
        while (!s->stop) s->count += system::receiveSome(s->socket);
    });
    while (state_->tid == 0) std::this_thread::yield();
}

Receiver::~Receiver() {
    close();
}

void Receiver::close() {
    if (!state_->thread.joinable()) return;
    state_->stop = true;
    state_->thread.join();
    system::closeReceiveSocket(state_->socket);
}

std::uint64_t Receiver::count() const {
    return state_->count.load();
}
std::uint64_t Receiver::thread() const {
    return state_->tid.load();
}

// Every way sends from the same core (the plain loop's thread, the engine's I/O
// thread), the receiver and the calling thread on two others, so that both meet
// the same neighbours on a shared machine: the last three cores of the process.
void chooseCpus() {
    const std::vector<int> cpus = system::allowedCpus();
    if (cpus.size() < 3) return;
    callerCpu = cpus[cpus.size() - 3];
    sendCpu = cpus[cpus.size() - 2];
    receiveCpu = cpus[cpus.size() - 1];
}

std::string cpuLine() {
    char line[128];
    std::snprintf(line, sizeof line,
                  "cores: sending (plain loop / engine I/O thread) %d, receiver %d, caller %d", sendCpu,
                  receiveCpu, callerCpu);
    return line;
}

void pinCaller() {
    system::pinCurrentThread(callerCpu);
}
void pinSender() {
    system::pinCurrentThread(sendCpu);
}
// The threads not yet known are the engine's: its I/O thread (and its idle core
// thread) go to the sending core.
void pinOtherThreads(const std::vector<std::uint64_t>& known) {
    system::pinThreadsExcept(known, sendCpu);
}

}  // namespace enginebench
