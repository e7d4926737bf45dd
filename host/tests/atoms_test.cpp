// Message-box text to atoms and back.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include <maxhost/host.h>

using maxhost::Atoms;

namespace {

struct Parsed {
    const char *text;
    std::vector<short> types;
    const char *printed;
};

void PrintTo(const Parsed &p, std::ostream *os) {
    *os << '"' << p.text << '"';
}

class ParseAtoms : public ::testing::TestWithParam<Parsed> {};

TEST_P(ParseAtoms, TypesAndTextFollowTheMessageBox) {
    const Parsed p = GetParam();
    const Atoms a = maxhost::parse_atoms(p.text);
    std::vector<short> types;
    for (const auto &x : a) types.push_back(x.a_type);
    EXPECT_EQ(types, p.types) << p.text;
    EXPECT_EQ(maxhost::atoms_text(a), p.printed);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ParseAtoms,
    ::testing::Values(
        Parsed{"", {}, ""}, Parsed{"  12  -3 +4 ", {A_LONG, A_LONG, A_LONG}, "12 -3 4"},
        Parsed{
            "2.5 4. .5 1e3 -0.001", {A_FLOAT, A_FLOAT, A_FLOAT, A_FLOAT, A_FLOAT}, "2.5 4. 0.5 1000. -0.001"},
        Parsed{"foo 1a - inf nan 0x10", {A_SYM, A_SYM, A_SYM, A_SYM, A_SYM, A_SYM}, "foo 1a - inf nan 0x10"},
        Parsed{"@mode 4", {A_SYM, A_LONG}, "@mode 4"},
        Parsed{"\"On Bang Only\" \"12\"", {A_SYM, A_SYM}, "\"On Bang Only\" 12"},
        Parsed{"a;b, c", {A_SYM, A_SEMI, A_SYM, A_COMMA, A_SYM}, "a ; b , c"},
        Parsed{"a\\ b", {A_SYM}, "\"a b\""},
        // Too large for an integer: a float, as near as t_atom_float holds it
        // (a 32-bit float on 32-bit Windows).
        Parsed{"99999999999999999999",
               {A_FLOAT},
               sizeof(t_atom_float) == 8 ? "100000000000000000000." : "100000002004087734272."}));

TEST(Atoms, QuotedNumbersStaySymbols) {
    const Atoms a = maxhost::parse_atoms("\"12\" 12");
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0].a_type, A_SYM);
    EXPECT_STREQ(a[0].a_w.w_sym->s_name, "12");
    EXPECT_EQ(a[1].a_type, A_LONG);
}

TEST(Atoms, ApiAccessorsConvertLikeMax) {
    t_atom f = maxhost::make_atom(-2.75);
    t_atom l = maxhost::make_atom(7);
    t_atom s = maxhost::make_atom("x");
    EXPECT_EQ(atom_getlong(&f), -2);  // truncated
    EXPECT_EQ(atom_getfloat(&l), 7.0);
    EXPECT_EQ(atom_getlong(&s), 0);
    EXPECT_EQ(atom_getsym(&l), gensym(""));
    EXPECT_EQ(atom_gettype(&s), A_SYM);
    EXPECT_TRUE(maxhost::atom_equal(maxhost::make_atom(1), maxhost::make_atom(t_atom_long{1})));
    EXPECT_FALSE(maxhost::atom_equal(maxhost::make_atom(1), maxhost::make_atom(1.0)));
}

// A float beyond the integer range saturates, as in Max; NaN reads 0.
TEST(Atoms, GetLongOfAFloatOutsideTheIntegerRangeSaturates) {
    using limits = std::numeric_limits<t_atom_long>;
    const struct {
        double value;
        t_atom_long expected;
    } cases[] = {
        {1e300, limits::max()},
        {-1e300, limits::min()},
        {std::numeric_limits<double>::infinity(), limits::max()},
        {-std::numeric_limits<double>::infinity(), limits::min()},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {static_cast<double>(limits::max()) * 2, limits::max()},
        {1e9, 1000000000},
        {-1e9, -1000000000},
    };
    for (const auto &c : cases) {
        const t_atom a = maxhost::make_atom(c.value);
        ASSERT_EQ(a.a_type, A_FLOAT);
        EXPECT_EQ(atom_getlong(&a), c.expected) << c.value;
    }
}

TEST(Atoms, AtomAllocGivesAtLeastOneAtomOrKeepsTheCallers) {
    long ac = 0;
    t_atom *av = nullptr;
    char alloc = 0;
    ASSERT_EQ(atom_alloc(&ac, &av, &alloc), MAX_ERR_NONE);
    EXPECT_EQ(ac, 1);
    EXPECT_NE(av, nullptr);
    EXPECT_EQ(alloc, 1);
    t_atom *mine = av;
    ASSERT_EQ(atom_alloc(&ac, &av, &alloc), MAX_ERR_NONE);
    EXPECT_EQ(av, mine);
    EXPECT_EQ(alloc, 0);
    ASSERT_EQ(atom_alloc_array(5, &ac, &av, &alloc), MAX_ERR_NONE);
    EXPECT_EQ(ac, 5);
    EXPECT_EQ(alloc, 1);
    sysmem_freeptr(mine);
    sysmem_freeptr(av);
}

// Every name gensym has not seen makes one symbol more, for good: a second
// gensym of it, and a reset between tests, change nothing.
TEST(Atoms, SymbolCountGrowsByOneForEachNewNameAndNeverShrinks) {
    maxhost::Host &host = maxhost::Host::instance();
    const std::size_t before = host.symbol_count();
    t_symbol *first = gensym("symbol count: first");
    EXPECT_EQ(host.symbol_count(), before + 1);
    EXPECT_EQ(gensym("symbol count: first"), first);
    EXPECT_EQ(host.symbol_count(), before + 1);
    gensym("symbol count: second");
    EXPECT_EQ(host.symbol_count(), before + 2);
    host.reset();
    EXPECT_EQ(host.symbol_count(), before + 2);
    EXPECT_EQ(gensym("symbol count: second")->s_name, std::string("symbol count: second"));
}

}  // namespace
