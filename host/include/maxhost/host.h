// maxhost/host.h - the C++ side of our stand-in Max host.
//
// Externals never include this header: they see only <max_api.h>. Tests, the
// command-line host and the demo use it to do what Max itself does around an
// external: load its library, look at the classes it registered, create boxes
// from box text, send them messages, read and write their attributes, watch
// their outlets and the console, and drive the scheduler.
//
// There is one host per process, as there is one Max: Host::instance(). The
// thread that first touches the host is its main thread; clocks fire on a
// separate scheduler thread. Time is virtual by default (it moves only through
// advance()), or real (clocks fire at wall-clock time) for demos and benchmarks.
#pragma once

#include <max_api.h>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#ifndef MAXHOST_API
#ifdef _WIN32
#ifdef ZEL_MAXAPI_BUILDING
#define MAXHOST_API __declspec(dllexport)
#else
#define MAXHOST_API __declspec(dllimport)
#endif
#else
#define MAXHOST_API __attribute__((visibility("default")))
#endif
#endif

namespace maxhost {

// ---------------------------------------------------------------------------
// Atoms
// ---------------------------------------------------------------------------

using Atoms = std::vector<t_atom>;

MAXHOST_API t_atom make_atom(t_atom_long v);
// Any other integer type (int on 64-bit targets; t_atom_long is int on 32-bit Windows).
template <typename I, typename std::enable_if<
                          std::is_integral<I>::value && !std::is_same<I, t_atom_long>::value, int>::type = 0>
inline t_atom make_atom(I v) {
    return make_atom(static_cast<t_atom_long>(v));
}
MAXHOST_API t_atom make_atom(double v);
MAXHOST_API t_atom make_atom(t_symbol *s);
MAXHOST_API t_atom make_atom(const char *symbol_name);
inline t_atom make_atom(const std::string &symbol_name) {
    return make_atom(symbol_name.c_str());
}
inline t_atom make_atom(const t_atom &a) {
    return a;
}
MAXHOST_API t_atom make_empty_atom();  // A_NOTHING
MAXHOST_API t_atom make_semi_atom();   // A_SEMI
MAXHOST_API t_atom make_comma_atom();  // A_COMMA

// atoms(1, 2.5, "foo") -> long 1, float 2.5, symbol foo.
template <typename... T>
Atoms atoms(const T &...values) {
    return Atoms{make_atom(values)...};
}

// Splits text into atoms as a Max message box does: integers ("12", "-3") become
// A_LONG, other numbers ("2.5", "1e3", "4.") A_FLOAT, ";" and "," A_SEMI and
// A_COMMA, everything else a symbol. Blanks separate atoms; double quotes keep
// blanks inside one symbol ("\"On Bang Only\""); a backslash escapes the next
// character.
MAXHOST_API Atoms parse_atoms(const std::string &text);

// The text of one atom as the console shows it: integers in decimal, floats with
// up to six decimals and a trailing point when whole ("44.", "0.001"), symbols by
// name (quoted when they hold a blank), ";" and ",", "<empty>" for A_NOTHING,
// "<obj>" for A_OBJ.
MAXHOST_API std::string atom_text(const t_atom &a);
// Atoms joined by single blanks.
MAXHOST_API std::string atoms_text(const Atoms &list);
// Same type and value (floats compared exactly).
MAXHOST_API bool atom_equal(const t_atom &a, const t_atom &b);
MAXHOST_API bool atoms_equal(const Atoms &a, const Atoms &b);

// ---------------------------------------------------------------------------
// Records the host keeps
// ---------------------------------------------------------------------------

// One send through one outlet.
struct OutletEvent {
    std::string box;            // name of the sending box ("" when it has none)
    std::size_t outlet = 0;     // outlet index, 0 = leftmost
    std::string selector;       // "bang", "int", "float", "list" or the message name
    Atoms args;                 // the atoms after the selector
    double time_ms = 0;         // scheduler time of the send
    std::thread::id thread;     // thread that sent
    bool on_scheduler = false;  // sent from the scheduler thread
    bool on_main = false;       // sent from the main thread
    // The sending instance, valid during the observer's call; also while the box is
    // still being made, when Host::find_box does not know it yet.
    t_object *object = nullptr;
    // "list 1 1 1", "bang", "int 5": selector then atoms.
    MAXHOST_API std::string text() const;
};

struct ConsoleLine {
    enum class Kind { post, warning, error };
    Kind kind = Kind::post;
    std::string object_class;  // class of the object named, "" when posted without one
    std::string text;          // the text exactly as the external formatted it
    // As the console prints it: "<class>: <text>" when an object is named, else the text.
    MAXHOST_API std::string line() const;
};

// ---------------------------------------------------------------------------
// Class introspection
// ---------------------------------------------------------------------------

struct MessageInfo {
    std::string name;
    std::vector<long> arg_types;  // type codes as registered, without the closing 0
    // Whether a patch can send it: a method with an A_CANT argument ("assist",
    // "notify") only Max itself calls, and Box::send treats it as absent.
    MAXHOST_API bool from_patch() const;
};

struct AttributeInfo {
    std::string name;
    std::string type;  // "char", "long", "atom_long", "symbol", "float64", ...
    long flags = 0;
    long offset = 0;
    long size = 1;  // maximum number of values (arrays > 1)
    bool custom_getter = false;
    bool custom_setter = false;
    bool clip_min_on = false;
    bool clip_max_on = false;
    double clip_min = 0;
    double clip_max = 0;
    std::string label;                  // "label", as text
    std::string category;               // "category"
    std::string style;                  // "style"
    std::string order;                  // "order", as text ("1")
    std::vector<std::string> enumvals;  // "enumvals", one entry per value
    // Every metadata key set on the attribute (label, order, ...) with its value as text.
    std::vector<std::pair<std::string, std::string>> metadata;
    // Value text of one metadata key, "" when absent.
    MAXHOST_API std::string meta(const std::string &key) const;
};

struct ClassInfo {
    std::string name;
    std::string name_space;  // "box" once registered for boxes, "" before
    long instance_size = 0;
    std::vector<long> creator_arg_types;
    std::vector<MessageInfo> messages;      // in registration order
    std::vector<AttributeInfo> attributes;  // in registration order
    MAXHOST_API const MessageInfo *message(const std::string &name) const;
    MAXHOST_API const AttributeInfo *attribute(const std::string &name) const;
    // The messages a patch can send the box, by name, with their argument types,
    // whatever order they were registered in; and the names of those that only
    // Max calls.
    MAXHOST_API std::map<std::string, std::vector<long>> patch_messages() const;
    MAXHOST_API std::vector<std::string> max_only_messages() const;
};

struct LoadResult {
    bool ok = false;
    std::string path;
    std::string entry;                 // "ext_main" or "main"
    std::string error;                 // why loading failed
    std::vector<std::string> classes;  // classes that the entry point made
    bool already_loaded = false;       // the entry point was called by an earlier load
};

// ---------------------------------------------------------------------------
// Boxes
// ---------------------------------------------------------------------------

class Host;

// One object in the patch, made from box text. Owned by the host; valid until
// Host::free_box or Host::reset.
class MAXHOST_API Box {
public:
    Box(const Box &) = delete;
    Box &operator=(const Box &) = delete;

    const std::string &name() const;
    const std::string &class_name() const;
    const std::string &box_text() const;
    t_object *object() const;  // the instance record

    // Delivers a message to the leftmost inlet with Max's rules:
    //  - a method registered under the selector runs, its typed arguments
    //    converted (integer <-> float; A_DEF* absent give 0 or the empty symbol;
    //    surplus atoms are dropped; a missing required argument or a symbol where a
    //    number is due is an error);
    //  - "int" without an "int" method goes to "float" (converted), then to "list"
    //    as one atom; "float" likewise to "int" (truncated), then "list";
    //  - "list" without a "list" method: one number goes to "int"/"float";
    //  - a selector that names an attribute sets it (clip filter, then setter);
    //  - otherwise the "anything" method, if any, gets the selector and atoms;
    //  - otherwise the console gets "<class>: doesn't understand "<selector>"".
    // Returns true when something took the message. Any thread; the handler runs
    // on the calling thread.
    bool send(const std::string &selector, const Atoms &args = {});
    bool send_bang();
    bool send_int(t_atom_long v);
    bool send_float(double v);
    bool send_list(const Atoms &args);
    // A message box's text: "bang", "set 1 2", "1 2 3" (a list), "5" (an int).
    bool send_text(const std::string &message_text);

    // Attribute access, as the inspector and attribute messages do it: setting goes
    // through the clip filter, then the setter; getting through the getter.
    t_max_err set_attr(const std::string &attr, const Atoms &values);
    Atoms get_attr(const std::string &attr) const;
    bool attr_disabled(const std::string &attr) const;
    bool has_attr(const std::string &attr) const;

    // Assistance text of an inlet (m = ASSIST_INLET) or outlet (ASSIST_OUTLET);
    // "" when the class has no "assist" method.
    std::string assist(long m, long index) const;

    std::size_t outlet_count() const;
    std::string outlet_type(std::size_t outlet) const;  // as given to outlet_new ("" for null)

    // What this box's outlets sent since creation or clear_events(), in order:
    // the most recent Host::event_limit() sends, so that a box running for hours
    // keeps a bounded record.
    std::vector<OutletEvent> events() const;
    // How many sends since creation or clear_events(), those no longer kept included.
    std::uint64_t event_count() const;
    void clear_events();

    // Sends from an outlet of this box to the leftmost inlet of another box.
    void connect(std::size_t outlet, Box &to);
    void disconnect(std::size_t outlet, Box &to);

private:
    friend class Host;
    friend struct HostAccess;
    struct Impl;
    explicit Box(std::unique_ptr<Impl> impl);
    ~Box();
    std::unique_ptr<Impl> impl_;
};

// ---------------------------------------------------------------------------
// The host
// ---------------------------------------------------------------------------

enum class TimeMode {
    virtual_time,  // time moves only through advance(); the default
    real_time      // clocks fire at wall-clock time
};

class MAXHOST_API Host {
public:
    static Host &instance();

    Host(const Host &) = delete;
    Host &operator=(const Host &) = delete;

    // --- loading
    // Loads an external's library (dlopen, LoadLibrary on Windows) and calls its
    // entry point, ext_main if exported, else main, once per library: loading the
    // same file again returns the first result with already_loaded set.
    LoadResult load(const std::string &path);
    // Loads <dir>/<class_name><platform suffix>.
    LoadResult load_class(const std::string &dir, const std::string &class_name);
    // ".so", ".mxe64", ".mxe" or ".mxo", the suffix of an external on this platform.
    static std::string platform_suffix();

    // --- classes
    std::vector<std::string> class_names() const;  // every class made, in order
    // Copy of the class's current registration; empty name when unknown.
    ClassInfo class_info(const std::string &class_name) const;
    bool has_class(const std::string &class_name) const;

    // --- boxes
    // Creates a box from box text ("qz.set-matrix @kernel 1 0 0 0 0"): the first
    // atom names a class registered in the "box" name space, the rest go to its
    // creator. Returns null when the class is unknown or its creator returns null;
    // *error then says why. name labels the box in outlet events ("" for none).
    Box *create(const std::string &box_text, const std::string &name = "", std::string *error = nullptr);
    Box *find_box(const std::string &name) const;
    std::vector<Box *> boxes() const;
    // Calls the class's free function and forgets the box and its connections.
    void free_box(Box *box);

    // Called with every outlet send of every box, on the sending thread, after it
    // is recorded and before connected boxes receive it. Replaces any earlier one;
    // an empty function removes it.
    void set_outlet_observer(std::function<void(const OutletEvent &)> observer);

    // How many outlet sends each box keeps (Box::events); older ones are dropped.
    static constexpr std::size_t default_event_limit = 10000;
    void set_event_limit(std::size_t limit);
    std::size_t event_limit() const;

    // --- console
    std::vector<ConsoleLine> console() const;
    void clear_console();
    // Called with every line, on the posting thread. Replaces any earlier sink;
    // the lines are recorded either way.
    void set_console_sink(std::function<void(const ConsoleLine &)> sink);

    // --- threads and time
    std::thread::id main_thread() const;
    std::thread::id scheduler_thread() const;
    bool on_main_thread() const;
    bool on_scheduler_thread() const;
    // Makes the calling thread the main thread.
    void adopt_main_thread();

    TimeMode time_mode() const;
    // Switches mode; the clock keeps its current reading and pending clocks keep
    // their due times.
    void set_time_mode(TimeMode mode);
    double now_ms() const;
    // Virtual time: moves time forward by ms; every clock due up to then fires on
    // the scheduler thread in time order (arming order for equal times), with the
    // clock reading its due time, including clocks armed by those callbacks; returns
    // after they ran. Then runs deferred main-thread work. In real time it waits ms.
    // Not from the scheduler thread.
    void advance(double ms);
    // Waits ms of scheduler time: advance() in virtual time; in real time, sleeps
    // on the calling thread while the scheduler fires clocks, then runs deferred work.
    void wait(double ms);
    // Runs fn on the scheduler thread and returns after it ran (at once when called
    // from there). Exceptions from fn come back to the caller.
    void run_on_scheduler(const std::function<void()> &fn);
    // Runs main-thread work queued with defer/defer_low, then every queue element
    // set (qelem_set) when its turn came, each once, then what they deferred;
    // returns how many ran. An element set again while it runs waits for the next
    // call. Call it from the main thread.
    std::size_t run_deferred();
    // Real time: sleeps up to ms on the calling thread, less when main-thread work
    // (defer, qelem_set) arrives meanwhile. Runs nothing.
    void wait_for_main_work(double ms);
    // Number of armed clocks.
    std::size_t pending_clocks() const;

    // --- symbols
    // How many symbols gensym has made in this process. Max, like this host,
    // never frees one, so what an external turns into symbols stays for the
    // life of the process: a test counts them to see that an external does not
    // make them from what the network sends without bound. reset() keeps them.
    std::size_t symbol_count() const;

    // --- quitting
    // Stops the scheduler thread, as Max does when it quits: no clock fires after
    // it. Call it from the main thread before the process ends; does nothing when
    // the host was never started. On Windows it must come before the process exits:
    // a thread cannot be stopped from a DLL's unload, which runs under the loader
    // lock, and Wine may crash a process that exits while a thread of it waits.
    static void quit();

    // --- between tests
    // Frees every box, clears the console, the outlet observer, the console sink and
    // pending clocks and deferred work, and goes back to virtual time at 0 ms.
    // Loaded libraries and their classes stay.
    void reset();

private:
    Host();
    ~Host();
    friend struct HostAccess;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace maxhost
