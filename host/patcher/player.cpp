#include "max_objects.h"

#include <filesystem>

namespace maxhost {
namespace patcher {

namespace {

// Max stops a message that goes round a loop of cords; so does the player.
constexpr int maxDepth = 256;
thread_local int depth = 0;

}  // namespace

Player::Player(Host &host, const PatchFile &patch, Options options)
    : host_(host),
      patch_(patch),
      folder_(std::filesystem::path(patch.path).parent_path().string()),
      options_(std::move(options)) {
    route_ = std::make_shared<Route>();
    for (const PatchBox &b : patch_.boxes) {
        std::string why;
        if (b.maxclass == "newobj" && host_.has_class(b.className())) {
            const std::string name = options_.namePrefix + (b.varname.empty() ? b.id : b.varname);
            Box *box = host_.create(b.text, name, &why);
            if (box) {
                boxes_[b.id] = box;
                ids_[name] = b.id;
            }
        } else if (std::unique_ptr<Node> node = makeMaxObject(*this, b, &why)) {
            nodes_[b.id] = std::move(node);
        }
        if (!why.empty() && error_.empty()) error_ = b.id + " \"" + b.text + "\": " + why;
    }
    route_->player = this;
    if (options_.takeObserver) host_.set_outlet_observer(outletRoute());
}

std::function<void(const OutletEvent &)> Player::outletRoute() const {
    return [route = route_](const OutletEvent &e) {
        std::lock_guard<std::recursive_mutex> lock(route->mutex);
        if (route->player) route->player->onOutlet(e);
    };
}

void Player::onOutlet(const OutletEvent &e) {
    std::lock_guard<std::recursive_mutex> lock(route_->mutex);
    const auto it = ids_.find(e.box);
    if (it != ids_.end()) send(it->second, static_cast<int>(e.outlet), {e.selector, e.args});
}

void Player::post(const std::string &line) const {
    if (options_.printed) options_.printed(line);
}

Player::~Player() {
    {
        std::lock_guard<std::recursive_mutex> lock(route_->mutex);
        route_->player = nullptr;
    }
    if (options_.takeObserver) host_.set_outlet_observer({});
    for (const auto &[id, box] : boxes_) host_.free_box(box);
    // Not under the player's lock: freeing a metro's clock waits for a tick in
    // progress, which may be waiting for that lock.
    nodes_.clear();
}

void Player::loadbang() {
    std::lock_guard<std::recursive_mutex> lock(route_->mutex);
    for (const auto &[id, node] : nodes_) node->loadbang();
}

std::string Player::idOf(const std::string &name) const {
    for (const PatchBox &b : patch_.boxes) {
        if (b.varname == name) return b.id;
    }
    return name;
}

void Player::click(const std::string &name) {
    std::lock_guard<std::recursive_mutex> lock(route_->mutex);
    const auto it = nodes_.find(idOf(name));
    if (it != nodes_.end()) it->second->click();
}

void Player::input(const std::string &name, int inlet, const Message &m) {
    std::lock_guard<std::recursive_mutex> lock(route_->mutex);
    deliver(idOf(name), inlet, m);
}

std::string Player::shown(const std::string &name) const {
    std::lock_guard<std::recursive_mutex> lock(route_->mutex);
    const auto it = nodes_.find(idOf(name));
    return it == nodes_.end() ? std::string() : it->second->shown();
}

Box *Player::box(const std::string &name) const {
    const auto it = boxes_.find(idOf(name));
    return it == boxes_.end() ? nullptr : it->second;
}

void Player::send(const std::string &id, int outlet, const Message &m) {
    std::lock_guard<std::recursive_mutex> lock(route_->mutex);
    if (depth >= maxDepth) return;
    ++depth;
    for (const PatchLine &l : patch_.lines) {
        if (l.source == id && l.outlet == outlet) deliver(l.destination, l.inlet, m);
    }
    --depth;
}

void Player::deliver(const std::string &id, int inlet, const Message &m) {
    const auto box = boxes_.find(id);
    if (box != boxes_.end()) {
        // The package's objects have one inlet.
        if (inlet == 0) box->second->send(m.selector, m.args);
        return;
    }
    const auto node = nodes_.find(id);
    if (node != nodes_.end()) node->second->receive(inlet, m);
}

}  // namespace patcher
}  // namespace maxhost
