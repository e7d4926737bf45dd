// The host calls that Cycling '74's Min-API kit makes for every object besides
// ours: queue elements, files and paths of the loaded externals, attachment
// notifications, atom text, the replies of functions this host does not have.
#include "test_support.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

using hosttest::HostTest;
namespace fs = std::filesystem;

namespace {

// Shared at file level, so the test sets it to 0 first. Its address is the argument that the queue
// element hands to count_run.
int qelem_runs = 0;
void count_run(int *counter) {
    ++*counter;
}

TEST_F(HostTest, AQelemRunsOnceOnTheMainThreadAfterItIsSetHoweverOften) {
    qelem_runs = 0;
    // count_run takes an int pointer, which is not the signature of method. The cast goes through
    // void (*)(), the generic function type that GCC's cast-function-type warning accepts.
    t_qelem q = qelem_new(&qelem_runs, reinterpret_cast<method>(reinterpret_cast<void (*)()>(&count_run)));
    ASSERT_NE(q, nullptr);
    qelem_set(q);
    // Setting an element that is already pending adds no second run, so the counter reaches 1 and
    // not 2 below.
    qelem_set(q);
    EXPECT_EQ(qelem_runs, 0);  // later, not within the call
    host().run_deferred();
    EXPECT_EQ(qelem_runs, 1);
    // Once it has run, the element can be set again without being made anew.
    qelem_set(q);
    host().run_deferred();
    EXPECT_EQ(qelem_runs, 2);
    qelem_set(q);
    qelem_free(q);  // a pending run is cancelled
    host().run_deferred();
    EXPECT_EQ(qelem_runs, 2);
}

// The watcher reports each notification it gets on its outlet 2, which is where the test reads
// them.
TEST_F(HostTest, AnAttachedClientIsNotifiedOfEveryAttributeSetUntilFreed) {
    maxhost::Box &b = make("fx.probe", "p");
    maxhost::Box &watcher = make("fx.probe", "w");
    // An fx.probe box already sends an event while it is created, so the record is emptied first.
    watcher.clear_events();
    EXPECT_EQ(b.set_attr("l", maxhost::atoms(1)), MAX_ERR_NONE);
    EXPECT_TRUE(texts(watcher, 2).empty());  // nothing before it attaches
    ASSERT_EQ(object_attach_byptr_register(b.object(), watcher.object(), gensym("box")), MAX_ERR_NONE);
    EXPECT_EQ(b.set_attr("l", maxhost::atoms(5)), MAX_ERR_NONE);
    // Both ways of setting must notify: set_attr from the host, and object_attr_setlong as an
    // external would call it.
    object_attr_setlong(b.object(), gensym("al"), 12);
    EXPECT_EQ(texts(watcher, 2),
              (std::vector<std::string>{"notified box attr_modified l", "notified box attr_modified al"}));
    // The attachment has to end with the watcher, or the next set on b would call into a freed
    // object. The watcher reference is not used after this.
    host().free_box(&watcher);
    EXPECT_EQ(b.set_attr("l", maxhost::atoms(6)), MAX_ERR_NONE);  // a freed client is no longer called
}

TEST_F(HostTest, DictionariesAreObjectsOfTheirClass) {
    t_dictionary *d = dictionary_new();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(object_classname(d), gensym("dictionary"));
    // The comparison answers nonzero for a match, unlike strcmp, and a null object matches no
    // class.
    EXPECT_NE(object_classname_compare(d, gensym("dictionary")), 0);
    EXPECT_EQ(object_classname_compare(d, gensym("box")), 0);
    EXPECT_EQ(object_classname_compare(nullptr, gensym("dictionary")), 0);
    EXPECT_EQ(object_free(d), MAX_ERR_NONE);
}

TEST_F(HostTest, LocatefileFindsALoadedExternalByItsClassName) {
    // An in and out buffer: it goes in as the class name and comes back as the file name with the
    // platform suffix, so it needs the full MAX_FILENAME_CHARS.
    char name[MAX_FILENAME_CHARS] = "fx.probe";
    t_fourcc types[TYPELIST_SIZE];
    short count = 0;
    typelist_make(types, TYPELIST_EXTERNS, &count);
    ASSERT_EQ(count, 1);
    short folder = 0;
    t_fourcc type = 0;
    // Zero means found. The call also fills in the folder's Path ID and the type that matched.
    ASSERT_EQ(locatefile_extended(name, &folder, &type, types, count), 0);
    EXPECT_EQ(std::string(name), "fx.probe" + maxhost::Host::platform_suffix());  // the file's own name
    EXPECT_EQ(type, types[0]);
    char full[MAX_PATH_CHARS];
    ASSERT_EQ(path_toabsolutesystempath(folder, name, full), MAX_ERR_NONE);
    // Compares the files themselves and not the spelling of their paths, which may differ in
    // separators or links.
    EXPECT_TRUE(fs::equivalent(fs::path(full), fs::path(hosttest::fixture("fx.probe"))));
    EXPECT_EQ(std::string(full).find('\\'), std::string::npos);
    t_ptr_uint date = 0;
    EXPECT_EQ(path_getfilemoddate(name, folder, &date), 0);
    EXPECT_GT(date, 0u);

    char missing[MAX_FILENAME_CHARS] = "fx.nothing.here";
    EXPECT_NE(locatefile_extended(missing, &folder, &type, types, count), 0);
    EXPECT_NE(path_getfilemoddate("fx.nothing.here", folder, &date), 0);
    EXPECT_NE(path_getmoddate(0, &date), 0);  // 0 is no Path ID
}

TEST_F(HostTest, AFolderByItsFullPathIsMadeAndFound) {
    const fs::path base = fs::temp_directory_path() /
                          ("zel-paths-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    // The seed can be the same from one run to the next, so a folder left by an interrupted run is
    // removed before the checks that need docs to be absent.
    fs::remove_all(base);
    fs::create_directories(base);
    short parent = 0;
    char file[MAX_FILENAME_CHARS];
    // The path names a folder, so parent becomes the ID of base itself; docs is later created
    // directly inside it.
    ASSERT_EQ(path_frompathname(base.generic_string().c_str(), &parent, file), 0);
    EXPECT_STREQ(file, "");
    char name[MAX_FILENAME_CHARS];
    const std::string docs = (base / "docs").generic_string();
    std::snprintf(name, sizeof name, "%s", docs.c_str());
    // Packs four characters with the first in the highest byte: 'f', 'o', 'l', 'd' give
    // 0x666F6C64.
    const t_fourcc fold = ('f' << 24) | ('o' << 16) | ('l' << 8) | 'd';
    EXPECT_NE(locatefile_extended(name, &parent, nullptr, &fold, 1), 0);  // not there yet
    short made = 0;
    ASSERT_EQ(path_createfolder(parent, "docs", &made), 0);
    EXPECT_TRUE(fs::is_directory(base / "docs"));
    short found = 0;
    t_fourcc type = 0;
    // The lookup works on the buffer in place, so the full path is written again before the second
    // try.
    std::snprintf(name, sizeof name, "%s", docs.c_str());
    // On success the full path is split: found gets the ID of the containing folder and name keeps
    // only the last part.
    ASSERT_EQ(locatefile_extended(name, &found, &type, &fold, 1), 0);
    EXPECT_STREQ(name, "docs");
    EXPECT_EQ(type, fold);
    short sub = 0;
    // Turns the pair of containing folder and "docs" into the ID of docs itself. It must equal the
    // ID from path_createfolder, so one folder has one ID however it is reached.
    ASSERT_EQ(path_getpath(found, name, &sub), 0);
    EXPECT_EQ(sub, made);
    t_ptr_uint date = 0;
    EXPECT_EQ(path_getmoddate(sub, &date), 0);
    fs::remove_all(base);
}

TEST_F(HostTest, AtomTextIsOneLineWithSymbolsUnquoted) {
    t_atom av[3];
    atom_setsym(av, gensym("two words"));
    atom_setlong(av + 1, 7);
    atom_setfloat(av + 2, 0.5);
    // With size 0 and a null text the call allocates the buffer, which the test then owns and
    // gives back with sysmem_freeptr.
    long size = 0;
    char *text = nullptr;
    ASSERT_EQ(atom_gettext(3, av, &size, &text, 0), MAX_ERR_NONE);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "two words 7 0.5");
    // The size counts the terminating zero: the text has 15 characters, so size is 16.
    EXPECT_EQ(size, static_cast<long>(std::strlen(text) + 1));
    sysmem_freeptr(text);
}

// A function the SDK's libraries have and this host does not: called, it says
// so on the console and answers with Max's failure value.
extern "C" ZEL_MAXAPI_FN t_max_err object_notify(void *x, t_symbol *s, void *data);

TEST_F(HostTest, AFunctionThisHostDoesNotProvideSaysSoAndFails) {
    EXPECT_EQ(object_notify(nullptr, gensym("attr_modified"), nullptr), MAX_ERR_GENERIC);
    // Exactly one line per call, and it carries the function's name so that the caller can tell
    // what is lacking.
    ASSERT_EQ(host().console().size(), 1u);
    EXPECT_EQ(host().console()[0].kind, maxhost::ConsoleLine::Kind::error);
    EXPECT_EQ(host().console()[0].text, "this host does not provide object_notify");
}

}  // namespace
