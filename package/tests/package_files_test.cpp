// The package's own files against the externals they document: the help patches
// are played in the stand-in host box by box, and the reference pages are compared
// with what the loaded externals register, so neither can drift from the code.
//
// Help patch convention: a message box whose scripting name (varname) begins with
// "error" shows an error on purpose. It must post exactly one console error, and
// that error's text must be quoted in a comment of the same patch; every other
// message box must post none.

#include "package_test_support.h"

#include <maxhost/host.h>
#include <maxhost/patcher.h>

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace pt = boost::property_tree;

using maxhost::patcher::PatchBox;
using maxhost::patcher::PatchFile;
using package_test::classNames;
using package_test::externalsDir;
using package_test::packageDir;
using package_test::testName;
// Max's own objects that a help patch may wire the boxes with. The stand-in host
// has none of them, so they are not created; anything else must be.
const std::vector<std::string> maxOwnObjects = {"route", "prepend"};

pt::ptree readJson(const std::string& path) {
    pt::ptree tree;
    pt::read_json(path, tree);  // throws on malformed JSON
    return tree;
}

std::vector<std::string> strings(const pt::ptree& array) {
    std::vector<std::string> out;
    for (const auto& item : array) {
        out.push_back(item.second.data());
    }
    return out;
}

class PackageFiles : public ::testing::Test {
protected:
    void SetUp() override { maxhost::Host::instance().reset(); }

    // Loading is once per process; later calls return the first result. The
    // lines a class posts while it loads are kept, whichever test loads it first.
    static void load(const std::string& className) {
        maxhost::Host& host = maxhost::Host::instance();
        const std::size_t before = host.console().size();
        const maxhost::LoadResult r = host.load_class(externalsDir, className);
        ASSERT_TRUE(r.ok) << className << ": " << r.error;
        if (!r.already_loaded) {
            const std::vector<maxhost::ConsoleLine> console = host.console();
            std::vector<std::string>& lines = loadLines()[className];
            for (std::size_t i = before; i < console.size(); ++i) lines.push_back(console[i].line());
        }
    }
    static std::map<std::string, std::vector<std::string>>& loadLines() {
        static std::map<std::string, std::vector<std::string>> lines;
        return lines;
    }
    void TearDown() override { maxhost::Host::instance().reset(); }

    static std::vector<maxhost::ConsoleLine> errors() {
        std::vector<maxhost::ConsoleLine> out;
        for (const auto& line : maxhost::Host::instance().console()) {
            if (line.kind == maxhost::ConsoleLine::Kind::error) {
                out.push_back(line);
            }
        }
        return out;
    }
};

// The one console line each class posts when it loads, naming itself and the
// package version; qz.set-matrix loads without a word. The controller keeps the
// banner it has always posted.
TEST_F(PackageFiles, EachClassPostsItsOneLoadLine) {
    const std::map<std::string, std::vector<std::string>> expected = {
        {"zel.artnet.controller", {"zel.artnet.controller V1.0 (03/2015) - zel.artnet package"}},
        {"zel.artnet.in", {"zel.artnet.in - zel.artnet package " ZEL_PROJECT_VERSION}},
        {"zel.artnet.nodes", {"zel.artnet.nodes - zel.artnet package " ZEL_PROJECT_VERSION}},
        {"zel.artnet.timecode", {"zel.artnet.timecode - zel.artnet package " ZEL_PROJECT_VERSION}},
        {"qz.set-matrix", {}},
    };
    for (const std::string& name : classNames) {
        ASSERT_NO_FATAL_FAILURE(load(name));
        EXPECT_EQ(loadLines().at(name), expected.at(name)) << name;
    }
}

// Every Art-Net box is built on every platform, so every one that the package
// documents must be among the externals this build makes, where the tests below
// play its help patch and read its reference page; a box left out of the list
// would ship with neither checked.
TEST_F(PackageFiles, EveryArtNetBoxThePackageDocumentsIsBuiltAndChecked) {
    const struct {
        const char* folder;
        const char* suffix;
    } documents[] = {{"/help", ".maxhelp"}, {"/docs/refpages", ".maxref.xml"}};
    int seen = 0;
    for (const auto& d : documents) {
        for (const auto& entry : std::filesystem::directory_iterator(packageDir + d.folder)) {
            const std::string name = entry.path().filename().string();
            const std::string suffix = d.suffix;
            if (name.rfind("zel.artnet.", 0) != 0 || name.size() <= suffix.size() ||
                name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
                continue;
            }
            ++seen;
            const std::string className = name.substr(0, name.size() - suffix.size());
            EXPECT_NE(std::find(classNames.begin(), classNames.end(), className), classNames.end())
                << name << " documents " << className << ", which is not among this build's externals";
        }
    }
    EXPECT_GT(seen, 0) << "no zel.artnet help patch or reference page in " << packageDir;
}

// ------------------------------------------------------------------ help patches

class HelpPatch : public PackageFiles, public ::testing::WithParamInterface<std::string> {};

TEST_P(HelpPatch, EveryObjectIsCreatedAndEveryConnectedMessageBoxWorks) {
    const std::string helpClass = GetParam();
    // A help patch may show its box together with the package's other boxes.
    for (const std::string& name : classNames) ASSERT_NO_FATAL_FAILURE(load(name));
    const PatchFile patch = PatchFile::read(packageDir + "/help/" + helpClass + ".maxhelp");
    maxhost::Host& host = maxhost::Host::instance();

    int objects = 0, messages = 0, errorBoxes = 0, attrControls = 0;
    bool documentsItsClass = false;
    for (const PatchBox& obj : patch.boxes) {
        if (obj.maxclass != "newobj") continue;
        const std::string objectClass = obj.text.substr(0, obj.text.find(' '));
        if (std::find(maxOwnObjects.begin(), maxOwnObjects.end(), objectClass) != maxOwnObjects.end()) {
            continue;
        }
        ++objects;
        host.clear_console();
        std::string why;
        maxhost::Box* box = host.create(obj.text, obj.id, &why);
        ASSERT_NE(box, nullptr) << obj.text << ": " << why;
        documentsItsClass = documentsItsClass || box->class_name() == helpClass;
        EXPECT_TRUE(errors().empty()) << obj.text << ": " << errors().front().line();
        ASSERT_EQ(static_cast<std::size_t>(obj.numoutlets), box->outlet_count()) << obj.text;
        for (std::size_t i = 0; i < box->outlet_count(); ++i) {
            ASSERT_LT(i, obj.outlettype.size()) << obj.text;
            EXPECT_EQ(obj.outlettype[i], box->outlet_type(i)) << obj.text << " outlet " << i;
        }
        const maxhost::ClassInfo info = host.class_info(box->class_name());

        for (const PatchBox& source : patch.boxes) {
            const bool connected = std::any_of(
                patch.lines.begin(), patch.lines.end(), [&](const maxhost::patcher::PatchLine& l) {
                    return l.source == source.id && l.destination == obj.id && l.inlet == 0;
                });
            if (!connected) continue;
            if (source.maxclass == "attrui") {
                ++attrControls;
                EXPECT_NE(info.attribute(source.attr), nullptr)
                    << "attrui for an unknown attribute " << source.attr;
                continue;
            }
            if (source.maxclass != "message") continue;
            ++messages;
            host.clear_console();
            EXPECT_TRUE(box->send_text(source.text)) << source.text;
            const auto posted = errors();
            if (source.varname.rfind("error", 0) == 0) {
                ++errorBoxes;
                ASSERT_EQ(posted.size(), 1u) << "\"" << source.text << "\" should show one error";
                EXPECT_EQ(posted[0].object_class, helpClass);
                EXPECT_NE(patch.comments.find("\"" + posted[0].text + "\""), std::string::npos)
                    << "no comment quotes the error of \"" << source.text << "\": " << posted[0].text;
            } else {
                EXPECT_TRUE(posted.empty()) << "\"" << source.text << "\": " << posted.front().line();
            }
        }
        // Let the timed modes that the messages started run a few periods.
        host.clear_console();
        host.advance(100.0);
        // What a box hears from the network comes on the engine's thread: it
        // is waited for, up to 10 s of wall-clock time.
        for (int turn = 0; turn < 2000 && box->events().empty(); ++turn) {
            host.wait_for_main_work(5);
            host.run_deferred();
        }
        EXPECT_TRUE(errors().empty()) << errors().front().line();
        EXPECT_FALSE(box->events().empty()) << "the patch's messages made " << obj.text << " send nothing";
    }
    EXPECT_TRUE(documentsItsClass) << "the help patch holds no " << helpClass << " box";
    EXPECT_GE(objects, 1);
    EXPECT_GE(messages, 3) << "a help patch shows its messages";
    if (helpClass == "zel.artnet.controller") {
        EXPECT_EQ(errorBoxes, 4);
        EXPECT_EQ(attrControls, 14) << "one attribute control per attribute";
    }
    if (helpClass == "zel.artnet.in") {
        EXPECT_EQ(errorBoxes, 1);
        EXPECT_EQ(attrControls, 8) << "one attribute control per attribute";
    }
    if (helpClass == "zel.artnet.nodes") {
        EXPECT_EQ(errorBoxes, 1);
        EXPECT_EQ(attrControls, 5) << "one attribute control per attribute";
    }
    if (helpClass == "zel.artnet.timecode") {
        EXPECT_EQ(errorBoxes, 1);
        EXPECT_EQ(attrControls, 5) << "one attribute control per attribute";
    }
}

INSTANTIATE_TEST_SUITE_P(Package, HelpPatch, ::testing::ValuesIn(classNames), testName);

// --------------------------------------------------------------- reference pages

// Argument type text of a reference page for a registered type code.
std::string argType(long code) {
    switch (code) {
    case A_LONG:
    case A_DEFLONG:
        return "int";
    case A_FLOAT:
    case A_DEFFLOAT:
        return "float";
    case A_SYM:
    case A_DEFSYM:
        return "symbol";
    case A_GIMME:
        return "list";
    default:
        return "code " + std::to_string(code);
    }
}

// Values of a page's value text ("1. 0. 0.", "127.0.0.1") against atoms read from
// a box: numbers compare by value, whatever their atom type.
bool sameValues(const std::string& text, const maxhost::Atoms& got, std::string& why) {
    const maxhost::Atoms want = maxhost::parse_atoms(text);
    why = "page \"" + text + "\", box \"" + maxhost::atoms_text(got) + "\"";
    if (want.size() != got.size()) return false;
    for (std::size_t i = 0; i < want.size(); ++i) {
        const bool wantNum = want[i].a_type == A_LONG || want[i].a_type == A_FLOAT;
        const bool gotNum = got[i].a_type == A_LONG || got[i].a_type == A_FLOAT;
        if (wantNum != gotNum) return false;
        if (wantNum) {
            const double a =
                want[i].a_type == A_LONG ? static_cast<double>(want[i].a_w.w_long) : want[i].a_w.w_float;
            const double b =
                got[i].a_type == A_LONG ? static_cast<double>(got[i].a_w.w_long) : got[i].a_w.w_float;
            if (std::fabs(a - b) > 1e-9 * std::max(1.0, std::fabs(a))) return false;
        } else if (maxhost::atom_text(want[i]) != maxhost::atom_text(got[i])) {
            return false;
        }
    }
    return true;
}

double number(const std::string& text) {
    return std::stod(text);
}

class ReferencePage : public PackageFiles, public ::testing::WithParamInterface<std::string> {};

TEST_P(ReferencePage, ListsExactlyWhatTheExternalRegisters) {
    const std::string name = GetParam();
    ASSERT_NO_FATAL_FAILURE(load(name));
    pt::ptree doc;
    ASSERT_NO_THROW(pt::read_xml(packageDir + "/docs/refpages/" + name + ".maxref.xml", doc))
        << "not well-formed XML";
    const pt::ptree& page = doc.get_child("c74object");
    EXPECT_EQ(page.get<std::string>("<xmlattr>.name"), name);
    EXPECT_FALSE(page.get<std::string>("digest").empty());
    EXPECT_FALSE(page.get<std::string>("description").empty());

    maxhost::Host& host = maxhost::Host::instance();
    const maxhost::ClassInfo info = host.class_info(name);
    ASSERT_EQ(info.name, name);
    maxhost::Box* box = host.create(name);
    ASSERT_NE(box, nullptr);

    // Inlet and outlet: the assistance texts are the digests.
    EXPECT_EQ(page.get<std::string>("inletlist.inlet.digest"), box->assist(ASSIST_INLET, 0));
    EXPECT_EQ(page.get<std::string>("outletlist.outlet.digest"), box->assist(ASSIST_OUTLET, 0));
    EXPECT_EQ(page.get_child("outletlist").count("outlet"), box->outlet_count());

    // Messages: everything a patch can send (A_CANT methods are for the host only).
    std::map<std::string, std::vector<std::string>> registered, listed;
    for (const maxhost::MessageInfo& m : info.messages) {
        if (std::find(m.arg_types.begin(), m.arg_types.end(), A_CANT) != m.arg_types.end()) continue;
        auto& types = registered[m.name];
        for (long code : m.arg_types) types.push_back(argType(code));
    }
    for (const auto& item : page.get_child("methodlist")) {
        if (item.first != "method") continue;
        auto& types = listed[item.second.get<std::string>("<xmlattr>.name")];
        for (const auto& arg : item.second.get_child("arglist")) {
            if (arg.first == "arg") types.push_back(arg.second.get<std::string>("<xmlattr>.type"));
        }
        EXPECT_FALSE(item.second.get<std::string>("digest").empty());
    }
    EXPECT_EQ(listed, registered);

    // Attributes: name, type, size, flags, label, order, category, style,
    // enumeration, clip range and the value a new box reports.
    std::set<std::string> seen;
    for (const auto& item : page.get_child("attributelist")) {
        if (item.first != "attribute") continue;
        const pt::ptree& a = item.second;
        const std::string attr = a.get<std::string>("<xmlattr>.name");
        seen.insert(attr);
        const maxhost::AttributeInfo* reg = info.attribute(attr);
        ASSERT_NE(reg, nullptr) << "the page lists " << attr << ", which the external does not register";
        EXPECT_EQ(a.get<std::string>("<xmlattr>.type"), reg->type) << attr;
        EXPECT_EQ(a.get<long>("<xmlattr>.size"), reg->size) << attr;
        EXPECT_EQ(reg->flags, 0) << attr << ": a page's attribute is read and set from the patch";

        std::map<std::string, std::string> meta;
        std::vector<std::string> enums;
        for (const auto& m : a.get_child("attributelist")) {
            if (m.first != "attribute") continue;
            const std::string key = m.second.get<std::string>("<xmlattr>.name");
            if (key == "enumvals") {
                for (const auto& e : m.second.get_child("enumlist")) {
                    if (e.first == "enum") enums.push_back(e.second.get<std::string>("<xmlattr>.name"));
                }
            } else {
                meta[key] = m.second.get<std::string>("<xmlattr>.value");
            }
        }
        EXPECT_EQ(meta["label"], reg->label) << attr;
        EXPECT_EQ(meta["order"], reg->order) << attr;
        EXPECT_EQ(meta["category"], reg->category) << attr;
        EXPECT_EQ(meta["style"], reg->style) << attr;
        EXPECT_EQ(enums, reg->enumvals) << attr;
        EXPECT_EQ(meta.count("min") == 1, reg->clip_min_on) << attr;
        EXPECT_EQ(meta.count("max") == 1, reg->clip_max_on) << attr;
        if (reg->clip_min_on && meta.count("min")) {
            EXPECT_DOUBLE_EQ(number(meta["min"]), reg->clip_min) << attr;
        }
        if (reg->clip_max_on && meta.count("max")) {
            EXPECT_DOUBLE_EQ(number(meta["max"]), reg->clip_max) << attr;
        }
        ASSERT_EQ(meta.count("default"), 1u) << attr;
        std::string why;
        EXPECT_TRUE(sameValues(meta["default"], box->get_attr(attr), why)) << attr << " default: " << why;
    }
    std::set<std::string> registeredAttrs;
    for (const maxhost::AttributeInfo& a : info.attributes) registeredAttrs.insert(a.name);
    EXPECT_EQ(seen, registeredAttrs);
}

INSTANTIATE_TEST_SUITE_P(Package, ReferencePage, ::testing::ValuesIn(classNames), testName);

// ------------------------------------------------------------ the package's README

// What the README in the package folder says of one object: under the heading
// "### `<object>`", a table of attributes (name, values, default, what it does)
// and one of messages (name, arguments, what it does), each row naming one in
// backquotes in its first cell.
struct ReadmeAttribute {
    std::string values;
    std::string defaultValue;  // the text in the backquotes of the default cell
};
struct ReadmeObject {
    std::map<std::string, ReadmeAttribute> attributes;
    std::set<std::string> messages;
    std::vector<std::string> doubled;  // names with two rows in one table
};

std::vector<std::string> tableCells(const std::string& line) {
    std::vector<std::string> cells;
    std::stringstream in(line.substr(1));
    std::string cell;
    while (std::getline(in, cell, '|')) {
        const auto first = cell.find_first_not_of(' ');
        const auto last = cell.find_last_not_of(' ');
        cells.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
    }
    return cells;
}

std::string backquoted(const std::string& cell) {
    const auto open = cell.find('`');
    const auto close = open == std::string::npos ? open : cell.find('`', open + 1);
    return close == std::string::npos ? "" : cell.substr(open + 1, close - open - 1);
}

std::map<std::string, ReadmeObject> readmeObjects(const std::string& path) {
    std::map<std::string, ReadmeObject> objects;
    std::ifstream in(path);
    std::string line;
    ReadmeObject* object = nullptr;
    std::string table;  // "attribute", "message" or "" outside such a table
    while (std::getline(in, line)) {
        if (line.rfind("### ", 0) == 0) {
            const std::string name = backquoted(line);
            object = name.empty() ? nullptr : &objects[name];
            table.clear();
            continue;
        }
        if (line.rfind("## ", 0) == 0) object = nullptr;
        if (!object || line.empty() || line[0] != '|') {
            table.clear();
            continue;
        }
        const std::vector<std::string> cells = tableCells(line);
        if (cells.empty() || cells[0].rfind("---", 0) == 0) continue;
        if (table.empty()) {
            table = cells[0];  // the header row
            continue;
        }
        const std::string name = backquoted(cells[0]);
        if (table == "attribute") {
            ReadmeAttribute a{cells.size() > 1 ? cells[1] : "", cells.size() > 2 ? backquoted(cells[2]) : ""};
            if (!object->attributes.emplace(name, a).second) object->doubled.push_back(name);
        } else if (table == "message") {
            if (!object->messages.insert(name).second) object->doubled.push_back(name);
        }
    }
    return objects;
}

// A range end as the README writes it: 16646144, 0.001, -1.
std::string rangeText(double value) {
    std::ostringstream out;
    out << std::setprecision(15) << value;
    return out.str();
}

class Readme : public PackageFiles, public ::testing::WithParamInterface<std::string> {};

// A Max user reads the package's README before any reference page: every
// attribute and message the loaded class registers has its row there, and no
// other; each attribute's default is what a new box reports, its range and
// named values those it registers.
TEST_P(Readme, ListsEveryAttributeAndMessageTheExternalRegisters) {
    const std::string name = GetParam();
    ASSERT_NO_FATAL_FAILURE(load(name));
    const std::map<std::string, ReadmeObject> objects = readmeObjects(packageDir + "/README.md");
    ASSERT_EQ(objects.count(name), 1u) << "README.md has no section \"### `" << name << "`\"";
    const ReadmeObject& readme = objects.at(name);
    EXPECT_TRUE(readme.doubled.empty()) << "rows named twice: " << ::testing::PrintToString(readme.doubled);

    maxhost::Host& host = maxhost::Host::instance();
    const maxhost::ClassInfo info = host.class_info(name);
    std::set<std::string> registeredMessages;
    for (const auto& [message, types] : info.patch_messages()) registeredMessages.insert(message);
    EXPECT_EQ(readme.messages, registeredMessages) << name << ": the messages of README.md";

    std::set<std::string> registeredAttributes, listedAttributes;
    for (const maxhost::AttributeInfo& a : info.attributes) registeredAttributes.insert(a.name);
    for (const auto& [attr, row] : readme.attributes) listedAttributes.insert(attr);
    EXPECT_EQ(listedAttributes, registeredAttributes) << name << ": the attributes of README.md";

    maxhost::Box* box = host.create(name);
    ASSERT_NE(box, nullptr);
    for (const auto& [attr, row] : readme.attributes) {
        const maxhost::AttributeInfo* reg = info.attribute(attr);
        if (!reg) continue;
        std::string why;
        EXPECT_TRUE(sameValues(row.defaultValue, box->get_attr(attr), why)) << attr << " default: " << why;
        if (reg->clip_min_on && reg->clip_max_on) {
            const std::string range = rangeText(reg->clip_min) + " to " + rangeText(reg->clip_max);
            EXPECT_NE(row.values.find(range), std::string::npos)
                << attr << ": \"" << row.values << "\" does not say " << range;
        }
        for (const std::string& value : reg->enumvals) {
            EXPECT_NE(row.values.find(value), std::string::npos)
                << attr << ": \"" << row.values << "\" leaves out " << value;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Package, Readme, ::testing::ValuesIn(classNames), testName);

// A page's "see also" leads a patch author to the objects that work with this one:
// every Art-Net object's page names the package's other Art-Net objects, and
// whatever the pages name of the package exists.
TEST(ReferencePages, SeeAlsoNamesTheSiblingObjects) {
    std::map<std::string, std::set<std::string>> seeAlso;  // page -> names
    for (const auto& entry : std::filesystem::directory_iterator(packageDir + "/docs/refpages")) {
        pt::ptree doc;
        pt::read_xml(entry.path().string(), doc);
        const pt::ptree& page = doc.get_child("c74object");
        std::set<std::string>& names = seeAlso[page.get<std::string>("<xmlattr>.name")];
        for (const auto& item : page.get_child("seealsolist")) {
            if (item.first == "seealso") names.insert(item.second.get<std::string>("<xmlattr>.name"));
        }
    }
    const auto ours = [](const std::string& n) { return n.rfind("zel.", 0) == 0 || n.rfind("qz.", 0) == 0; };
    for (const auto& [page, names] : seeAlso) {
        for (const std::string& name : names) {
            if (ours(name)) {
                EXPECT_EQ(seeAlso.count(name), 1u) << page << " names " << name << ", which has no page";
            }
        }
        EXPECT_EQ(names.count(page), 0u) << page << " names itself";
        if (page.rfind("zel.artnet.", 0) != 0) continue;
        for (const auto& [other, unused] : seeAlso) {
            if (other != page && other.rfind("zel.artnet.", 0) == 0) {
                EXPECT_EQ(names.count(other), 1u) << page << " does not name " << other;
            }
        }
    }
    EXPECT_EQ(seeAlso["qz.set-matrix"].count("zel.artnet.controller"), 1u) << "the object it feeds";
}

}  // namespace
