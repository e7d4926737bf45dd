// Messages of a zel.artnet.controller box, checked on the wire: which input
// outputs in which mode, change detection, the two error texts, clamping and
// float rounding.

#include "controller_test_support.h"

#include <cmath>
#include <functional>
#include <limits>

namespace controller_test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// 512 channels with the given first values, the rest 0.
Bytes channels(std::initializer_list<std::uint8_t> first, std::size_t count = 512) {
    Bytes out(count, 0);
    std::size_t i = 0;
    for (std::uint8_t v : first) out[i++] = v;
    return out;
}

class Messages : public WireTest {};

constexpr t_atom_long modes[] = {0, 1, 2, 3, 4, 7};

struct ModeCase {
    const char *name;
    std::function<void(Box &)> prepare;  // stores without output
    std::function<void(Box &)> input;
    Bytes held;       // what the box holds afterwards
    bool outputs[6];  // by mode, in the order of `modes`
};

TEST_F(Messages, WhichInputOutputsInWhichMode) {
    const ModeCase cases[] = {
        {"list changing values",
         nullptr,
         [](Box &b) { b.send_list(atoms(10, 20, 30)); },
         channels({10, 20, 30}),
         {false, true, true, true, false, true}},
        {"list repeating the held values",
         [](Box &b) { b.send("set", atoms(10, 20, 30)); },
         [](Box &b) { b.send_list(atoms(10, 20, 30)); },
         channels({10, 20, 30}),
         {false, true, false, false, false, true}},
        {"list changing one of three",
         [](Box &b) { b.send("set", atoms(10, 20, 30)); },
         [](Box &b) { b.send_list(atoms(10, 21, 30)); },
         channels({10, 21, 30}),
         {false, true, true, true, false, true}},
        {"channel changing",
         nullptr,
         [](Box &b) { b.send("channel", atoms(5, 9)); },
         channels({0, 0, 0, 0, 9}),
         {false, true, true, true, false, true}},
        {"channel 1 0 on a channel holding 0",
         nullptr,
         [](Box &b) { b.send("channel", atoms(1, 0)); },
         channels({}),
         {false, true, false, false, false, true}},
        {"int changing",
         nullptr,
         [](Box &b) { b.send_int(42); },
         channels({42}),
         {false, true, true, true, false, true}},
        {"int repeating",
         [](Box &b) { b.send("setchannel", atoms(1, 42)); },
         [](Box &b) { b.send_int(42); },
         channels({42}),
         {false, true, false, false, false, true}},
        {"float changing",
         nullptr,
         [](Box &b) { b.send_float(127.5); },
         channels({128}),
         {false, true, true, true, false, true}},
        {"float rounding to the held value",
         [](Box &b) { b.send("setchannel", atoms(1, 3)); },
         [](Box &b) { b.send_float(2.6); },
         channels({3}),
         {false, true, false, false, false, true}},
        {"set",
         nullptr,
         [](Box &b) { b.send("set", atoms(10, 20)); },
         channels({10, 20}),
         {false, false, false, false, false, false}},
        {"setchannel",
         nullptr,
         [](Box &b) { b.send("setchannel", atoms(2, 200)); },
         channels({0, 200}),
         {false, false, false, false, false, false}},
        {"bang",
         [](Box &b) { b.send("set", atoms(1, 2)); },
         [](Box &b) { b.send_bang(); },
         channels({1, 2}),
         {true, true, true, true, true, true}},
        {"blackout on",
         [](Box &b) { b.send("set", atoms(9, 9)); },
         [](Box &b) { b.set_attr("blackout", atoms(1)); },
         channels({}),
         {false, true, true, true, false, true}},
        {"blackout off while off",
         [](Box &b) { b.send("set", atoms(9, 9)); },
         [](Box &b) { b.set_attr("blackout", atoms(0)); },
         channels({9, 9}),
         {false, true, true, true, false, true}},
    };
    for (const ModeCase &c : cases) {
        for (std::size_t m = 0; m < std::size(modes); ++m) {
            SCOPED_TRACE(std::string(c.name) + ", mode " + std::to_string(modes[m]));
            host().reset();
            auto [box, probe] = createProbed(modes[m]);
            if (c.prepare) c.prepare(*box);
            c.input(*box);
            const std::vector<Frame> frames = c.outputs[m] ? probe.expectOutput() : probe.expectNoOutput();
            ASSERT_EQ(frames.size(), 1u);
            EXPECT_EQ(frames[0].data, c.held);
            probe.expectNoOutput();
        }
    }
}

TEST_F(Messages, ChangeInTheSecondUniverseSendsBoth) {
    auto [box, probe] = createProbed(2, "@num_universes 2");
    probe.setUniverses(2);
    box->send("channel", atoms(700, 77));
    const std::vector<Frame> frames = probe.expectOutput();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].portAddress, 0);
    EXPECT_EQ(frames[1].portAddress, 1);
    EXPECT_EQ(frames[0].data, Bytes(512, 0));
    Bytes second(512, 0);
    second[700 - 512 - 1] = 77;
    EXPECT_EQ(frames[1].data, second);
    box->send("channel", atoms(700, 77));
    probe.expectNoOutput();
}

TEST_F(Messages, ListShorterThanTheChannelsSendsThemAll) {
    auto [box, probe] = createProbed(1, "@num_channels 600");
    probe.setUniverses(2);
    box->send("set", atoms(1, 1, 1, 1));
    box->send_list(atoms(7, 8, 9));
    const std::vector<Frame> frames = probe.expectOutput();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].data, channels({7, 8, 9, 1}));
    EXPECT_EQ(frames[1].length, 88u);
}

TEST_F(Messages, ListLongerThanTheChannelsStoresTheFirstOnes) {
    auto [box, probe] = createProbed(1);
    Atoms list;
    for (int i = 0; i < 600; ++i) list.push_back(maxhost::make_atom(i % 256));
    list[512] = maxhost::make_atom("foo");  // never looked at
    box->send_list(list);
    const std::vector<Frame> frames = probe.expectOutput();
    ASSERT_EQ(frames.size(), 1u);
    Bytes expected(512);
    for (int i = 0; i < 512; ++i) expected[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i % 256);
    EXPECT_EQ(frames[0].data, expected);
    EXPECT_TRUE(errorTexts().empty());
}

TEST_F(Messages, IndexErrorsStoreAndSendNothing) {
    auto [box, probe] = createProbed(1);
    box->send("setchannel", atoms(1, 5));
    const std::vector<std::pair<const char *, Atoms>> bad = {
        {"channel", atoms(0, 9)},
        {"channel", atoms(513, 9)},
        {"channel", atoms(-1, 9)},
        {"setchannel", atoms(0, 9)},
        {"setchannel", atoms(513, 9)},
        // Past any channel count; past 32 bits where atoms hold 64.
        {"channel", atoms(static_cast<t_atom_long>(1) << (sizeof(t_atom_long) > 4 ? 40 : 30), 9)},
    };
    for (const auto &[selector, args] : bad) {
        host().clear_console();
        box->send(selector, args);
        EXPECT_EQ(errorTexts(), std::vector<std::string>{"Invalid channel index, greater than channel count"})
            << selector << " " << maxhost::atoms_text(args);
    }
    const std::vector<Frame> frames = probe.expectNoOutput();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].data, channels({5}));

    // The last channel is valid.
    box->send("channel", atoms(512, 4));
    Bytes last = channels({5});
    last[511] = 4;
    EXPECT_EQ(probe.expectOutput().at(0).data, last);
}

TEST_F(Messages, ListErrorsStoreAndSendNothing) {
    auto [box, probe] = createProbed(1);
    box->send("set", atoms(5, 6, 7));
    const std::vector<std::pair<const char *, Atoms>> bad = {
        {"list", atoms(1, "foo", 3)},
        {"set", atoms(1, "foo", 3)},
        {"list", atoms(1, 2, "x")},
        {"set", Atoms{maxhost::make_atom(4), maxhost::make_semi_atom()}},
    };
    for (const auto &[selector, args] : bad) {
        host().clear_console();
        box->send(selector, args);
        EXPECT_EQ(errorTexts(), std::vector<std::string>{"Invalid input list, contains an non-numeric item"})
            << selector << " " << maxhost::atoms_text(args);
    }
    const std::vector<Frame> frames = probe.expectNoOutput();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].data, channels({5, 6, 7}));
}

TEST_F(Messages, IntegersClampToTheByteRange) {
    auto [box, probe] = createProbed(1);
    const t_atom_long big = static_cast<t_atom_long>(1) << (sizeof(t_atom_long) > 4 ? 40 : 30);
    const std::pair<t_atom_long, std::uint8_t> cases[] = {
        {300, 255}, {-5, 0}, {255, 255}, {0, 0}, {256, 255}, {-1, 0}, {big, 255}, {-big, 0}, {17, 17},
    };
    for (const auto &[value, stored] : cases) {
        SCOPED_TRACE(value);
        box->send("setchannel", atoms(2, 100));
        box->send("channel", atoms(2, value));
        EXPECT_EQ(probe.expectOutput().at(0).data[1], stored);

        box->send("setchannel", atoms(1, 100));
        box->send_int(value);
        EXPECT_EQ(probe.expectOutput().at(0).data[0], stored);

        box->send("setchannel", atoms(3, 100));
        box->send("setchannel", atoms(3, value));
        EXPECT_EQ(probe.expectNoOutput().at(0).data[2], stored);
    }
}

// "channel" takes two integers; the host converts a float argument with
// atom_getlong, which saturates: 1e300 is the largest integer, clamped to 255.
TEST_F(Messages, ChannelWithAFloatBeyondEveryIntegerClamps) {
    auto [box, probe] = createProbed(1);
    const std::pair<double, std::uint8_t> cases[] = {{1e300, 255}, {-1e300, 0}, {3e10, 255}};
    for (const auto &[value, stored] : cases) {
        box->send("setchannel", atoms(1, 77));
        box->send("channel", atoms(1, value));
        EXPECT_EQ(probe.expectOutput().at(0).data[0], stored) << value;
    }
}

TEST_F(Messages, ListValuesClampAndRound) {
    auto [box, probe] = createProbed(1);
    box->send_list(Atoms{maxhost::make_atom(300), maxhost::make_atom(-5), maxhost::make_atom(256),
                         maxhost::make_atom(2.4), maxhost::make_atom(127.5), maxhost::make_atom(-0.6),
                         maxhost::make_atom(std::nan("")),
                         maxhost::make_atom(std::numeric_limits<double>::infinity()),
                         maxhost::make_atom(-std::numeric_limits<double>::infinity()),
                         maxhost::make_atom(1e300), maxhost::make_atom(254.5)});
    const std::vector<Frame> frames = probe.expectOutput();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].data, channels({255, 0, 255, 2, 128, 0, 0, 255, 0, 255, 255}));
}

TEST_F(Messages, FloatRoundsHalfUpAndClampsBeforeConverting) {
    const double inf = std::numeric_limits<double>::infinity();
    const std::pair<double, std::uint8_t> cases[] = {
        {127.5, 128},
        {2.4, 2},
        {-0.6, 0},
        {0.5, 1},
        {0.49999, 0},
        {254.5, 255},
        {254.4, 254},
        {255.4, 255},
        {255.0, 255},
        {-0.4, 0},
        {inf, 255},
        {-inf, 0},
        {1e300, 255},
        {-1e300, 0},
        {3e9, 255},
        {-3e9, 0},
        {4294967296.0 + 5, 255},
        {-2147483649.0, 0},
    };
    auto [box, probe] = createProbed(1);
    for (const auto &[value, stored] : cases) {
        // A value other than the expected one first, so that storing nothing
        // cannot pass.
        box->send("setchannel", atoms(1, stored == 77 ? 78 : 77));
        box->send_float(value);
        const std::vector<Frame> frames = probe.expectOutput();
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0].data[0], stored) << value;
    }
}

// A channel value that is NaN, which a patch's arithmetic makes, leaves that
// channel as it was, whatever the message; the message's other values are
// taken as ever, infinities saturating, and one line names the message and
// the channel. A message that took no value outputs nothing, in mode 1 too;
// one that took values outputs by the mode rules on what it took.
TEST_F(Messages, ANanChannelValueLeavesThatChannelAsItWas) {
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    const auto line = [](const char *message, const char *channels) {
        return std::string(message) + ": \"nan\" is not a number, " + channels;
    };
    const struct {
        const char *name;
        std::function<void(Box &)> input;
        Bytes held;  // after "set 1 2 3 4" and the input
        std::vector<std::string> errors;
        bool outputs[6];  // by mode, in the order of `modes`
    } cases[] = {
        {"list with a NaN among numbers",
         [&](Box &b) { b.send_list(atoms(10, nan, 30)); },
         channels({10, 2, 30, 4}),
         {line("list", "channel 2 left as it was")},
         {false, true, true, true, false, true}},
        {"list of NaN and infinities",
         [&](Box &b) { b.send_list(atoms(nan, inf, -inf, 7)); },
         channels({1, 255, 0, 7}),
         {line("list", "channel 1 left as it was")},
         {false, true, true, true, false, true}},
        {"list whose numbers repeat the held values",
         [&](Box &b) { b.send_list(atoms(1, nan, 3, nan)); },
         channels({1, 2, 3, 4}),
         {line("list", "channel 2 and 1 more left as they were")},
         {false, true, false, false, false, true}},
        {"list of NaN alone",
         [&](Box &b) { b.send_list(atoms(nan, nan)); },
         channels({1, 2, 3, 4}),
         {line("list", "channel 1 and 1 more left as they were")},
         {false, false, false, false, false, false}},
        {"float NaN",
         [&](Box &b) { b.send_float(nan); },
         channels({1, 2, 3, 4}),
         {line("float", "channel 1 left as it was")},
         {false, false, false, false, false, false}},
        {"set with a NaN",
         [&](Box &b) { b.send("set", atoms(9, nan)); },
         channels({9, 2, 3, 4}),
         {line("set", "channel 2 left as it was")},
         {false, false, false, false, false, false}},
        // channel's value reaches the box as an integer, converted by Max as
        // it is typed (7.9 gives 7); infinities saturate, without a word.
        {"channel inf",
         [&](Box &b) { b.send("channel", atoms(3, inf)); },
         channels({1, 2, 255, 4}),
         {},
         {false, true, true, true, false, true}},
        {"channel -inf",
         [&](Box &b) { b.send("channel", atoms(3, -inf)); },
         channels({1, 2, 0, 4}),
         {},
         {false, true, true, true, false, true}},
        {"channel 7.9",
         [&](Box &b) { b.send("channel", atoms(3, 7.9)); },
         channels({1, 2, 7, 4}),
         {},
         {false, true, true, true, false, true}},
        {"setchannel -0.9",
         [&](Box &b) { b.send("setchannel", atoms(2, -0.9)); },
         channels({1, 0, 3, 4}),
         {},
         {false, false, false, false, false, false}},
        {"float -inf",
         [&](Box &b) { b.send_float(-inf); },
         channels({0, 2, 3, 4}),
         {},
         {false, true, true, true, false, true}},
    };
    for (const auto &c : cases) {
        for (std::size_t m = 0; m < std::size(modes); ++m) {
            SCOPED_TRACE(std::string(c.name) + ", mode " + std::to_string(modes[m]));
            host().reset();
            auto [box, probe] = createProbed(modes[m]);
            box->send("set", atoms(1, 2, 3, 4));
            host().clear_console();
            c.input(*box);
            EXPECT_EQ(errorTexts(), c.errors);
            const std::vector<Frame> frames = c.outputs[m] ? probe.expectOutput() : probe.expectNoOutput();
            ASSERT_EQ(frames.size(), 1u);
            EXPECT_EQ(frames[0].data, c.held);
            probe.expectNoOutput();
        }
    }
}

// The NaN line comes at most once a second per box, since arithmetic that
// makes NaN tends to make it with every frame; a NaN left unsaid leaves its
// channel as it was all the same.
TEST_F(Messages, TheNanLineComesAtMostOnceASecondPerBox) {
    const double nan = std::nan("");
    auto [box, probe] = createProbed(0);
    Box &other = createCaptured("@mode 0");
    box->send("set", atoms(50, 60, 70));
    host().clear_console();
    box->send_float(nan);
    box->send("set", atoms(nan, nan));
    host().advance(999);
    box->send_list(atoms(nan, 5, nan));
    other.send_list(atoms(1, 2, 3, 4, 5, 6, 7, 8, nan));
    host().advance(1);
    box->send("set", atoms(1, 2, nan));
    box->send_float(nan);
    EXPECT_EQ(errorTexts(), (std::vector<std::string>{
                                "float: \"nan\" is not a number, channel 1 left as it was",
                                "list: \"nan\" is not a number, channel 9 left as it was",
                                "set: \"nan\" is not a number, channel 3 left as it was",
                            }));
    const std::vector<Frame> frames = probe.expectNoOutput();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].data, channels({1, 2, 70}));
}

TEST_F(Messages, OutletMayFeedBackIntoTheSameBox) {
    // Whatever the outlet reaches may message the box from inside the bang, on
    // the thread that banged: the box must not be locked at that moment. Each
    // path that bangs is fed back once.
    auto [box, probe] = createProbed(1);
    Box *self = box;
    int reentries = 0;
    std::uint8_t value = 100;
    host().set_outlet_observer([&](const maxhost::OutletEvent &e) {
        if (e.selector != "bang") return;
        ++reentries;
        self->send("setchannel", atoms(1, ++value));
        EXPECT_EQ(atom_getlong(&self->get_attr("num_channels").at(0)), 512);
    });
    const std::pair<const char *, std::function<void()>> paths[] = {
        {"list", [&] { box->send_list(atoms(1)); }},
        {"channel", [&] { box->send("channel", atoms(2, 1)); }},
        {"bang", [&] { box->send_bang(); }},
        {"blackout", [&] { box->set_attr("blackout", atoms(0)); }},
        {"mode setter", [&] { box->set_attr("mode", atoms(3)); }},
        {"clock tick", [&] { host().advance(4000); }},
    };
    for (const auto &[name, run] : paths) {
        const int before = reentries;
        run();
        EXPECT_EQ(reentries, before + 1) << name;
        probe.expectOutput();
    }
    host().set_outlet_observer({});
    box->set_attr("mode", atoms(1));
    EXPECT_EQ(probe.expectNoOutput().at(0).data[0], value);
}

}  // namespace
}  // namespace controller_test
