// Whether another program shares the engine's port is read in the network
// namespace of the engine's socket, the one of the thread that made it, which
// need not be that of the process's first thread: a host may make its engine on
// a thread that it moved into another namespace, as the peer tests do.
#include "artnet/engine/art_net_core.h"
#include "artnet/testing/netns_support.h"
#include "artnet/testing/port_sharer.h"

#include <gtest/gtest.h>

#include <exception>
#include <optional>
#include <string>

namespace {

using zelartnet::testkit::NetworkNamespace;
using zelartnet::testkit::PortSharer;

TEST(PortSharing, IsReadInTheNamespaceOfTheEnginesSocket) {
    struct Case {
        const char *name;
        bool besideTheEngine;  // the other program: in the engine's namespace, or in the first thread's
    };
    const Case cases[] = {
        {"another program in the engine's namespace", true},
        {"another program only in the namespace of the process's first thread", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const NetworkNamespace elsewhere = NetworkNamespace::fresh();
        if (!elsewhere.valid()) {
            GTEST_SKIP() << "network namespaces cannot be created here (needs CAP_SYS_ADMIN)";
        }
        std::optional<PortSharer> inFirstThreads;
        if (!c.besideTheEngine) inFirstThreads.emplace("0.0.0.0");
        bool shared = false;
        std::string failed;
        ASSERT_TRUE(elsewhere.run([&] {
            try {
                // Started from this thread, the helper runs in its namespace.
                std::optional<PortSharer> beside;
                if (c.besideTheEngine) beside.emplace("0.0.0.0");
                shared = zelartnet::ArtNetCore::instance()->takePortSharing();
            } catch (const std::exception &e) {
                failed = e.what();
            }
        }));
        ASSERT_EQ(failed, "");
        EXPECT_EQ(shared, c.besideTheEngine);
    }
}

}  // namespace
