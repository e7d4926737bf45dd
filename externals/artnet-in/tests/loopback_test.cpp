// A controller and an in box in one patch: the controller's default
// destination, 127.0.0.1, comes back to the engine's own socket, so the in box
// receives what the controller sends without any network.

#include "in_test_support.h"

namespace in_test {
namespace {

class Loopback : public InTest {};

TEST_F(Loopback, WhatAControllerSendsComesOutOfAnInBoxInTheSamePatch) {
    Box &in = create("zel.artnet.in @num_universes 2");
    Box &controller = create("zel.artnet.controller @num_universes 2 @mode 1");
    Atoms list;
    for (int i = 0; i < 1024; ++i) list.push_back(maxhost::make_atom(i % 256 == 0 ? 1 : i % 251));
    controller.send_list(list);
    // What the controller's creation and attribute setting sent comes first.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    auto arrived = [&] {
        int found = 0;
        const std::vector<Output> out = outputs(in);
        for (std::size_t u = 0; u < 2; ++u) {
            std::vector<t_atom_long> expected;
            for (int i = 0; i < 512; ++i)
                expected.push_back(atom_getlong(&list[u * 512 + static_cast<std::size_t>(i)]));
            for (const Output &o : out) {
                if (o.portAddress == static_cast<t_atom_long>(u) && o.values == expected) {
                    ++found;
                    break;
                }
            }
        }
        return found == 2;
    };
    while (!arrived()) {
        ASSERT_LT(std::chrono::steady_clock::now(), end) << "the controller's frames did not come back";
        host().wait_for_main_work(2);
        host().run_deferred();
    }
    EXPECT_EQ(infoTexts(in), std::vector<std::string>({"source 127.0.0.1 0", "source 127.0.0.1 1"}));
}

// Max makes a new box whenever a box's text is edited. The new controller goes
// on from the Sequence its predecessor sent, so the in box, which sees one
// sender (the process's socket), takes its very first output.
TEST_F(Loopback, AControllerFreedAndMadeAgainMidStreamLosesNoList) {
    Box &in = create("zel.artnet.in");
    std::vector<std::vector<t_atom_long>> sent;
    t_atom_long datagrams = 0;
    for (int generation = 0; generation < 3; ++generation) {
        SCOPED_TRACE(generation);
        Box &controller = create("zel.artnet.controller @mode 1 @num_channels 4");
        // Its creation output (mode "Automatic" until the arguments apply: 512
        // zeros) comes first.
        receiveAndDeliver(in, ++datagrams);
        // Fewer outputs than the in box's window of 20: a controller that
        // started again at 1 would be behind the last one, and dropped.
        for (int i = 0; i < 10; ++i) {
            const t_atom_long v = generation * 64 + i + 1;
            controller.send_list(maxhost::atoms(v, v, v, v));
            sent.push_back({v, v, v, v});
            receiveAndDeliver(in, ++datagrams);
        }
        host().free_box(&controller);
    }
    std::vector<std::vector<t_atom_long>> got;
    for (const Output &o : outputs(in)) {
        if (o.values.size() == 4 && o.values[0] != 0) got.push_back(o.values);
    }
    EXPECT_EQ(got, sent);
    EXPECT_EQ(stats(in).outOfOrder, 0);
}

}  // namespace
}  // namespace in_test
