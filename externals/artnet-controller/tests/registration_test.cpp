// What the host sees when it loads the external, as Max would: the class, the
// messages a patch can send with the arguments Max converts for them, the
// attributes in the inspector's order with their types, each of which a patch
// can read and set, the mode enumeration, the inlet and outlet, and the banner
// line. Labels and the rest of the inspector metadata are pinned by the
// package's reference-page test.

#include "controller_test_support.h"

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace controller_test {
namespace {

TEST(Registration, LoadsThroughMainAndRegistersOneBoxClass) {
    const maxhost::LoadResult &load = loadExternal();
    ASSERT_TRUE(load.ok) << load.error;
    EXPECT_EQ(load.entry, "main");
    EXPECT_EQ(load.classes, std::vector<std::string>{"zel.artnet.controller"});

    const maxhost::ClassInfo info = host().class_info("zel.artnet.controller");
    EXPECT_EQ(info.name_space, "box");
    EXPECT_EQ(info.creator_arg_types, std::vector<long>{A_GIMME});
}

// Max looks a message up by its name and converts its atoms to the argument
// types: "channel 3 1.5" reaches the box as two integers. Only Max itself asks
// for the assistance texts.
TEST(Registration, MessagesAPatchCanSendWithTheirArgumentTypes) {
    ASSERT_TRUE(loadExternal().ok);
    const maxhost::ClassInfo info = host().class_info("zel.artnet.controller");
    const std::map<std::string, std::vector<long>> expected = {
        {"bang", {}},
        {"list", {A_GIMME}},
        {"int", {A_LONG}},
        {"float", {A_FLOAT}},
        {"set", {A_GIMME}},
        {"channel", {A_LONG, A_LONG}},
        {"setchannel", {A_LONG, A_LONG}},
    };
    EXPECT_EQ(info.patch_messages(), expected);
    EXPECT_EQ(info.max_only_messages(), std::vector<std::string>{"assist"});
}

// The box's thirteen settings keep their names and places; artsync, which
// came later, follows them, so that a saved patch and the inspector read the
// first thirteen as before.
TEST(Registration, AttributesInTheirOrderWithArtSyncAfterTheFirstThirteen) {
    ASSERT_TRUE(loadExternal().ok);
    const maxhost::ClassInfo info = host().class_info("zel.artnet.controller");
    const std::pair<const char *, const char *> expected[] = {
        {"universe", "char"},
        {"subnet", "char"},
        {"net", "char"},
        {"num_universes", "atom_long"},
        {"num_channels", "atom_long"},
        {"unicast", "char"},
        {"unicast_ip", "symbol"},
        {"alt_broadcast_ip", "char"},
        {"enabled", "char"},
        {"blackout", "char"},
        {"sync_universes", "char"},
        {"mode", "char"},
        {"framerate", "float64"},
        {"artsync", "char"},
    };
    ASSERT_EQ(info.attributes.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const maxhost::AttributeInfo &a = info.attributes[i];
        SCOPED_TRACE(expected[i].first);
        EXPECT_EQ(a.name, expected[i].first) << "attribute " << i + 1;
        EXPECT_EQ(a.type, expected[i].second);
        EXPECT_EQ(a.order, std::to_string(i + 1));
        EXPECT_EQ(a.category, "Settings");
        EXPECT_EQ(a.flags & (ATTR_GET_OPAQUE_USER | ATTR_SET_OPAQUE_USER), 0) << "a patch reads and sets it";
    }
    const maxhost::AttributeInfo *artsync = info.attribute("artsync");
    ASSERT_NE(artsync, nullptr);
    EXPECT_EQ(artsync->style, "onoff");
    EXPECT_FALSE(artsync->clip_min_on || artsync->clip_max_on);
}

TEST(Registration, ModeEnumeratesTheFiveOutputModes) {
    ASSERT_TRUE(loadExternal().ok);
    const maxhost::ClassInfo info = host().class_info("zel.artnet.controller");
    const maxhost::AttributeInfo *mode = info.attribute("mode");
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->enumvals, (std::vector<std::string>{"On Bang Only", "On Update Only", "On Change Only",
                                                        "Automatic", "Forced Framerate"}));
    for (const char *other : {"universe", "unicast", "framerate"}) {
        ASSERT_NE(info.attribute(other), nullptr) << other;
        EXPECT_TRUE(info.attribute(other)->enumvals.empty()) << other;
    }
}

TEST(Registration, BannerLineNamesClassVersionDateAndNoPerson) {
    const LoadedExternal &loaded = loadedExternal();
    ASSERT_TRUE(loaded.result.ok);
    ASSERT_EQ(loaded.console.size(), 1u);
    EXPECT_EQ(loaded.console[0].kind, maxhost::ConsoleLine::Kind::post);
    EXPECT_EQ(loaded.console[0].object_class, "");
    EXPECT_EQ(loaded.console[0].text, "zel.artnet.controller V1.0 (03/2015) - zel.artnet package");
}

class SeenFromAPatch : public HostTest {};

// A patch reads every attribute and sets it back to what it read, each as its
// message: the box takes all of them and nothing changes.
TEST_F(SeenFromAPatch, EveryAttributeReadsAndSetsBack) {
    Box &box = create("zel.artnet.controller 2 @mode 4 @unicast_ip 127.0.0.3 @framerate 30");
    EXPECT_EQ(maxhost::testing::attributesAPatchCannotReadAndSetBack(box), std::vector<std::string>{});
}

TEST_F(SeenFromAPatch, InletAndOutletTexts) {
    Box &box = create("zel.artnet.controller");
    EXPECT_EQ(box.assist(ASSIST_INLET, 0), "zel.artnet.controller");
    EXPECT_EQ(box.assist(ASSIST_OUTLET, 0), "bang on packet send");
    EXPECT_EQ(box.outlet_count(), 1u);
    EXPECT_EQ(box.outlet_type(0), "bang");
}

}  // namespace
}  // namespace controller_test
