// Attributes: the host's accessors by declared type, the clip filter ahead of
// every setter, custom accessors through "setmethod", box arguments, greying and
// metadata.
#include "test_support.h"

#include <maxhost/testing.h>

#include <cmath>
#include <limits>

#include <cmath>

using hosttest::HostTest;
using maxhost::atoms;
using maxhost::Atoms;
using maxhost::atoms_text;

namespace {

struct Stored {
    const char *attr;
    Atoms in;
    const char *read_back;
};

void PrintTo(const Stored &s, std::ostream *os) {
    *os << s.attr << " " << atoms_text(s.in);
}

class DefaultAccessors : public HostTest, public ::testing::WithParamInterface<Stored> {};

TEST_P(DefaultAccessors, StoreAndReadByDeclaredType) {
    const Stored s = GetParam();
    maxhost::Box &b = make("fx.probe");
    ASSERT_EQ(b.set_attr(s.attr, s.in), MAX_ERR_NONE);
    EXPECT_EQ(atoms_text(b.get_attr(s.attr)), s.read_back);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DefaultAccessors,
    ::testing::Values(Stored{"c", atoms(7), "7"}, Stored{"c", atoms(300), "44"},  // one byte: 300 wraps
                      Stored{"c", atoms(2.9), "2"}, Stored{"l", atoms(-123456789), "-123456789"},
                      Stored{"al", atoms(12.7), "12"}, Stored{"i32", atoms(70000), "70000"},
                      Stored{"f32", atoms(0.5), "0.5"}, Stored{"f64", atoms(3), "3."},
                      Stored{"sym", atoms("hello"), "hello"}, Stored{"sym", atoms(5), "5"},
                      Stored{"at", atoms("x"), "x"}, Stored{"at", atoms(2.5), "2.5"},
                      Stored{"arr", atoms(1, 2.5), "1. 2.5"},
                      Stored{"arr", atoms(1, 2, 3, 4, 5, 6), "1. 2. 3. 4."}));  // capped at its size

TEST_F(HostTest, ACharAttributeWritesOneByteOnly) {
    maxhost::Box &b = make("fx.probe");
    b.set_attr("c2", atoms(9));
    b.set_attr("c", atoms(-1));
    EXPECT_EQ(atoms_text(b.get_attr("c2")), "9");
    EXPECT_EQ(atoms_text(b.get_attr("c")), "-1");
}

struct Clipped {
    const char *attr;
    Atoms in;
    const char *after;
};

void PrintTo(const Clipped &c, std::ostream *os) {
    *os << c.attr << " " << atoms_text(c.in);
}

class ClipFilter : public HostTest, public ::testing::WithParamInterface<Clipped> {};

TEST_P(ClipFilter, RunsBeforeTheSetterOnEveryPath) {
    const Clipped c = GetParam();
    const std::string attr = c.attr;
    const Atoms in = c.in;
    // Every path by which a patch or the external sets an attribute.
    const std::vector<std::function<void(maxhost::Box &)>> paths = {
        [&](maxhost::Box &b) { b.set_attr(attr, in); }, [&](maxhost::Box &b) { b.send(attr, in); },
        [&](maxhost::Box &b) {
            t_atom a = in[0];
            if (a.a_type == A_LONG)
                b.send("setdirect", atoms(attr, a.a_w.w_long));
            else
                b.send("setfloat", atoms(attr, a.a_w.w_float));
        },
        [&](maxhost::Box &b) {
            Atoms v = in;
            object_attr_setvalueof(b.object(), gensym(attr.c_str()), static_cast<long>(v.size()), v.data());
        }};
    for (std::size_t i = 0; i < paths.size(); ++i) {
        maxhost::Box &b = make("fx.probe");
        paths[i](b);
        EXPECT_EQ(atoms_text(b.get_attr(attr)), c.after) << "path " << i;
        host().free_box(&b);
    }
    // And as a box argument.
    maxhost::Box &b = make("fx.probe @" + attr + " " + atoms_text(in));
    EXPECT_EQ(atoms_text(b.get_attr(attr)), c.after) << "box argument";
}

INSTANTIATE_TEST_SUITE_P(Table, ClipFilter,
                         ::testing::Values(Clipped{"al", atoms(5), "10"}, Clipped{"al", atoms(25), "20"},
                                           Clipped{"al", atoms(15), "15"}, Clipped{"al", atoms(25.5), "20"},
                                           Clipped{"f64", atoms(0), "0.001"},
                                           Clipped{"f64", atoms(100), "44."},
                                           Clipped{"f64", atoms(-3.5), "0.001"},
                                           Clipped{"f64", atoms(22.5), "22.5"},
                                           // the custom setter sees the clipped value; the getter adds 1000
                                           Clipped{"cu", atoms(99), "1015"}, Clipped{"cu", atoms(-4), "1000"},
                                           Clipped{"cu", atoms(7), "1007"}));

// NaN and the infinities are no value in a range: the filter leaves them to
// the setter (here the host's own, which stores them).
TEST_F(HostTest, ClipFilterLeavesNaNAndInfinitiesToTheSetter) {
    maxhost::Box &b = make("fx.probe");
    const double inf = std::numeric_limits<double>::infinity();
    b.set_attr("f64", atoms(inf));
    EXPECT_EQ(object_attr_getfloat(b.object(), gensym("f64")), inf);
    b.set_attr("f64", atoms(-inf));
    EXPECT_EQ(object_attr_getfloat(b.object(), gensym("f64")), -inf);
    b.set_attr("f64", atoms(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_TRUE(std::isnan(object_attr_getfloat(b.object(), gensym("f64"))));
}

TEST_F(HostTest, CustomAccessorsReplaceTheDeclaredStorage) {
    maxhost::Box &b = make("fx.probe");
    b.clear_events();
    b.set_attr("cu", atoms(40));
    // The setter reported what it received: already clipped to 15.
    EXPECT_EQ(texts(b, 2), std::vector<std::string>{"seen cu 15"});
    EXPECT_EQ(object_attr_getlong(b.object(), gensym("cu")), 1015);
    // "mode" has a custom setter and keeps the host's getter, which reads the field.
    b.set_attr("mode", atoms(4));
    EXPECT_EQ(atoms_text(b.get_attr("mode")), "4");
    const maxhost::ClassInfo info = host().class_info("fx.probe");
    EXPECT_TRUE(info.attribute("cu")->custom_getter);
    EXPECT_TRUE(info.attribute("cu")->custom_setter);
    EXPECT_FALSE(info.attribute("mode")->custom_getter);
    EXPECT_TRUE(info.attribute("mode")->custom_setter);
    EXPECT_FALSE(info.attribute("al")->custom_setter);
}

TEST_F(HostTest, TypedGettersAndSettersOfTheApi) {
    maxhost::Box &b = make("fx.probe");
    t_object *x = b.object();
    EXPECT_EQ(object_attr_setsym(x, gensym("sym"), gensym("abc")), MAX_ERR_NONE);
    EXPECT_EQ(object_attr_getsym(x, gensym("sym")), gensym("abc"));
    EXPECT_EQ(object_attr_setfloat(x, gensym("f64"), 12.25), MAX_ERR_NONE);
    EXPECT_EQ(object_attr_getfloat(x, gensym("f64")), 12.25);
    EXPECT_EQ(object_attr_setlong(x, gensym("nope"), 1), MAX_ERR_GENERIC);
    long ac = 0;
    t_atom *av = nullptr;
    b.set_attr("arr", atoms(4, 5, 6));
    ASSERT_EQ(object_attr_getvalueof(x, gensym("arr"), &ac, &av), MAX_ERR_NONE);
    ASSERT_EQ(ac, 3);
    EXPECT_EQ(atom_getfloat(&av[2]), 6.0);
    sysmem_freeptr(av);
}

TEST_F(HostTest, BoxArgumentsApplyInTheOrderTyped) {
    maxhost::Box &b = make("fx.probe 1 2 @cu 3 @mode 4 @cu 5 @al 11 12");
    // The creator saw every argument; attribute arguments start at the third.
    const std::vector<std::string> expected = {"created 11 2", "seen cu 3", "seen mode 4", "seen cu 5"};
    EXPECT_EQ(texts(b, 2), expected);
    EXPECT_EQ(atoms_text(b.get_attr("cu")), "1005");
    EXPECT_EQ(atoms_text(b.get_attr("al")), "11");  // extra values after the first go to the setter, unused
    EXPECT_TRUE(console_lines().empty());
}

TEST_F(HostTest, UnknownOrEmptyBoxArgumentsChangeNothing) {
    maxhost::Box &b = make("fx.probe @nope 1 @al @cu 2");
    EXPECT_EQ(console_lines(), std::vector<std::string>{"fx.probe: no attribute named nope"});
    EXPECT_EQ(atoms_text(b.get_attr("al")), "0");  // "@al" without a value is skipped
    EXPECT_EQ(atoms_text(b.get_attr("cu")), "1002");
}

TEST_F(HostTest, GreyingIsPerInstanceAndFollowsTheSetter) {
    maxhost::Box &a = make("fx.probe");
    maxhost::Box &b = make("fx.probe");
    EXPECT_FALSE(a.attr_disabled("f64"));
    a.set_attr("mode", atoms(3));
    EXPECT_TRUE(a.attr_disabled("f64"));
    EXPECT_FALSE(b.attr_disabled("f64"));
    a.set_attr("mode", atoms(4));
    EXPECT_FALSE(a.attr_disabled("f64"));
    EXPECT_EQ(object_attr_setdisabled(a.object(), gensym("nope"), 1), MAX_ERR_GENERIC);
}

// The check that the boxes' tests make of every attribute names those a patch
// cannot read and set back: of the probe's, the read-only ones and those whose
// value at creation lies outside their clip range, which setting clips.
TEST_F(HostTest, AttributesAPatchCannotSetBackAreNamed) {
    maxhost::Box &box = make("fx.probe");
    EXPECT_EQ(maxhost::testing::attributesAPatchCannotReadAndSetBack(box),
              (std::vector<std::string>{"al: 0 became 10", "f64: 0. became 0.001", "cu: 1000 became 1015",
                                        "ro: the message is not taken; attribute ro is read-only",
                                        "nargs: the message is not taken; attribute nargs is read-only"}));
}

TEST_F(HostTest, ClassIntrospectionShowsRegistration) {
    const maxhost::ClassInfo info = host().class_info("fx.probe");
    ASSERT_EQ(info.name, "fx.probe");
    EXPECT_EQ(info.name_space, "box");
    EXPECT_EQ(info.creator_arg_types, std::vector<long>{A_GIMME});
    ASSERT_NE(info.message("pair"), nullptr);
    EXPECT_EQ(info.message("pair")->arg_types, (std::vector<long>{A_LONG, A_LONG}));
    EXPECT_EQ(info.message("mixed")->arg_types, (std::vector<long>{A_FLOAT, A_SYM, A_DEFLONG}));
    EXPECT_EQ(info.message("bang")->arg_types, std::vector<long>{});
    EXPECT_EQ(info.message("assist")->arg_types, std::vector<long>{A_CANT});
    EXPECT_EQ(info.messages.front().name, "assist");  // registration order
    // What a patch can send leaves out what only Max calls.
    const auto fromPatch = info.patch_messages();
    EXPECT_EQ(fromPatch.count("assist") + fromPatch.count("notify"), 0u);
    EXPECT_EQ(fromPatch.at("mixed"), (std::vector<long>{A_FLOAT, A_SYM, A_DEFLONG}));
    EXPECT_EQ(fromPatch.size(), info.messages.size() - 2);
    EXPECT_EQ(info.max_only_messages(), (std::vector<std::string>{"assist", "notify"}));

    const maxhost::AttributeInfo *mode = info.attribute("mode");
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->type, "char");
    EXPECT_EQ(mode->label, "Output Mode");
    EXPECT_EQ(mode->style, "enumindex");
    EXPECT_EQ(mode->category, "Settings");
    EXPECT_EQ(mode->order, "12");
    EXPECT_EQ(mode->enumvals, (std::vector<std::string>{"On Bang Only", "On Update Only", "Automatic"}));

    const maxhost::AttributeInfo *f64 = info.attribute("f64");
    EXPECT_TRUE(f64->clip_min_on && f64->clip_max_on);
    EXPECT_EQ(f64->clip_min, 0.001);
    EXPECT_EQ(f64->clip_max, 44.0);
    EXPECT_FALSE(info.attribute("l")->clip_min_on);
    EXPECT_EQ(info.attribute("arr")->size, 4);
    EXPECT_EQ(info.attribute("ro")->flags, ATTR_SET_OPAQUE_USER);
    EXPECT_EQ(info.attributes.front().name, "c");

    EXPECT_TRUE(host().class_info("no.such").name.empty());
}

}  // namespace
