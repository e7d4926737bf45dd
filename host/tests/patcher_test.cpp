// The patch player: patcher files read as Max writes them, messages carried along
// the cords into host boxes and out of them, and the models of Max's own objects
// behaving as their reference pages say, case by case.
#include "test_support.h"

#include <maxhost/patcher.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>

using hosttest::HostTest;
using maxhost::patcher::Message;
using maxhost::patcher::PatchBox;
using maxhost::patcher::PatchFile;
using maxhost::patcher::PatchLine;
using maxhost::patcher::Player;

namespace {

PatchBox object(const std::string &id, const std::string &text, int inlets, int outlets) {
    PatchBox b;
    b.id = id;
    b.maxclass = "newobj";
    b.text = text;
    b.numinlets = inlets;
    b.numoutlets = outlets;
    return b;
}

PatchBox ui(const std::string &id, const std::string &maxclass, const std::string &text = "") {
    PatchBox b;
    b.id = id;
    b.maxclass = maxclass;
    b.text = text;
    b.numinlets = 2;
    b.numoutlets = 3;
    return b;
}

class Patcher : public HostTest {
protected:
    void TearDown() override {
        player.reset();
        HostTest::TearDown();
    }
    Player &play(const PatchFile &patch) {
        player = std::make_unique<Player>(host(), patch);
        EXPECT_TRUE(player->ok()) << player->error();
        return *player;
    }
    std::unique_ptr<Player> player;
};

// One object under test, "x"; each of its outlets k goes through "prepend k" into
// one print, so that the print's lines show which outlet sent what, in order.
struct Case {
    std::string object;
    int inlets, outlets;
    std::vector<std::pair<int, std::string>> inputs;  // inlet, message-box text
    std::string printed;
};

TEST_F(Patcher, MaxObjectsSendWhatTheirReferenceSays) {
    const std::vector<Case> cases = {
        {"route node done",
         2,
         3,
         {{0, "node 1.2.3.4 a"}, {0, "done 3"}, {0, "done"}, {0, "other 1"}},
         "0 1.2.3.4 a\n1 3\n1 bang\n2 other 1\n"},
        {"prepend set",
         1,
         1,
         {{0, "1 2"}, {0, "bang"}, {0, "append x"}},
         "0 set 1 2\n0 set bang\n0 set append x\n"},
        {"zl rot 2",
         2,
         2,
         {{0, "1 2 3 4 5 6"}, {1, "-1"}, {0, "1 2 3 4 5 6"}},
         "0 5 6 1 2 3 4\n0 2 3 4 5 6 1\n"},
        {"zl slice 2", 2, 2, {{0, "1 2 3 4"}, {0, "1"}}, "1 3 4\n0 1 2\n0 1\n"},
        {"zl reg", 2, 2, {{1, "7 8"}, {0, "bang"}, {0, "9"}, {0, "bang"}}, "0 7 8\n0 9\n0 9\n"},
        {"t b i b", 1, 3, {{0, "5"}}, "2 bang\n1 5\n0 bang\n"},
        {"unpack 0 0 0", 1, 3, {{0, "7 8 9"}}, "2 9\n1 8\n0 7\n"},
        {"pack 0 255", 2, 1, {{0, "4"}, {1, "9"}, {0, "bang"}}, "0 4 255\n0 4 9\n"},
        {"+ 3", 2, 1, {{0, "4"}, {1, "10"}, {0, "1"}}, "0 7\n0 11\n"},
        {"- 1", 2, 1, {{0, "4"}}, "0 3\n"},
        {"* 16", 2, 1, {{0, "3"}}, "0 48\n"},
    };
    for (const Case &c : cases) {
        host().reset();
        PatchFile patch;
        patch.boxes.push_back(object("x", c.object, c.inlets, c.outlets));
        patch.boxes.push_back(object("log", "print out", 1, 0));
        for (int k = 0; k < c.outlets; ++k) {
            const std::string id = "p" + std::to_string(k);
            patch.boxes.push_back(object(id, "prepend " + std::to_string(k), 1, 1));
            patch.lines.push_back({"x", k, id, 0});
            patch.lines.push_back({id, 0, "log", 0});
        }
        Player &p = play(patch);
        for (const auto &[inlet, text] : c.inputs)
            p.input("x", inlet, Message::parse(maxhost::parse_atoms(text)));
        std::string expected;
        for (std::size_t at = 0, next; at < c.printed.size(); at = next + 1) {
            next = c.printed.find('\n', at);
            expected += "out: " + c.printed.substr(at, next - at) + "\n";
        }
        EXPECT_EQ(p.shown("log"), expected) << c.object;
        player.reset();
    }
}

TEST_F(Patcher, DisplaysShowWhatReachesThem) {
    PatchFile patch;
    patch.boxes.push_back(ui("m", "message", "$1 x"));
    patch.boxes.push_back(ui("shown", "message"));
    patch.boxes.push_back(ui("menu", "umenu"));
    patch.boxes.push_back(ui("n", "number"));
    patch.boxes.push_back(ui("t", "toggle"));
    patch.boxes.push_back(object("log", "print", 1, 0));
    patch.lines = {{"m", 0, "shown", 1}, {"menu", 1, "log", 0}, {"t", 0, "n", 0}};
    Player &p = play(patch);
    p.input("m", 0, Message::parse(maxhost::atoms(5)));
    EXPECT_EQ(p.shown("shown"), "5 x") << "a message box's right inlet sets its content";
    EXPECT_EQ(p.shown("m"), "$1 x");
    p.input("menu", 0, Message::parse(maxhost::parse_atoms("append 1.2.3.4 a")));
    p.input("menu", 0, Message::parse(maxhost::parse_atoms("append 5.6.7.8 b")));
    EXPECT_EQ(p.shown("menu"), "1.2.3.4 a\n5.6.7.8 b\n");
    p.input("menu", 0, Message::parse(maxhost::atoms(1)));
    EXPECT_EQ(p.shown("log"), "print: 5.6.7.8 b\n") << "choosing an item sends its text";
    p.click("t");
    EXPECT_EQ(p.shown("t"), "1");
    EXPECT_EQ(p.shown("n"), "1");
    p.click("t");
    EXPECT_EQ(p.shown("n"), "0");
}

TEST_F(Patcher, MessagesReachHostBoxesAndTheirSendsGoOn) {
    PatchFile patch;
    patch.boxes.push_back(ui("m", "message", "3"));
    patch.boxes.push_back(object("probe", "fx.probe", 1, 3));
    patch.boxes.push_back(object("log", "print", 1, 0));
    patch.lines = {{"m", 0, "probe", 0}, {"probe", 0, "log", 0}};
    Player &p = play(patch);
    ASSERT_NE(p.box("probe"), nullptr);
    p.click("m");
    EXPECT_EQ(texts(*p.box("probe"), 0), std::vector<std::string>({"int 3"}));
    EXPECT_EQ(p.shown("log"), "print: 3\n");
}

TEST_F(Patcher, MetroBangsAtOnceAndThenEveryPeriodUntilStopped) {
    PatchFile patch;
    patch.boxes.push_back(ui("t", "toggle"));
    patch.boxes.push_back(object("metro", "metro 100", 2, 1));
    patch.boxes.push_back(ui("b", "button"));
    patch.lines = {{"t", 0, "metro", 0}, {"metro", 0, "b", 0}};
    Player &p = play(patch);
    p.click("t");
    EXPECT_EQ(p.shown("b"), "1");
    host().advance(250);
    EXPECT_EQ(p.shown("b"), "3") << "at 0, 100 and 200 ms";
    p.click("t");
    host().advance(500);
    EXPECT_EQ(p.shown("b"), "3");
}

TEST_F(Patcher, UnknownObjectsAndMissingFilesAreNamed) {
    PatchFile patch;
    patch.boxes.push_back(object("a", "no.such.object 1", 1, 1));
    Player unknown(host(), patch);
    EXPECT_NE(unknown.error().find("no.such.object"), std::string::npos) << unknown.error();
    PatchFile coll;
    coll.path = ::testing::TempDir() + "patch.maxpat";
    coll.boxes.push_back(object("c", "coll missing-file.txt", 1, 4));
    Player missing(host(), coll);
    EXPECT_NE(missing.error().find("cannot read"), std::string::npos) << missing.error();
}

TEST_F(Patcher, FilesThatAreNoPatchOrHaveLooseCordsAreRefused) {
    const std::string file = ::testing::TempDir() + "patcher_test.maxpat";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"{ \"patcher\": ", "not JSON"},
        {"{ \"boxes\": [] }", "not a Max patcher"},
        {R"({"patcher": {"boxes": [{"box": {"id": "obj-1", "maxclass": "message", "text": "1",
             "numinlets": 2, "numoutlets": 1}}],
           "lines": [{"patchline": {"source": ["obj-1", 1], "destination": ["obj-1", 0]}}]}})",
         "no such outlet or inlet"},
    };
    for (const auto &[text, why] : cases) {
        {
            std::ofstream out(file);
            out << text;
        }
        try {
            PatchFile::read(file);
            ADD_FAILURE() << "read: " << text;
        } catch (const std::runtime_error &e) {
            EXPECT_NE(std::string(e.what()).find(why), std::string::npos) << e.what();
        }
    }
    std::remove(file.c_str());
}

}  // namespace
