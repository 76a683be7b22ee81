/*
 * Checks basicRewriting on small programs: literals over undefined predicates, head atoms negated
 * in their own body, the flags it reports, and bodies that become empty. The helper rewrite parses
 * the text, lets the pass change the vectors in place and turns what is left back into strings,
 * next to the flags and the return value. Weak and query constraints are put together by hand from
 * parsed constraints, and those tests call the pass directly. Expected lists depend on order,
 * because a deletion moves the last entry into the gap.
 */
#include "rewriting/basic_rewriting.h"

#include "program_text.h"

#include <gtest/gtest.h>

namespace {

using program_text::rules;
using program_text::toTexts;
using Texts = std::vector<std::string>;

struct Result {
    Texts rules, constraints;
    bool builtins, aggregates, negation;
    bool satisfiable; // false: a constraint became empty
};

// By default both removal options are on and the well-founded setting is off. The weak constraint
// list passed on is empty.
Result rewrite(char const* program, char const* constraintText = "", bool orb = true, bool ordr = true,
               bool wellFounded = false)
{
    auto ruleVector = rules(program);
    auto constraintVector = program_text::constraints(constraintText);
    std::vector<TWEAKCONSTRAINT<TLITERAL<ATOM>>> weak;
    Result result;
    result.satisfiable =
        basicRewriting(ruleVector, constraintVector, weak, result.builtins, result.aggregates,
                       result.negation, BasicRewritingSettings{orb, ordr, wellFounded});
    result.rules = toTexts(ruleVector);
    result.constraints = toTexts(constraintVector);
    return result;
}

TEST(BasicRewriting, UndefinedPredicates)
{
    struct Case {
        char const* program;
        bool orb, ordr;
        Texts expected;
    };
    Case const cases[] = {
        // A positive literal nothing defines: the rule can never fire.
        {"b1p :- b1q, b1r.  b1r.", true, true, {"b1r."}},
        {"b1p :- b1q, b1r.  b1r.", true, false, {"b1p :- b1q, b1r.", "b1r."}},
        {"b1p :- b1q, b1r.  b1r.", false, true, {"b1p :- b1q, b1r.", "b1r."}},
        // A negative one is always true; removed even without -ORdr.
        {"b2p :- b2r, not b2q.  b2r.", true, false, {"b2p :- b2r.", "b2r."}},
        {"b2p :- b2r, not b2q.  b2r.", false, true, {"b2p :- b2r, not b2q.", "b2r."}},
        {"b3p :- not b3q.", true, true, {"b3p."}},
        // A deleted rule is replaced by the last one.
        {"b5a.  b5p :- b5q.  b5c.  b5d.", true, true, {"b5a.", "b5d.", "b5c."}},
    };
    // In the last case b5p, at position 1, is deleted and b5d moves there from the end, which
    // gives b5a, b5d, b5c.
    for (Case const& c : cases) {
        Result const result = rewrite(c.program, "", c.orb, c.ordr);
        EXPECT_EQ(result.rules, c.expected) << c.program << " ORb=" << c.orb << " ORdr=" << c.ordr;
    }
}

TEST(BasicRewriting, HeadAtomsNegatedInTheBody)
{
    // Where the body holds "not b4a", the rule can never support b4a, so that atom leaves the head
    // and b4b stays. b4x was the only head atom of its rule, which therefore turns into a
    // constraint.
    Result const result = rewrite("b4a v b4b :- b4c, not b4a.  b4x :- b4c, not b4x.  b4c.", ":- b4c, b4y.");
    EXPECT_EQ(result.rules, (Texts{"b4b :- b4c, not b4a.", "b4c."}));
    // The rule left without a head is a constraint, appended and examined:
    // the constraint with the undefined b4y goes, the last one takes its place.
    EXPECT_EQ(result.constraints, (Texts{":- b4c, not b4x."}));
    EXPECT_TRUE(result.negation);

    // With the well-founded setting the heads stay untouched, and so does the rule for b4x.
    Result const wf = rewrite("b4a v b4b :- b4c, not b4a.  b4x :- b4c, not b4x.  b4c.", "", true, true, true);
    EXPECT_EQ(wf.rules, (Texts{"b4a v b4b :- b4c, not b4a.", "b4x :- b4c, not b4x.", "b4c."}));
}

TEST(BasicRewriting, ReportsBuiltinsAggregatesAndNegation)
{
    Result const plain = rewrite("b6p(X) :- b6q(X).  b6q(1).");
    EXPECT_FALSE(plain.builtins);
    EXPECT_FALSE(plain.negation);

    // In a rule, a built-in counts even inside a negative literal, and that literal counts as
    // negation.
    Result const builtinInNegation = rewrite("b6p(X) :- b6q(X), not <(X,2).");
    EXPECT_TRUE(builtinInNegation.builtins);
    EXPECT_TRUE(builtinInNegation.negation);

    // A built-in only in a negative literal of a weak constraint counts for
    // nothing; in a positive one it does.
    std::vector<TRULE<ATOM, TLITERAL<ATOM>>> noRules;
    std::vector<TCONSTRAINT<TLITERAL<ATOM>>> noConstraints;
    auto body = program_text::constraints(":- b6q(X), not >(X,1).");
    std::vector<TWEAKCONSTRAINT<TLITERAL<ATOM>>> weak;
    // The body is borrowed from a parsed constraint and given a weight and a level.
    weak.emplace_back(body[0].getBody(), TERM::integer(1000), TERM::integer(1));
    bool builtins, aggregates, negation;
    basicRewriting(noRules, noConstraints, weak, builtins, aggregates, negation, BasicRewritingSettings{});
    EXPECT_FALSE(builtins);
    EXPECT_FALSE(negation);
    weak.clear();
    body = program_text::constraints(":- b6q(X), >(X,1).");
    weak.emplace_back(body[0].getBody(), TERM::integer(1000), TERM::integer(1));
    basicRewriting(noRules, noConstraints, weak, builtins, aggregates, negation, BasicRewritingSettings{});
    EXPECT_TRUE(builtins);
}

TEST(BasicRewriting, QueryConstraintOfOneLiteralIsNoNegation)
{
    auto ruleVector = rules("b7p(a).");
    auto constraints = program_text::constraints(":- not b7p(a).  :- not b7p(b), b7p(a).");
    bool builtins, aggregates, negation;
    std::vector<TWEAKCONSTRAINT<TLITERAL<ATOM>>> weak;

    // The body is the single literal "not b7p(a)" and the constraint is marked as a query, so its
    // negation is not reported.
    std::vector<TCONSTRAINT<TLITERAL<ATOM>>> query{constraints[0]};
    query[0].setQueryConstraint(true);
    basicRewriting(ruleVector, query, weak, builtins, aggregates, negation, BasicRewritingSettings{});
    EXPECT_FALSE(negation);

    // Two literals end that exemption, even though the query mark is set.
    std::vector<TCONSTRAINT<TLITERAL<ATOM>>> longer{constraints[1]};
    longer[0].setQueryConstraint(true);
    basicRewriting(ruleVector, longer, weak, builtins, aggregates, negation, BasicRewritingSettings{});
    EXPECT_TRUE(negation);
}

TEST(BasicRewriting, ConstraintWithEmptyBodyMeansNoAnswerSet)
{
    // Nothing defines b8q, so "not b8q" is true and is removed. The empty body is then violated in
    // every case, hence false. In the third check b8p remains in the body, so the result is true.
    EXPECT_FALSE(rewrite("b8p.", ":- not b8q.").satisfiable);
    EXPECT_TRUE(rewrite("b8p.", ":- not b8q.", false).satisfiable); // kept without -ORb
    EXPECT_TRUE(rewrite("b8p.", ":- b8p, not b8q.").satisfiable);
}

} // namespace
