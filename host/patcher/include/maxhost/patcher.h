// Plays a Max patcher file (.maxpat, .maxhelp) in the stand-in host, so that a
// patch shipped with the package is tested as a patch author would use it.
//
// Every object box whose class the host knows (the package's externals) is created
// in the host as it is; the few objects of Max's own that the package's patches
// wire them with are played by small models of their documented behaviour
// (max_objects.h lists them); patch cords carry messages between them all. A
// message box or toggle is "clicked" as a user would, loadbang fires as when
// the patch opens, and what the display objects show can be read back.
#pragma once

#include <maxhost/host.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace maxhost {
namespace patcher {

// One box of a patcher file, as far as playing and checking it needs.
struct PatchBox {
    std::string id;        // "obj-12"
    std::string maxclass;  // "newobj", "message", "comment", "toggle", "umenu", "attrui", ...
    std::string text;      // an object box's text, a message box's content
    std::string varname;   // the scripting name, "" when none
    std::string attr;      // an attrui's attribute
    int numinlets = 0;
    int numoutlets = 0;
    std::vector<std::string> outlettype;
    // The object's class: the first word of an object box's text, else the maxclass.
    std::string className() const;
};

struct PatchLine {
    std::string source;
    int outlet = 0;
    std::string destination;
    int inlet = 0;
};

struct PatchFile {
    std::string path;
    std::vector<PatchBox> boxes;  // in file order
    std::vector<PatchLine> lines;
    std::string comments;  // every comment's text, one a line

    // Throws std::runtime_error when the file is not a patcher in Max's JSON format.
    static PatchFile read(const std::string &path);
    const PatchBox *box(const std::string &id) const;
};

// A message as it travels down a patch cord.
struct Message {
    std::string selector;  // "bang", "int", "float", "list" or a message name
    Atoms args;
    // Message-box text or atoms as Max reads them: a leading number makes an int,
    // a float or a list; a leading symbol names the message.
    static Message parse(const Atoms &atoms);
    // The atoms of the message as a message box would show it (list, int and float
    // without their selector).
    Atoms atoms() const;
    std::string text() const;
};

class Node;

class Player {
public:
    struct Options {
        // The host boxes are named <prefix><varname>, or <prefix><id> without one.
        std::string namePrefix;
        // Whether the player sets the host's outlet observer while it lives; a
        // program with an observer of its own passes the sends on to outletRoute().
        bool takeObserver = true;
        // Called with every line a print object posts, as Max's console shows it.
        std::function<void(const std::string &)> printed;
    };

    // Creates every box of the patch; `error()` says what could not be created.
    Player(Host &host, const PatchFile &patch, Options options);
    Player(Host &host, const PatchFile &patch) : Player(host, patch, Options()) {}
    ~Player();
    Player(const Player &) = delete;
    Player &operator=(const Player &) = delete;

    bool ok() const { return error_.empty(); }
    const std::string &error() const { return error_; }

    // Fires every loadbang, as when the patch opens.
    void loadbang();
    // As a click: a message box sends its content, a toggle flips, a button bangs.
    // `name` is a box's varname or id.
    void click(const std::string &name);
    // What a display object shows: a message box's content, a number, a toggle's
    // state, an umenu's items (one a line), a multislider's values, the lines a print
    // object posted (one a line).
    std::string shown(const std::string &name) const;
    // What a user does to a display or control other than a click: picks a menu
    // item, types into a number box. The message arrives at the inlet as if sent there.
    void input(const std::string &name, int inlet, const Message &m);
    // The host box of a package object, or null.
    Box *box(const std::string &name) const;

    // Takes an outlet send of any host box: one of the patch's goes down its cords.
    // The function may outlive the player; once the player is gone it does nothing.
    std::function<void(const OutletEvent &)> outletRoute() const;
    // A print object's line, to Options::printed.
    void post(const std::string &line) const;

    // Sends the message down every cord from the box's outlet (used by the nodes).
    void send(const std::string &id, int outlet, const Message &m);
    Host &host() { return host_; }
    // The folder of the patch file, where its objects find their files.
    const std::string &folder() const { return folder_; }

private:
    void deliver(const std::string &id, int inlet, const Message &m);
    void onOutlet(const OutletEvent &e);
    std::string idOf(const std::string &name) const;

    Host &host_;
    const PatchFile patch_;
    std::string folder_;
    std::string error_;
    // What the host's outlet observer reaches the player through. Its lock is the
    // player's one lock: messages travel on the main thread and the scheduler
    // thread, depth first, as in Max, and a send in flight finishes before the
    // player goes. Recursive: a box's send can make another box of the patch send.
    struct Route {
        std::recursive_mutex mutex;
        Player *player = nullptr;
    };
    std::shared_ptr<Route> route_;
    Options options_;
    std::map<std::string, Box *> boxes_;                  // package objects, by id
    std::map<std::string, std::string> ids_;              // their ids, by host box name
    std::map<std::string, std::unique_ptr<Node>> nodes_;  // Max's own objects, by id
};

}  // namespace patcher
}  // namespace maxhost
