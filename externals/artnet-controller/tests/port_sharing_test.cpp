// The first box of an engine says on the console when another program has UDP
// 6454 bound beside the engine's socket, so that a patch whose unicast goes
// astray has its hint. A socket of the box's own process is no other program,
// and later boxes of the same engine say nothing more.

#include "controller_test_support.h"

#include "artnet/testing/port_sharer.h"

#include <optional>

namespace controller_test {
namespace {

using zelartnet::testkit::PortSharer;

const char *const sharedLine =
    "UDP port 6454 is shared with another program: unicast to this computer may reach only one of them";

class PortSharing : public HostTest {};

TEST_F(PortSharing, TheFirstBoxSaysOnceWhetherAnotherProgramHasThePort) {
    struct Case {
        const char *name;
        const char *otherProgram;  // where it binds; nullptr: none runs
        const char *ownSocket;     // where a socket of this process binds first; nullptr: none
        bool said;
    };
    const Case cases[] = {
        {"alone on the port", nullptr, nullptr, false},
        {"beside a socket of this process", nullptr, "127.0.0.2", false},
        {"beside another program on every address", "0.0.0.0", nullptr, true},
        {"beside another program on one address, and one of ours", "127.0.0.2", "127.0.0.3", true},
        {"beside another program on IPv6, which takes IPv4 as well", "::", nullptr, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<zelartnet::testkit::Capture> own;
        if (c.ownSocket) own.emplace(c.ownSocket);
        std::optional<PortSharer> other;
        if (c.otherProgram) other.emplace(c.otherProgram);
        host().clear_console();

        // No box is left from before, so the first one starts the engine.
        Box &first = create("zel.artnet.controller");
        Box &second = create("zel.artnet.controller");
        const std::vector<std::string> expected =
            c.said ? std::vector<std::string>{sharedLine} : std::vector<std::string>{};
        EXPECT_EQ(warningTexts(), expected);
        EXPECT_TRUE(errorTexts().empty());
        host().free_box(&second);
        host().free_box(&first);
    }
}

// Once per engine, not once per process: boxes made after the last one went
// start another engine, and it says so again.
TEST_F(PortSharing, AnEngineMadeAnewSaysSoAgain) {
    PortSharer other("0.0.0.0");
    for (int engine = 0; engine < 2; ++engine) {
        SCOPED_TRACE(engine);
        host().clear_console();
        Box &box = create("zel.artnet.controller");
        EXPECT_EQ(warningTexts(), std::vector<std::string>{sharedLine});
        host().free_box(&box);
    }
}

}  // namespace
}  // namespace controller_test
