// What the host sees of the class, and the attributes: defaults, ranges and
// clipping, the window bound below the last Port-Address, and `source_ip`
// refusing what the controller's `unicast_ip` refuses, with the same text.

#include "in_test_support.h"

#include <map>

namespace in_test {
namespace {

TEST(Registration, OneBoxClassWithItsMessagesAndEightAttributes) {
    ASSERT_TRUE(loadExternals().ok);
    const maxhost::ClassInfo info = host().class_info("zel.artnet.in");
    EXPECT_EQ(info.name_space, "box");
    EXPECT_EQ(info.creator_arg_types, std::vector<long>{A_GIMME});
    // What a patch can send, whatever order they were registered in; only Max
    // asks for the assistance texts.
    EXPECT_EQ(info.patch_messages(),
              (std::map<std::string, std::vector<long>>{{"bang", {}}, {"clear", {}}, {"stats", {}}}));
    EXPECT_EQ(info.max_only_messages(), std::vector<std::string>{"assist"});

    struct Expected {
        const char *name, *type, *label, *style;
        bool clip;
        double min, max;
    };
    const Expected expected[] = {
        {"universe", "atom_long", "Start Universe", "", true, 0, 15},
        {"subnet", "atom_long", "Start Sub-Net", "", true, 0, 15},
        {"net", "atom_long", "Start Net", "", true, 0, 127},
        {"num_universes", "atom_long", "Universe Count", "", true, 1, 32768},
        {"enabled", "char", "Input Enabled", "onoff", false, 0, 0},
        {"changes_only", "char", "Changes Only", "onoff", false, 0, 0},
        {"source_ip", "symbol", "Source IP", "", false, 0, 0},
        {"artsync", "char", "Honour ArtSync", "onoff", false, 0, 0},
    };
    ASSERT_EQ(info.attributes.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const Expected &e = expected[i];
        const maxhost::AttributeInfo &a = info.attributes[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(a.name, e.name);
        EXPECT_EQ(a.type, e.type);
        EXPECT_EQ(a.label, e.label);
        EXPECT_EQ(a.order, std::to_string(i + 1));
        EXPECT_EQ(a.category, "Settings");
        EXPECT_EQ(a.style, e.style);
        EXPECT_EQ(a.flags & (ATTR_GET_OPAQUE_USER | ATTR_SET_OPAQUE_USER), 0) << "a patch reads and sets it";
        EXPECT_EQ(a.clip_min_on, e.clip);
        EXPECT_EQ(a.clip_max_on, e.clip);
        if (e.clip) {
            EXPECT_EQ(a.clip_min, e.min);
            EXPECT_EQ(a.clip_max, e.max);
        }
    }
}

class Attributes : public InTest {};

// The symbol's own text ("" shows as a quoted pair in atom text).
std::string sourceIp(const Box &box) {
    const Atoms a = box.get_attr("source_ip");
    if (a.size() != 1 || atom_gettype(&a[0]) != A_SYM) return "<not one symbol>";
    return atom_getsym(&a[0])->s_name;
}

TEST_F(Attributes, DefaultsAndOutletsAsMaxMakesThem) {
    Box &box = create("zel.artnet.in");
    EXPECT_EQ(maxhost::atoms_text(box.get_attr("net")), "0");
    EXPECT_EQ(maxhost::atoms_text(box.get_attr("subnet")), "0");
    EXPECT_EQ(maxhost::atoms_text(box.get_attr("universe")), "0");
    EXPECT_EQ(maxhost::atoms_text(box.get_attr("num_universes")), "1");
    EXPECT_EQ(maxhost::atoms_text(box.get_attr("enabled")), "1");
    EXPECT_EQ(maxhost::atoms_text(box.get_attr("changes_only")), "1");
    EXPECT_EQ(maxhost::atoms_text(box.get_attr("artsync")), "1");
    EXPECT_EQ(sourceIp(box), "");
    EXPECT_EQ(box.outlet_count(), 3u);
    EXPECT_TRUE(errorTexts().empty());
}

// A patch reads every attribute and sets it back to what it read, each as its
// message: the box takes all of them and nothing changes.
TEST_F(Attributes, EveryAttributeReadsAndSetsBackFromAPatch) {
    Box &box = create("zel.artnet.in @net 2 @num_universes 4 @source_ip 127.0.0.2 @changes_only 0");
    EXPECT_EQ(maxhost::testing::attributesAPatchCannotReadAndSetBack(box), std::vector<std::string>{});
    Box &fresh = create("zel.artnet.in");
    EXPECT_EQ(maxhost::testing::attributesAPatchCannotReadAndSetBack(fresh), std::vector<std::string>{});
}

TEST_F(Attributes, ValuesClipToTheirRangesAndTheWindowToTheLastPortAddress) {
    struct Case {
        const char *arguments;
        const char *attribute;
        const char *value;
    };
    const Case cases[] = {
        {"@net 200", "net", "127"},
        {"@net -3", "net", "0"},
        {"@subnet 16", "subnet", "15"},
        {"@universe 99", "universe", "15"},
        {"@num_universes 0", "num_universes", "1"},
        {"@num_universes 40000", "num_universes", "32768"},
        {"@num_universes 32768", "num_universes", "32768"},
        // From Port-Address 32767 only one universe fits, whichever comes first.
        {"@net 127 @subnet 15 @universe 15 @num_universes 9", "num_universes", "1"},
        {"@num_universes 9 @net 127 @subnet 15 @universe 15", "num_universes", "1"},
        {"@net 127 @num_universes 300", "num_universes", "256"},
        {"@enabled 2", "enabled", "0"},
        {"@changes_only 0", "changes_only", "0"},
        {"@artsync 2", "artsync", "0"},
        {"@artsync 0", "artsync", "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments);
        Box &box = create(std::string("zel.artnet.in ") + c.arguments);
        EXPECT_EQ(maxhost::atoms_text(box.get_attr(c.attribute)), c.value);
        host().free_box(&box);
    }
}

TEST_F(Attributes, SourceIpRefusesWhatUnicastIpRefusesWithTheSameText) {
    Box &in = create("zel.artnet.in @source_ip 10.0.0.7");
    Box &controller = create("zel.artnet.controller");
    EXPECT_EQ(maxhost::atoms_text(in.get_attr("source_ip")), "10.0.0.7");
    // Each refused value, and its text in the error.
    std::vector<std::pair<maxhost::Atoms, std::string>> refused;
    for (const char *text : {"1.2.3", "010.0.0.1", "256.1.1.1", "1.2.3.4.5", "a.b.c.d", "1.2.3.", "1..2.3",
                             "-1.2.3.4", "1.2.3.4 ", "0x7f.0.0.1", "1234.1.1.1", "localhost"}) {
        refused.emplace_back(maxhost::atoms(text), text);
    }
    // A number is no address, and never the empty text that lets any sender in.
    refused.emplace_back(maxhost::Atoms{maxhost::make_atom(12)}, "12");
    refused.emplace_back(maxhost::Atoms{maxhost::make_atom(0)}, "0");
    refused.emplace_back(maxhost::Atoms{maxhost::make_atom(1.5)}, "1.5");
    for (const auto &[value, text] : refused) {
        SCOPED_TRACE(text);
        host().clear_console();
        in.set_attr("source_ip", value);
        controller.set_attr("unicast_ip", value);
        const std::vector<maxhost::ConsoleLine> lines = host().console();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].line(), "zel.artnet.in: " + text + " is not a valid IP address");
        EXPECT_EQ(lines[0].text, lines[1].text);
        // The filter in force stays.
        EXPECT_EQ(maxhost::atoms_text(in.get_attr("source_ip")), "10.0.0.7");
    }
    const char *taken[] = {"0.0.0.0", "255.255.255.255", "192.168.1.20", "127.0.0.1"};
    for (const char *text : taken) {
        SCOPED_TRACE(text);
        host().clear_console();
        in.set_attr("source_ip", maxhost::atoms(text));
        EXPECT_TRUE(host().console().empty());
        EXPECT_EQ(maxhost::atoms_text(in.get_attr("source_ip")), text);
    }
    in.set_attr("source_ip", maxhost::atoms(""));
    EXPECT_EQ(sourceIp(in), "");
}

}  // namespace
}  // namespace in_test
