// The command-line host's script interpreter, driving the fixture externals.
#include "test_support.h"

#include "script.h"

#include <cstdio>
#include <fstream>
#include <sstream>

using hosttest::HostTest;

namespace {

class Script : public HostTest {
protected:
    std::vector<std::string> play(const std::string &script, int *errors = nullptr) {
        std::ostringstream out;
        {
            maxhost::cli::ScriptRunner::Options options;
            options.externals_dirs.push_back(ZEL_HOST_FIXTURES_DIR);
            maxhost::cli::ScriptRunner runner(host(), options, out);
            std::istringstream in(script);
            const int n = runner.run(in, "test", ::testing::TempDir());
            if (errors) *errors = n;
        }
        std::vector<std::string> lines;
        std::istringstream split(out.str());
        for (std::string l; std::getline(split, l);) lines.push_back(l);
        return lines;
    }
};

TEST_F(Script, PrintsOutletSendsConsoleLinesAndAttributes) {
    int errors = -1;
    const auto lines = play(
        "# a comment, then a blank line\n"
        "\n"
        "box a fx.probe @al 12\n"
        "box b fx.floatonly\n"
        "connect a 0 b\n"
        "send a 3\n"
        "send a err foo\n"
        "attr a f64 100\n"
        "get a f64\n"
        "get a al\n"
        "send b bang\n"
        "print done\n",
        &errors);
    EXPECT_EQ(errors, 0);
    const std::vector<std::string> expected = {"a.2: created 2 0",
                                               "a.0: int 3",
                                               "b.0: float 3.",
                                               "error: fx.probe: foo is not a valid IP address",
                                               "a.f64 = 44.",
                                               "a.al = 12",
                                               "error: fx.floatonly: doesn't understand \"bang\"",
                                               "done"};
    EXPECT_EQ(lines, expected);
}

TEST_F(Script, TimeCommandsFireClocksInOrder) {
    const auto lines = play(
        "box a fx.probe\n"
        "send a arm 20\n"
        "send a arm2 5\n"
        "advance 10\n"
        "print between\n"
        "wait 10\n"
        "free a\n"
        "advance 100\n");
    const std::vector<std::string> expected = {"a.2: created 0 0", "a.2: fired clk2 5. 1", "between",
                                               "a.2: fired clk 20. 1"};
    EXPECT_EQ(lines, expected);
    EXPECT_TRUE(host().boxes().empty());
}

TEST_F(Script, AwaitLetsTimePassUntilTheBoxSendsOrTheLimit) {
    int errors = -1;
    const auto lines = play(
        "box a fx.probe\n"
        "send a arm 20\n"
        "await a fired 100\n"
        "print after the clock\n"
        "await a fired 30\n"  // sends made before the command do not count
        "print after the limit\n",
        &errors);
    EXPECT_EQ(errors, 1);
    const std::vector<std::string> expected = {"a.2: created 0 0", "a.2: fired clk 20. 1", "after the clock",
                                               "test:5: no fired from a within 30 ms", "after the limit"};
    EXPECT_EQ(lines, expected);
}

TEST_F(Script, PatchesArePlayedBoxesNamedAfterThePatch) {
    const std::string file = ::testing::TempDir() + "/cli_test_patch.maxpat";
    {
        std::ofstream f(file);
        f << R"({"patcher": {"boxes": [
  {"box": {"id": "obj-1", "maxclass": "message", "text": "3", "varname": "three", "numinlets": 2, "numoutlets": 1}},
  {"box": {"id": "obj-2", "maxclass": "newobj", "text": "fx.probe", "varname": "probe", "numinlets": 1, "numoutlets": 3}},
  {"box": {"id": "obj-3", "maxclass": "newobj", "text": "print got", "numinlets": 1, "numoutlets": 0}},
  {"box": {"id": "obj-4", "maxclass": "message", "text": "", "varname": "last", "numinlets": 2, "numoutlets": 1}}],
 "lines": [
  {"patchline": {"source": ["obj-1", 0], "destination": ["obj-2", 0]}},
  {"patchline": {"source": ["obj-2", 0], "destination": ["obj-3", 0]}},
  {"patchline": {"source": ["obj-2", 0], "destination": ["obj-4", 1]}}]}})";
    }
    int errors = -1;
    const auto lines = play(
        "patch p cli_test_patch.maxpat\n"
        "click p three\n"
        "show p last\n"
        "patch q no_such_patch.maxpat\n"
        "click nobody three\n",
        &errors);
    std::remove(file.c_str());
    EXPECT_EQ(errors, 2);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "p/probe.2: created 0 0");
    EXPECT_EQ(lines[1], "p/probe.0: int 3");
    EXPECT_EQ(lines[2], "console: got: 3") << "the print object's line, after the send it shows";
    EXPECT_EQ(lines[3], "p/last shows 3");
    EXPECT_EQ(lines[4].rfind("test:4: ", 0), 0u) << lines[4];
    EXPECT_EQ(lines[5], "test:5: no patch named nobody");
}

TEST_F(Script, CollSendsEveryLineOfAFileWithItsIndex) {
    const std::string file = ::testing::TempDir() + "/cli_test_lines.txt";
    {
        std::ofstream f(file);
        f << "first line\n\nsecond\r\n";
    }
    const auto lines = play("box a fx.probe\ncoll a cli_test_lines.txt\n");
    std::remove(file.c_str());
    const std::vector<std::string> expected = {"a.2: created 0 0", "a.0: list 1 \"first line\"",
                                               "a.0: list 2 second"};
    EXPECT_EQ(lines, expected);
}

TEST_F(Script, ErrorsAreCountedWithTheirLineAndTheScriptGoesOn) {
    int errors = 0;
    const auto lines = play(
        "bogus 1\n"
        "box x no.such.class\n"
        "send nobody bang\n"
        "advance soon\n"
        "connect a 0\n"
        "box a fx.probe\n"
        "connect a 7 a\n"
        "get a nope\n",
        &errors);
    EXPECT_EQ(errors, 7);
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], "test:1: unknown command bogus");
    EXPECT_EQ(lines[1].rfind("test:2: no.such.class: no external found", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2], "test:3: no box named nobody");
    EXPECT_EQ(lines[3], "test:4: expected milliseconds, got soon");
    EXPECT_EQ(lines[4], "test:5: usage: connect <name> <outlet> <name>");
    EXPECT_EQ(lines[5], "a.2: created 0 0");
    EXPECT_EQ(lines[6], "test:7: no outlet 7 on a");
    EXPECT_EQ(lines[7], "test:8: a has no attribute nope");
}

TEST_F(Script, BoxesLoadTheirClassFromTheExternalsFolder) {
    int errors = -1;
    const auto lines = play("box m fx.mainonly\n", &errors);
    // Found and loaded by file name; the box itself fails, as the class has no creator.
    EXPECT_TRUE(host().has_class("fx.mainonly"));
    EXPECT_EQ(errors, 1);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "test:1: fx.mainonly: class has no creator");
}

}  // namespace
