// The main job as the test command runs it: the demo program plays the demo
// script in plain-output mode, and what it prints must agree with itself: the
// outputs it saw the controller make (its bangs, one printed and the others
// counted), the datagrams the box handed over, universe by universe, those the
// monitor got back, the frames the in box put out, the node the nodes box listed
// and the cell lists of qz.set-matrix.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace {

struct DemoRun {
    int status = -1;
    std::string out;
};

DemoRun runScript(const std::string& script) {
    const std::string command = std::string("'") + ZEL_DEMO + "' --plain --externals '" + ZEL_EXTERNALS_DIR +
                                "' '" + script + "' 2>&1";
    DemoRun r;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return r;
    std::array<char, 4096> buf{};
    std::size_t n = 0;
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) r.out.append(buf.data(), n);
    r.status = pclose(pipe);
    return r;
}

// Plays a script of the test's own, from a file that goes again afterwards.
DemoRun runScriptText(const std::string& name, const std::string& text) {
    const std::string script = ::testing::TempDir() + name + ".maxscript";
    {
        std::ofstream out(script);
        out << text;
    }
    DemoRun run = runScript(script);
    std::remove(script.c_str());
    return run;
}

DemoRun runDemo() {
    return runScript(ZEL_DEMO_SCRIPT);
}

struct Universe {
    long sent = -1, received = -1, breaks = -1, inFrames = -1;
    double rate = -1;
};

// "<outlet>: <kind> ..." printed once, then "<outlet>: <n> more <kind>s like this":
// how many sends of that kind the outlet made.
long sendsOfKind(const std::string& out, const std::string& outlet, const std::string& kind) {
    std::istringstream lines(out);
    std::string line;
    long total = 0;
    const std::regex more("^" + outlet + R"(: (\d+) more )" + kind + "s? like this$");
    std::smatch m;
    while (std::getline(lines, line)) {
        if (line == outlet + ": " + kind || line.rfind(outlet + ": " + kind + " ", 0) == 0) ++total;
        if (std::regex_match(line, m, more)) total += std::stol(m[1]);
    }
    return total;
}

TEST(Demo, EveryObjectDidItsPartAndTheSummaryAgreesWithItself) {
    const DemoRun run = runDemo();
    ASSERT_TRUE(WIFEXITED(run.status)) << run.out;
    ASSERT_EQ(WEXITSTATUS(run.status), 0) << run.out;
    const std::string& out = run.out;

    long outputs = -1, consoleErrors = -1, inFrames = -1, inUniverses = -1, listed = -1, cellLists = -1;
    long lineCount = 0;
    std::string nodeLine;
    std::map<int, Universe> universes;
    const std::regex outputsRe(R"(^summary: zel\.artnet\.controller ctl: (\d+) outputs$)");
    const std::regex inRe(R"(^summary: zel\.artnet\.in in: (\d+) frames of (\d+) universes$)");
    const std::regex cellsRe(
        R"(^summary: qz\.set-matrix m: (\d+) cell lists out, each lit one channel of ctl$)");
    const std::regex nodesRe(R"(^summary: zel\.artnet\.nodes nodes: listed (\d+) nodes?(: (.*))?$)");
    const std::regex universeRe(
        R"(^summary: Port-Address (\d+) \(\d+:\d+:\d+\): sent (\d+), on the wire (\d+) \(([0-9.]+)/s, (\d+) sequence breaks\); in (\d+) frames$)");
    const std::regex errorsRe(R"(^summary: console errors (\d+)$)");
    std::istringstream lines(out);
    std::string line;
    std::smatch m;
    while (std::getline(lines, line)) {
        ++lineCount;
        EXPECT_NE(line.rfind("error:", 0), 0u) << line;
        if (std::regex_match(line, m, outputsRe)) outputs = std::stol(m[1]);
        if (std::regex_match(line, m, inRe)) {
            inFrames = std::stol(m[1]);
            inUniverses = std::stol(m[2]);
        }
        if (std::regex_match(line, m, cellsRe)) cellLists = std::stol(m[1]);
        if (std::regex_match(line, m, nodesRe)) {
            listed = std::stol(m[1]);
            nodeLine = m[3];
        }
        if (std::regex_match(line, m, errorsRe)) consoleErrors = std::stol(m[1]);
        if (std::regex_match(line, m, universeRe)) {
            Universe& u = universes[std::stoi(m[1])];
            u.sent = std::stol(m[2]);
            u.received = std::stol(m[3]);
            u.rate = std::stod(m[4]);
            u.breaks = std::stol(m[5]);
            u.inFrames = std::stol(m[6]);
        }
    }
    // scripts/demo.sh adds one line per build step, four in all, and the whole run
    // fits on one screen of 40 lines.
    EXPECT_LE(lineCount, 36) << out;

    // Forced Framerate at 44 outputs a second for two seconds: well over fifty.
    EXPECT_GT(outputs, 50) << out;
    EXPECT_EQ(sendsOfKind(out, "ctl.0", "bang"), outputs)
        << "every output bangs once, and the lines count them all";
    EXPECT_EQ(consoleErrors, 0);
    ASSERT_EQ(universes.size(), 4u) << out;
    long framesPerUniverse = 0;
    for (const auto& [pa, u] : universes) {
        EXPECT_EQ(u.received, u.sent) << "port-address " << pa;
        // Every output carries the first universe; the one the box makes at creation,
        // before its @num_universes argument applies, carries only that one.
        EXPECT_EQ(u.sent, pa == 0 ? outputs : outputs - 1) << "port-address " << pa;
        EXPECT_GT(u.rate, 0.0) << "port-address " << pa;
        EXPECT_EQ(u.breaks, 0) << "port-address " << pa << ": loopback loses or reorders nothing";
        // The in box puts out the latest frame of a universe, so it may put out fewer than came.
        EXPECT_GE(u.inFrames, 1) << "port-address " << pa;
        EXPECT_LE(u.inFrames, u.received) << "port-address " << pa;
        framesPerUniverse += u.inFrames;
    }
    EXPECT_EQ(inUniverses, 4);
    EXPECT_EQ(inFrames, framesPerUniverse);
    EXPECT_EQ(sendsOfKind(out, "in.0", "list"), inFrames);
    EXPECT_EQ(sendsOfKind(out, "in.1", "int"), inFrames) << "each frame follows its Port-Address";

    // The process's own reply lists it with the controller's and the in box's Port-Addresses.
    EXPECT_EQ(listed, 1) << out;
    EXPECT_EQ(nodeLine.rfind("127.0.0.1 zel.artnet ", 0), 0u) << nodeLine;
    EXPECT_NE(nodeLine.find(" 0 1 2 3"), std::string::npos) << nodeLine;
    EXPECT_NE(out.find("nodes.0: done 1\n"), std::string::npos) << out;

    // sample.dmxp: a diagonal (16 cells) and a frame (44 cells), the first cell 1 1.
    EXPECT_EQ(cellLists, 60);
    EXPECT_EQ(sendsOfKind(out, "m.0", "list"), 60);
    EXPECT_NE(out.find("m.0: list 1 1 1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("summary: PASSED: "), std::string::npos) << out;
}

// Outputs made before the monitor started never reach it, so they are not
// counted as sent either: the summary compares only what the monitor could see.
TEST(Demo, SummaryCountsOnlyOutputsMadeWhileTheMonitorRuns) {
    const DemoRun run = runScriptText("zel_demo_late_monitor",
                                      "box ctl zel.artnet.controller @num_universes 2 @mode 0\n"
                                      "send ctl bang\n"
                                      "send ctl bang\n"
                                      "realtime on\n"
                                      "wait 300\n"  // the two outputs have come back to the engine's socket
                                      "monitor 0 2\n"
                                      "send ctl bang\n"
                                      "send ctl bang\n"
                                      "send ctl bang\n"
                                      "summary\n");
    const std::string& out = run.out;
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << out;
    EXPECT_NE(out.find("summary: zel.artnet.controller ctl: 6 outputs"), std::string::npos) << out;
    const std::regex universeRe(
        R"(^summary: Port-Address (\d+) \(\d+:\d+:\d+\): sent (\d+), on the wire (\d+) )");
    std::istringstream lines(out);
    std::string line;
    int universes = 0;
    while (std::getline(lines, line)) {
        std::smatch m;
        if (!std::regex_search(line, m, universeRe)) continue;
        ++universes;
        EXPECT_EQ(m[2], "3") << line;
        EXPECT_EQ(m[3], "3") << line;
    }
    EXPECT_EQ(universes, 2) << out;
    EXPECT_NE(out.find("summary: PASSED: "), std::string::npos) << out;
}

// The summary is a check, not a report only: a node browser that listed nothing
// (no lighting tool polled the process while it gathered) fails the run.
TEST(Demo, SummaryFailsWhenANodeBrowserListedNoNode) {
    const DemoRun run = runScriptText("zel_demo_no_node",
                                      "monitor 0 1\n"
                                      "box nodes zel.artnet.nodes @timeout 100\n"
                                      "realtime on\n"
                                      "send nodes bang\n"
                                      "await nodes done 2000\n"  // nothing answers
                                      "summary\n");
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 1) << run.out;
    EXPECT_NE(run.out.find("nodes.0: done 0\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("summary: MISMATCH nodes listed no node\n"), std::string::npos) << run.out;
}

}  // namespace
