// What the host sees of the class, the defaults and the destination attributes,
// which take and refuse what the controller's take and refuse.

#include "nodes_test_support.h"

namespace nodes_test {
namespace {

TEST(Registration, OneBoxClassWithBangAndFiveAttributes) {
    ASSERT_TRUE(loadExternals().ok);
    const maxhost::ClassInfo info = host().class_info("zel.artnet.nodes");
    EXPECT_EQ(info.name_space, "box");
    EXPECT_EQ(info.creator_arg_types, std::vector<long>{A_GIMME});
    std::vector<std::string> messages;
    for (const auto &m : info.messages) messages.push_back(m.name);
    EXPECT_EQ(messages, (std::vector<std::string>{"assist", "bang"}));
    std::vector<std::string> attributes;
    for (const auto &a : info.attributes) attributes.push_back(a.name + " " + a.type);
    EXPECT_EQ(attributes, (std::vector<std::string>{"timeout atom_long", "auto char", "unicast char",
                                                    "unicast_ip symbol", "alt_broadcast_ip char"}));
}

class Attributes : public NodesTest {};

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

}  // namespace
}  // namespace nodes_test
