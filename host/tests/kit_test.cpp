// The Min kit on our host: registration from the object's members, attributes,
// outlet rules, thread rules of messages and outlets, atoms as text.
#include "test_support.h"

#include <min_api.h>

#include <thread>

using hosttest::HostTest;
using namespace c74::min;
namespace mh = maxhost;

namespace {

// The object under test, built to set the kit's rules against each other. Two outlets differ in
// how they treat threads, and the messages differ in whether they may run off the main thread.
// echo and count send on the first outlet, later and queued on the second.
class kit_probe : public object<kit_probe> {
public:
    MIN_DESCRIPTION{"probe of the kit."};
    // The uneven spaces are part of the test: the list is split at the commas and trimmed to
    // "utilities", "testing" and "kit".
    MIN_TAGS{"utilities, testing ,  kit"};
    MIN_AUTHOR{"zel.artnet package"};
    MIN_RELATED{""};

    inlet<> in{this, "(anything) input"};
    // Outlets are numbered in the order of declaration, so this is 0 and the next is 1. Swapping
    // the two members would change the numbers the tests expect.
    outlet<> first{this, "first outlet"};
    // Accepts sends from any thread; those from a thread that is neither main nor scheduler are
    // queued until the main thread runs deferred work.
    outlet<thread_check::any, thread_action::fifo> second{this, "second outlet", "list"};
    attribute<numbers> values{this, "values", {1.0, 2.0}, description{"some numbers"}};

    message<threadsafe::yes> echo{this, "echo", "sends its arguments", MIN_FUNCTION{first.send(args);
    return {};
}
};  // namespace
// Not thread safe, so a call on the scheduler is put off to the main thread, arguments included.
message<threadsafe::no> later{this, "later", "main thread only", MIN_FUNCTION{second.send(args);
return {};
}
}
;
// Runs on the calling thread, unlike later, so that the outlet's own queueing is what gets tested.
message<threadsafe::yes> queued{this, "queued", "sends its arguments on the second outlet",
                                MIN_FUNCTION{second.send(args);
return {};
}
}
;
// Reports the size of the attribute as the object itself sees it, a check independent of reading
// the attribute through the host.
message<threadsafe::yes> count{this, "count", "sends the number of values",
                               MIN_FUNCTION{first.send(static_cast<int>(values.get().size()));
return {};
}
}
;
}
;

class Kit : public HostTest {
protected:
    // A static function of this name hides the base's, so it has to call HostTest's setup itself,
    // and does so before registering the class.
    static void SetUpTestSuite() {
        HostTest::SetUpTestSuite();
        // The class takes its name from the path: folders and the extension are dropped, which
        // leaves kit.probe. That is the name the tests create boxes with.
        wrap_as_max_external<kit_probe>("kit_probe", "/any/where/kit.probe.cpp", nullptr);
    }
};

TEST_F(Kit, RegistersTheClassUnderTheSourceFileName) {
    const maxhost::ClassInfo info = host().class_info("kit.probe");
    ASSERT_EQ(info.name, "kit.probe");
    EXPECT_EQ(info.name_space, "box");
    ASSERT_NE(info.message("echo"), nullptr);
    EXPECT_EQ(info.message("echo")->arg_types, std::vector<long>{A_GIMME});
    // A_CANT marks a method that the host calls but a patch cannot send as a message.
    EXPECT_EQ(info.message("assist")->arg_types, std::vector<long>{A_CANT});
    const maxhost::AttributeInfo *v = info.attribute("values");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->type, "float64");
    // The most values the attribute can hold, not the two it starts with.
    EXPECT_EQ(v->size, 65535);
    // As Min publishes an attribute: its name as label, the prototype's value as
    // default, order 0; the description only on the reference page.
    EXPECT_EQ(v->meta("label"), "values");
    EXPECT_EQ(v->meta("default"), "1. 2.");
    EXPECT_EQ(v->meta("order"), "0");
    EXPECT_EQ(v->meta("description"), "");
    EXPECT_EQ(detail::class_name_from_path("C:\\src\\qz.set-matrix.cpp"), "qz.set-matrix");
    // Only the part after the last dot is cut, so a dotted class name must be passed with its
    // source extension or it loses its own last part.
    EXPECT_EQ(detail::class_name_from_path("qz.set-matrix"), "qz");  // the last dot starts the extension

    const auto &doc = detail::doc<kit_probe>();
    EXPECT_EQ(doc.description, "probe of the kit.");
    EXPECT_EQ(doc.tags, (std::vector<std::string>{"utilities", "testing", "kit"}));
    EXPECT_EQ(doc.authors, std::vector<std::string>{"zel.artnet package"});
    EXPECT_TRUE(doc.related.empty());
}

TEST_F(Kit, AttributesTakeDefaultsBoxArgumentsAndMessages) {
    maxhost::Box &plain = make("kit.probe");
    EXPECT_EQ(maxhost::atoms_text(plain.get_attr("values")), "1. 2.");
    // Arguments after @values replace the default at creation. The integers come back as "5. 6.",
    // since the attribute stores floating point numbers.
    maxhost::Box &b = make("kit.probe @values 5 6 7.5");
    EXPECT_EQ(maxhost::atoms_text(b.get_attr("values")), "5. 6. 7.5");
    // A message with the attribute's name replaces the whole list, so the three values shrink to
    // one and count reports 1.
    b.send("values", mh::atoms(1));
    EXPECT_EQ(maxhost::atoms_text(b.get_attr("values")), "1.");
    b.send("count");
    EXPECT_EQ(texts(b), std::vector<std::string>{"list 1"});
    EXPECT_EQ(maxhost::atoms_text(plain.get_attr("values")), "1. 2.");  // per instance
}

// A numbers attribute holds at most its declared 65535 values: the first of
// a longer list are kept, the rest dropped.
TEST_F(Kit, NumbersTakeAtMostTheirDeclaredSize) {
    maxhost::Box &b = make("kit.probe");
    // Exactly the limit, one above it, and well above it.
    for (const std::size_t given : {std::size_t{65535}, std::size_t{65536}, std::size_t{70000}}) {
        mh::Atoms many;
        for (std::size_t i = 0; i < given; ++i)
            many.push_back(maxhost::make_atom(static_cast<t_atom_long>(i % 1000)));
        b.send("values", many);
        const mh::Atoms back = b.get_attr("values");
        ASSERT_EQ(back.size(), 65535u) << given << " values given";
        // The last kept value has index 65534, so it is 534. With 70000 given, the last one sent
        // is 999, so keeping the end of the list instead of the start would show here.
        EXPECT_EQ(atom_getlong(&back.back()), static_cast<t_atom_long>(65534 % 1000));
        // Empties the record so that the reply to count is the only event in each round.
        b.clear_events();
        b.send("count");
        EXPECT_EQ(texts(b), std::vector<std::string>{"list 65535"});
    }
}

TEST_F(Kit, OutletsCountInDeclarationOrderWithTheirDescriptions) {
    maxhost::Box &b = make("kit.probe");
    ASSERT_EQ(b.outlet_count(), 2u);
    EXPECT_EQ(b.outlet_type(0), "");
    EXPECT_EQ(b.outlet_type(1), "list");
    EXPECT_EQ(b.assist(ASSIST_INLET, 0), "(anything) input");
    EXPECT_EQ(b.assist(ASSIST_OUTLET, 0), "first outlet");
    EXPECT_EQ(b.assist(ASSIST_OUTLET, 1), "second outlet");
    // Sent from the main thread, so even this message runs within the call and its event can be
    // read at once.
    b.send("later", mh::atoms(3));
    EXPECT_EQ(b.events().at(0).outlet, 1u);
}

// Five messages give four events, since an echo without arguments sends nothing. A leading number
// makes the atoms a list; a leading symbol becomes the selector, as in "foo 1". An empty atom
// inside a list is kept and passed on.
TEST_F(Kit, OutletSendsListsByFirstAtomAndNothingForEmpty) {
    maxhost::Box &b = make("kit.probe");
    b.send("echo");
    b.send("echo", mh::atoms(1, 2));
    b.send("echo", mh::atoms(2.5, "x"));
    b.send("echo", mh::atoms("foo", 1));
    mh::Atoms tail = mh::atoms(1, 2);
    tail.push_back(maxhost::make_empty_atom());
    b.send("echo", tail);
    const std::vector<std::string> expected = {"list 1 2", "list 2.5 x", "foo 1", "list 1 2 <empty>"};
    EXPECT_EQ(texts(b), expected);
}

TEST_F(Kit, ThreadSafeMessagesRunAtOnceOthersOnTheMainThread) {
    maxhost::Box &b = make("kit.probe");
    // Both messages are sent on the scheduler, but only echo has run when this returns; later
    // waits for run_deferred, which returns how many calls it ran.
    host().run_on_scheduler([&] {
        b.send("echo", mh::atoms(1));
        b.send("later", mh::atoms(2));
    });
    auto events = b.events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].text(), "list 1");
    EXPECT_TRUE(events[0].on_scheduler);
    EXPECT_EQ(host().run_deferred(), 1u);
    // Read again, because the earlier copy does not grow with the box's record.
    events = b.events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].text(), "list 2");
    EXPECT_TRUE(events[1].on_main);
}

TEST_F(Kit, AFifoOutletOffTheHostThreadsDefersToTheMainThreadInOrder) {
    maxhost::Box &b = make("kit.probe");
    std::thread other([&] {
        b.send("queued", mh::atoms(5));
        b.send("queued", mh::atoms(6));
    });
    // Joined first, so an empty record means that the sends were held back and not that the thread
    // had yet to run.
    other.join();
    EXPECT_TRUE(b.events().empty());
    host().run_deferred();
    const auto events = b.events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].text(), "list 5");
    EXPECT_EQ(events[1].text(), "list 6");
    EXPECT_TRUE(events[0].on_main);
}

#ifdef NDEBUG
// Min's default outlet checks no thread in a release build: it sends where it is called.
TEST_F(Kit, TheDefaultOutletSendsAtOnceOnAnyThreadInARelease) {
    maxhost::Box &b = make("kit.probe");
    std::thread other([&] { b.send("echo", mh::atoms(5)); });
    other.join();
    const auto events = b.events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].text(), "list 5");
    // Neither flag is set, so the send took place on the plain thread itself and was not moved to
    // a host thread.
    EXPECT_FALSE(events[0].on_main || events[0].on_scheduler);
}
#endif

TEST_F(Kit, AtomsConvertAndPrintByTheKitsRules) {
    atom empty;
    EXPECT_EQ(empty.a_type, A_NOTHING);
    EXPECT_EQ(to_string(empty), "?");
    atom a;
    a = 5;
    EXPECT_EQ(a.a_type, A_LONG);
    EXPECT_EQ(to_string(a), "5");
    EXPECT_EQ(to_string(atom(-120)), "-120");
    // Floating point atoms print with six decimals, so 0.0000011 is cut to "0.000001".
    EXPECT_EQ(to_string(atom(2.5)), "2.500000");
    EXPECT_EQ(to_string(atom(0.0000011)), "0.000001");
    EXPECT_EQ(to_string(atom("name")), "name");
    EXPECT_EQ(static_cast<std::string>(atom(maxhost::make_semi_atom())), ";");
    EXPECT_EQ(static_cast<std::string>(atom(maxhost::make_comma_atom())), ",");
    maxhost::Box &b = make("kit.probe");
    t_atom o;
    atom_setobj(&o, b.object());
    // An object atom prints as the name of its class; a null object pointer is allowed and prints
    // as NULL.
    EXPECT_EQ(to_string(atom(o)), "kit.probe");
    atom_setobj(&o, nullptr);
    EXPECT_EQ(to_string(atom(o)), "NULL");
    EXPECT_EQ(static_cast<double>(atom(3)), 3.0);
    // Conversion to int drops the fraction and does not round: 3.9 gives 3.
    EXPECT_EQ(static_cast<int>(atom(3.9)), 3);
}

}  // namespace
