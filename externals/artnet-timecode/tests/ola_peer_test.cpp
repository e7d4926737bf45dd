// Debian's OLA as a real Art-Net peer, in a network namespace of its own joined
// to ours by a veth pair (ours 2.0.0.1/8, OLA's 2.0.0.2/8), olad running as its
// own user: what `ola_timecode` sends through olad's Art-Net plugin reaches a
// zel.artnet.timecode box.
//
// The test moves its main thread into a fresh namespace first and refuses to go
// on if it cannot; OLA's broadcasts never leave the two namespaces it creates.

#include "timecode_test_support.h"

#ifdef __linux__
#include "artnet/testing/ola_link.h"
#endif

namespace timecode_test {
namespace {

#ifdef __linux__

using zelartnet::testkit::OlaClientRun;
using zelartnet::testkit::OlaPeer;

class OlaPeerTest : public TimecodeTest {};

TEST_F(OlaPeerTest, OlaTimecodeReachesTheBox) {
    const zelartnet::testkit::OlaLink link({"ola_timecode"});
    if (!link.skip().empty()) GTEST_SKIP() << link.skip();
    ASSERT_EQ(link.failure(), "");
    OlaPeer ola(link.olaSide(), {"2.0.0.2", "use_limited_broadcast = false\n", 0});
    ASSERT_TRUE(ola.waitUntilAnswering()) << "olad did not answer on its RPC port:\n" << ola.log();

    Box &box = create("zel.artnet.timecode");
    const OlaClientRun sent = ola.client("ola_timecode", {"-f", "SMPTE", "10:20:30:11"});
    // ola_timecode prints nothing when olad took the timecode.
    ASSERT_TRUE(sent.succeededSilently()) << sent.output;
    std::vector<std::string> out;
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (out.empty() && std::chrono::steady_clock::now() < end) {
        host().wait_for_main_work(5);
        host().run_deferred();
        out = texts(box);
    }
    EXPECT_EQ(out, (std::vector<std::string>{"2 source 2.0.0.2 0", "1 smpte", "0 list 10 20 30 11"}))
        << "olad's log:\n"
        << ola.log();
}

#endif

}  // namespace
}  // namespace timecode_test
