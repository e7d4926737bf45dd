#include <maxhost/patcher.h>

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <stdexcept>

namespace maxhost {
namespace patcher {

namespace pt = boost::property_tree;

std::string PatchBox::className() const {
    if (maxclass != "newobj") return maxclass;
    return text.substr(0, text.find(' '));
}

PatchFile PatchFile::read(const std::string &path) {
    pt::ptree tree;
    try {
        pt::read_json(path, tree);
    } catch (const pt::json_parser_error &e) {
        throw std::runtime_error(path + ": not JSON: " + e.what());
    }
    PatchFile patch;
    patch.path = path;
    try {
        for (const auto &item : tree.get_child("patcher.boxes")) {
            const pt::ptree &b = item.second.get_child("box");
            PatchBox box;
            box.id = b.get<std::string>("id");
            box.maxclass = b.get<std::string>("maxclass");
            box.text = b.get<std::string>("text", "");
            box.varname = b.get<std::string>("varname", "");
            box.attr = b.get<std::string>("attr", "");
            box.numinlets = b.get<int>("numinlets");
            box.numoutlets = b.get<int>("numoutlets");
            if (const auto types = b.get_child_optional("outlettype")) {
                for (const auto &t : *types) box.outlettype.push_back(t.second.data());
            }
            if (box.maxclass == "comment") patch.comments += box.text + "\n";
            patch.boxes.push_back(box);
        }
        for (const auto &item : tree.get_child("patcher.lines")) {
            const pt::ptree &l = item.second.get_child("patchline");
            std::vector<std::string> src, dst;
            for (const auto &v : l.get_child("source")) src.push_back(v.second.data());
            for (const auto &v : l.get_child("destination")) dst.push_back(v.second.data());
            if (src.size() != 2 || dst.size() != 2) throw std::runtime_error("a patch cord without two ends");
            patch.lines.push_back({src[0], std::stoi(src[1]), dst[0], std::stoi(dst[1])});
        }
    } catch (const pt::ptree_error &e) {
        throw std::runtime_error(path + ": not a Max patcher: " + e.what());
    }
    for (const PatchLine &l : patch.lines) {
        const PatchBox *from = patch.box(l.source);
        const PatchBox *to = patch.box(l.destination);
        if (!from || !to || l.outlet < 0 || l.outlet >= from->numoutlets || l.inlet < 0 ||
            l.inlet >= to->numinlets)
            throw std::runtime_error(path + ": a patch cord from " + l.source + " " +
                                     std::to_string(l.outlet) + " to " + l.destination + " " +
                                     std::to_string(l.inlet) + " has no such outlet or inlet");
    }
    return patch;
}

const PatchBox *PatchFile::box(const std::string &id) const {
    for (const PatchBox &b : boxes) {
        if (b.id == id) return &b;
    }
    return nullptr;
}

Message Message::parse(const Atoms &a) {
    if (a.empty()) return {"bang", {}};
    if (a[0].a_type == A_LONG || a[0].a_type == A_FLOAT) {
        if (a.size() == 1) return {a[0].a_type == A_LONG ? "int" : "float", a};
        return {"list", a};
    }
    if (a[0].a_type != A_SYM) return {"list", a};
    return {a[0].a_w.w_sym->s_name, Atoms(a.begin() + 1, a.end())};
}

Atoms Message::atoms() const {
    if (selector == "list" || selector == "int" || selector == "float") return args;
    Atoms out{make_atom(selector)};
    out.insert(out.end(), args.begin(), args.end());
    return out;
}

std::string Message::text() const {
    return atoms_text(atoms());
}

}  // namespace patcher
}  // namespace maxhost
