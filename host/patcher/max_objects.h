// Models of the objects of Max's own that the package's patches use, each as its
// reference page describes it, as far as those patches rely on it. A model gets
// messages at its inlets and sends through the player; a display remembers what
// it shows.
#pragma once

#include <maxhost/patcher.h>

#include <memory>
#include <string>
#include <vector>

namespace maxhost {
namespace patcher {

class Node {
public:
    virtual ~Node() = default;
    virtual void receive(int inlet, const Message &m) = 0;
    virtual void click() {}
    virtual void loadbang() {}
    virtual std::string shown() const { return ""; }

protected:
    Node(Player &player, std::string id) : player_(player), id_(std::move(id)) {}
    void out(int outlet, const Message &m) { player_.send(id_, outlet, m); }
    Player &player_;
    const std::string id_;
};

// The classes modelled: message, toggle, button, number, umenu, multislider,
// attrui, comment, panel, loadbang, metro, counter, route, prepend, print, coll,
// pack, unpack, trigger (t), zl (reg, rot, slice), +, -, *.
const std::vector<std::string> &maxObjectClasses();

// Null, with the reason in *error, for a class that is not modelled or bad arguments.
std::unique_ptr<Node> makeMaxObject(Player &player, const PatchBox &box, std::string *error);

}  // namespace patcher
}  // namespace maxhost
