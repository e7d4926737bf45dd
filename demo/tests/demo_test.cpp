// The main job as the test command runs it: the demo program plays the demo
// script in plain-output mode, and what it prints must agree with itself: the
// outputs it saw the box make (its bangs, counted on one line), the datagrams the
// box handed over, universe by universe, and the datagrams the monitor got back.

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

DemoRun runDemo() {
    return runScript(ZEL_DEMO_SCRIPT);
}

struct Universe {
    long sent = -1, received = -1, breaks = -1;
    double rate = -1;
};

TEST(Demo, SummaryAgreesWithWhatTheBoxSentAndTheMonitorReceived) {
    const DemoRun run = runDemo();
    ASSERT_TRUE(WIFEXITED(run.status)) << run.out;
    ASSERT_EQ(WEXITSTATUS(run.status), 0) << run.out;
    const std::string& out = run.out;

    long bangs = -1, bangLineCount = 0, monitorLines = 0, outputs = -1, consoleErrors = -1;
    std::map<int, Universe> universes;
    const std::regex outputsRe(R"(^summary: box ctl \(zel\.artnet\.controller\): (\d+) outputs$)");
    const std::regex universeRe(
        R"(^summary: port-address (\d+) \(\d+:\d+:\d+\): sent (\d+) datagrams (\d+) rate ([0-9.]+)/s sequence-breaks (\d+)$)");
    const std::regex errorsRe(R"(^summary: console errors (\d+)$)");
    const std::regex bangsRe(R"(^ctl\.0: (\d+) bangs$)");
    std::istringstream lines(out);
    std::string line;
    std::smatch m;
    while (std::getline(lines, line)) {
        if (line.rfind("ctl.0: bang", 0) == 0) ++bangLineCount;
        if (std::regex_match(line, m, bangsRe)) bangs = std::stol(m[1]);
        if (line.rfind("monitor ", 0) == 0 && line.find(" port-address ") != std::string::npos)
            ++monitorLines;
        EXPECT_NE(line.rfind("error:", 0), 0u) << line;
        if (std::regex_match(line, m, outputsRe)) outputs = std::stol(m[1]);
        if (std::regex_match(line, m, errorsRe)) consoleErrors = std::stol(m[1]);
        if (std::regex_match(line, m, universeRe)) {
            Universe& u = universes[std::stoi(m[1])];
            u.sent = std::stol(m[2]);
            u.received = std::stol(m[3]);
            u.rate = std::stod(m[4]);
            u.breaks = std::stol(m[5]);
        }
    }

    // Forced Framerate at 44 outputs a second for four seconds: well over a hundred.
    EXPECT_GT(outputs, 100) << out;
    EXPECT_EQ(outputs, bangs) << "every output bangs once, and the bangs line counts them all";
    EXPECT_EQ(bangLineCount, 0) << "the bangs are summarised, not printed one by one";
    EXPECT_EQ(consoleErrors, 0);
    EXPECT_GT(monitorLines, 0) << "the monitor printed no plain lines";
    ASSERT_EQ(universes.size(), 4u) << out;
    for (const auto& [pa, u] : universes) {
        EXPECT_EQ(u.received, u.sent) << "port-address " << pa;
        // Every output carries the first universe; the one the box makes at creation,
        // before its @num_universes argument applies, carries only that one.
        if (pa == 0) {
            EXPECT_EQ(u.sent, outputs);
        } else {
            EXPECT_EQ(u.sent, outputs - 1) << "port-address " << pa;
        }
        EXPECT_GT(u.rate, 0.0) << "port-address " << pa;
        EXPECT_EQ(u.breaks, 0) << "port-address " << pa << ": loopback loses or reorders nothing";
    }
    EXPECT_NE(out.find("summary: every universe received what was sent"), std::string::npos);

    // The qz.set-matrix part: the typed line switches on cells 1 1, 16 1 and 2 2.
    const std::string first = "m.0: list 1 1 1\nm.0: list 16 1 1\nm.0: list 2 2 1\n";
    EXPECT_NE(out.find(first), std::string::npos) << out.substr(0, 2000);
}

// Outputs made before the monitor started never reach it, so they are not
// counted as sent either: the summary compares only what the monitor could see.
TEST(Demo, SummaryCountsOnlyOutputsMadeWhileTheMonitorRuns) {
    const std::string script = ::testing::TempDir() + "zel_demo_late_monitor.maxscript";
    {
        std::ofstream out(script);
        out << "box ctl zel.artnet.controller @num_universes 2 @mode 0\n"
               "send ctl bang\n"
               "send ctl bang\n"
               "realtime on\n"
               "wait 300\n"  // the two outputs have come back to the engine's socket
               "monitor 0 2\n"
               "send ctl bang\n"
               "send ctl bang\n"
               "send ctl bang\n"
               "summary\n";
    }
    const DemoRun run = runScript(script);
    std::remove(script.c_str());
    const std::string& out = run.out;
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << out;
    EXPECT_NE(out.find("summary: box ctl (zel.artnet.controller): 6 outputs"), std::string::npos) << out;
    const std::regex universeRe(
        R"(^summary: port-address (\d+) \(\d+:\d+:\d+\): sent (\d+) datagrams (\d+) )");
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
    EXPECT_NE(out.find("summary: every universe received what was sent"), std::string::npos) << out;
}

}  // namespace
