// A box whose engine throws when it polls: `bang`, `auto` and the poll clock
// stop the exception at the box's edge, say so on the console, and the box goes
// on polling. The engine is made to throw through its test hook,
// ArtNetCore::failNextSends, on the core the box shares.

#include "nodes_test_support.h"

namespace nodes_test {
namespace {

class EngineFault : public NodesTest {
protected:
    std::uint64_t sent() const { return core->udpService().statistics().queued; }
    // Advances virtual time in small steps until the box has sent its next
    // poll; false after 4 s of scheduler time without one.
    bool nextPoll() {
        const std::uint64_t before = sent();
        for (int step = 0; step < 800; ++step) {
            host().advance(5);
            if (sent() != before) return true;
        }
        return false;
    }
    std::shared_ptr<zelartnet::ArtNetCore> core;
};

const char *const faultLine = "internal error: out of memory";

TEST_F(EngineFault, ABangWhosePollThrowsGathersNothingAndTheNextBangPolls) {
    Box &box = create("zel.artnet.nodes @timeout 500");
    core = zelartnet::ArtNetCore::instance();
    core->failNextSends(1);
    const std::uint64_t before = sent();
    EXPECT_NO_THROW(box.send_bang());
    EXPECT_EQ(errorTexts(), std::vector<std::string>{faultLine});
    EXPECT_EQ(sent(), before);
    host().advance(1000);
    EXPECT_TRUE(texts(box).empty()) << "no gathering ends that never began";

    host().clear_console();
    box.send_bang();
    EXPECT_EQ(sent(), before + 1);
    host().advance(500);
    EXPECT_EQ(texts(box), std::vector<std::string>({"done 0"}));
    EXPECT_TRUE(errorTexts().empty());
}

TEST_F(EngineFault, AutoPollsOnWhenItsFirstPollOrALaterOneThrows) {
    Box &box = create("zel.artnet.nodes");
    core = zelartnet::ArtNetCore::instance();
    // The first poll, made by setting `auto`.
    core->failNextSends(1);
    EXPECT_NO_THROW(box.send_text("auto 1"));
    EXPECT_EQ(errorTexts(), std::vector<std::string>{faultLine});
    EXPECT_TRUE(nextPoll()) << "the polls go on after a first one that threw";
    // A poll of the clock.
    host().clear_console();
    core->failNextSends(1);
    const std::uint64_t before = sent();
    EXPECT_FALSE(nextPoll());
    EXPECT_EQ(errorTexts(), std::vector<std::string>{faultLine});
    EXPECT_EQ(sent(), before);
    host().clear_console();
    EXPECT_TRUE(nextPoll()) << "the polls go on after a clock's poll that threw";
    EXPECT_TRUE(errorTexts().empty());
}

}  // namespace
}  // namespace nodes_test
