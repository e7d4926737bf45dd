// The host object: loading externals, class introspection, boxes, console,
// threads and time.
#include "internal.h"

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <dlfcn.h>
#include <link.h>
#endif

namespace maxhost {
namespace detail {
void set_pending_box_name(const std::string &name);
}  // namespace detail

namespace {

// Set once inside Host::instance. It lets quit, a plain static function as atexit requires, reach
// the host and do nothing if there is none.
Host *g_host = nullptr;

// ---- library loading, per platform

struct Library {
    // A null handle means loading failed, and error then holds the reason.
    void *handle = nullptr;
    std::string error;
};

Library open_library(const std::string &path) {
    Library lib;
#ifdef _WIN32
    HMODULE h = LoadLibraryA(path.c_str());
    if (!h) {
        lib.error = "cannot load " + path + " (error " + std::to_string(GetLastError()) + ")";
        return lib;
    }
    lib.handle = reinterpret_cast<void *>(h);
#else
    // RTLD_NOW resolves the functions at load time, so a missing one is reported here and not at
    // its first call. RTLD_LOCAL keeps one external's exports from serving libraries loaded later,
    // since they share names such as ext_main.
    void *h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        const char *e = dlerror();
        lib.error = e ? e : ("cannot load " + path);
        return lib;
    }
    lib.handle = h;
#endif
    return lib;
}

void close_library(void *handle) {
#ifdef _WIN32
    FreeLibrary(reinterpret_cast<HMODULE>(handle));
#else
    dlclose(handle);
#endif
}

using plain_fn = void (*)();

// The library's own export of that name: a symbol that the lookup finds in one
// of the library's dependencies does not count.
plain_fn own_symbol(void *handle, const char *name) {
#ifdef _WIN32
    return reinterpret_cast<plain_fn>(GetProcAddress(reinterpret_cast<HMODULE>(handle), name));
#else
    dlerror();
    void *sym = dlsym(handle, name);
    if (!sym) return nullptr;
    Dl_info info{};
    struct link_map *lm = nullptr;
    // dladdr tells which loaded file holds the address, and dlinfo gives the record of the library
    // that was asked. If either fails, the owner is unknown and the symbol is not accepted.
    if (dladdr(sym, &info) == 0 || dlinfo(handle, RTLD_DI_LINKMAP, &lm) != 0 || !lm) return nullptr;
    const bool same_base = info.dli_fbase == reinterpret_cast<void *>(lm->l_addr);
    const bool same_name = info.dli_fname && lm->l_name && std::string(info.dli_fname) == lm->l_name;
    // Either match is enough. The base addresses differ when a library was linked for an address
    // other than 0, and then the file name decides.
    if (!same_base && !same_name) return nullptr;
    plain_fn fn;
    static_assert(sizeof fn == sizeof sym, "function and data pointers differ in size");
    // Copies the bits of the pointer because standard C++ does not promise a cast from a data
    // pointer to a function pointer.
    std::memcpy(&fn, &sym, sizeof fn);
    return fn;
#endif
}

// Copies an attribute into a plain record that does not depend on the class. Metadata is kept as
// text in full, and well-known keys also get a field of their own.
AttributeInfo describe(const detail::Attr &a) {
    AttributeInfo info;
    info.name = a.name;
    info.type = a.type ? a.type->s_name : "";
    info.flags = a.flags;
    info.offset = a.offset;
    info.size = a.size;
    info.custom_getter = a.get != nullptr;
    info.custom_setter = a.set != nullptr;
    info.clip_min_on = a.clip_min_on;
    info.clip_max_on = a.clip_max_on;
    info.clip_min = a.clip_min;
    info.clip_max = a.clip_max;
    for (const auto &kv : a.metadata) {
        const std::string text = detail::plain_text(kv.second);
        info.metadata.emplace_back(kv.first, text);
        if (kv.first == "label") info.label = text;
        if (kv.first == "category") info.category = text;
        if (kv.first == "style") info.style = text;
        if (kv.first == "order") info.order = text;
        if (kv.first == "enumvals") {
            info.enumvals.clear();
            // Built from the atoms and not from the joined text, so an entry with a space stays
            // whole: the atoms Low Pass and High give two entries, where the text reads Low Pass
            // High.
            for (const auto &v : kv.second) info.enumvals.push_back(detail::plain_text(v));
        }
    }
    return info;
}

}  // namespace

// ---------------------------------------------------------------------------
// Records

std::string AttributeInfo::meta(const std::string &key) const {
    for (const auto &kv : metadata)
        if (kv.first == key) return kv.second;
    return {};
}

bool MessageInfo::from_patch() const {
    return !detail::max_only(arg_types);
}

// Maps the names of messages a patch can send to their argument types. Those whose types
// detail::max_only accepts are left out and listed by max_only_messages instead.
std::map<std::string, std::vector<long>> ClassInfo::patch_messages() const {
    std::map<std::string, std::vector<long>> out;
    for (const auto &m : messages)
        if (m.from_patch()) out[m.name] = m.arg_types;
    return out;
}

std::vector<std::string> ClassInfo::max_only_messages() const {
    std::vector<std::string> out;
    for (const auto &m : messages)
        if (!m.from_patch()) out.push_back(m.name);
    return out;
}

// The pointer leads into this record's own list. Host::class_info returns by value, so keep that
// result in a variable while using the pointer.
const MessageInfo *ClassInfo::message(const std::string &n) const {
    for (const auto &m : messages)
        if (m.name == n) return &m;
    return nullptr;
}

const AttributeInfo *ClassInfo::attribute(const std::string &n) const {
    for (const auto &a : attributes)
        if (a.name == n) return &a;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Box

Box::Box(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Box::~Box() = default;

const std::string &Box::name() const {
    return impl_->name;
}
const std::string &Box::class_name() const {
    return impl_->class_name;
}
const std::string &Box::box_text() const {
    return impl_->text;
}
t_object *Box::object() const {
    return impl_->obj;
}

// Hands the message to the object on the calling thread. The other send functions end here, so
// they share its lookup and its return value.
bool Box::send(const std::string &selector, const Atoms &args) {
    return detail::dispatch(impl_->obj, gensym(selector.c_str()), static_cast<long>(args.size()),
                            args.empty() ? nullptr : args.data());
}

bool Box::send_bang() {
    return send("bang");
}
bool Box::send_int(t_atom_long v) {
    return send("int", {make_atom(v)});
}
bool Box::send_float(double v) {
    return send("float", {make_atom(v)});
}
bool Box::send_list(const Atoms &args) {
    return send("list", args);
}

// Picks the selector the way a message box does: 5 sends int, 1.5 sends float, 1 2 3 sends list,
// and set 4 sends set with one argument. Empty text, or text that starts with a comma or
// semicolon, sends nothing.
bool Box::send_text(const std::string &message_text) {
    Atoms a = parse_atoms(message_text);
    if (a.empty()) return false;
    if (a[0].a_type == A_LONG || a[0].a_type == A_FLOAT) {
        if (a.size() == 1) return send(a[0].a_type == A_LONG ? "int" : "float", a);
        return send("list", a);
    }
    if (a[0].a_type != A_SYM) return false;
    const std::string sel = a[0].a_w.w_sym->s_name;
    // The selector is taken off the front, so the method gets the remaining atoms only.
    return send(sel, Atoms(a.begin() + 1, a.end()));
}

t_max_err Box::set_attr(const std::string &attr, const Atoms &values) {
    detail::Attr *a = detail::find_attr(impl_->state->cls, gensym(attr.c_str()));
    if (!a) return MAX_ERR_GENERIC;
    // Acts as the user, so it also refuses attributes closed to users alone. attr_set does not
    // test that flag, and the external's own code can still set them through
    // object_attr_setvalueof.
    if (a->flags & (ATTR_SET_OPAQUE | ATTR_SET_OPAQUE_USER)) return MAX_ERR_GENERIC;
    return detail::attr_set(impl_->obj, a, static_cast<long>(values.size()),
                            values.empty() ? nullptr : values.data());
}

// An empty result stands for an unknown attribute as well as for one without values; has_attr
// tells them apart.
Atoms Box::get_attr(const std::string &attr) const {
    detail::Attr *a = detail::find_attr(impl_->state->cls, gensym(attr.c_str()));
    if (!a) return {};
    return detail::attr_get(impl_->obj, a);
}

bool Box::attr_disabled(const std::string &attr) const {
    std::lock_guard<std::mutex> lock(impl_->state->mu);
    return impl_->state->disabled.count(attr) != 0;
}

bool Box::has_attr(const std::string &attr) const {
    return detail::find_attr(impl_->state->cls, gensym(attr.c_str())) != nullptr;
}

// Calls the method directly, not through send, because it answers by writing text into a buffer.
// The buffer starts zeroed, so a method that writes nothing gives empty text.
std::string Box::assist(long m, long index) const {
    const detail::Method *md = impl_->state->cls->find_method(gensym("assist"));
    if (!md || !md->fn) return {};
    char buf[512] = {0};
    using assist_fn = void (*)(void *, void *, long, long, char *);
    reinterpret_cast<assist_fn>(reinterpret_cast<void (*)()>(md->fn))(impl_->obj, nullptr, m, index, buf);
    buf[sizeof buf - 1] = '\0';
    return buf;
}

std::size_t Box::outlet_count() const {
    std::lock_guard<std::mutex> lock(impl_->state->mu);
    return impl_->state->outlets.size();
}

std::string Box::outlet_type(std::size_t outlet) const {
    std::lock_guard<std::mutex> lock(impl_->state->mu);
    const auto &outs = impl_->state->outlets;
    if (outlet >= outs.size()) return {};
    // Outlets are stored in the order they were made, and Max externals make them from right to
    // left. Outlet 0, the leftmost, is therefore the last entry: of three outlets, index 0 reads
    // outs[2].
    return outs[outs.size() - 1 - outlet]->type;
}

// Returns a copy taken under the lock, so the caller can go through it while other threads add
// events.
std::vector<OutletEvent> Box::events() const {
    std::lock_guard<std::mutex> lock(impl_->state->mu);
    return std::vector<OutletEvent>(impl_->state->events.begin(), impl_->state->events.end());
}

// Reads a separate counter, not the length of the log.
std::uint64_t Box::event_count() const {
    std::lock_guard<std::mutex> lock(impl_->state->mu);
    return impl_->state->event_total;
}

void Box::clear_events() {
    std::lock_guard<std::mutex> lock(impl_->state->mu);
    // Log and counter are cleared under one lock, so no reader gets in between the two.
    impl_->state->events.clear();
    impl_->state->event_total = 0;
}

// Stores a bare pointer to the target, which Host::free_box takes out again when that box goes.
// Connecting the same pair twice adds two entries.
void Box::connect(std::size_t outlet, Box &to) {
    std::lock_guard<std::mutex> lock(impl_->state->mu);
    auto &outs = impl_->state->outlets;
    if (outlet >= outs.size())
        throw std::out_of_range("no outlet " + std::to_string(outlet) + " on " + impl_->name);
    outs[outs.size() - 1 - outlet]->targets.push_back(&to);
}

void Box::disconnect(std::size_t outlet, Box &to) {
    std::lock_guard<std::mutex> lock(impl_->state->mu);
    auto &outs = impl_->state->outlets;
    if (outlet >= outs.size()) return;
    auto &t = outs[outs.size() - 1 - outlet]->targets;
    // Removes every entry for that box, so one call undoes repeated connections. Unlike connect,
    // an outlet that does not exist is ignored here.
    t.erase(std::remove(t.begin(), t.end(), &to), t.end());
}

// ---------------------------------------------------------------------------
// Host

Host::Host() : impl_(std::make_unique<Impl>()) {
    // The thread that makes the host counts as the main thread until adopt_main_thread names
    // another.
    impl_->main_id = std::this_thread::get_id();
}

Host::~Host() = default;

Host &Host::instance() {
    // The initializer of a function-level static runs once even when several threads arrive
    // together, so there is one host and one exit handler.
    static Host *host = [] {
        // Never destroyed: externals' static data may outlive any order we could pick.
        g_host = new Host;
#ifndef _WIN32
        // Only the scheduler thread is stopped at exit, so no clock fires during it.
        // Not on Windows: a DLL's exit handlers run under the loader lock, after the
        // process's other threads were ended, perhaps holding the scheduler's lock;
        // stopping it there would wait forever. Hosts call quit() there instead.
        std::atexit(quit);
#endif
        return g_host;
    }();
    return *host;
}

void Host::quit() {
    if (g_host) g_host->impl_->scheduler.stop();
}

std::string Host::platform_suffix() {
#if defined(_WIN32) && defined(_WIN64)
    return ".mxe64";
#elif defined(_WIN32)
    return ".mxe";
#elif defined(__APPLE__)
    return ".mxo";
#else
    return ".so";
#endif
}

LoadResult Host::load(const std::string &path) {
    std::error_code ec;
    // Different spellings of one file, such as through .. or a link, become one path, so the
    // search below recognizes a loaded library. If this fails, the path is used as given.
    std::filesystem::path p = std::filesystem::weakly_canonical(std::filesystem::path(path), ec);
    const std::string full = ec ? path : p.string();
    // Held until the end, while the entry point runs too, so two threads cannot load the same file
    // twice. An entry point must therefore not call load itself.
    std::lock_guard<std::mutex> lock(impl_->load_mu);
    for (const auto &lib : impl_->libraries) {
        if (lib.path == full) {
            // The earlier result is returned even if it was a failure: the entry point does not
            // run a second time.
            LoadResult r = lib.result;
            r.already_loaded = true;
            return r;
        }
    }
    LoadResult result;
    result.path = full;
    // Failures up to the missing entry point are not recorded, so a later call with the same path
    // tries again.
    if (!std::filesystem::exists(std::filesystem::path(full), ec)) {
        result.error = "no such file: " + full;
        return result;
    }
    Library lib = open_library(full);
    if (!lib.handle) {
        result.error = lib.error;
        return result;
    }
    // ext_main is preferred, and main is the fallback. The two have different signatures, so
    // result.entry also decides how the function is called below.
    plain_fn entry = own_symbol(lib.handle, "ext_main");
    result.entry = "ext_main";
    if (!entry) {
        entry = own_symbol(lib.handle, "main");
        result.entry = "main";
    }
    if (!entry) {
        // No entry point has run and no class was registered by one, so the library can be
        // unloaded here.
        close_library(lib.handle);
        result.entry.clear();
        result.error = full + " exports neither ext_main nor main";
        return result;
    }
    {
        std::lock_guard<std::mutex> cl(impl_->class_mu);
        // From now on class_new adds its class names to this result. The lock is dropped before
        // the entry point runs because class_new takes it itself.
        impl_->loading_classes = &result.classes;
    }
    // An external may look itself up on the search path from its entry point.
    maxhost::detail::add_search_folder(std::filesystem::path(full).parent_path().string());
    try {
        if (result.entry == "ext_main")
            reinterpret_cast<void (*)(void *)>(entry)(nullptr);
        else
            reinterpret_cast<int (*)(void)>(entry)();
        result.ok = true;
    } catch (const std::exception &e) {
        result.error = std::string("entry point threw: ") + e.what();
    } catch (...) {
        result.error = "entry point threw";
    }
    {
        std::lock_guard<std::mutex> cl(impl_->class_mu);
        // Reached after an exception as well, since both handlers swallow it. The pointer leads to
        // a local variable and must be cleared before this function returns.
        impl_->loading_classes = nullptr;
    }
    // The library stays loaded even when its entry point failed: classes it made
    // may point into its code.
    impl_->libraries.push_back(Impl::Library{full, lib.handle, result});
    return result;
}

LoadResult Host::load_class(const std::string &dir, const std::string &class_name) {
    return load((std::filesystem::path(dir) / (class_name + platform_suffix())).string());
}

std::vector<std::string> Host::class_names() const {
    std::lock_guard<std::mutex> lock(impl_->class_mu);
    std::vector<std::string> names;
    for (const auto &c : impl_->classes) names.push_back(c->name);
    return names;
}

// Describes the class of that name, also one that was made but not registered. An unknown name
// gives a record with an empty name, which has_class relies on.
ClassInfo Host::class_info(const std::string &class_name) const {
    std::lock_guard<std::mutex> lock(impl_->class_mu);
    ClassInfo info;
    for (const auto &c : impl_->classes) {
        if (c->name != class_name) continue;
        info.name = c->name;
        info.name_space = c->name_space ? c->name_space->s_name : "";
        info.instance_size = c->size;
        info.creator_arg_types = c->creator_types;
        // An unregistered namesake earlier in the list may have filled these already, and its
        // entries must not mix with those of this class.
        info.messages.clear();
        info.attributes.clear();
        for (const auto &m : c->methods) info.messages.push_back(MessageInfo{m.name, m.types});
        for (const auto &a : c->attrs) info.attributes.push_back(describe(*a));
        if (c->name_space) break;  // the registered class wins over an unregistered namesake
    }
    return info;
}

bool Host::has_class(const std::string &class_name) const {
    return !class_info(class_name).name.empty();
}

// Makes a box from its text: the first atom names the class and the rest go to the creator. On
// failure it returns null and, if asked, puts the reason in *error.
Box *Host::create(const std::string &box_text, const std::string &name, std::string *error) {
    auto fail = [&](const std::string &why) -> Box * {
        if (error) *error = why;
        return nullptr;
    };
    Atoms a = parse_atoms(box_text);
    if (a.empty() || a[0].a_type != A_SYM)
        return fail("box text does not start with a class name: " + box_text);
    t_symbol *cls_sym = a[0].a_w.w_sym;
    // Only named boxes must be unique, so there can be many without a name.
    if (!name.empty() && find_box(name)) return fail("a box named " + name + " exists already");
    // Looks in the box name space, so a class that was not registered there cannot be created.
    t_class *c = class_findbyname(gensym("box"), cls_sym);
    if (!c) return fail(std::string(cls_sym->s_name) + ": No such object");
    std::string why;
    // The Box does not exist while the creator runs, so the name is left here for that time. It is
    // cleared afterwards so that it does not carry over to objects made later.
    detail::set_pending_box_name(name);
    void *x = detail::call_creator(c, cls_sym, static_cast<long>(a.size() - 1),
                                   a.size() > 1 ? &a[1] : nullptr, &why);
    detail::set_pending_box_name("");
    if (!x) return fail(why.empty() ? std::string(cls_sym->s_name) + ": could not create object" : why);
    auto bi = std::make_unique<Box::Impl>();
    bi->name = name;
    bi->class_name = cls_sym->s_name;
    bi->text = box_text;
    bi->obj = static_cast<t_object *>(x);
    bi->state = detail::state_of(x);
    // The Box methods use state without testing it, so an object without the host's state must not
    // get a box.
    if (!bi->state) return fail(std::string(cls_sym->s_name) + ": creator returned no instance of the host");
    Box *box = HostAccess::make_box(std::move(bi));
    // The link from the state to its box is made after the creator has returned, so it is not
    // there yet during creation.
    box->impl_->state->box = box;
    std::lock_guard<std::recursive_mutex> lock(impl_->box_mu);
    impl_->boxes.push_back(box);
    return box;
}

// The pointer stays valid until free_box or reset removes the box. If several boxes have no name,
// an empty name finds the oldest.
Box *Host::find_box(const std::string &name) const {
    std::lock_guard<std::recursive_mutex> lock(impl_->box_mu);
    for (Box *b : impl_->boxes)
        if (b->name() == name) return b;
    return nullptr;
}

std::vector<Box *> Host::boxes() const {
    std::lock_guard<std::recursive_mutex> lock(impl_->box_mu);
    return impl_->boxes;
}

void Host::free_box(Box *box) {
    if (!box) return;
    {
        std::lock_guard<std::recursive_mutex> lock(impl_->box_mu);
        auto it = std::find(impl_->boxes.begin(), impl_->boxes.end(), box);
        // A pointer that is not in the list is ignored. The test compares addresses without
        // reading the box, so a second call for a freed box does nothing.
        if (it == impl_->boxes.end()) return;
        impl_->boxes.erase(it);
        // Other boxes may hold this one as a target, and those pointers go before the box does.
        // The lock order is box_mu first, then a state's mu; code that takes both must keep to it.
        for (Box *other : impl_->boxes) {
            std::lock_guard<std::mutex> sl(other->impl_->state->mu);
            for (auto &o : other->impl_->state->outlets)
                o->targets.erase(std::remove(o->targets.begin(), o->targets.end(), box), o->targets.end());
        }
    }
    // Runs after box_mu is released, so the external's free method is not called under that lock.
    // The Box is deleted last because the object's state still points to it.
    freeobject(box->impl_->obj);
    HostAccess::delete_box(box);
}

void Host::set_event_limit(std::size_t limit) {
    impl_->event_limit = limit;
}

std::size_t Host::event_limit() const {
    return impl_->event_limit;
}

void Host::set_outlet_observer(std::function<void(const OutletEvent &)> observer) {
    std::lock_guard<std::recursive_mutex> lock(impl_->box_mu);
    impl_->observer = std::move(observer);
}

std::vector<ConsoleLine> Host::console() const {
    std::lock_guard<std::mutex> lock(impl_->console_mu);
    return impl_->console;
}

void Host::clear_console() {
    std::lock_guard<std::mutex> lock(impl_->console_mu);
    impl_->console.clear();
}

// An empty function turns the sink off. A line being posted on another thread may still reach the
// old sink, because console_post calls its own copy.
void Host::set_console_sink(std::function<void(const ConsoleLine &)> sink) {
    std::lock_guard<std::mutex> lock(impl_->console_mu);
    impl_->sink = std::move(sink);
}

std::thread::id Host::main_thread() const {
    return impl_->main_id;
}
std::thread::id Host::scheduler_thread() const {
    return impl_->scheduler.id();
}
bool Host::on_main_thread() const {
    return std::this_thread::get_id() == impl_->main_id;
}
bool Host::on_scheduler_thread() const {
    return impl_->scheduler.on_thread();
}
void Host::adopt_main_thread() {
    impl_->main_id = std::this_thread::get_id();
}

TimeMode Host::time_mode() const {
    return impl_->scheduler.mode();
}
void Host::set_time_mode(TimeMode mode) {
    impl_->scheduler.set_mode(mode);
}
double Host::now_ms() const {
    return impl_->scheduler.now();
}

void Host::advance(double ms) {
    impl_->scheduler.advance(ms);
    // Clocks that fired may have deferred work, so it runs here before control returns to the
    // caller.
    run_deferred();
}

void Host::wait(double ms) {
    // In virtual time no real time passes: the clock is moved forward and the call returns at
    // once.
    if (time_mode() == TimeMode::virtual_time) {
        advance(ms);
        return;
    }
    // Deferred work runs while waiting, as the main thread's event loop would run it.
    using steady = std::chrono::steady_clock;
    const steady::time_point end = steady::now() + std::chrono::duration_cast<steady::duration>(
                                                       std::chrono::duration<double, std::milli>(ms));
    for (;;) {
        run_deferred();
        const steady::time_point now = steady::now();
        if (now >= end) break;
        const steady::duration slice = std::chrono::milliseconds(5);
        // Sleeps until work arrives, but for 5 ms at most. If no work comes, a wait of 12 ms takes
        // steps of about 5, 5 and 2 ms, the last cut short by the time left.
        impl_->qelems.wait_for_work(std::min<steady::duration>(end - now, slice));
    }
    run_deferred();
}

void Host::wait_for_main_work(double ms) {
    // Written this way round so that NaN is turned away too, as well as zero and negative times.
    if (!(ms > 0)) return;
    // Waits without running anything; the caller follows up with run_deferred.
    impl_->qelems.wait_for_work(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double, std::milli>(ms)));
}

void Host::run_on_scheduler(const std::function<void()> &fn) {
    impl_->scheduler.run(fn);
}

// Runs the queued functions and then the queue elements, and returns how many ran. Two functions
// plus one element that defers three more give 6.
std::size_t Host::run_deferred() {
    const auto drain = [this] {
        std::size_t ran = 0;
        for (;;) {
            Impl::Deferred d;
            {
                std::lock_guard<std::mutex> lock(impl_->defer_mu);
                if (impl_->deferred.empty()) break;
                // The entry is moved out and the lock released before the call, so the function
                // can defer further work. The loop picks that up as well, since it ends only on an
                // empty queue.
                d = std::move(impl_->deferred.front());
                impl_->deferred.pop_front();
            }
            using deferred_fn = void (*)(void *, t_symbol *, short, t_atom *);
            reinterpret_cast<deferred_fn>(reinterpret_cast<void (*)()>(d.fn))(
                d.ob, d.sym, static_cast<short>(d.args.size()), d.args.empty() ? nullptr : d.args.data());
            ++ran;
        }
        return ran;
    };
    std::size_t ran = drain();
    // Queue elements set while they run go to the next call, as in Max's low
    // priority queue; work they defer runs right away.
    const std::size_t elements = impl_->qelems.run();
    if (elements > 0) ran += elements + drain();
    return ran;
}

std::size_t Host::pending_clocks() const {
    return impl_->scheduler.pending();
}

void Host::reset() {
    std::vector<Box *> all = boxes();
    // Works on a copy of the list because free_box changes the original, and frees the newest
    // boxes first.
    for (auto it = all.rbegin(); it != all.rend(); ++it) free_box(*it);
    {
        std::lock_guard<std::mutex> lock(impl_->defer_mu);
        // Follows the freeing of the boxes, so work that their free methods queued is dropped too
        // and no entry is left that names a freed object.
        impl_->deferred.clear();
    }
    impl_->qelems.clear();
    impl_->scheduler.clear();
    impl_->event_limit = default_event_limit;
    set_outlet_observer({});
    set_console_sink({});
    // Comes last, so lines posted while the boxes were freed are gone as well. Loaded libraries
    // and their classes stay.
    clear_console();
}

}  // namespace maxhost
