// What the host sees when it loads the external: the class, its messages and
// argument types, the thirteen attributes with their inspector metadata, the
// assistance texts and the banner line.

#include "controller_test_support.h"

#include <cmath>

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
        {"assist", {A_CANT}},     {"bang", {}},
        {"list", {A_GIMME}},      {"int", {A_LONG}},
        {"float", {A_FLOAT}},     {"set", {A_GIMME}},
        {"channel", {A_LONG, A_LONG}}, {"setchannel", {A_LONG, A_LONG}},
    };
    ASSERT_EQ(info.messages.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(info.messages[i].name, expected[i].first) << "message " << i;
        EXPECT_EQ(info.messages[i].arg_types, expected[i].second) << expected[i].first;
    }
}

struct ExpectedAttribute {
    const char *name;
    const char *type;
    const char *label;
    const char *style;
    bool clip;
    double min;
    double max;
};

TEST(Registration, ThirteenAttributesWithTypeLabelOrderCategoryStyleAndClip) {
    ASSERT_TRUE(loadExternal().ok);
    const ExpectedAttribute expected[] = {
        {"universe", "char", "Start Universe", "", true, 0, 15},
        {"subnet", "char", "Start Sub-Net", "", true, 0, 15},
        {"net", "char", "Start Net", "", true, 0, 127},
        {"num_universes", "atom_long", "Universe Count", "", true, 1, 32512},
        {"num_channels", "atom_long", "Channel Count", "", true, 1, 16646144},
        {"unicast", "char", "Unicast Mode", "onoff", false, 0, 0},
        {"unicast_ip", "symbol", "Unicast IP", "", false, 0, 0},
        {"alt_broadcast_ip", "char", "Alternate Broadcast IP", "onoff", false, 0, 0},
        {"enabled", "char", "Output Enabled", "onoff", false, 0, 0},
        {"blackout", "char", "Blackout Enabled", "onoff", false, 0, 0},
        {"sync_universes", "char", "Sync Universes", "onoff", false, 0, 0},
        {"mode", "char", "Output Mode", "enumindex", false, 0, 0},
        {"framerate", "float64", "Forced Framerate", "", true, 0.001, 44},
    };
    const maxhost::ClassInfo info = host().class_info("zel.artnet.controller");
    ASSERT_EQ(info.attributes.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const ExpectedAttribute &e = expected[i];
        const maxhost::AttributeInfo &a = info.attributes[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(a.name, e.name);
        EXPECT_EQ(a.type, e.type);
        EXPECT_EQ(a.flags, 0);
        EXPECT_EQ(a.label, e.label);
        EXPECT_EQ(a.order, std::to_string(i + 1));
        EXPECT_EQ(a.category, "Settings");
        EXPECT_EQ(a.style, e.style);
        EXPECT_EQ(a.clip_min_on, e.clip);
        EXPECT_EQ(a.clip_max_on, e.clip);
        if (e.clip) {
            EXPECT_DOUBLE_EQ(a.clip_min, e.min);
            EXPECT_DOUBLE_EQ(a.clip_max, e.max);
        }
    }
}

TEST(Registration, AccessorsWhereTheValueIsNotAPlainField) {
    ASSERT_TRUE(loadExternal().ok);
    const maxhost::ClassInfo info = host().class_info("zel.artnet.controller");
    for (const char *name : {"universe", "subnet", "net", "num_universes", "num_channels",
                             "unicast", "unicast_ip", "alt_broadcast_ip", "blackout",
                             "sync_universes"}) {
        const maxhost::AttributeInfo *a = info.attribute(name);
        ASSERT_NE(a, nullptr) << name;
        EXPECT_TRUE(a->custom_getter) << name;
        EXPECT_TRUE(a->custom_setter) << name;
    }
    // enabled, mode and framerate live in the record, but their own getters
    // read them under the box's lock, which the host's getter would not take;
    // mode's field is wider than its declared "char".
    for (const char *name : {"enabled", "mode", "framerate"}) {
        EXPECT_TRUE(info.attribute(name)->custom_getter) << name;
        EXPECT_TRUE(info.attribute(name)->custom_setter) << name;
    }
}

TEST(Registration, ModeEnumeratesTheFiveOutputModes) {
    ASSERT_TRUE(loadExternal().ok);
    const maxhost::ClassInfo info = host().class_info("zel.artnet.controller");
    const maxhost::AttributeInfo *mode = info.attribute("mode");
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->enumvals, (std::vector<std::string>{"On Bang Only", "On Update Only",
                                                        "On Change Only", "Automatic",
                                                        "Forced Framerate"}));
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
