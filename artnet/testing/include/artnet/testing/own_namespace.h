// A test body run in a child process inside a network namespace of its own, so
// that whatever links it builds and whatever it sends there never leave it.
#pragma once

#include "artnet/engine/art_net_core.h"
#include "artnet/engine/process_core.h"
#include "artnet/testing/netns_support.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace zelartnet::testkit {

// Forks; the child isolates itself, runs `setUp` (the links and settings of the
// test), then `body`, whose gtest failures print in the child and come back as
// its exit code. Skips where no namespace can be made.
inline void inOwnNamespace(const std::function<bool()>& setUp, const std::function<void()>& body) {
    std::fflush(stdout);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (!isolate()) ::_exit(cannotIsolate);
        if (!setUp()) ::_exit(2);
        body();
        std::fflush(stdout);
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == cannotIsolate) {
        GTEST_SKIP() << "network namespaces cannot be created here (needs CAP_SYS_ADMIN); "
                        "this test only ever sends inside one";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0) << "see the messages of the child above";
}

// A box test whose host and engine must not come from an earlier test of the
// program: `program` runs again in a child inside a namespace of its own, made
// by `setUp`, running only its test `<suite>.DISABLED_InTheNamespace`, which
// finds `marker` set in its environment (and skips without it).
inline void rerunInOwnNamespace(const std::function<bool()>& setUp, const char* program, const char* suite,
                                const char* marker) {
    const std::string filter = std::string("--gtest_filter=") + suite + ".DISABLED_InTheNamespace";
    inOwnNamespace(setUp, [&] {
        ::setenv(marker, "1", 1);
        ::execl("/proc/self/exe", program, "--gtest_also_run_disabled_tests", filter.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(3);
    });
}

// The engine for a body that inOwnNamespace runs: made in the child, inside its
// namespace. An engine the child inherited from the parent would keep its socket
// in the parent's namespace (and lose its threads to the fork), so what the body
// sends would leave from there: null then, with the reason on stderr.
inline std::shared_ptr<ArtNetCore> engineInOwnNamespace() {
    if (!detail::processCore().expired()) {
        std::fprintf(stderr,
                     "an engine from before the fork is alive: its socket is not in this namespace\n");
        return nullptr;
    }
    return ArtNetCore::instance();
}

}  // namespace zelartnet::testkit
