// Creation and the attributes of a zel.artnet.controller box: defaults, the
// frame sent at creation, box arguments, greying, clip filters, "on", sizes,
// the unicast address and the mode read-back.

#include "controller_test_support.h"

#include <limits>

namespace controller_test {
namespace {

class Creation : public HostTest {};

TEST_F(Creation, DefaultsReadBackThroughTheGetters) {
    Box &box = create("zel.artnet.controller");
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"universe", "0"},           {"subnet", "0"},           {"net", "0"},
        {"num_universes", "1"},      {"num_channels", "512"},   {"unicast", "1"},
        {"unicast_ip", "127.0.0.1"}, {"alt_broadcast_ip", "0"}, {"enabled", "1"},
        {"blackout", "0"},           {"sync_universes", "1"},   {"mode", "3"},
        {"framerate", "44."},
    };
    for (const auto &[name, text] : expected) EXPECT_EQ(attrText(box, name), text) << name;
    EXPECT_TRUE(errorTexts().empty());
}

TEST_F(Creation, SendsOneZeroFrameToLoopbackAndBangsOnce) {
    UdpCapture loopback("127.0.0.1");
    Box &box = create("zel.artnet.controller");
    EXPECT_EQ(bangCount(box), 1u);
    const std::vector<Frame> frames = loopback.take(1);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].portAddress, 0);
    // 1 in a process that has not sent there yet; after an earlier box of the
    // process (another test, where one program runs them all) it continues
    // from that box's Sequence, as Lifecycle.ANewBoxAfterTheLastBuildsANewEngine shows.
    EXPECT_NE(frames[0].sequence, 0);
    EXPECT_EQ(frames[0].length, 512u);
    EXPECT_EQ(frames[0].data, std::vector<std::uint8_t>(512, 0));
    // Nothing more came of the creation: an output made now is the next frame
    // that arrives, and the box's second.
    box.send("set", atoms(5));
    box.send_bang();
    const std::vector<Frame> next = loopback.take(1);
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0].sequence, nextSequence(frames[0].sequence));
    EXPECT_EQ(next[0].data[0], 5);
}

TEST_F(Creation, DefaultsApplyBeforeTheBoxArguments) {
    // The creation frame still goes out although the arguments turn output off
    // and move the destination: defaults, mode "Automatic" included, come first.
    UdpCapture loopback("127.0.0.1");
    // An address no other test sends to: a box's first output to a destination
    // continues what the process sent there last, and where one program runs
    // every test only a destination new to it shows the box's own count.
    UdpCapture moved("127.0.0.21");
    Box &box = create("zel.artnet.controller @enabled 0 @unicast_ip 127.0.0.21 @num_universes 2");
    EXPECT_EQ(bangCount(box), 1u);
    const std::vector<Frame> first = loopback.take(1);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].length, 512u);
    EXPECT_EQ(attrLong(box, "enabled"), 0);
    EXPECT_EQ(attrLong(box, "num_channels"), 1024);
    EXPECT_EQ(attrText(box, "unicast_ip"), "127.0.0.21");

    box.send_bang();
    EXPECT_EQ(bangCount(box), 1u);
    // Nothing went to 127.0.0.21 while output was off: once it is on, an output
    // is the first to arrive there, and the box's second.
    box.set_attr("enabled", atoms(1));
    box.send("set", atoms(5));
    box.send_bang();
    const std::vector<Frame> next = moved.take(2);
    ASSERT_EQ(next.size(), 2u);
    EXPECT_EQ(next[0].sequence, nextSequence(first[0].sequence));
    EXPECT_EQ(next[0].data[0], 5);
}

TEST_F(Creation, ArgumentsApplyInTheOrderTyped) {
    Box &box = create("zel.artnet.controller @num_channels 600 @num_universes 3");
    EXPECT_EQ(attrLong(box, "num_channels"), 1536);
    Box &other = create("zel.artnet.controller @num_universes 3 @num_channels 600");
    EXPECT_EQ(attrLong(other, "num_channels"), 600);
}

TEST_F(Creation, GreyingFollowsUnicastAndMode) {
    Box &box = create("zel.artnet.controller");
    EXPECT_TRUE(box.attr_disabled("alt_broadcast_ip"));
    EXPECT_FALSE(box.attr_disabled("unicast_ip"));
    EXPECT_TRUE(box.attr_disabled("framerate"));

    box.set_attr("unicast", atoms(0));
    EXPECT_TRUE(box.attr_disabled("unicast_ip"));
    EXPECT_FALSE(box.attr_disabled("alt_broadcast_ip"));
    box.set_attr("unicast", atoms(1));
    EXPECT_FALSE(box.attr_disabled("unicast_ip"));
    EXPECT_TRUE(box.attr_disabled("alt_broadcast_ip"));

    const std::pair<int, bool> modes[] = {{4, false}, {0, true}, {1, true}, {2, true},
                                          {3, true},  {7, true}, {4, false}};
    for (const auto &[mode, greyed] : modes) {
        box.set_attr("mode", atoms(mode));
        EXPECT_EQ(box.attr_disabled("framerate"), greyed) << "mode " << mode;
    }
}

class Attributes : public HostTest {
protected:
    Box &box() {
        if (!box_) box_ = &create("zel.artnet.controller @mode 0");
        return *box_;
    }
    Box *box_ = nullptr;
};

struct ClipCase {
    const char *attr;
    double value;
    const char *readBack;
};

TEST_F(Attributes, ClipFiltersBoundEveryNumericAttribute) {
    const ClipCase cases[] = {
        {"universe", 16, "15"},    {"universe", -1, "0"},     {"universe", 7, "7"},
        {"subnet", 99, "15"},      {"subnet", -3, "0"},       {"net", 200, "127"},
        {"net", -1, "0"},          {"net", 127, "127"},       {"num_universes", 40000, "32512"},
        {"num_universes", 0, "1"}, {"num_channels", 0, "1"},  {"num_channels", 2e7, "16646144"},
        {"framerate", 100, "44."}, {"framerate", 0, "0.001"}, {"framerate", 25.5, "25.5"},
    };
    for (const ClipCase &c : cases) {
        const bool isFloat = std::string(c.attr) == "framerate";
        box().set_attr(c.attr, isFloat ? atoms(c.value) : atoms(static_cast<t_atom_long>(c.value)));
        EXPECT_EQ(attrText(box(), c.attr), c.readBack) << c.attr << " " << c.value;
    }
    // The clipped universe count sized the channels to the bound.
    box().set_attr("num_universes", atoms(40000));
    EXPECT_EQ(attrLong(box(), "num_channels"), 16646144);
}

TEST_F(Attributes, OnMeansExactlyOne) {
    const std::pair<t_atom, t_atom_long> values[] = {
        {maxhost::make_atom(1), 1},   {maxhost::make_atom(2), 0},   {maxhost::make_atom(-1), 0},
        {maxhost::make_atom(0), 0},   {maxhost::make_atom(1.0), 1}, {maxhost::make_atom(1.9), 1},
        {maxhost::make_atom(255), 0},
    };
    for (const char *attr : {"unicast", "alt_broadcast_ip", "enabled", "blackout", "sync_universes"}) {
        for (const auto &[value, expected] : values) {
            // Start from the opposite reading, so that a setter that ignores
            // its argument cannot pass.
            box().set_attr(attr, atoms(expected ? 0 : 1));
            box().set_attr(attr, Atoms{value});
            EXPECT_EQ(attrLong(box(), attr), expected) << attr << " " << maxhost::atom_text(value);
        }
    }
}

TEST_F(Attributes, UniverseAndChannelCountsRoundTrip) {
    const struct {
        const char *attr;
        t_atom_long value;
        t_atom_long universes;
        t_atom_long channels;
    } cases[] = {
        {"num_universes", 2, 2, 1024},   {"num_channels", 600, 2, 600}, {"num_channels", 512, 1, 512},
        {"num_channels", 513, 2, 513},   {"num_channels", 1, 1, 1},     {"num_universes", 64, 64, 32768},
        {"num_channels", 1023, 2, 1023},
    };
    for (const auto &c : cases) {
        box().set_attr(c.attr, atoms(c.value));
        EXPECT_EQ(attrLong(box(), "num_universes"), c.universes) << c.attr << " " << c.value;
        EXPECT_EQ(attrLong(box(), "num_channels"), c.channels) << c.attr << " " << c.value;
    }
}

TEST_F(Attributes, StartAddressReadsBackAsSet) {
    for (const char *attr : {"universe", "subnet", "net"}) {
        for (t_atom_long v : {0, 1, 9, 15}) {
            box().set_attr(attr, atoms(v));
            EXPECT_EQ(attrLong(box(), attr), v) << attr;
        }
    }
}

TEST_F(Attributes, UnicastAddressValidAndInvalid) {
    const std::pair<const char *, const char *> cases[] = {
        {"10.0.0.5", "10.0.0.5"},     {"foo", "10.0.0.5"},        {"255.255.255.255", "255.255.255.255"},
        {"1.2.3", "255.255.255.255"}, {"127.0.0.2", "127.0.0.2"}, {"256.1.1.1", "127.0.0.2"},
        {"010.0.0.1", "127.0.0.2"},   {"", "127.0.0.2"},
    };
    std::size_t errors = 0;
    for (const auto &[text, readBack] : cases) {
        host().clear_console();
        box().set_attr("unicast_ip", atoms(text));
        EXPECT_EQ(attrText(box(), "unicast_ip"), readBack) << text;
        const bool accepted = std::string(text) == readBack;
        const std::vector<std::string> lines = errorTexts();
        if (accepted) {
            EXPECT_TRUE(lines.empty()) << text;
        } else {
            ++errors;
            ASSERT_EQ(lines.size(), 1u) << text;
            EXPECT_EQ(lines[0], std::string(text) + " is not a valid IP address");
        }
    }
    EXPECT_EQ(errors, 5u);
}

// A number is no address: the error line shows it as it was given.
TEST_F(Attributes, UnicastAddressGivenAsANumberIsNamedInTheError) {
    box().set_attr("unicast_ip", atoms("10.0.0.5"));
    const std::pair<t_atom, const char *> cases[] = {
        {maxhost::make_atom(12), "12 is not a valid IP address"},
        {maxhost::make_atom(-3), "-3 is not a valid IP address"},
        {maxhost::make_atom(1.5), "1.5 is not a valid IP address"},
    };
    for (const auto &[value, line] : cases) {
        host().clear_console();
        box().set_attr("unicast_ip", Atoms{value});
        EXPECT_EQ(errorTexts(), std::vector<std::string>{line});
        EXPECT_EQ(attrText(box(), "unicast_ip"), "10.0.0.5");
    }
}

// A symbol, NaN or an infinity given to a numeric attribute is no value: the
// attribute keeps what it had. ("framerate foo" read as 0 and clipped to 0.001
// would make mode 4 wait about 17 minutes between outputs.)
TEST_F(Attributes, NonNumbersLeaveNumericAttributesAsTheyWere) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Atoms nonNumbers[] = {atoms("foo"), atoms(nan), atoms(inf), atoms(-inf),
                                Atoms{maxhost::make_empty_atom()}};
    const struct {
        const char *attr;
        Atoms value;
        const char *readBack;
    } cases[] = {
        {"universe", atoms(7), "7"},
        {"subnet", atoms(9), "9"},
        {"net", atoms(100), "100"},
        {"num_universes", atoms(3), "3"},
        {"num_channels", atoms(700), "700"},
        {"unicast", atoms(0), "0"},
        {"unicast", atoms(1), "1"},
        {"alt_broadcast_ip", atoms(1), "1"},
        {"enabled", atoms(0), "0"},
        {"enabled", atoms(1), "1"},
        {"blackout", atoms(1), "1"},
        {"sync_universes", atoms(0), "0"},
        {"mode", atoms(2), "2"},
        {"framerate", atoms(25.5), "25.5"},
    };
    for (const auto &c : cases) {
        box().set_attr(c.attr, c.value);
        ASSERT_EQ(attrText(box(), c.attr), c.readBack) << c.attr;
        for (const Atoms &bad : nonNumbers) {
            box().set_attr(c.attr, bad);
            EXPECT_EQ(attrText(box(), c.attr), c.readBack) << c.attr << " " << maxhost::atoms_text(bad);
            box().send(c.attr, bad);
            EXPECT_EQ(attrText(box(), c.attr), c.readBack)
                << c.attr << " message " << maxhost::atoms_text(bad);
        }
    }
}

// "num_channels foo" read as 0 and clipped to 1 would wipe channels 2 to N.
TEST_F(Attributes, NonNumericChannelCountKeepsTheChannels) {
    box().set_attr("num_channels", atoms(600));
    box().send("set", atoms(1, 2, 3));
    box().send("setchannel", atoms(600, 9));
    box().send("num_channels", atoms("foo"));
    EXPECT_EQ(attrLong(box(), "num_channels"), 600);
    box().send("num_universes", atoms("foo"));
    EXPECT_EQ(attrLong(box(), "num_channels"), 600);
    // Reading the channels back: the box outputs them to the capture address.
    zelartnet::testkit::Capture sink("127.0.0.2");
    box().set_attr("unicast_ip", atoms("127.0.0.2"));
    box().send_bang();
    const std::vector<zelartnet::testkit::Bytes> got = sink.waitFor(2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0][18], 1);
    EXPECT_EQ(got[0][20], 3);
    EXPECT_EQ(got[1][18 + 87], 9);
}

TEST_F(Attributes, ModeReadsBackAsStored) {
    // Declared "char", stored in 32 bits and read by its own getter: values
    // outside the enumeration come back unchanged too.
    for (t_atom_long mode : {0, 1, 2, 3, 4, 7, 0, 300, -1, 2}) {
        box().set_attr("mode", atoms(mode));
        EXPECT_EQ(attrLong(box(), "mode"), mode);
    }
}

// Values past 32 bits are stored whole: they read back as given and behave as
// what reads back (no mode: the clock stays off), not as their low 32 bits.
TEST_F(Attributes, ModeBeyond32BitsReadsBackAndActsAsStored) {
    if (sizeof(t_atom_long) < 8) GTEST_SKIP() << "t_atom_long holds 32 bits here";
    const t_atom_long past = (t_atom_long{1} << 32) + 4;  // low bits: Forced Framerate
    box().set_attr("mode", atoms(past));
    EXPECT_EQ(attrLong(box(), "mode"), past);
    EXPECT_TRUE(box().attr_disabled("framerate"));
    // A float beyond every integer saturates in the host, as in Max.
    box().set_attr("mode", atoms(1e300));
    EXPECT_EQ(attrLong(box(), "mode"), std::numeric_limits<t_atom_long>::max());
    box().set_attr("mode", atoms(-1e300));
    EXPECT_EQ(attrLong(box(), "mode"), std::numeric_limits<t_atom_long>::min());
    // The clock did not start: no tick in virtual time.
    const std::size_t bangs = bangCount(box());
    host().advance(10000);
    EXPECT_EQ(bangCount(box()), bangs);
}

TEST_F(Attributes, AttributeMessagesGoThroughTheSameFilterAndSetter) {
    box().send("num_universes", atoms(40000));
    EXPECT_EQ(attrLong(box(), "num_universes"), 32512);
    box().send("universe", atoms(16));
    EXPECT_EQ(attrLong(box(), "universe"), 15);
    box().send("unicast_ip", atoms("bar"));
    EXPECT_EQ(errorTexts(), std::vector<std::string>{"bar is not a valid IP address"});
}

}  // namespace
}  // namespace controller_test
