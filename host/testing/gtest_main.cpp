// main() of the test programs that load externals into the host. It ends them
// the way Max ends: the host quits (its scheduler stops) before the process
// exits, so no thread of ours is still waiting when the process goes away.
#include <maxhost/host.h>

#include <gtest/gtest.h>

int main(int argc, char **argv) {
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    maxhost::Host::quit();
    return result;
}
