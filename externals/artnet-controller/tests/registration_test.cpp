// What the host sees when it loads the external: the class, its messages and
// argument types, the mode enumeration, the assistance texts and the banner
// line. The attributes and their inspector metadata are pinned by the package's
// reference-page test.

#include "controller_test_support.h"

#include <cmath>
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

TEST(Registration, MessagesInOrderWithTheirArgumentTypes) {
    ASSERT_TRUE(loadExternal().ok);
    const maxhost::ClassInfo info = host().class_info("zel.artnet.controller");
    const std::vector<std::pair<std::string, std::vector<long>>> expected = {
        {"assist", {A_CANT}},          {"bang", {}},
        {"list", {A_GIMME}},           {"int", {A_LONG}},
        {"float", {A_FLOAT}},          {"set", {A_GIMME}},
        {"channel", {A_LONG, A_LONG}}, {"setchannel", {A_LONG, A_LONG}},
    };
    ASSERT_EQ(info.messages.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(info.messages[i].name, expected[i].first) << "message " << i;
        EXPECT_EQ(info.messages[i].arg_types, expected[i].second) << expected[i].first;
    }
}

// The box's thirteen settings keep their names and places; artsync, which
// came later, follows them, so that a saved patch and the inspector read the
// first thirteen as before.
TEST(Registration, AttributesInTheirOrderWithArtSyncAfterTheFirstThirteen) {
    ASSERT_TRUE(loadExternal().ok);
    const maxhost::ClassInfo info = host().class_info("zel.artnet.controller");
    const std::vector<std::string> expected = {
        "universe",   "subnet",           "net",     "num_universes", "num_channels",   "unicast",
        "unicast_ip", "alt_broadcast_ip", "enabled", "blackout",      "sync_universes", "mode",
        "framerate",  "artsync",
    };
    ASSERT_EQ(info.attributes.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(info.attributes[i].name, expected[i]) << "attribute " << i + 1;
        EXPECT_EQ(info.attributes[i].order, std::to_string(i + 1)) << expected[i];
        EXPECT_EQ(info.attributes[i].category, "Settings") << expected[i];
    }
    const maxhost::AttributeInfo *artsync = info.attribute("artsync");
    ASSERT_NE(artsync, nullptr);
    EXPECT_EQ(artsync->type, "char");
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

class Assist : public HostTest {};

TEST_F(Assist, InletAndOutletTexts) {
    Box &box = create("zel.artnet.controller");
    EXPECT_EQ(box.assist(ASSIST_INLET, 0), "zel.artnet.controller");
    EXPECT_EQ(box.assist(ASSIST_OUTLET, 0), "bang on packet send");
    EXPECT_EQ(box.outlet_count(), 1u);
    EXPECT_EQ(box.outlet_type(0), "bang");
}

}  // namespace
}  // namespace controller_test
