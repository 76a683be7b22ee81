// Bodies keep positive literals first; rules own and copy their parts.
#include <gtest/gtest.h>

#include <sstream>

#include "representation/rule.h"
#include "representation/text.h"

namespace {

// Checks that conjunctions keep their positive literals before the negative ones, with an index
// marking the boundary, and that rules own separate copies of head and body. Small helpers build
// atoms without arguments and turn values into text, so many checks compare the printed form.
// Growth, copying and duplicate tests use the variant whose atoms are plain numbers. The last test
// covers the extra fields of constraints, which a copy must carry along with the literals.
ATOM prop(const char* name)
{
    return ATOM(name, nullptr, PREDICATE_NAMES::IDB);
}
LITERAL lit(const char* name, bool negated)
{
    return LITERAL(prop(name), negated);
}

template <class T>
std::string text(const T& value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

TEST(Conjunction, PositiveLiteralsFirstWithBoundary)
{
    CONJUNCTION body;
    // Signs alternate on purpose: the expected text shows that each sign keeps its own order of
    // insertion.
    body.add(lit("rb_a", true));
    body.add(lit("rb_b", false));
    body.add(lit("rb_c", true));
    body.add(lit("rb_d", false));
    EXPECT_EQ(text(body), "rb_b, rb_d, not rb_a, not rb_c");
    EXPECT_EQ(body.positiveCount(), 2u);
    EXPECT_EQ(text(body.negativeBegin()->getAtom()), "rb_a");

    CONJUNCTION negatives;
    negatives.add(lit("rb_a", true));
    // The boundary equals the number of positive literals: 0 when there are none, and the size
    // when there are no negative ones.
    EXPECT_EQ(negatives.firstNegative(), 0u);
    CONJUNCTION positives;
    positives.add(lit("rb_a", false));
    EXPECT_EQ(positives.firstNegative(), 1u);

    // Erasing keeps the boundary on the first negative literal.
    body.erase(size_t(0));
    EXPECT_EQ(text(body), "rb_d, not rb_a, not rb_c");
    EXPECT_EQ(body.positiveCount(), 1u);
}

TEST(Conjunction, BoundarySurvivesGrowthAndCopies)
{
    GCONJUNCTION body;
    // Multiples of 3 are negative: 0 to 999 holds 334 of them, leaving 666 positive. Atoms repeat
    // every 50 steps, and add keeps such duplicates.
    for (uint32_t k = 0; k < 1000; ++k)
        body.add(GLITERAL(GATOM(k % 50), k % 3 == 0));
    ASSERT_EQ(body.size(), 1000u);
    for (size_t k = 0; k < body.size(); ++k)
        EXPECT_EQ(body[k].isNegative(), k >= body.firstNegative()) << k;
    EXPECT_EQ(body.negativeCount(), 334u);

    GCONJUNCTION copy(body);
    // The new positive literal moves the boundary of the copy to 667, while the original stays at
    // 666.
    copy.add(GLITERAL(GATOM(7), false));
    EXPECT_EQ(body.positiveCount(), 666u);
    EXPECT_EQ(copy.positiveCount(), 667u);
    EXPECT_TRUE(copy[copy.firstNegative()].isNegative());
    EXPECT_FALSE(copy[copy.firstNegative() - 1].isNegative());
}

TEST(Conjunction, AddUniqueLooksAtTheLiteralsOfItsSign)
{
    GCONJUNCTION body;
    EXPECT_TRUE(body.addUnique(GLITERAL(GATOM(4), true)));
    EXPECT_FALSE(body.addUnique(GLITERAL(GATOM(4), true)));
    // Only literals of the same sign count as duplicates, so the positive one is accepted.
    EXPECT_TRUE(body.addUnique(GLITERAL(GATOM(4), false))); // b beside not b
    EXPECT_FALSE(body.addUnique(GLITERAL(GATOM(4), false)));
    EXPECT_EQ(body.size(), 2u);
    EXPECT_EQ(body.positiveCount(), 1u);
}

TEST(Rule, OwnsDeepCopiesOfHeadAndBody)
{
    DISJUNCTION head{prop("rr_a"), prop("rr_b")};
    CONJUNCTION body;
    body.add(lit("rr_c", false));
    body.add(lit("rr_d", true));
    RULE rule;
    rule.init(&head, &body);
    // Changing the sources after init must not show in the rule.
    head.push_back(prop("rr_e"));
    body.add(lit("rr_f", false));
    EXPECT_EQ(text(rule), "rr_a v rr_b :- rr_c, not rr_d.");
    EXPECT_TRUE(rule.isDisjunctive());

    RULE copy(rule);
    // Erasing the original frees its parts, so the copy stays readable only if it has its own.
    rule.erase();
    EXPECT_EQ(rule.head, nullptr);
    EXPECT_EQ(text(copy), "rr_a v rr_b :- rr_c, not rr_d.");
    // The arguments are the very parts that init replaces, so they must be copied before the old
    // ones are released.
    copy.init(copy.head.get(), copy.body.get()); // re-initialising from its own parts is safe
    EXPECT_EQ(text(copy), "rr_a v rr_b :- rr_c, not rr_d.");

    DISJUNCTION factHead{prop("rr_a")};
    // A null body makes a fact, printed without the arrow, while an empty body that exists is
    // printed as ":- .".
    RULE fact(&factHead, nullptr);
    EXPECT_TRUE(fact.isFact());
    EXPECT_EQ(text(fact), "rr_a.");
    CONJUNCTION empty;
    RULE emptyBody(&factHead, &empty);
    EXPECT_EQ(text(emptyBody), "rr_a :- .");
}

TEST(Rule, ConstraintFieldsTravelWithCopies)
{
    GCONSTRAINT constraint;
    constraint.add(GLITERAL(GATOM(1), false));
    constraint.satisfied = 1;
    // Differs from satisfied, so a copy that mixed up the two fields would fail.
    constraint.undefinedNegative = 3;
    GCONSTRAINT constraintCopy(constraint);
    EXPECT_EQ(constraintCopy.satisfied, 1);
    EXPECT_EQ(constraintCopy.undefinedNegative, 3);
    EXPECT_EQ(constraintCopy.size(), 1u);

    CONSTRAINT query;
    query.setQueryConstraint(true);
    // Despite the name this is a copy, since query is an lvalue.
    CONSTRAINT moved = query;
    EXPECT_TRUE(moved.isQueryConstraint());
}

} // namespace
