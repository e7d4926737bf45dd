// qz.set-matrix, loaded from its built file exactly as a host loads it.
#include <gtest/gtest.h>

#include <maxhost/host.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using maxhost::atoms;
using maxhost::Atoms;
using Cell = std::pair<int, int>;  // column, row, both from 1
using Cells = std::vector<Cell>;

constexpr std::size_t kLineLength = 270;

std::size_t position(int column, int row) {
  return 34 * static_cast<std::size_t>(row - 1) + 2 * (column - 1) + 1;
}

// A line of `length` characters of `fill`, with "1" at the given positions.
std::string line_with(const std::vector<std::size_t> &ones, std::size_t length = kLineLength,
                      char fill = '0') {
  std::string s(length, fill);
  for (std::size_t p : ones)
    if (p < length) s[p] = '1';
  return s;
}

std::string line_of_cells(const Cells &cells, std::size_t length = kLineLength) {
  std::vector<std::size_t> ones;
  for (const auto &c : cells) ones.push_back(position(c.first, c.second));
  return line_with(ones, length);
}

Cells all_cells() {
  Cells c;
  for (int row = 1; row <= 8; ++row)
    for (int column = 1; column <= 16; ++column) c.emplace_back(column, row);
  return c;
}

class SetMatrix : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const maxhost::LoadResult r = maxhost::Host::instance().load(ZEL_SET_MATRIX_EXTERNAL);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.entry, "ext_main");
  }
  void SetUp() override { host().reset(); }
  void TearDown() override { host().reset(); }
  static maxhost::Host &host() { return maxhost::Host::instance(); }

  maxhost::Box &box(const std::string &args = "") {
    std::string error;
    maxhost::Box *b = host().create("qz.set-matrix" + (args.empty() ? "" : " " + args), "m", &error);
    if (!b) throw std::runtime_error(error);
    return *b;
  }

  // Sends a coll-style list (index, then the line) and returns the cells sent,
  // checking that every send is a list of `width` atoms: column, row, 1, then empty atoms.
  static Cells run(maxhost::Box &b, const Atoms &list, std::size_t width = 3) {
    b.clear_events();
    b.send_list(list);
    Cells cells;
    for (const auto &e : b.events()) {
      EXPECT_EQ(e.selector, "list");
      EXPECT_EQ(e.outlet, 0u);
      EXPECT_EQ(e.args.size(), width) << e.text();
      if (e.args.size() < 3) continue;
      EXPECT_EQ(e.args[0].a_type, A_LONG);
      EXPECT_EQ(e.args[1].a_type, A_LONG);
      EXPECT_TRUE(maxhost::atom_equal(e.args[2], maxhost::make_atom(1))) << e.text();
      for (std::size_t i = 3; i < e.args.size(); ++i) EXPECT_EQ(e.args[i].a_type, A_NOTHING) << e.text();
      cells.emplace_back(static_cast<int>(e.args[0].a_w.w_long), static_cast<int>(e.args[1].a_w.w_long));
    }
    return cells;
  }

  static Cells run_line(maxhost::Box &b, const std::string &line) { return run(b, atoms(1, line)); }
};

// ---------------------------------------------------------------------------
// Registration

TEST_F(SetMatrix, RegistersItsClassThroughTheKit) {
  const maxhost::ClassInfo info = host().class_info("qz.set-matrix");
  ASSERT_EQ(info.name, "qz.set-matrix");
  EXPECT_EQ(info.name_space, "box");
  ASSERT_NE(info.message("list"), nullptr);
  EXPECT_EQ(info.message("list")->arg_types, std::vector<long>{A_GIMME});
  std::vector<std::string> patch_messages;
  for (const auto &m : info.messages)
    if (m.arg_types != std::vector<long>{A_CANT}) patch_messages.push_back(m.name);
  EXPECT_EQ(patch_messages, std::vector<std::string>{"list"});
  ASSERT_EQ(info.attributes.size(), 1u);
  const maxhost::AttributeInfo &kernel = info.attributes[0];
  EXPECT_EQ(kernel.name, "kernel");
  EXPECT_EQ(kernel.type, "float64");
  EXPECT_EQ(kernel.size, 65535);
  EXPECT_FALSE(kernel.clip_min_on || kernel.clip_max_on);
  EXPECT_EQ(kernel.meta("label"), "kernel");
  EXPECT_EQ(kernel.meta("default"), "1. 0. 0.");
}

TEST_F(SetMatrix, OneInletOneOutletWithTheirAssistTexts) {
  maxhost::Box &b = box();
  EXPECT_EQ(b.outlet_count(), 1u);
  EXPECT_EQ(b.assist(ASSIST_INLET, 0), "(list) .dmxp file from coll object.");
  EXPECT_EQ(b.assist(ASSIST_OUTLET, 0), "(anything) to matrix.");
  EXPECT_TRUE(b.events().empty());  // creation sends nothing
}

TEST_F(SetMatrix, KernelDefaultsAndBoxArguments) {
  EXPECT_EQ(maxhost::atoms_text(box().get_attr("kernel")), "1. 0. 0.");
  host().reset();
  EXPECT_EQ(maxhost::atoms_text(box("@kernel 1 0 0 0 0").get_attr("kernel")), "1. 0. 0. 0. 0.");
}

// ---------------------------------------------------------------------------
// Cell arithmetic, over a table of lines

struct LineCase {
  const char *name;
  std::string line;
  Cells expected;
};

void PrintTo(const LineCase &c, std::ostream *os) {
  *os << c.name;
}

std::vector<LineCase> line_cases() {
  std::vector<LineCase> cases;
  cases.push_back({"all_cells_row_major", line_of_cells(all_cells()), all_cells()});
  cases.push_back({"first_cell", line_with({1}), {{1, 1}}});
  cases.push_back({"last_cell", line_with({269}), {{16, 8}}});
  cases.push_back({"first_cell_of_row_2", line_with({35}), {{1, 2}}});
  cases.push_back({"last_cell_of_row_1", line_with({31}), {{16, 1}}});
  cases.push_back(
      {"scattered", line_of_cells({{5, 8}, {2, 3}, {16, 3}, {9, 1}}), {{9, 1}, {2, 3}, {16, 3}, {5, 8}}});
  cases.push_back({"nothing_on", line_with({}), {}});

  // "1" everywhere but the cell positions: even offsets 0 to 32 and offset 33 of every row.
  std::vector<std::size_t> not_cells;
  for (std::size_t row = 0; row < 8; ++row) {
    for (std::size_t off = 0; off <= 32; off += 2) not_cells.push_back(34 * row + off);
    not_cells.push_back(34 * row + 33);
  }
  cases.push_back({"ones_only_off_the_cells", line_with(not_cells), {}});

  // Cell characters other than "1" leave the cell off; one "1" among them is found.
  std::string others(kLineLength, '1');
  const std::string off_chars = "023456789aZ .,;-+#\t\"\\x";
  std::size_t k = 0;
  for (const auto &c : all_cells()) others[position(c.first, c.second)] = off_chars[k++ % off_chars.size()];
  others[position(7, 5)] = '1';
  cases.push_back({"other_cell_characters", others, {{7, 5}}});

  // Positions 270 and later are not read.
  std::string long_line = line_with({1, 269}, 300);
  for (std::size_t p = 270; p < 300; ++p) long_line[p] = '1';
  cases.push_back({"300_characters", long_line, {{1, 1}, {16, 8}}});
  std::string very_long = line_with({35}, 1000, '1');
  for (const auto &c : all_cells()) very_long[position(c.first, c.second)] = '0';
  very_long[position(1, 2)] = '1';
  cases.push_back({"1000_characters", very_long, {{1, 2}}});

  // A coll line with separators between the cells, as a .dmxp file holds it.
  std::string dmxp;
  for (int row = 0; row < 8; ++row)
    dmxp += "[" +
            std::string(row == 2 ? "0,1,0,0,0,0,0,0,0,0,0,0,0,0,0,1" : "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0") +
            "]\n";
  cases.push_back({"bracketed_rows", dmxp, {{2, 3}, {16, 3}}});

  // Short text: only the cells whose positions lie inside it.
  cases.push_back({"empty_text", "", {}});
  cases.push_back({"text_of_2_characters", "01", {{1, 1}}});
  cases.push_back(
      {"text_ends_before_the_last_cell", line_of_cells({{1, 1}, {15, 8}, {16, 8}}, 269), {{1, 1}, {15, 8}}});
  cases.push_back({"text_of_40_characters",
                   line_of_cells({{16, 1}, {1, 2}, {3, 2}, {4, 2}}, 40),
                   {{16, 1}, {1, 2}, {3, 2}}});
  return cases;
}

class Lines : public SetMatrix, public ::testing::WithParamInterface<LineCase> {};

TEST_P(Lines, GiveTheSwitchedOnCellsInRowMajorOrder) {
  const LineCase &c = GetParam();
  maxhost::Box &b = box();
  EXPECT_EQ(run_line(b, c.line), c.expected);
  EXPECT_TRUE(host().console().empty());
}

INSTANTIATE_TEST_SUITE_P(Table, Lines, ::testing::ValuesIn(line_cases()),
                         [](const ::testing::TestParamInfo<LineCase> &i) {
                           return std::string(i.param.name);
                         });

// ---------------------------------------------------------------------------
// The atoms around the line

TEST_F(SetMatrix, TheFirstAtomHasNoEffectWhateverItsType) {
  maxhost::Box &b = box();
  const std::string line = line_of_cells({{3, 4}, {8, 6}});
  const Cells expected = {{3, 4}, {8, 6}};
  for (const Atoms &first : {atoms(1), atoms(2.5), atoms("preset"), atoms(-7)}) {
    Atoms list = first;
    list.push_back(maxhost::make_atom(line));
    EXPECT_EQ(run(b, list), expected) << maxhost::atom_text(first[0]);
  }
}

TEST_F(SetMatrix, NumbersAsTheLineAreReadAsTheirText) {
  maxhost::Box &b = box();
  // An integer reads as its digits: "11" has a "1" at position 1.
  EXPECT_EQ(run(b, atoms(1, 11)), (Cells{{1, 1}}));
  EXPECT_EQ(run(b, atoms(1, 1)), Cells{});
  EXPECT_EQ(run(b, atoms(1, 1010101)), (Cells{}));
  EXPECT_EQ(run(b, atoms(1, 1111)), (Cells{{1, 1}, {2, 1}}));
  // A float reads with six decimals: 0.0000011 is "0.000001", a "1" at position 7.
  EXPECT_EQ(run(b, atoms(1, 0.0000011)), (Cells{{4, 1}}));
  EXPECT_EQ(run(b, atoms(1, 11.1)), (Cells{{1, 1}, {2, 1}}));  // "11.100000"
  EXPECT_EQ(run(b, atoms(1, 2.5)), Cells{});
}

TEST_F(SetMatrix, FewerThanTwoAtomsSendNothing) {
  maxhost::Box &b = box();
  EXPECT_EQ(run(b, {}), Cells{});
  EXPECT_EQ(run(b, atoms(line_of_cells(all_cells()))), Cells{});
  EXPECT_TRUE(b.send_int(1));  // "int" goes to "list" as one atom
  EXPECT_TRUE(b.events().empty());
  for (const auto &line : host().console()) ADD_FAILURE() << "console: " << line.line();
}

TEST_F(SetMatrix, AtomsAfterTheLineAreIgnored) {
  maxhost::Box &b = box();
  EXPECT_EQ(run(b, atoms(1, line_with({1}), line_with({3}), 5)), (Cells{{1, 1}}));
}

TEST_F(SetMatrix, TheSameLineTwiceGivesTheSameListsTwice) {
  maxhost::Box &b = box();
  const std::string line = line_of_cells({{1, 1}, {4, 2}});
  b.clear_events();
  b.send_list(atoms(1, line));
  b.send_list(atoms(1, line));
  b.send_list(atoms(2, line_with({})));  // cells on earlier are not switched off
  std::vector<std::string> texts;
  for (const auto &e : b.events()) texts.push_back(e.text());
  const std::vector<std::string> expected = {"list 1 1 1", "list 4 2 1", "list 1 1 1", "list 4 2 1"};
  EXPECT_EQ(texts, expected);
}

// ---------------------------------------------------------------------------
// "kernel" sets the length of each list

struct KernelCase {
  const char *box_args;
  std::size_t width;
};

void PrintTo(const KernelCase &c, std::ostream *os) {
  *os << "qz.set-matrix " << c.box_args;
}

class Kernel : public SetMatrix, public ::testing::WithParamInterface<KernelCase> {};

TEST_P(Kernel, SetsTheListLengthAndNeverTheValues) {
  const KernelCase &c = GetParam();
  maxhost::Box &b = box(c.box_args);
  const Cells expected = {{2, 1}, {16, 8}};
  EXPECT_EQ(run(b, atoms(1, line_of_cells(expected)), c.width), expected);
}

INSTANTIATE_TEST_SUITE_P(Table, Kernel,
                         ::testing::Values(KernelCase{"", 3}, KernelCase{"@kernel 1 0 0 0 0", 5},
                                           KernelCase{"@kernel 9 9 9", 3},
                                           KernelCase{"@kernel -1 2.5 7 8", 4},
                                           // shorter than three: lists keep their three atoms
                                           KernelCase{"@kernel 1 0", 3}, KernelCase{"@kernel 5", 3}));

TEST_F(SetMatrix, KernelChangedAfterCreationAppliesToTheNextLine) {
  maxhost::Box &b = box();
  const std::string line = line_with({1});
  EXPECT_TRUE(b.send("kernel", atoms(0, 0, 0, 0, 0, 0, 0)));
  EXPECT_EQ(run(b, atoms(1, line), 7), (Cells{{1, 1}}));
  ASSERT_EQ(b.set_attr("kernel", atoms(1, 1, 1, 1)), MAX_ERR_NONE);
  EXPECT_EQ(maxhost::atoms_text(b.get_attr("kernel")), "1. 1. 1. 1.");
  EXPECT_EQ(run(b, atoms(1, line), 4), (Cells{{1, 1}}));
  Atoms many(1000, maxhost::make_atom(0.5));
  ASSERT_EQ(b.set_attr("kernel", many), MAX_ERR_NONE);
  EXPECT_EQ(run(b, atoms(1, line), 1000), (Cells{{1, 1}}));
}

// "kernel" takes numbers only, of any size: a symbol, NaN or an infinity among
// the values leaves the kernel as it was, with one error naming the first of
// them, whether set by message, by the host or as a box argument.
TEST_F(SetMatrix, KernelRefusesAValueThatIsNoNumberAndKeepsItsOwn) {
  const double nan = std::nan("");
  const double inf = std::numeric_limits<double>::infinity();
  const auto errors = [] {
    std::vector<std::string> texts;
    for (const auto &line : host().console()) {
      EXPECT_EQ(line.kind, maxhost::ConsoleLine::Kind::error) << line.line();
      EXPECT_EQ(line.object_class, "qz.set-matrix") << line.line();
      texts.push_back(line.text);
    }
    return texts;
  };
  const struct {
    Atoms values;
    const char *error;
  } cases[] = {
      {atoms("foo"), "kernel: \"foo\" is not a number"},
      {atoms(1, 2, "bar", 4, 5), "kernel: \"bar\" is not a number"},
      {atoms(nan), "kernel: \"nan\" is not a number"},
      {atoms(0, 0, 0, inf), "kernel: \"inf\" is not a number"},
      {atoms(-inf, "foo"), "kernel: \"-inf\" is not a number"},
  };
  maxhost::Box &b = box("@kernel 1 0 0 0");
  const std::string line = line_with({1});
  for (const auto &c : cases) {
    SCOPED_TRACE(maxhost::atoms_text(c.values));
    host().clear_console();
    EXPECT_TRUE(b.send("kernel", c.values));
    EXPECT_EQ(errors(), std::vector<std::string>{c.error});
    host().clear_console();
    b.set_attr("kernel", c.values);
    EXPECT_EQ(errors(), std::vector<std::string>{c.error});
    EXPECT_EQ(maxhost::atoms_text(b.get_attr("kernel")), "1. 0. 0. 0.");
    EXPECT_EQ(run(b, atoms(1, line), 4), (Cells{{1, 1}}));
  }

  host().clear_console();
  // A float atom is a C float in a 32-bit Max: 1e30 is as large as both hold.
  EXPECT_TRUE(b.send("kernel", atoms(-1, 1e30, 2.5, 7, 0)));
  EXPECT_EQ(errors(), std::vector<std::string>{});
  EXPECT_EQ(run(b, atoms(1, line), 5), (Cells{{1, 1}}));

  host().reset();
  maxhost::Box &made = box("@kernel 0 foo 0 0");
  EXPECT_EQ(errors(), std::vector<std::string>{"kernel: \"foo\" is not a number"});
  EXPECT_EQ(maxhost::atoms_text(made.get_attr("kernel")), "1. 0. 0.");
}

TEST_F(SetMatrix, EachBoxHasItsOwnKernel) {
  maxhost::Box &a = *host().create("qz.set-matrix @kernel 0 0 0 0", "a");
  maxhost::Box &b = *host().create("qz.set-matrix", "b");
  const std::string line = line_with({1});
  EXPECT_EQ(run(a, atoms(1, line), 4), (Cells{{1, 1}}));
  EXPECT_EQ(run(b, atoms(1, line), 3), (Cells{{1, 1}}));
}

// ---------------------------------------------------------------------------
// Threads

TEST_F(SetMatrix, ListsFromTheSchedulerAreHandledAtOnceThere) {
  maxhost::Box &b = box();
  const std::string line = line_of_cells({{1, 1}, {2, 2}});
  std::size_t sent_inside = 0;
  host().run_on_scheduler([&] {
    b.send_list(atoms(1, line));
    sent_inside = b.events().size();
  });
  EXPECT_EQ(sent_inside, 2u);  // within the call, not deferred
  for (const auto &e : b.events()) EXPECT_TRUE(e.on_scheduler);
}

}  // namespace
