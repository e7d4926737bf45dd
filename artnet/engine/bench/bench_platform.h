// What the engine benchmark does differently per system: the loops it measures
// the engine against, the receiver that drains the destination, where threads
// run, and how heap and peak memory are read. engine_benchmark.cpp holds the
// trials and the figures; bench_threads.cpp the receiver and the choice of
// cores, on the primitives at the end of this file, which
// bench_platform_linux.cpp and bench_platform_windows.cpp each give for one
// system, with the loops.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace enginebench {

// The datagrams of one trial, in the order they go out.
using Datagrams = std::vector<std::vector<std::uint8_t>>;

struct Trial {
    double rate = 0;            // datagrams the kernel took, per second
    std::uint64_t sent = 0;     // datagrams the kernel took
    std::uint64_t refused = 0;  // datagrams the kernel refused
    std::uint64_t arrived = 0;  // datagrams the receiver got
};

// A plain way of sending the same datagrams to the receiver from one thread,
// which the engine is compared with.
struct BaselineLoop {
    const char* rateColumn;   // "sendto/s"
    const char* ratioColumn;  // "/sendto": the engine's rate over this loop's
    bool ratioRange;          // the ratio's range beside its median
    Trial (*run)(const Datagrams&);
};
const std::vector<BaselineLoop>& baselineLoops();

// The destination the loops and the engine send to, "127.0.0.2", port 6454.
extern const char* const destinationAddress;

// Drains destinationAddress:6454 on a thread of its own and counts what arrives.
class Receiver {
public:
    Receiver();  // exits the program when the address cannot be bound
    ~Receiver();
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;
    void close();  // stops receiving; count() stays what it was
    std::uint64_t count() const;
    std::uint64_t thread() const;  // as currentThread() gives it

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Threads: the sending loops and the engine's I/O thread on one core, the
// receiver and the calling thread on two others, where the system lets a
// program choose (see cpuLine()).
void chooseCpus();
std::string cpuLine();  // which cores were chosen, for the figures' header
std::uint64_t currentThread();
void pinCaller();  // the calling thread
void pinSender();  // a loop's sending thread
// Every thread of the process not in `known` (the engine's) to the sending core.
void pinOtherThreads(const std::vector<std::uint64_t>& known);

std::size_t usableSize(void* block);  // of a block from std::malloc
long peakMemoryKiB();                 // the process's peak resident memory, or -1

// ---- each system's primitives, for bench_threads.cpp
namespace system {
// A UDP socket bound to destinationAddress:6454 with a deep queue, whose
// receives time out every 20 ms; the program exits when it cannot be bound.
std::intptr_t openReceiveSocket();
// Waits up to 20 ms for datagrams; how many it took.
unsigned receiveSome(std::intptr_t socket);
void closeReceiveSocket(std::intptr_t socket);
std::vector<int> allowedCpus();  // the cores this process may run on
void pinCurrentThread(int cpu);
void pinThreadsExcept(const std::vector<std::uint64_t>& known, int cpu);  // every other thread
}  // namespace system

}  // namespace enginebench
