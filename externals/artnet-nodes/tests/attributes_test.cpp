// What the host sees of the class, the defaults and the destination attributes,
// which take and refuse what the controller's take and refuse; and the rule for
// a value that is no number, which all three Art-Net boxes share.

#include "nodes_test_support.h"

#include <limits>
#include <map>

namespace nodes_test {
namespace {

TEST(Registration, OneBoxClassWithBangAndFiveAttributes) {
    ASSERT_TRUE(loadExternals().ok);
    const maxhost::ClassInfo info = host().class_info("zel.artnet.nodes");
    EXPECT_EQ(info.name_space, "box");
    EXPECT_EQ(info.creator_arg_types, std::vector<long>{A_GIMME});
    // What a patch can send; only Max asks for the assistance texts.
    EXPECT_EQ(info.patch_messages(), (std::map<std::string, std::vector<long>>{{"bang", {}}}));
    EXPECT_EQ(info.max_only_messages(), std::vector<std::string>{"assist"});
    // The inspector's order, each a setting a patch reads and sets.
    std::vector<std::string> attributes;
    for (const auto &a : info.attributes) {
        attributes.push_back(a.name + " " + a.type + " " + a.order);
        EXPECT_EQ(a.flags & (ATTR_GET_OPAQUE_USER | ATTR_SET_OPAQUE_USER), 0) << a.name;
    }
    EXPECT_EQ(attributes, (std::vector<std::string>{"timeout atom_long 1", "auto char 2", "unicast char 3",
                                                    "unicast_ip symbol 4", "alt_broadcast_ip char 5"}));
}

class Attributes : public NodesTest {};

// A patch reads every attribute and sets it back to what it read, each as its
// message: the box takes all of them and nothing changes.
TEST_F(Attributes, EveryAttributeReadsAndSetsBackFromAPatch) {
    Box &box = create("zel.artnet.nodes @timeout 500 @unicast 0 @alt_broadcast_ip 1");
    EXPECT_EQ(maxhost::testing::attributesAPatchCannotReadAndSetBack(box), std::vector<std::string>{});
}

TEST_F(Attributes, DefaultsAreArtNetsTimeoutAndTheControllersDestination) {
    Box &box = create("zel.artnet.nodes");
    EXPECT_EQ(maxhost::atoms_text(box.get_attr("timeout")), "3000");
    EXPECT_EQ(maxhost::atoms_text(box.get_attr("auto")), "0");
    EXPECT_EQ(maxhost::atoms_text(box.get_attr("unicast")), "1");
    EXPECT_EQ(maxhost::atoms_text(box.get_attr("unicast_ip")), "127.0.0.1");
    EXPECT_EQ(maxhost::atoms_text(box.get_attr("alt_broadcast_ip")), "0");
    EXPECT_TRUE(box.attr_disabled("alt_broadcast_ip"));
    EXPECT_FALSE(box.attr_disabled("unicast_ip"));
    EXPECT_EQ(host().pending_clocks(), 0u) << "nothing polls until asked";
    EXPECT_EQ(box.outlet_count(), 1u);
}

TEST_F(Attributes, UnicastIpRefusesWhatTheControllerRefusesWithTheSameText) {
    Box &box = create("zel.artnet.nodes @unicast_ip 10.0.0.9");
    Box &controller = create("zel.artnet.controller");
    std::vector<maxhost::Atoms> refused;
    for (const char *bad : {"1.2.3", "010.0.0.1", "256.1.1.1", "1.2.3.4.5", "a.b.c.d", ""}) {
        refused.push_back(maxhost::atoms(bad));
    }
    for (const t_atom &number : {maxhost::make_atom(12), maxhost::make_atom(1.5)}) {
        refused.push_back(maxhost::Atoms{number});
    }
    for (const maxhost::Atoms &bad : refused) {
        SCOPED_TRACE(maxhost::atoms_text(bad));
        host().clear_console();
        box.set_attr("unicast_ip", bad);
        const std::vector<std::string> ours = errorTexts();
        host().clear_console();
        controller.set_attr("unicast_ip", bad);
        EXPECT_EQ(ours, errorTexts());
        EXPECT_EQ(ours.size(), 1u);
        EXPECT_EQ(maxhost::atoms_text(box.get_attr("unicast_ip")), "10.0.0.9");
    }
    box.set_attr("unicast", maxhost::atoms(0));
    EXPECT_TRUE(box.attr_disabled("unicast_ip"));
    EXPECT_FALSE(box.attr_disabled("alt_broadcast_ip"));
}

TEST_F(Attributes, TimeoutIsClippedToOneMillisecondUpToAMinute) {
    Box &box = create("zel.artnet.nodes");
    const std::pair<long, const char *> cases[] = {{0, "1"}, {-5, "1"}, {250, "250"}, {60001, "60000"}};
    for (const auto &[value, expected] : cases) {
        box.set_attr("timeout", maxhost::atoms(value));
        EXPECT_EQ(maxhost::atoms_text(box.get_attr("timeout")), expected) << value;
    }
}

// Every numeric attribute of the three boxes: a symbol, NaN, an infinity or an
// empty atom, as an attribute set or as a message, leaves the value as it was
// and posts one error line that names the attribute and the value. (Read as a
// number, "timeout nan" would poll for 1 ms and "universe foo" would listen to
// universe 0.)
TEST_F(Attributes, NoNumberLeavesEveryNumericAttributeOfEveryBoxAsItWasAndSaysSo) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::pair<Atoms, const char *> refused[] = {
        {maxhost::atoms("foo"), "\"foo\""},
        {maxhost::atoms(nan), "\"nan\""},
        {maxhost::atoms(inf), "\"inf\""},
        {maxhost::atoms(-inf), "\"-inf\""},
        {Atoms{maxhost::make_empty_atom()}, "\"\""},
    };
    // Each attribute first gets a value other than its default, so that a
    // refused value read as 0 or 1 would show.
    const struct {
        const char *box;
        const char *attribute;
        Atoms value;
        const char *readBack;
    } cases[] = {
        {"zel.artnet.controller @mode 0", "universe", maxhost::atoms(7), "7"},
        {"zel.artnet.controller @mode 0", "subnet", maxhost::atoms(9), "9"},
        {"zel.artnet.controller @mode 0", "net", maxhost::atoms(100), "100"},
        {"zel.artnet.controller @mode 0", "num_universes", maxhost::atoms(3), "3"},
        {"zel.artnet.controller @mode 0", "num_channels", maxhost::atoms(700), "700"},
        {"zel.artnet.controller @mode 0", "unicast", maxhost::atoms(0), "0"},
        {"zel.artnet.controller @mode 0", "alt_broadcast_ip", maxhost::atoms(1), "1"},
        {"zel.artnet.controller @mode 0", "enabled", maxhost::atoms(0), "0"},
        {"zel.artnet.controller @mode 0", "blackout", maxhost::atoms(1), "1"},
        {"zel.artnet.controller @mode 0", "sync_universes", maxhost::atoms(0), "0"},
        {"zel.artnet.controller @mode 0", "mode", maxhost::atoms(2), "2"},
        {"zel.artnet.controller @mode 0", "framerate", maxhost::atoms(25.5), "25.5"},
        {"zel.artnet.controller @mode 0", "artsync", maxhost::atoms(1), "1"},
        {"zel.artnet.in", "universe", maxhost::atoms(7), "7"},
        {"zel.artnet.in", "subnet", maxhost::atoms(9), "9"},
        {"zel.artnet.in", "net", maxhost::atoms(100), "100"},
        {"zel.artnet.in", "num_universes", maxhost::atoms(3), "3"},
        {"zel.artnet.in", "enabled", maxhost::atoms(0), "0"},
        {"zel.artnet.in", "changes_only", maxhost::atoms(0), "0"},
        {"zel.artnet.in", "artsync", maxhost::atoms(0), "0"},
        {"zel.artnet.nodes", "timeout", maxhost::atoms(250), "250"},
        {"zel.artnet.nodes", "auto", maxhost::atoms(1), "1"},
        {"zel.artnet.nodes", "unicast", maxhost::atoms(0), "0"},
        {"zel.artnet.nodes", "alt_broadcast_ip", maxhost::atoms(1), "1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + c.attribute);
        Box &box = create(c.box);
        box.set_attr(c.attribute, c.value);
        ASSERT_EQ(maxhost::atoms_text(box.get_attr(c.attribute)), c.readBack);
        const std::string className = std::string(c.box).substr(0, std::string(c.box).find(' '));
        for (const auto &[value, text] : refused) {
            const std::string line = className + ": " + c.attribute + ": " + text + " is not a number";
            host().clear_console();
            box.set_attr(c.attribute, value);
            EXPECT_EQ(maxhost::atoms_text(box.get_attr(c.attribute)), c.readBack) << text;
            box.send(c.attribute, value);
            EXPECT_EQ(maxhost::atoms_text(box.get_attr(c.attribute)), c.readBack) << "message " << text;
            std::vector<std::string> lines;
            for (const maxhost::ConsoleLine &l : host().console()) lines.push_back(l.line());
            EXPECT_EQ(lines, (std::vector<std::string>{line, line}));
        }
        host().free_box(&box);
    }
}

}  // namespace
}  // namespace nodes_test
