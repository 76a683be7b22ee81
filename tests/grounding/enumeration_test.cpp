// "#int" and the arithmetic built-ins in the join: the integers a join walks
// through and rejects go back out of the integer table (from 65536 on: the
// smaller ones stay once interned), and the values it keeps, or computes
// again later, still read right.
#include <set>

#include "program_fixture.h"
#include "representation/builtin.h"

using namespace grounding_test;

namespace {

// A built-in atom as the parser makes it ("#int" with its bounds first).
ATOM builtin(const char* name, std::vector<TERM> args)
{
    ATOM atom(name, &args, PREDICATE_NAMES::BUILTIN);
    registerBuiltin(atom.getPredicate(), newBuiltin(std::string_view(name)));
    return atom;
}

// The integers in the table from 65536 on.
std::set<int> largeIntegers()
{
    std::set<int> out;
    for (uint32_t k = 0; k < integerTable.size(); ++k)
        if (integerTable[k] >= 65536)
            out.insert(integerTable[k]);
    return out;
}

} // namespace

// p(X) :- #int(X), #mod(X, 100000, 7).  under #maxint=200000: of the large
// values walked through, the one kept and the rule's own stay.
TEST_F(GroundingTest, IntegersTheJoinRejectsLeaveTheTable)
{
    rule({idb("p", {v(0)})},
         {pos(builtin("#int", {i(0), i(200000), v(0)})), pos(builtin("#mod", {v(0), i(100000), i(7)}))});
    ASSERT_TRUE(ground());
    EXPECT_EQ(trueAtoms(), "p(7) p(100007)");
    EXPECT_EQ(largeIntegers(), (std::set<int>{100000, 100007, 200000}));
    EXPECT_EQ(integerTable.size(), 65536u + 3u);
}

// q(Y) :- #int(X), Y = X + 100000, Y < 100003.
// r(Z) :- #int(X), X < 2, Z = X + 150000.
// The first rule computes 150001 and gives it back; the second computes it
// again, which must not read whatever took its old place in the table.
TEST_F(GroundingTest, ComputedIntegersGivenBackAreComputedAgainRight)
{
    rule({idb("q", {v(1)})},
         {pos(builtin("#int", {i(0), i(200000), v(0)})), pos(builtin("+", {v(0), i(100000), v(1)})),
          pos(builtin("<", {v(1), i(100003)}))});
    rule({idb("r", {v(1)})}, {pos(builtin("#int", {i(0), i(200000), v(0)})), pos(builtin("<", {v(0), i(2)})),
                              pos(builtin("+", {v(0), i(150000), v(1)}))});
    ASSERT_TRUE(ground());
    EXPECT_EQ(trueAtoms(), "q(100000) q(100001) q(100002) r(150000) r(150001)");
    EXPECT_EQ(largeIntegers(), (std::set<int>{100000, 100001, 100002, 100003, 150000, 150001, 200000}));
}

// t(X) :- #int(X), #int(Y), X + Y = 100150, with X from 100000 to 100100 and
// Y from 0 to 100.  Each X from 100050 on is kept by the instance that the
// inner enumeration finds; the X before it go.
TEST_F(GroundingTest, ValuesKeptByADeeperInstanceStay)
{
    rule({idb("t", {v(0)})},
         {pos(builtin("#int", {i(100000), i(100100), v(0)})), pos(builtin("#int", {i(0), i(100), v(1)})),
          pos(builtin("+", {v(0), v(1), i(100150)}))});
    ASSERT_TRUE(ground());
    std::string atoms;
    std::set<int> kept{100000, 100150};
    for (int x = 100050; x <= 100100; ++x) {
        atoms += (atoms.empty() ? "t(" : " t(") + std::to_string(x) + ")";
        kept.insert(x);
    }
    EXPECT_EQ(trueAtoms(), atoms);
    EXPECT_EQ(largeIntegers(), kept);
}
