// Whichever box starts the engine says on the console, posted on itself, that
// another program has UDP 6454 bound beside the engine's socket; the boxes
// that join that engine after it say nothing. (What counts as another program
// the controller's tests check.)

#include "nodes_test_support.h"

#include "artnet/testing/port_sharer.h"

#include <utility>

namespace nodes_test {
namespace {

class PortSharing : public NodesTest {};

TEST_F(PortSharing, TheBoxThatStartsTheEngineSaysSoAndNoOtherDoes) {
    const std::string sharedLine =
        "UDP port 6454 is shared with another program: unicast to this computer may reach only one of them";
    zelartnet::testkit::PortSharer other("0.0.0.0");
    const std::vector<std::string> classes = {"zel.artnet.nodes", "zel.artnet.in", "zel.artnet.controller"};
    for (std::size_t first = 0; first < classes.size(); ++first) {
        SCOPED_TRACE(classes[first]);
        host().clear_console();
        std::vector<Box *> boxes;
        for (std::size_t i = 0; i < classes.size(); ++i) {
            boxes.push_back(&create(classes[(first + i) % classes.size()]));
        }
        std::vector<std::pair<std::string, std::string>> warnings;
        for (const maxhost::ConsoleLine &line : host().console()) {
            if (line.kind == maxhost::ConsoleLine::Kind::warning)
                warnings.emplace_back(line.object_class, line.text);
        }
        EXPECT_EQ(warnings, (std::vector<std::pair<std::string, std::string>>{{classes[first], sharedLine}}));
        EXPECT_TRUE(errorTexts().empty());
        for (Box *box : boxes) host().free_box(box);
    }
}

}  // namespace
}  // namespace nodes_test
