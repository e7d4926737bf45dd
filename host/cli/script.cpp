#include "script.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <istream>
#include <ostream>
#include <sstream>

namespace maxhost {
namespace cli {

namespace {

// Splits "word rest of line" at the first run of blanks.
std::pair<std::string, std::string> split_word(const std::string &s) {
    const std::size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {"", ""};
    const std::size_t e = s.find_first_of(" \t", b);
    if (e == std::string::npos) return {s.substr(b), ""};
    const std::size_t r = s.find_first_not_of(" \t", e);
    return {s.substr(b, e - b), r == std::string::npos ? "" : s.substr(r)};
}

std::string trim(const std::string &s) {
    const std::size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return "";
    const std::size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

bool parse_ms(const std::string &text, double *ms) {
    try {
        std::size_t used = 0;
        *ms = std::stod(text, &used);
        return used == text.size() && *ms >= 0;
    } catch (...) {
        return false;
    }
}

}  // namespace

ScriptRunner::ScriptRunner(Host &host, Options options, std::ostream &out)
    : host_(host), options_(std::move(options)), out_(out) {
    attach();

    add_command("box", [this](const std::string &rest) -> std::string {
        auto [name, text] = split_word(rest);
        if (name.empty() || text.empty()) return "usage: box <name> <box text>";
        const std::string cls = split_word(text).first;
        const std::string load_error = ensure_class(cls);
        if (!load_error.empty()) return load_error;
        std::string error;
        if (!host_.create(text, name, &error)) return error;
        return "";
    });
    add_command("send", [this](const std::string &rest) -> std::string {
        auto [name, message] = split_word(rest);
        Box *b = box(name);
        if (!b) return "no box named " + name;
        if (message.empty()) return "usage: send <name> <message>";
        b->send_text(message);  // refusals reach the console as the host reports them
        return "";
    });
    add_command("coll", [this](const std::string &rest) -> std::string {
        auto [name, file] = split_word(rest);
        Box *b = box(name);
        if (!b) return "no box named " + name;
        std::ifstream in(resolve(trim(file)));
        if (!in) return "cannot read " + resolve(trim(file));
        std::string line;
        t_atom_long index = 0;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty()) continue;
            b->send_list({make_atom(++index), make_atom(line)});
        }
        return "";
    });
    add_command("connect", [this](const std::string &rest) -> std::string {
        const Atoms a = parse_atoms(rest);
        if (a.size() != 3 || a[0].a_type != A_SYM || a[1].a_type != A_LONG || a[2].a_type != A_SYM)
            return "usage: connect <name> <outlet> <name>";
        Box *from = box(a[0].a_w.w_sym->s_name);
        Box *to = box(a[2].a_w.w_sym->s_name);
        if (!from || !to) return "no such box";
        if (a[1].a_w.w_long < 0 || static_cast<std::size_t>(a[1].a_w.w_long) >= from->outlet_count())
            return "no outlet " + std::to_string(a[1].a_w.w_long) + " on " + from->name();
        from->connect(static_cast<std::size_t>(a[1].a_w.w_long), *to);
        return "";
    });
    add_command("attr", [this](const std::string &rest) -> std::string {
        auto [name, tail] = split_word(rest);
        auto [attr, values] = split_word(tail);
        Box *b = box(name);
        if (!b) return "no box named " + name;
        if (!b->has_attr(attr)) return name + " has no attribute " + attr;
        if (b->set_attr(attr, parse_atoms(values)) != MAX_ERR_NONE) return "cannot set " + attr;
        return "";
    });
    add_command("get", [this](const std::string &rest) -> std::string {
        auto [name, attr] = split_word(rest);
        Box *b = box(name);
        if (!b) return "no box named " + name;
        if (!b->has_attr(attr)) return name + " has no attribute " + attr;
        emit(name + "." + attr + " = " + atoms_text(b->get_attr(attr)));
        return "";
    });
    add_command("free", [this](const std::string &rest) -> std::string {
        Box *b = box(trim(rest));
        if (!b) return "no box named " + trim(rest);
        host_.free_box(b);
        return "";
    });
    auto time_command = [this](const std::string &rest) -> std::string {
        double ms = 0;
        if (!parse_ms(trim(rest), &ms)) return "expected milliseconds, got " + trim(rest);
        host_.wait(ms);
        return "";
    };
    add_command("await", [this](const std::string &rest) -> std::string {
        const Atoms a = parse_atoms(rest);
        if (a.size() != 3 || a[0].a_type != A_SYM || a[1].a_type != A_SYM ||
            (a[2].a_type != A_LONG && a[2].a_type != A_FLOAT))
            return "usage: await <name> <selector> <ms>";
        Box *b = box(a[0].a_w.w_sym->s_name);
        if (!b) return std::string("no box named ") + a[0].a_w.w_sym->s_name;
        const std::string selector = a[1].a_w.w_sym->s_name;
        const double limit = a[2].a_type == A_LONG ? static_cast<double>(a[2].a_w.w_long) : a[2].a_w.w_float;
        // Only sends made from now on count; the box keeps its most recent ones.
        const std::uint64_t before = b->event_count();
        for (double waited = 0;; waited += 10) {
            const std::uint64_t now = b->event_count();
            const std::vector<OutletEvent> events = b->events();
            const auto fresh = static_cast<std::size_t>(std::min<std::uint64_t>(now - before, events.size()));
            for (std::size_t i = events.size() - fresh; i < events.size(); ++i) {
                if (events[i].selector == selector) return "";
            }
            if (waited >= limit) break;
            host_.wait(10);
        }
        return "no " + selector + " from " + b->name() + " within " + atoms_text({a[2]}) + " ms";
    });
    add_command("advance", time_command);
    add_command("wait", time_command);
    add_command("realtime", [this](const std::string &rest) -> std::string {
        const std::string v = trim(rest);
        if (v != "on" && v != "off") return "usage: realtime on|off";
        host_.set_time_mode(v == "on" ? TimeMode::real_time : TimeMode::virtual_time);
        return "";
    });
    add_command("load", [this](const std::string &rest) { return ensure_class(trim(rest)); });
    add_command("patch", [this](const std::string &rest) -> std::string {
        auto [name, file] = split_word(rest);
        if (name.empty() || file.empty()) return "usage: patch <name> <file>";
        if (patches_.count(name)) return "a patch named " + name + " is open already";
        patcher::PatchFile patch;
        try {
            patch = patcher::PatchFile::read(resolve(trim(file)));
        } catch (const std::exception &e) {
            return e.what();
        }
        // The classes of the externals folders load first; the rest are Max's own objects.
        for (const patcher::PatchBox &b : patch.boxes) {
            if (b.maxclass == "newobj") ensure_class(b.className());
        }
        patcher::Player::Options playerOptions;
        playerOptions.namePrefix = name + "/";
        playerOptions.takeObserver = false;
        playerOptions.printed = [this](const std::string &line) { emit("console: " + line); };
        auto player = std::make_unique<patcher::Player>(host_, patch, playerOptions);
        if (!player->ok()) return player->error();
        {
            std::lock_guard<std::mutex> lock(routes_mu_);
            routes_.push_back(player->outletRoute());
        }
        patches_[name] = std::move(player);
        return "";
    });
    const auto inPatch = [this](const std::string &rest, std::string *box, std::string *error) {
        auto [name, what] = split_word(rest);
        const auto it = patches_.find(name);
        *error = it == patches_.end() ? "no patch named " + name : (what.empty() ? "which box?" : "");
        *box = trim(what);
        return error->empty() ? it->second.get() : nullptr;
    };
    add_command("click", [inPatch](const std::string &rest) {
        std::string box, error;
        if (patcher::Player *p = inPatch(rest, &box, &error)) p->click(box);
        return error;
    });
    add_command("show", [this, inPatch](const std::string &rest) {
        std::string box, error;
        if (patcher::Player *p = inPatch(rest, &box, &error))
            emit(split_word(rest).first + "/" + box + " shows " + p->shown(box));
        return error;
    });
    add_command("loadbang", [this](const std::string &rest) -> std::string {
        const auto it = patches_.find(trim(rest));
        if (it == patches_.end()) return "no patch named " + trim(rest);
        it->second->loadbang();
        return "";
    });
    add_command("print", [this](const std::string &rest) {
        emit(rest);
        return std::string();
    });
    add_command("reset", [this](const std::string &) {
        closePatches();
        host_.reset();
        attach();  // reset() drops the observer and the sink
        return std::string();
    });
}

ScriptRunner::~ScriptRunner() {
    closePatches();
    host_.set_outlet_observer({});
    host_.set_console_sink({});
}

void ScriptRunner::attach() {
    host_.set_outlet_observer([this](const OutletEvent &e) {
        for (const OutletTap &tap : outlet_taps_) tap(e);
        if (!outlet_filter_ || outlet_filter_(e))
            emit((e.box.empty() ? std::string("?") : e.box) + "." + std::to_string(e.outlet) + ": " +
                 e.text());
        // Then down the cords of an open patch, so that what follows prints after it.
        std::vector<std::function<void(const OutletEvent &)>> routes;
        {
            std::lock_guard<std::mutex> lock(routes_mu_);
            routes = routes_;
        }
        for (const auto &route : routes) route(e);
    });
    host_.set_console_sink([this](const ConsoleLine &l) {
        for (const ConsoleTap &tap : console_taps_) tap(l);
        emit((l.kind == ConsoleLine::Kind::error ? "error: " : "console: ") + l.line());
    });
}

void ScriptRunner::closePatches() {
    {
        std::lock_guard<std::mutex> lock(routes_mu_);
        routes_.clear();
    }
    patches_.clear();
}

void ScriptRunner::add_outlet_tap(OutletTap tap) {
    outlet_taps_.push_back(std::move(tap));
}

void ScriptRunner::add_console_tap(ConsoleTap tap) {
    console_taps_.push_back(std::move(tap));
}

void ScriptRunner::set_outlet_filter(std::function<bool(const OutletEvent &)> filter) {
    outlet_filter_ = std::move(filter);
}

void ScriptRunner::write_raw(const std::string &text) {
    std::lock_guard<std::mutex> lock(out_mu_);
    out_ << text;
    out_.flush();
}

std::uint64_t ScriptRunner::lines_emitted() const {
    return lines_emitted_.load();
}

void ScriptRunner::add_command(const std::string &name, Command command) {
    commands_[name] = std::move(command);
}

Box *ScriptRunner::box(const std::string &name) const {
    return host_.find_box(name);
}

void ScriptRunner::emit(const std::string &line) {
    std::lock_guard<std::mutex> lock(out_mu_);
    if (options_.timestamps) {
        char stamp[64];
        std::snprintf(stamp, sizeof stamp, "[%10.3f] ", host_.now_ms());
        out_ << stamp;
    }
    out_ << line << '\n';
    out_.flush();
    ++lines_emitted_;
}

std::string ScriptRunner::resolve(const std::string &path) const {
    std::filesystem::path p(path);
    if (p.is_relative() && !base_dir_.empty()) return (std::filesystem::path(base_dir_) / p).string();
    return path;
}

std::string ScriptRunner::ensure_class(const std::string &class_name) {
    if (class_name.empty()) return "no class name";
    if (host_.class_info(class_name).name_space == "box") return "";
    std::string tried;
    for (const auto &dir : options_.externals_dirs) {
        const std::filesystem::path file =
            std::filesystem::path(dir) / (class_name + Host::platform_suffix());
        if (!std::filesystem::exists(file)) {
            tried += (tried.empty() ? "" : ", ") + file.string();
            continue;
        }
        const LoadResult r = host_.load(file.string());
        if (!r.ok) return r.error;
        return "";
    }
    // Not found as a file: the class may still come from another library already loaded.
    if (host_.has_class(class_name)) return "";
    return class_name + ": no external found" + (tried.empty() ? "" : " (looked for " + tried + ")");
}

std::string ScriptRunner::run_line(const std::string &raw) {
    const std::string line = trim(raw);
    if (line.empty() || line[0] == '#') return "";
    auto [cmd, rest] = split_word(line);
    auto it = commands_.find(cmd);
    if (it == commands_.end()) return "unknown command " + cmd;
    return it->second(rest);
}

int ScriptRunner::run(std::istream &in, const std::string &source, const std::string &base_dir) {
    base_dir_ = base_dir;
    int errors = 0;
    int number = 0;
    std::string line;
    while (std::getline(in, line)) {
        ++number;
        const std::string error = run_line(line);
        if (!error.empty()) {
            ++errors;
            emit(source + ":" + std::to_string(number) + ": " + error);
        }
    }
    return errors;
}

}  // namespace cli
}  // namespace maxhost
