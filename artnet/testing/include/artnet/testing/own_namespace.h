// A test body run in a child process inside a network namespace of its own, so
// that whatever links it builds and whatever it sends there never leave it.
#pragma once

#include "artnet/testing/netns_support.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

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

}  // namespace zelartnet::testkit
