// The calls that Cycling '74's Min-API kit makes for every object besides the
// ones our own externals make (its queue elements are the host's own, qelem.cpp):
// an object's state dictionary, class-name tests, attachment for
// attribute notifications, atom text.
#include "internal.h"

#include <cstdlib>
#include <unordered_map>

using maxhost::Atoms;
using maxhost::HostAccess;

// Keeps a process-wide table of which clients watch which object, and adds empty state
// dictionaries, a class-name test and atom-to-text conversion. object_attach_byptr_register fills
// the table and notify_attached reads it to call each client's "notify" method. The table holds
// raw pointers, so detach_all must run before an object's memory goes; free_dictionary does this
// itself.
struct maxapi_dictionary {
    t_object header;
};

namespace {

struct Attachment {
    t_object *client;
    t_symbol *name_space;
};

std::mutex &attach_mutex() {
    static std::mutex mu;
    return mu;
}

// Keyed by the watched object, with its clients in order of registration. Hold attach_mutex() for
// every access.
std::unordered_map<t_object *, std::vector<Attachment>> &attachments() {
    static std::unordered_map<t_object *, std::vector<Attachment>> map;
    return map;
}

}  // namespace

namespace maxhost {
namespace detail {

void notify_attached(t_object *x, t_symbol *msg, void *data) {
    std::vector<Attachment> clients;
    {
        std::lock_guard<std::mutex> lock(attach_mutex());
        auto it = attachments().find(x);
        if (it == attachments().end()) return;
        // Copied so that the methods run without the lock: the mutex is not recursive, and a
        // "notify" that attaches or detaches would otherwise deadlock. Clients added meanwhile
        // miss this round.
        clients = it->second;
    }
    for (const Attachment &a : clients) {
        t_class *c = class_of(a.client);
        const Method *m = c ? c->find_method(gensym("notify")) : nullptr;
        if (!m || !m->fn) continue;
        using notify_fn = t_max_err (*)(t_object *, t_symbol *, t_symbol *, void *, void *);
        reinterpret_cast<notify_fn>(reinterpret_cast<void (*)()>(m->fn))(a.client, a.name_space, msg, x,
                                                                         data);
    }
}

// x can be in the table in both roles: its own entry goes first, then the walk over the other
// lists drops it as a client.
void detach_all(t_object *x) {
    std::lock_guard<std::mutex> lock(attach_mutex());
    attachments().erase(x);
    for (auto &entry : attachments()) {
        auto &v = entry.second;
        for (auto it = v.begin(); it != v.end();) it = it->client == x ? v.erase(it) : it + 1;
    }
}

void free_dictionary(t_object *d) {
    detach_all(d);
    auto *dict = reinterpret_cast<t_dictionary *>(d);
    dict->header.o_magic = kMagicFreed;
    delete dict;
}

}  // namespace detail
}  // namespace maxhost

extern "C" {

t_dictionary *dictionary_new(void) {
    auto *d = new t_dictionary;
    d->header = t_object{};
    d->header.o_magic = maxhost::detail::kMagicDictionary;
    return d;
}

long object_classname_compare(void *x, t_symbol *name) {
    // Compares symbol pointers, not text, so name must come from gensym.
    return x && name && object_classname(x) == name ? 1 : 0;
}

t_max_err object_attach_byptr_register(void *x, void *object_to_attach, t_symbol *reg_name_space) {
    if (!x || !object_to_attach) return MAX_ERR_INVALID_PTR;
    std::lock_guard<std::mutex> lock(attach_mutex());
    // Duplicates are kept: a client registered twice is notified twice.
    attachments()[static_cast<t_object *>(x)].push_back(
        {static_cast<t_object *>(object_to_attach), reg_name_space});
    return MAX_ERR_NONE;
}

// A null *text asks for a new buffer, which the caller then owns; otherwise *textsize is the
// capacity of the caller's buffer and stays unchanged.
t_max_err atom_gettext(long ac, t_atom *av, long *textsize, char **text, long /*flags*/) {
    if (!textsize || !text || (ac > 0 && !av)) return MAX_ERR_INVALID_PTR;
    const std::string s = maxhost::detail::plain_text(ac > 0 ? Atoms(av, av + ac) : Atoms{});
    const long need = static_cast<long>(s.size()) + 1;
    if (!*text) {
        *text = sysmem_newptr(static_cast<t_ptr_size>(need));
        if (!*text) return MAX_ERR_OUT_OF_MEM;
        *textsize = need;
    } else if (*textsize < need) {
        if (*textsize > 0) {
            // Truncates but still terminates: "abc" needs 4 bytes, so a buffer of 3 gets "ab" and
            // the error.
            std::memcpy(*text, s.data(), static_cast<std::size_t>(*textsize - 1));
            (*text)[*textsize - 1] = '\0';
        }
        return MAX_ERR_GENERIC;
    }
    std::memcpy(*text, s.c_str(), static_cast<std::size_t>(need));
    return MAX_ERR_NONE;
}

}  // extern "C"
