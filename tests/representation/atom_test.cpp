// Predicate table, atoms, their order, and ground-atom interning with its freeze.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

#include "representation/aggregate.h"
#include "representation/atom.h"
#include "representation/gatom.h"

namespace {

// Checks how predicate names, atoms and ground atoms are stored, compared and substituted.
// Building an atom enters its predicate in the global table predicateNames, and building a GATOM
// from it interns the atom in groundAtomTable, which hands out dense indices. Both tables keep
// their entries from test to test, so the tests use predicate names of their own and measure table
// sizes relative to a starting value. Clashes and the freeze end the process and are therefore run
// as death tests, in a child process. The last part covers aggregate atoms, their order and their
// guards.
TERM c(const char* name)
{
    return TERM::constant(name);
}
TERM i(int value)
{
    return TERM::integer(value);
}
TERM var(uint32_t n)
{
    return TERM::variable(n);
}

std::string text(const ATOM& atom)
{
    std::ostringstream out;
    out << atom;
    return out.str();
}

TEST(PredicateTable, InternalNames)
{
    struct Case {
        const char* name;
        PREDICATE_NAMES::TYPE type;
        bool internal;
    };
    // A plain name needs two leading underscores to be internal, while a quoted one needs a single
    // underscore after the quote. A leading # does not decide it alone: #count is internal, #int
    // is not.
    const Case cases[] = {
        {"aux#17", PREDICATE_NAMES::IDB, true},       {"magic#p#bf", PREDICATE_NAMES::IDB, true},
        {"#count", PREDICATE_NAMES::AGGREGATE, true}, {"__ovr", PREDICATE_NAMES::IDB, true},
        {"\"_hidden\"", PREDICATE_NAMES::EDB, true},  {"#int", PREDICATE_NAMES::BUILTIN, false},
        {"_single", PREDICATE_NAMES::IDB, false},     {"\"shown\"", PREDICATE_NAMES::IDB, false},
        {"plain", PREDICATE_NAMES::UNKNOWN, false},
    };
    for (const Case& k : cases) {
        uint32_t index = predicateNames.add(k.name, 0, k.type).first;
        EXPECT_EQ(predicateNames.isInternal(index), k.internal) << k.name;
    }
}

TEST(PredicateTable, AddReportsClashesWithoutStopping)
{
    // UNKNOWN works as a wildcard: a later EDB fills it in, and a later UNKNOWN agrees with EDB
    // and leaves it in place. A different known type or another arity gives false, but still
    // returns the index of the existing entry.
    auto [index, ok] = predicateNames.add("pt_add", 2, PREDICATE_NAMES::UNKNOWN);
    EXPECT_TRUE(ok);
    EXPECT_EQ(predicateNames.add("pt_add", 2, PREDICATE_NAMES::EDB), std::make_pair(index, true));
    EXPECT_EQ(predicateNames.getType(index), PREDICATE_NAMES::EDB);
    EXPECT_EQ(predicateNames.add("pt_add", 2, PREDICATE_NAMES::IDB), std::make_pair(index, false));
    EXPECT_EQ(predicateNames.add("pt_add", 3, PREDICATE_NAMES::EDB), std::make_pair(index, false));
    EXPECT_EQ(predicateNames.add("pt_add", 2, PREDICATE_NAMES::UNKNOWN), std::make_pair(index, true));
    EXPECT_EQ(predicateNames.find("pt_add"), std::make_pair(index, true));
    EXPECT_FALSE(predicateNames.find("pt_absent").second);
}

TEST(Atom, ConstructorRecordsAndUpgradesTypes)
{
    ATOM first("at_t", {c("a")}, PREDICATE_NAMES::UNKNOWN);
    EXPECT_EQ(first.getType(), PREDICATE_NAMES::UNKNOWN);
    ATOM second("at_t", {c("b")}, PREDICATE_NAMES::IDB);
    // The type belongs to the predicate in the table and not to the atom, so the second atom also
    // changes what the first one reports.
    EXPECT_EQ(first.getType(), PREDICATE_NAMES::IDB);
    EXPECT_EQ(predicateNames.getArity(first.getPredicate()), 1u);

    // The query predicate is exempt from the arity check and changes nothing.
    ATOM query("#query", {c("a")}, PREDICATE_NAMES::QUERY);
    // The atom itself has two arguments while the table keeps the arity 1 of the first use. For
    // this predicate the two numbers may differ.
    ATOM other("#query", {c("a"), c("b")}, PREDICATE_NAMES::QUERY);
    EXPECT_EQ(predicateNames.getArity(query.getPredicate()), 1u);
    EXPECT_EQ(other.getArity(), 2u);

    // p and p() are the same atom.
    std::vector<TERM> none;
    // A null argument pointer and an empty vector both mean "no arguments" and must compare equal.
    EXPECT_EQ(
        compare(ATOM("at_prop", nullptr, PREDICATE_NAMES::IDB), ATOM("at_prop", &none, PREDICATE_NAMES::IDB)),
        0);
}

TEST(AtomDeathTest, ArityClashIsAUserError)
{
    // Where the table's add merely returns false, the constructor stops the run with exit code 1
    // and a message naming both arities.
    EXPECT_EXIT(
        {
            ATOM one("p", {c("a")}, PREDICATE_NAMES::UNKNOWN);
            ATOM two("p", {c("a"), c("b")}, PREDICATE_NAMES::UNKNOWN);
        },
        testing::ExitedWithCode(1), "^p, first used with arity 1, now seen with arity 2\\.\n$");
}

TEST(AtomDeathTest, TypeClashIsAnInternalError)
{
    // A clash of two known types ends with exit code 99, unlike the arity clash, which exits with
    // 1.
    EXPECT_EXIT(
        {
            ATOM edb("tc", {c("a")}, PREDICATE_NAMES::EDB);
            ATOM idb("tc", {c("a")}, PREDICATE_NAMES::IDB);
        },
        testing::ExitedWithCode(99), "^\nAn internal error occurred \\(ATOM constructor\\)\\.\n.+\n$");
}

TEST(Atom, OrderIsByPredicateIndexThenArgumentsAndCopiesAreDeep)
{
    ATOM qa("ord_zz_q", {c("a")}, PREDICATE_NAMES::IDB); // interned first
    ATOM pb("ord_aa_p", {c("b")}, PREDICATE_NAMES::IDB);
    EXPECT_LT(compare(qa, pb), 0); // by index, not by name

    // The first arguments decide, and they compare as numbers: 2 comes before 10, although "10"
    // would come first as text. The second arguments, z and a, are not reached.
    ATOM small("ord_args", {i(2), c("z")}, PREDICATE_NAMES::IDB);
    ATOM large("ord_args", {i(10), c("a")}, PREDICATE_NAMES::IDB);
    EXPECT_LT(compare(small, large), 0);
    // On atoms, != returns the signed result of the comparison and not a bool. A true converted to
    // 1 would fail this check.
    EXPECT_LT(small != large, 0);

    // Long argument lists live on the heap; copies, moves and assignment stay independent.
    std::vector<TERM> five{i(1), i(2), i(3), i(4), i(5)};
    ATOM long1("ord_long", &five, PREDICATE_NAMES::IDB);
    ATOM copy(long1);
    ATOM moved(std::move(copy));
    ATOM assigned;
    assigned = moved;
    // Self-assignment must not release the argument list before it is copied.
    assigned = assigned;
    // Changing the source after the copies shows whether they share its list: they must still end
    // in 5 while long1 now ends in 6.
    long1.setArguments(std::vector<TERM>{i(1), i(2), i(3), i(4), i(6)});
    EXPECT_EQ(text(moved), "ord_long(1,2,3,4,5)");
    EXPECT_EQ(text(assigned), "ord_long(1,2,3,4,5)");
    EXPECT_LT(compare(assigned, long1), 0);
    EXPECT_EQ(moved.getArgumentVector(), five);
}

TEST(Atom, ComplementAndLookupByName)
{
    ATOM positive("cmp_p", {c("a")}, PREDICATE_NAMES::IDB);
    // False until an atom with the predicate -cmp_p is built. From then on both predicates report
    // it, including through the atom that existed before.
    EXPECT_FALSE(positive.occursComplementary());
    ATOM negative("-cmp_p", {c("a")}, PREDICATE_NAMES::IDB);
    EXPECT_TRUE(positive.occursComplementary());
    EXPECT_TRUE(negative.occursComplementary());

    ATOM out("cmp_p", {c("x")}, PREDICATE_NAMES::IDB);
    std::vector<TERM> arguments{c("b"), c("c")};
    // A failed lookup leaves the output atom as it was and does not enter the name in the
    // predicate table.
    EXPECT_FALSE(ATOM::getAtomByPredName("cmp_absent", &arguments, out));
    EXPECT_EQ(text(out), "cmp_p(x)");
    EXPECT_FALSE(predicateNames.find("cmp_absent").second);
    // A successful lookup replaces both the predicate and the arguments of the output atom. Two
    // arguments are accepted here although -cmp_p was recorded with one.
    EXPECT_TRUE(ATOM::getAtomByPredName("-cmp_p", &arguments, out)); // no arity check
    EXPECT_EQ(text(out), "-cmp_p(b,c)");
}

TEST(Atom, SubstitutionBindsVariablesInsideTerms)
{
    ATOM atom("sub_p",
              {var(0), TERM::function("f", {var(1), c("k")}), var(2), TERM::listWithBar(var(0), var(3))},
              PREDICATE_NAMES::IDB);
    // Entry n replaces variable n, also inside functions and lists. The empty term at 2 leaves
    // that variable unbound, printed as _2, and the list with head 1 and tail [2] becomes [1,2].
    // The atom is ground only after entry 2 is filled.
    TERM substitution[4] = {i(1), c("b"), TERM(), TERM::list({i(2)})};
    ATOM bound(atom, substitution);
    EXPECT_EQ(text(bound), "sub_p(1,f(b,k),_2,[1,2])");
    EXPECT_FALSE(bound.isGround());
    substitution[2] = c("z");
    EXPECT_TRUE(ATOM(atom, substitution).isGround());
}

TEST(GroundAtoms, InterningIsOncePerAtomAndIndicesAreDense)
{
    // Earlier tests may have interned atoms, so new indices start at this size.
    const uint32_t before = groundAtomTable.size();
    ATOM pa("gi_p", {c("a")}, PREDICATE_NAMES::IDB);
    GATOM first(pa);
    GATOM again(ATOM("gi_p", {c("a")}, PREDICATE_NAMES::IDB));
    EXPECT_EQ(first, again);
    EXPECT_EQ(first.getIndex(), before);
    EXPECT_EQ(groundAtomTable.size(), before + 1);

    // Many atoms, some with long argument lists, keep their entries while the table grows.
    const ATOM* firstAddress = &groundAtomByIndex[first.getIndex()];
    std::vector<GATOM> atoms;
    const char* names[4] = {"gi_q1", "gi_q2", "gi_q3", "gi_q4"};
    for (int k = 0; k < 30000; ++k) {
        std::vector<TERM> arguments{i(k), i(k % 7), i(k % 3)};
        // k % 4 selects both the name and the arity, so a name is always used with the same arity.
        // The list is cut or padded with x: k = 4 gives gi_q1(4), and k = 3 gives gi_q4(3,3,0,x).
        // The first argument k keeps the atoms distinct.
        arguments.resize(1 + k % 4, c("x"));
        atoms.push_back(GATOM(ATOM(names[k % 4], &arguments, PREDICATE_NAMES::UNKNOWN)));
    }
    EXPECT_EQ(&groundAtomByIndex[first.getIndex()], firstAddress);
    // The step 997 leaves remainder 1 when divided by 4, so the sample runs through the four names
    // and arities in turn.
    for (int k = 0; k < 30000; k += 997) {
        std::vector<TERM> arguments{i(k), i(k % 7), i(k % 3)};
        arguments.resize(1 + k % 4, c("x"));
        ATOM atom(names[k % 4], &arguments, PREDICATE_NAMES::UNKNOWN);
        EXPECT_EQ(GATOM(atom), atoms[k]);
        EXPECT_EQ(compare(atoms[k].getAtom(), atom), 0);
        ASSERT_TRUE(groundAtomTable.find(atom).has_value());
    }
    // One entry for gi_p and one for each atom of the loop. The lookups with rebuilt atoms in
    // between must not have added anything.
    EXPECT_EQ(groundAtomTable.size(), before + 1 + 30000);
    EXPECT_EQ(groundAtomByIndex.size(), groundAtomTable.size());

    // A copy of a stored atom owns its arguments.
    ATOM copy = atoms[3].getAtom();
    EXPECT_EQ(copy.getArity(), 4u);
    EXPECT_EQ(compare(copy, atoms[3].getAtom()), 0);
}

TEST(GroundAtomsDeathTest, NewAtomAfterTheFreezeIsAnInternalError)
{
    GATOM known(ATOM("fz_p", {c("a")}, PREDICATE_NAMES::IDB));
    // The freeze happens in the child process, so later tests can still intern atoms. The exit
    // codes 3 and 4 show which earlier step failed, as only the new atom may lead to 99.
    EXPECT_EXIT(
        {
            if (freezeGroundAtoms() != groundAtomTable.size())
                std::exit(3);
            // Known atoms may still be interned.
            if (GATOM(ATOM("fz_p", {c("a")}, PREDICATE_NAMES::IDB)) != known)
                std::exit(4);
            GATOM fresh(ATOM("fz_p", {c("b")}, PREDICATE_NAMES::IDB));
        },
        testing::ExitedWithCode(99), "^\nAn internal error occurred \\(freeze violation\\)\\.\n");
}

// Builds a count aggregate atom over p(X) with the given guards and ground set.
ATOM countAtom(TERM lower, bool lowerInclusive, TERM upper, bool upperInclusive, std::vector<int> elements,
               int lowerBound = 0)
{
    AGGREGATEPRED record;
    record.kind = AGGREGATE_COUNT;
    record.variables = {var(0)};
    record.conjunction.add(TLITERAL<ATOM>(ATOM("agg_p", {var(0)}, PREDICATE_NAMES::IDB), false));
    AGGREGATEATOM aggregate;
    aggregate.function.reset(newAggregateFunction(record));
    for (int e : elements)
        aggregate.function->groundSet->insert({i(e), GATOM(ATOM("agg_p", {i(e)}, PREDICATE_NAMES::IDB))});
    // Set directly instead of through updateBounds, so it need not fit the elements. This gives
    // atoms that differ in the bound alone.
    aggregate.function->lowerBound = lowerBound;
    aggregate.lowerGuard = lower;
    aggregate.lowerInclusive = lowerInclusive;
    aggregate.upperGuard = upper;
    aggregate.upperInclusive = upperInclusive;
    ATOM atom("#count", nullptr, PREDICATE_NAMES::AGGREGATE);
    // The aggregate is a local that ends with this function while the atom is returned, so the
    // atom must not depend on this pointer afterwards.
    atom.setAggregate(&aggregate);
    return atom;
}

TEST(Atom, AggregateOrderIsAStrictWeakOrdering)
{
    // Two bounds, four sets and two kinds of lower guard give 16 atoms. The one without a
    // conjunction makes 17.
    std::vector<ATOM> atoms;
    for (int lowerBound : {0, 1})
        for (std::vector<int> set : {std::vector<int>{}, {1}, {2}, {1, 2}})
            for (bool inclusive : {false, true})
                atoms.push_back(countAtom(i(1), inclusive, i(3), true, set, lowerBound));
    // An aggregate atom without a conjunction sits apart from those with one.
    ATOM empty = countAtom(i(1), true, i(3), true, {});
    // Apart from its conjunction this atom equals one already in the list, the one with bound 0,
    // the empty set and an inclusive guard. Without the cleared conjunction the count of distinct
    // atoms below would be one short.
    const_cast<AGGREGATEATOM*>(empty.getAggregate())->function->conjunction.clear();
    atoms.push_back(empty);

    for (const ATOM& a : atoms) {
        EXPECT_EQ(compare(a, a), 0);
        for (const ATOM& b : atoms) {
            // Swapping the operands must exactly negate the result, so a pair cannot be less in
            // both directions.
            EXPECT_EQ(compare(a, b), -compare(b, a));
            for (const ATOM& d : atoms) {
                if (compare(a, b) < 0 && compare(b, d) < 0) {
                    EXPECT_LT(compare(a, d), 0);
                }
            }
        }
    }
    // std::set drops an element that is neither less nor greater than a stored one, so equal sizes
    // mean that no two of these atoms count as equal.
    std::set<ATOM> distinct(atoms.begin(), atoms.end());
    EXPECT_EQ(distinct.size(), atoms.size());

    // Differing only in the lower bound: unequal, in a fixed direction.
    ATOM low = countAtom(i(1), true, i(3), true, {}, 0);
    ATOM high = countAtom(i(1), true, i(3), true, {}, 1);
    EXPECT_LT(compare(low, high), 0);
    EXPECT_EQ(compare(low, countAtom(i(1), true, i(3), true, {}, 0)), 0);
    // Atoms that compare equal must also have equal hashes, or a hashed lookup could miss the
    // stored one.
    EXPECT_EQ(ATOM_hasher()(low), ATOM_hasher()(countAtom(i(1), true, i(3), true, {}, 0)));

    // Equal aggregate atoms are interned once.
    GATOM g1(countAtom(i(0), true, i(2), true, {1, 2}));
    GATOM g2(countAtom(i(0), true, i(2), true, {1, 2}));
    EXPECT_EQ(g1, g2);
    EXPECT_TRUE(g1.isAggregate());
}

TEST(Atom, AggregateSubstitutionMakesInclusiveIntegerGuards)
{
    // X < #count{...} < Y with X = 1 and Y = 4 gives 2 <= ... <= 3.
    ATOM atom = countAtom(var(5), false, var(6), false, {});
    // The size 7 makes room for the indices 5 and 6. The other entries are empty terms and bind
    // nothing.
    TERM substitution[7];
    substitution[5] = i(1);
    substitution[6] = i(4);
    ATOM instance(atom, substitution);
    const AGGREGATEATOM* aggregate = instance.getAggregate();
    ASSERT_NE(aggregate, nullptr);
    // An exclusive integer guard is moved by one and then marked inclusive: 1 < becomes 2 <=, and
    // < 4 becomes <= 3.
    EXPECT_EQ(aggregate->lowerGuard, i(2));
    EXPECT_EQ(aggregate->upperGuard, i(3));
    EXPECT_TRUE(aggregate->lowerInclusive && aggregate->upperInclusive);
    ASSERT_NE(aggregate->function, nullptr);
    EXPECT_EQ(aggregate->function->kind, AGGREGATE_COUNT);
    // The instance has a function object of its own, so changing its bounds leaves the original
    // atom alone.
    EXPECT_NE(aggregate->function.get(), atom.getAggregate()->function.get());

    // Strict integer guards move inwards too; an unbound guard variable stays.
    ATOM mixed = countAtom(i(0), false, var(6), true, {});
    // With nothing bound, the exclusive lower guard 0 still becomes 1, because it is already an
    // integer. The upper guard is a variable without a value and cannot be moved.
    TERM none[7];
    ATOM mixedInstance(mixed, none);
    EXPECT_EQ(mixedInstance.getAggregate()->lowerGuard, i(1));
    EXPECT_EQ(mixedInstance.getAggregate()->upperGuard, var(6));
}

} // namespace
