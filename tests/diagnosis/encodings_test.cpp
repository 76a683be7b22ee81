// The diagnosis encodings: the generated program, rule by rule and in
// order, and the refusals with the order in which they are tested.
#include "fixture.h"

namespace {

// Abductive, subset-minimal: the theory copy keeps EDB literals as they are
// and numbers its world variable Y (27) above the rule's own variables; the
// fixed rules use Z, Y, X, W = 26, 27, 28, 29.
TEST_F(DiagnosisTest, SubsetMinimalAbductiveProgram)
{
    // The fact af(1) goes to the EDB, so the listing below does not show it and the copied rule
    // keeps af(_0) without a world argument.
    readTheory("ap(X) :- aq(X), af(X).  af(1).");
    // The position in the file is the hypothesis number in the listing: aq(1) is 1 and ar is 2. ar
    // does not help to explain ap(1), so a diagnosis that contains it is not minimal.
    readDiagnosisFile("aq(1). ar.", false);
    readDiagnosisFile("ap(1).", true);
    ASSERT_FALSE(encode(DiagnosisMode::Abductive, DiagnosisKind::SubsetMinimal).refused);
    // World n is the chosen set without hypothesis n: _sol1(m,n) keeps m only if it differs from
    // n. _isntsol walks from 0 along _succ and passes n if n was not chosen or if world n misses
    // the observation. With both chosen, world 1 holds only ar and is passed, but world 2 still
    // has aq(1), derives =ap(1,2) and stops the walk, so the last constraint removes the
    // candidate. With aq(1) alone, 2 is passed as not chosen and the candidate stays.
    EXPECT_EQ(program(), "ap(_0) :- aq(_0), af(_0).\n"
                         "aq(1) :- _sol(1).\n"
                         "ar :- _sol(2).\n"
                         "_sol(1) v _notsol(1).\n"
                         "_sol(2) v _notsol(2).\n"
                         "=ap(_0,_27) :- =aq(_0,_27), af(_0), _hyp(_27).\n"
                         "_sol1(_28,_27) :- _sol(_28), _hyp(_27), not _eq(_28,_27).\n"
                         "_eq(_29,_29) :- _hyp(_29).\n"
                         "_fact(0).\n"
                         "_isntsol(_26) :- _fact(_26).\n"
                         "_isntsol(_27) :- _isntsol(_28), _succ(_28,_27), _notobs(_27).\n"
                         "_isntsol(_27) :- _isntsol(_28), _succ(_28,_27), not _sol(_27).\n"
                         "_notobs(_27) :- _hyp(_27), not =ap(1,_27).\n"
                         "_hyp(1).\n"
                         "_succ(0,1).\n"
                         "_hyp(2).\n"
                         "_succ(1,2).\n"
                         "=aq(1,_27) :- _sol1(1,_27).\n"
                         "=ar(_27) :- _sol1(2,_27).\n"
                         ":- not ap(1).\n"
                         ":- not _isntsol(2).\n");
}

// A rule whose variables reach 27 gets a world variable above them, so the
// copy does not confuse its own variable with the world.
TEST_F(DiagnosisTest, WorldVariableAboveTheRulesOwn)
{
    std::string body;
    // Variables are numbered by first appearance, so V0 to V27 become _0 to _27. It takes all
    // twenty-eight to occupy 27; one fewer would leave that number free for the world.
    for (int i = 0; i < 28; ++i)
        body += ", cf(V" + std::to_string(i) + ")";
    readTheory("co :- ca" + body + ".  cf(1).");
    readDiagnosisFile("ca.", false);
    readDiagnosisFile("co.", true);
    ASSERT_FALSE(encode(DiagnosisMode::Abductive, DiagnosisKind::SubsetMinimal).refused);
    const std::string listing = program();
    EXPECT_NE(listing.find("=co(_28) :- =ca(_28), cf(_0)"), std::string::npos) << listing;
    EXPECT_NE(listing.find("cf(_27), _hyp(_28).\n"), std::string::npos) << listing;
}

// Reiter, subset-minimal: the observations hold in every world, the theory's
// constraints make a world fail, and so does an observed abnormality
// without its hypothesis; two hypotheses with the same atom are left out
// together.
TEST_F(DiagnosisTest, SubsetMinimalReiterProgram)
{
    // ri is an EDB fact, so it stays plain in the copy of the ro rule, while ro and ab carry the
    // world argument.
    readTheory("ro :- ri, not ab(g).  ri.  :- ro, rx.");
    // The repeated ab(g) is not merged: it takes numbers 1 and 2, and ab(k) takes 3. Without
    // _eq(1,2) and _eq(2,1), world 1 would still hold ab(g) through hypothesis 2.
    readDiagnosisFile("ab(g). ab(g). ab(k).", false);
    // rx is added as a fact and needs no explanation, while "not ry" becomes a constraint on the
    // program and a failure condition in the worlds.
    readDiagnosisFile("rx. not ry. ab(k).", true);
    ASSERT_FALSE(encode(DiagnosisMode::Reiter, DiagnosisKind::SubsetMinimal).refused);
    // Choosing only _sol(1) derives ab(g), and the constraint on the missing _sol(2) then rules
    // the set out, so the two equal hypotheses are chosen together. In world 3 the observed
    // =ab(k,3) holds but _sol1(3,3) does not, which gives _notobs(3); in world 1, _sol1(3,1) holds
    // and ab(k) causes no failure.
    EXPECT_EQ(program(), "ro :- ri, not ab(g).\n"
                         "rx.\n"
                         "ab(k).\n"
                         "ab(g) :- _sol(1).\n"
                         "ab(g) :- _sol(2).\n"
                         "ab(k) :- _sol(3).\n"
                         "_sol(1) v _notsol(1).\n"
                         "_sol(2) v _notsol(2).\n"
                         "_sol(3) v _notsol(3).\n"
                         "=ro(_27) :- ri, _hyp(_27), not =ab(g,_27).\n"
                         "_sol1(_28,_27) :- _sol(_28), _hyp(_27), not _eq(_28,_27).\n"
                         "_eq(_29,_29) :- _hyp(_29).\n"
                         "_eq(1,2).\n"
                         "_eq(2,1).\n"
                         "_fact(0).\n"
                         "_isntsol(_26) :- _fact(_26).\n"
                         "_isntsol(_27) :- _isntsol(_28), _succ(_28,_27), _notobs(_27).\n"
                         "_isntsol(_27) :- _isntsol(_28), _succ(_28,_27), not _sol(_27).\n"
                         "=rx(_27) :- _hyp(_27).\n"
                         "_notobs(_27) :- _hyp(_27), =ry(_27).\n"
                         "=ab(k,_27) :- _hyp(_27).\n"
                         "_notobs(_27) :- =ro(_27), =rx(_27), _hyp(_27).\n"
                         "_notobs(_27) :- =ab(k,_27), _hyp(_27), not _sol1(3,_27).\n"
                         "_hyp(1).\n"
                         "_succ(0,1).\n"
                         "_hyp(2).\n"
                         "_succ(1,2).\n"
                         "_hyp(3).\n"
                         "_succ(2,3).\n"
                         "=ab(g,_27) :- _sol1(1,_27).\n"
                         "=ab(g,_27) :- _sol1(2,_27).\n"
                         "=ab(k,_27) :- _sol1(3,_27).\n"
                         ":- ro, rx.\n"
                         ":- ry.\n"
                         ":- ab(g), not _sol(1).\n"
                         ":- ab(g), not _sol(2).\n"
                         ":- ab(k), not _sol(3).\n"
                         ":- not _isntsol(3).\n");
}

// A world in which p and -p both hold is inconsistent, like the program
// with its consistency constraint.
TEST_F(DiagnosisTest, ReiterWorldsKeepStrongNegationApart)
{
    // If only ab(s1) is chosen, world 1 has neither abnormality, so both =sp(1) and =-sp(1) are
    // derived. Without the rule searched for below, that world would not fail and ab(s1) would
    // look removable.
    readTheory("sp :- not ab(s1).  -sp :- not ab(s2).");
    readDiagnosisFile("ab(s1). ab(s2).", false);
    ASSERT_FALSE(encode(DiagnosisMode::Reiter, DiagnosisKind::SubsetMinimal).refused);
    EXPECT_NE(program().find("_notobs(_27) :- =sp(_27), =-sp(_27), _hyp(_27).\n"), std::string::npos)
        << program();
}

// Neither kind builds worlds. Minimum cost guesses each hypothesis on its own and leaves the
// choice to weak constraints; single error replaces the guess with one disjunction.
TEST_F(DiagnosisTest, SingleErrorAndMinimumCostPrograms)
{
    readTheory("so :- sa.");
    // The last argument is the reader's kind; 3 makes it take weights. A weight of 0 still yields
    // a weak constraint.
    readDiagnosisFile("sa. [3] sb. [0]", false, 3);
    readDiagnosisFile("so.", true);
    ASSERT_FALSE(encode(DiagnosisMode::Abductive, DiagnosisKind::MinimumCost).refused);
    EXPECT_EQ(program(),
              "so :- sa.\nsa :- _sol(1).\nsb :- _sol(2).\n_sol(1) v _notsol(1).\n_sol(2) v _notsol(2).\n"
              ":- not so.\n:~ sa. [3:1]\n:~ sb. [0:1]\n");
    // The weight is held in thousandths: the 3 of the file, printed as [3:1], is 3000 here.
    EXPECT_EQ(parsed.inputWeakConstraints[0].getWeight().getInteger(), 3000);

    // Starts the second half from an empty program and input; otherwise its rules would be
    // appended to those rewritten above.
    SetUp();
    readTheory("so :- sa.");
    readDiagnosisFile("sa. sb.", false);
    readDiagnosisFile("so.", true);
    ASSERT_FALSE(encode(DiagnosisMode::Abductive, DiagnosisKind::SingleError).refused);
    // An answer set is minimal and no other rule derives _sol, so exactly one of the two is true.
    // _sol(2) gives only sb and fails ":- not so", which leaves sa as the single error.
    EXPECT_EQ(program(), "so :- sa.\nsa :- _sol(1).\nsb :- _sol(2).\n_sol(1) v _sol(2).\n:- not so.\n");
}

// One row of the table below. Rows share predicate names, and a name keeps its arity for the whole
// process, so a new row has to use xb, xg and ab with one argument and the other names with none.
struct RefusalCase {
    const char* theory;
    const char* hypotheses;
    const char* observations;
    DiagnosisMode mode;
    DiagnosisKind kind;
    const char* message; // null: accepted
};

TEST_F(DiagnosisTest, Refusals)
{
    using M = DiagnosisMode;
    using K = DiagnosisKind;
    // Some rows break two rules at once to fix which refusal comes first. "xc v xd :- not xe." has
    // a disjunction and a negation: subset-minimal Reiter names the disjunction, while plain
    // Reiter allows it and names the negation. The accepted rows mark where a limit ends.
    const RefusalCase cases[] = {
        {"xa. xa?", "xa.", "", M::Abductive, K::Plain,
         "Cannot perform diagnostic reasoning in the presence of a query."},
        {"xa. xa?", "ab(x).", "", M::Reiter, K::SingleError,
         "Cannot perform diagnostic reasoning in the presence of a query."},
        {"", "xb(c).", "", M::Reiter, K::Plain,
         "Cannot perform Reiter diagnostic reasoning for hypotheses with predicate different from \"ab\"."},
        // Reiter, per rule in order: disjunction, ab in a head, ab in a
        // positive body (subset-minimal only), then negation other than ab.
        {"xc v xd :- not xe.", "ab(x).", "", M::Reiter, K::SubsetMinimal,
         "Cannot perform Reiter subset minimal diagnostic reasoning on disjunctive theories."},
        {"xc v xd :- not xe.", "ab(x).", "", M::Reiter, K::Plain,
         "Cannot perform Reiter diagnostic reasoning for theories with negative body literals different from "
         "\"ab\"."},
        {"ab(y) :- xc.", "ab(x).", "", M::Reiter, K::SubsetMinimal,
         "\"ab\" may not be used as a head literal for Reiter subset minimal diagnostic reasoning."},
        {"ab(y) :- xc.", "ab(x).", "", M::Reiter, K::Plain, nullptr},
        {"xc :- ab(y).", "ab(x).", "", M::Reiter, K::SubsetMinimal,
         "\"ab\" may not be used in the positive body for Reiter subset minimal diagnostic reasoning."},
        {"xc :- ab(y).", "ab(x).", "", M::Reiter, K::SingleError, nullptr},
        {":- xc, not xd.", "ab(x).", "", M::Reiter, K::Plain,
         "Cannot perform Reiter diagnostic reasoning for theories with constraints with negative body "
         "literals "
         "different from \"ab\"."},
        {"xc :- not ab(x). :- xc, not ab(y).", "ab(x).", "not xc.", M::Reiter, K::SubsetMinimal, nullptr},
        // Subset-minimal Reiter: what would let fewer abnormalities fail
        // where more succeed.
        {"-ab(x) :- not ab(y).", "ab(x).", "", M::Reiter, K::SubsetMinimal,
         "\"-ab\" may not be used as a head literal for Reiter subset minimal diagnostic reasoning."},
        {":- ab(x), xc.", "ab(x).", "", M::Reiter, K::SubsetMinimal,
         "\"ab\" may not be used in positive constraint literals for Reiter subset minimal diagnostic "
         "reasoning."},
        {":- ab(x), xc.", "ab(x).", "", M::Reiter, K::Plain, nullptr},
        // Abductive, subset-minimal.
        {"xc v xd. xe :- not xc.", "xc.", "", M::Abductive, K::SubsetMinimal,
         "Cannot perform minimal diagnostic reasoning for disjunctive theories -- that task is $Sigma^P_3$ "
         "hard!"},
        {"xe :- xc, not xd.", "xc.", "", M::Abductive, K::SubsetMinimal,
         "Minimal diagnostic reasoning not yet implemented for theories with negation or negative "
         "observations."},
        {"xe :- xc.", "xc.", "not xe.", M::Abductive, K::SubsetMinimal,
         "Minimal diagnostic reasoning not yet implemented for theories with negation or negative "
         "observations."},
        {"xe :- xc. :- xe, not xd.", "xc.", "", M::Abductive, K::SubsetMinimal,
         "Minimal diagnostic reasoning not yet implemented for theories with negation or negative "
         "observations."},
        {"xe :- xc. :- xe, xd.", "xc.", "xe.", M::Abductive, K::SubsetMinimal, nullptr},
        {"xe :- xc, not xd.", "xc.", "not xe.", M::Abductive, K::Plain, nullptr},
        // Aggregates have no copy in the worlds of the test.
        {"xf :- #count{V : xg(V)} > 1.", "xg(1).", "", M::Abductive, K::SubsetMinimal,
         "Cannot perform subset minimal diagnostic reasoning for theories with aggregates."},
        {":- #count{V : xg(V)} > 1.", "ab(x).", "", M::Reiter, K::SubsetMinimal,
         "Cannot perform subset minimal diagnostic reasoning for theories with aggregates."},
        {"xf :- #count{V : xg(V)} > 1.", "xg(1).", "xf.", M::Abductive, K::Plain, nullptr},
        // Single error needs a hypothesis, under both front-ends.
        {"xe.", "", "", M::Abductive, K::SingleError,
         "Cannot perform single error diagnostic reasoning without hypotheses."},
        {"xe.", "", "", M::Reiter, K::SingleError,
         "Cannot perform single error diagnostic reasoning without hypotheses."},
        {"xe.", "", "", M::Abductive, K::SubsetMinimal, nullptr},
    };
    for (const RefusalCase& c : cases) {
        // Each row needs an empty program: a query left from an earlier row would have the later
        // ones refused for it.
        SetUp();
        readTheory(c.theory);
        readDiagnosisFile(c.hypotheses, false);
        readDiagnosisFile(c.observations, true);
        const DiagnosisOutcome outcome = encode(c.mode, c.kind);
        EXPECT_EQ(outcome.refused, c.message != nullptr) << c.theory;
        if (c.message != nullptr) {
            EXPECT_EQ(outcome.message, c.message) << c.theory;
            EXPECT_EQ(outcome.exitStatus, 1);
        }
    }
}

} // namespace
