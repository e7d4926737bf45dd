// Files and paths as Max names them: a folder is a Path ID (a short, never 0),
// a file a Path ID with a file name. Cycling '74's Min-API kit reaches these
// at every load, when it looks up the external's own file to refresh the
// object's reference page in the package's docs folder. The search path is
// the folders of the externals this host has loaded.
#include "internal.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr t_fourcc fourcc(char a, char b, char c, char d) {
    return (static_cast<t_fourcc>(static_cast<unsigned char>(a)) << 24) |
           (static_cast<t_fourcc>(static_cast<unsigned char>(b)) << 16) |
           (static_cast<t_fourcc>(static_cast<unsigned char>(c)) << 8) | static_cast<unsigned char>(d);
}
// 'fold' is Max's code for a folder; 'iLaX' is this host's for an external.
constexpr t_fourcc kTypeFolder = fourcc('f', 'o', 'l', 'd');
constexpr t_fourcc kTypeExternal = fourcc('i', 'L', 'a', 'X');

struct PathTable {
    std::mutex mu;
    std::vector<std::string> folders;  // Path ID n is folders[n - 1]
};

PathTable &paths() {
    static PathTable t;
    return t;
}

// Forward slashes, as Max writes paths on every platform.
std::string generic(const fs::path &p) {
    return p.lexically_normal().generic_string();
}

short id_of(const fs::path &folder) {
    const std::string key = generic(folder);
    PathTable &t = paths();
    std::lock_guard<std::mutex> lock(t.mu);
    auto it = std::find(t.folders.begin(), t.folders.end(), key);
    if (it != t.folders.end()) return static_cast<short>(it - t.folders.begin() + 1);
    if (t.folders.size() >= 32767) return 0;
    t.folders.push_back(key);
    return static_cast<short>(t.folders.size());
}

bool folder_of(short id, fs::path &out) {
    PathTable &t = paths();
    std::lock_guard<std::mutex> lock(t.mu);
    if (id < 1 || static_cast<std::size_t>(id) > t.folders.size()) return false;
    out = fs::path(t.folders[static_cast<std::size_t>(id - 1)]);
    return true;
}

struct SearchPath {
    std::mutex mu;
    std::vector<fs::path> folders;  // in the order of the first load from each
};

SearchPath &search() {
    static SearchPath s;
    return s;
}

std::vector<fs::path> search_path() {
    SearchPath &s = search();
    std::lock_guard<std::mutex> lock(s.mu);
    return s.folders;
}

bool wanted(t_fourcc type, const t_fourcc *types, short count) {
    if (!types || count <= 0) return true;
    return std::find(types, types + count, type) != types + count;
}

// The type code of an existing entry: folder, external (by its suffix) or none (0).
t_fourcc type_of(const fs::path &p) {
    std::error_code ec;
    if (fs::is_directory(p, ec)) return kTypeFolder;
    const std::string ext = p.extension().string();
    if (ext == ".mxe64" || ext == ".mxe" || ext == ".mxo" || ext == ".so") return kTypeExternal;
    return 0;
}

bool mod_date(const fs::path &p, t_ptr_uint *date) {
    std::error_code ec;
    const auto when = fs::last_write_time(p, ec);
    if (ec || !date) return false;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(when.time_since_epoch()).count();
    *date = static_cast<t_ptr_uint>(seconds > 0 ? seconds : 1);
    return true;
}

void copy_out(const std::string &s, char *out, std::size_t size) {
    const std::size_t n = std::min(s.size(), size - 1);
    std::memcpy(out, s.data(), n);
    out[n] = '\0';
}

}  // namespace

namespace maxhost {
namespace detail {

void add_search_folder(const std::string &folder) {
    SearchPath &s = search();
    std::lock_guard<std::mutex> lock(s.mu);
    if (std::find(s.folders.begin(), s.folders.end(), fs::path(folder)) == s.folders.end())
        s.folders.emplace_back(folder);
}

}  // namespace detail
}  // namespace maxhost

extern "C" {

void typelist_make(t_fourcc *types, long include, short *numtypes) {
    short n = 0;
    if (types && (include & TYPELIST_EXTERNS)) types[n++] = kTypeExternal;
    if (numtypes) *numtypes = n;
}

short locatefile_extended(char *name, short *outvol, t_fourcc *outtype, const t_fourcc *filetypelist,
                          short numtypes) {
    if (!name || !*name) return 1;
    std::error_code ec;
    const fs::path given(name);
    std::vector<fs::path> candidates;
    if (given.has_parent_path()) {
        candidates.push_back(given);  // a full path: the file there, or nothing
    } else {
        for (const fs::path &folder : search_path()) {
            candidates.push_back(folder / given);
            if (wanted(kTypeExternal, filetypelist, numtypes))
                for (const char *ext : {".mxe64", ".mxe", ".mxo", ".so"})
                    candidates.push_back(folder / (given.string() + ext));
        }
    }
    for (const fs::path &c : candidates) {
        if (!fs::exists(c, ec)) continue;
        const t_fourcc type = type_of(c);
        if (!wanted(type, filetypelist, numtypes)) continue;
        const short id = id_of(c.parent_path());
        if (!id) return 1;
        // As Max: the name becomes the file's own name, the volume its folder.
        copy_out(c.filename().string(), name, MAX_FILENAME_CHARS);
        if (outvol) *outvol = id;
        if (outtype) *outtype = type;
        return 0;
    }
    return 1;
}

short path_getpath(short path, const char *name, short *outpath) {
    fs::path folder;
    if (!folder_of(path, folder) || !outpath) return 1;
    const fs::path target = name && *name ? folder / name : folder;
    std::error_code ec;
    if (!fs::is_directory(target, ec)) return 1;
    *outpath = id_of(target);
    return *outpath ? 0 : 1;
}

t_max_err path_toabsolutesystempath(const short in_path, const char *in_filename, char *out_filepath) {
    fs::path folder;
    if (!out_filepath) return MAX_ERR_INVALID_PTR;
    if (!folder_of(in_path, folder)) return MAX_ERR_GENERIC;
    const fs::path full = in_filename && *in_filename ? folder / in_filename : folder;
    copy_out(generic(full), out_filepath, MAX_PATH_CHARS);
    return MAX_ERR_NONE;
}

short path_nameconform(const char *src, char *dst, long /*style*/, long /*type*/) {
    if (!src || !dst) return 1;
    copy_out(generic(fs::path(src)), dst, MAX_PATH_CHARS);
    return 0;
}

short path_frompathname(const char *name, short *path, char *filename) {
    if (!name || !path || !filename) return 1;
    std::error_code ec;
    const fs::path p(name);
    if (fs::is_directory(p, ec)) {
        *path = id_of(p);
        filename[0] = '\0';
    } else if (fs::is_directory(p.parent_path(), ec)) {
        *path = id_of(p.parent_path());
        copy_out(p.filename().string(), filename, MAX_FILENAME_CHARS);
    } else {
        return 1;
    }
    return *path ? 0 : 1;
}

short path_createfolder(const short path, const char *name, short *newpath) {
    fs::path folder;
    if (!folder_of(path, folder) || !name || !*name || !newpath) return 1;
    const fs::path target = folder / name;
    std::error_code ec;
    fs::create_directory(target, ec);
    if (!fs::is_directory(target, ec)) return 1;
    *newpath = id_of(target);
    return *newpath ? 0 : 1;
}

short path_getmoddate(short path, t_ptr_uint *date) {
    fs::path folder;
    return folder_of(path, folder) && mod_date(folder, date) ? 0 : 1;
}

short path_getfilemoddate(const char *filename, const short path, t_ptr_uint *date) {
    fs::path folder;
    if (!filename || !folder_of(path, folder)) return 1;
    return mod_date(folder / filename, date) ? 0 : 1;
}

}  // extern "C"
