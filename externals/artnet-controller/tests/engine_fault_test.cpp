// A box whose engine throws: every way an output starts (a message, an
// attribute, the clock) stops the exception at the box's edge, says so on the
// console, and the box goes on working. The engine is made to throw through its
// test hook, ArtNetCore::failNextSends, on the core the box shares.

#include "controller_test_support.h"

#include "artnet/engine/art_net_core.h"

#include <functional>

namespace controller_test {
namespace {

class EngineFault : public WireTest {};

const char *const faultLine = "internal error: out of memory";

TEST_F(EngineFault, EveryWayToOutputSurvivesAThrowingSendAndTheNextOutputGoesOut) {
    struct Case {
        const char *name;
        t_atom_long mode;
        const char *arguments;
        std::function<void(Box &)> trigger;  // outputs once, if the engine lets it
    };
    const Case cases[] = {
        {"bang", 0, "", [](Box &b) { b.send_bang(); }},
        {"bang from the scheduler", 0, "", [](Box &b) { host().run_on_scheduler([&] { b.send_bang(); }); }},
        {"list", 1, "", [](Box &b) { b.send_list(atoms(1, 2, 3)); }},
        {"int", 1, "", [](Box &b) { b.send("int", atoms(5)); }},
        {"float", 1, "", [](Box &b) { b.send("float", atoms(5.5)); }},
        {"channel", 1, "", [](Box &b) { b.send("channel", atoms(2, 9)); }},
        {"blackout", 1, "", [](Box &b) { b.set_attr("blackout", atoms(1)); }},
        {"mode 4 setting", 4, "@framerate 1", [](Box &b) { b.set_attr("mode", atoms(4)); }},
        {"clock of mode 4", 4, "@framerate 10", [](Box &) { host().advance(100); }},
        {"clock of mode 3", 3, "", [](Box &) { host().advance(4000); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto [box, probe] = createProbed(c.mode, c.arguments);
        const std::shared_ptr<zelartnet::ArtNetCore> core = zelartnet::ArtNetCore::instance();
        host().clear_console();

        core->failNextSends(1);
        EXPECT_NO_THROW(c.trigger(*box));
        EXPECT_EQ(errorTexts(), std::vector<std::string>{faultLine});
        // Nothing went out and the outlet stayed silent; a bang is the next output.
        probe.expectNoOutput();

        // The same way again outputs as before: the clock still runs, the lock
        // is free, the channels are as the patch left them.
        host().clear_console();
        c.trigger(*box);
        probe.expectOutput();
        EXPECT_TRUE(errorTexts().empty());
        host().free_box(box);
    }
}

// The mode setter greys `framerate` before it outputs, so a failed first output
// leaves the inspector as the mode says, and the clock armed.
TEST_F(EngineFault, AModeSetWhoseFirstOutputThrowsStillArmsTheClock) {
    auto [box, probe] = createProbed(0, "@framerate 10");
    zelartnet::ArtNetCore::instance()->failNextSends(1);
    box->set_attr("mode", atoms(4));
    EXPECT_EQ(errorTexts(), std::vector<std::string>{faultLine});
    EXPECT_EQ(attrLong(*box, "mode"), 4);
    EXPECT_FALSE(box->attr_disabled("framerate"));
    host().advance(100);
    probe.expectOutput();
}

}  // namespace
}  // namespace controller_test
