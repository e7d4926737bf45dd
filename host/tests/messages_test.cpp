// Message delivery with Max's rules, outlets and box-to-box connections.
#include "test_support.h"

using hosttest::HostTest;
using maxhost::atoms;
using maxhost::Atoms;

namespace {

// One row of the table: a message typed to a new box and the single event, or none, that it must
// cause.
struct Delivery {
    const char *box;       // class the message goes to
    const char *message;   // message box text
    bool taken;            // whether something took it
    const char *expected;  // the one event it causes ("" for none)
    // Not looked at in rows that expect no event.
    int outlet;            // where that event appears
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in Delivery's namespace.
// Without it a failing row would be printed as raw bytes.
void PrintTo(const Delivery &d, std::ostream *os) {
    *os << d.box << " <- " << d.message;
}

class Messages : public HostTest, public ::testing::WithParamInterface<Delivery> {};

TEST_P(Messages, FollowMaxConversionRules) {
    const Delivery d = GetParam();
    maxhost::Box &b = make(d.box);
    // fx.probe sends an event while it is created, which would otherwise count as the result of
    // the message.
    b.clear_events();
    EXPECT_EQ(b.send_text(d.message), d.taken);
    const auto events = b.events();
    if (std::string(d.expected).empty()) {
        // The text after << is evaluated only when the check fails, and then there is at least one
        // event for front() to return.
        EXPECT_TRUE(events.empty()) << events.front().text();
    } else {
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].text(), d.expected);
        EXPECT_EQ(events[0].outlet, static_cast<std::size_t>(d.outlet));
    }
}

// Floats are cut toward zero: -2.7 becomes int -2, and "pair 1.9 -2.9" becomes "pair 1 -2". "mixed
// 1 foo" lacks its last argument and gets 0 for it, while "pair 1" is refused because its second
// has no default. fx.probe does have an assist method, but a typed "assist" does not reach it and
// goes to "anything" on outlet 1.
INSTANTIATE_TEST_SUITE_P(
    Table, Messages,
    ::testing::Values(
        // exact methods
        Delivery{"fx.probe", "bang", true, "bang", 0}, Delivery{"fx.probe", "5", true, "int 5", 0},
        Delivery{"fx.probe", "1 2.5 foo", true, "list 1 2.5 foo", 0},
        Delivery{"fx.probe", "list 7", true, "list 7", 0},
        // a float to a box with only "int" is truncated; an int to a "float"-only box converted
        Delivery{"fx.probe", "2.7", true, "int 2", 0}, Delivery{"fx.probe", "-2.7", true, "int -2", 0},
        Delivery{"fx.floatonly", "3", true, "float 3.", 0},
        Delivery{"fx.floatonly", "2.5", true, "float 2.5", 0},
        // a one-number list goes to "int"/"float" when the box has no "list"
        Delivery{"fx.floatonly", "list 7", true, "float 7.", 0},
        Delivery{"fx.floatonly", "bang", false, "", 0}, Delivery{"fx.floatonly", "1 2", false, "", 0},
        // typed arguments: converted, defaulted, surplus dropped, missing or wrong refused
        Delivery{"fx.probe", "pair 1 2", true, "pair 1 2", 1},
        Delivery{"fx.probe", "pair 1.9 -2.9", true, "pair 1 -2", 1},
        Delivery{"fx.probe", "pair 1 2 3", true, "pair 1 2", 1}, Delivery{"fx.probe", "pair 1", false, "", 0},
        Delivery{"fx.probe", "pair a 2", false, "", 0},
        Delivery{"fx.probe", "mixed 1 foo", true, "mixed 1. foo 0", 1},
        Delivery{"fx.probe", "mixed 2.5 foo 7", true, "mixed 2.5 foo 7", 1},
        Delivery{"fx.probe", "mixed foo 1", false, "", 0},
        // anything else goes to "anything" with its selector
        Delivery{"fx.probe", "hello 1 2", true, "hello 1 2", 1},
        Delivery{"fx.probe", "assist", true, "assist", 1}));

// A box that sends for hours keeps only its most recent sends; the count
// goes on. The default keeps a bounded number too.
TEST_F(HostTest, OutletRecordKeepsTheMostRecentSendsUpToTheLimit) {
    maxhost::Host &host = maxhost::Host::instance();
    ASSERT_GT(host.event_limit(), 0u);
    // The loop below sends more events than the limit, so the default has to be small enough to
    // fill in a test.
    ASSERT_LT(host.event_limit(), std::size_t{1} << 20);
    maxhost::Box &b = make("fx.probe");
    b.clear_events();
    const std::size_t limit = host.event_limit();
    // Sends 0 to limit + 4. The first five, 0 to 4, are pushed out, so the oldest event kept is
    // "int 5".
    for (std::size_t i = 0; i < limit + 5; ++i) b.send("int", atoms(static_cast<t_atom_long>(i)));
    std::vector<maxhost::OutletEvent> events = b.events();
    ASSERT_EQ(events.size(), limit);
    // The count includes the events that were dropped.
    EXPECT_EQ(b.event_count(), limit + 5);
    EXPECT_EQ(events.front().text(), "int 5");
    EXPECT_EQ(events.back().text(), "int " + std::to_string(limit + 4));

    // A lower limit also applies to a box whose record is already longer: after one more send,
    // three events remain and the newest is last.
    host.set_event_limit(3);
    b.send("int", atoms(-1));
    events = b.events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[2].text(), "int -1");
    b.clear_events();
    EXPECT_EQ(b.event_count(), 0u);
    // The host is a single instance shared by the tests, so a limit of 3 would carry over to those
    // that follow.
    host.set_event_limit(maxhost::Host::default_event_limit);
}

// Two kinds of refusal: no method for the selector, or a method whose arguments do not fit. The
// second covers both too few arguments and a symbol where a number is needed.
TEST_F(HostTest, RefusedMessagesNameTheClassOnTheConsole) {
    maxhost::Box &f = make("fx.floatonly");
    maxhost::Box &p = make("fx.probe");
    f.send("bang");
    p.send("pair", atoms(1));
    p.send("pair", atoms("x", 2));
    const std::vector<std::string> expected = {"fx.floatonly: doesn't understand \"bang\"",
                                               "fx.probe: bad arguments for message \"pair\"",
                                               "fx.probe: bad arguments for message \"pair\""};
    EXPECT_EQ(console_lines(), expected);
    for (const auto &l : host().console()) EXPECT_EQ(l.kind, maxhost::ConsoleLine::Kind::error);
}

TEST_F(HostTest, AttributeNamesAreMessagesThatSetThem) {
    maxhost::Box &b = make("fx.probe");
    EXPECT_TRUE(b.send("al", atoms(15)));
    EXPECT_TRUE(maxhost::atoms_equal(b.get_attr("al"), atoms(15)));
    // The attribute is clipped to 20 at the top, so 99 is taken and stored as 20; the message
    // still counts as accepted.
    EXPECT_TRUE(b.send("al", atoms(99)));  // the clip filter is on this path as well
    EXPECT_TRUE(maxhost::atoms_equal(b.get_attr("al"), atoms(20)));
    // Not settable from a patch.
    EXPECT_FALSE(b.send("ro", atoms(3)));
    EXPECT_EQ(b.set_attr("ro", atoms(3)), MAX_ERR_GENERIC);
    EXPECT_TRUE(maxhost::atoms_equal(b.get_attr("ro"), atoms(0)));
    b.send("setdirect", atoms("ro", 3));  // object_attr_setlong from the external itself
    EXPECT_TRUE(maxhost::atoms_equal(b.get_attr("ro"), atoms(3)));
}

TEST_F(HostTest, OutletsAreNumberedLeftToRightAndKeepTheirTypes) {
    maxhost::Box &b = make("fx.probe");
    ASSERT_EQ(b.outlet_count(), 3u);
    EXPECT_EQ(b.outlet_type(0), "int");
    EXPECT_EQ(b.outlet_type(1), "anything");
    EXPECT_EQ(b.outlet_type(2), "");
    EXPECT_EQ(b.assist(ASSIST_INLET, 0), "inlet 0");
    EXPECT_EQ(b.assist(ASSIST_OUTLET, 2), "outlet 2");
    EXPECT_EQ(make("fx.floatonly").assist(ASSIST_INLET, 0), "");
}

// The record is not cleared after creation here, so the event sent while the box was being made
// comes first.
TEST_F(HostTest, EventsKeepEverySendInOrderFromCreationOn) {
    maxhost::Box &b = make("fx.probe 1 2", "p");
    b.send_bang();
    b.send_int(4);
    b.send("zap", atoms(1.5));
    b.send_list(atoms(1, 2));
    const std::vector<std::string> expected = {"created 2 2", "bang", "int 4", "zap 1.5", "list 1 2"};
    EXPECT_EQ(texts(b), expected);
    for (const auto &e : b.events()) {
        EXPECT_EQ(e.box, "p");
        EXPECT_TRUE(e.on_main);
        EXPECT_FALSE(e.on_scheduler);
    }
    b.clear_events();
    EXPECT_TRUE(b.events().empty());
}

// Each send is delivered all the way down before the sender goes on: 3 passes from a to b and then
// to c, where it arrives as a float. The observer sees a send before the events it causes further
// on.
TEST_F(HostTest, ConnectedBoxesReceiveDepthFirstAndTheObserverSeesAll) {
    maxhost::Box &a = make("fx.probe", "a");
    maxhost::Box &b = make("fx.probe", "b");
    maxhost::Box &c = make("fx.floatonly", "c");
    a.connect(0, b);
    b.connect(0, c);
    a.connect(1, c);  // "anything" reaching a float-only box: refused there, logged
    std::vector<std::string> seen;
    host().set_outlet_observer(
        [&](const maxhost::OutletEvent &e) { seen.push_back(e.box + " " + e.text()); });
    a.send_int(3);
    // c refuses pair, so it sends nothing and the observer sees only a's event; the refusal
    // appears on the console.
    a.send("pair", atoms(1, 2));
    const std::vector<std::string> expected = {"a int 3", "b int 3", "c float 3.", "a pair 1 2"};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(console_lines(), std::vector<std::string>{"fx.floatonly: doesn't understand \"pair\""});

    // Cuts just this connection. c falls silent as well, because ints reached it only through b.
    a.disconnect(0, b);
    seen.clear();
    a.send_int(4);
    EXPECT_EQ(seen, std::vector<std::string>{"a int 4"});
}

// The host must remove a's connection along with b, or the next int from a would be delivered to a
// freed box.
TEST_F(HostTest, FreeingABoxCutsItsConnections) {
    maxhost::Box &a = make("fx.probe", "a");
    maxhost::Box *b = &make("fx.probe", "b");
    a.connect(0, *b);
    host().free_box(b);
    EXPECT_EQ(host().find_box("b"), nullptr);
    a.send_int(1);
    EXPECT_EQ(texts(a, 0), std::vector<std::string>{"int 1"});
    EXPECT_EQ(host().boxes().size(), 1u);
}

TEST_F(HostTest, AFeedbackLoopStopsWithAStackOverflowLine) {
    maxhost::Box &a = make("fx.probe", "a");
    // Outlet 0 feeds the box's own inlet, so each int causes another. The host has to end the
    // recursion itself and log it; otherwise the real stack would run out and end the process.
    a.connect(0, a);
    a.send_int(1);
    const auto lines = console_lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "stack overflow");
}

TEST_F(HostTest, BoxCreationFailuresSayWhy) {
    std::string error;
    EXPECT_EQ(host().create("no.such.class 1", "", &error), nullptr);
    EXPECT_EQ(error, "no.such.class: No such object");
    EXPECT_EQ(host().create("", "", &error), nullptr);
    // The first atom has to be a class name, so a box text that starts with a number makes no box,
    // even with a known class after it.
    EXPECT_EQ(host().create("12 fx.probe", "", &error), nullptr);
    // Names identify boxes, as find_box relies on, so a second box with the same name is refused.
    make("fx.probe", "same");
    EXPECT_EQ(host().create("fx.probe", "same", &error), nullptr);
    EXPECT_NE(error.find("exists"), std::string::npos);
}

}  // namespace
