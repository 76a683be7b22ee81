// Tests of the minimality check: every model of small programs checked
// under each method against brute force (a model passes exactly when it is
// an answer set), the unfounded sets reported, the quick re-checks, and the
// error and statistics paths.

#include "checker/model_checker.h"

#include "../rewriting/program_text.h"
#include "representation/gatom.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const int methods[] = {0, 1, 5, 9};

uint32_t atomIndex(const std::string& name)
{
    return GATOM(ATOM(name, nullptr, PREDICATE_NAMES::IDB)).getIndex();
}

// A total interpretation over the whole atom table: the given atoms true,
// every other atom false.
GINTERPRET totalInterpretation(const std::set<uint32_t>& trueAtoms)
{
    GINTERPRET I(groundAtomTable.size(), TV_FALSE);
    for (uint32_t a : trueAtoms)
        I.truth[a] = TV_TRUE;
    return I;
}

struct Verdict {
    bool minimal;
    bool valid;
    std::set<uint32_t> unfounded; // when valid
};

// Runs one check with `method`; every true atom counts as chosen unless
// `chosen` is given.
Verdict check(const GRULES& rules, const GINTERPRET& I, int method, bool headCycleFree = false,
              const std::vector<unsigned char>* chosen = nullptr, ModelChecker* checker = nullptr)
{
    ModelChecker own;
    std::vector<unsigned char> allTrue(I.truth.size());
    for (std::size_t a = 0; a < I.truth.size(); ++a)
        allTrue[a] = I.truth[a] > 3;
    const GroundRuleList flat = program_text::flatRules(rules);
    GroundGraph graph(flat);
    std::vector<unsigned char> U(I.truth.size(), 7);
    bool valid = true;
    bool minimal = ModelCheck(checker ? *checker : own, I, &flat, headCycleFree, &graph,
                              chosen ? chosen->data() : allTrue.data(), method, U.data(), &valid);
    Verdict v{minimal, valid, {}};
    if (valid)
        for (uint32_t a = 0; a < U.size(); ++a) {
            EXPECT_LE(U[a], 1) << "byte " << a << " not written";
            if (U[a] == 1)
                v.unfounded.insert(a);
        }
    return v;
}

// ---- Brute force over the atoms of a small program --------------------------

struct SmallRule {
    std::vector<int> head, positive, negative; // atom numbers 0..n-1
};

bool holds(const SmallRule& r, uint32_t model)
{
    for (int b : r.positive)
        if (!(model >> b & 1))
            return true;
    for (int b : r.negative)
        if (model >> b & 1)
            return true;
    for (int h : r.head)
        if (model >> h & 1)
            return true;
    return false;
}

bool isModel(const std::vector<SmallRule>& program, uint32_t model)
{
    for (const SmallRule& r : program)
        if (!holds(r, model))
            return false;
    return true;
}

// A model is an answer set when no model of the reduct lies strictly inside.
bool isAnswerSet(const std::vector<SmallRule>& program, uint32_t model)
{
    std::vector<SmallRule> reduct;
    for (const SmallRule& r : program) {
        bool blocked = false;
        for (int b : r.negative)
            blocked |= (model >> b & 1) != 0;
        if (!blocked)
            reduct.push_back({r.head, r.positive, {}});
    }
    for (uint32_t smaller = model; smaller != 0;) {
        smaller = (smaller - 1) & model;
        if (isModel(reduct, smaller))
            return false;
    }
    return true;
}

// U (inside the model) is unfounded: every rule with a head atom in U has a
// false body, a positive body atom in U, or a true head atom outside U.
bool isUnfounded(const std::vector<SmallRule>& program, uint32_t model, uint32_t U)
{
    for (const SmallRule& r : program) {
        bool touches = false, otherTrue = false;
        for (int h : r.head) {
            touches |= (U >> h & 1) != 0;
            otherTrue |= !(U >> h & 1) && (model >> h & 1);
        }
        if (!touches || otherTrue)
            continue;
        bool blocked = false;
        for (int b : r.positive)
            blocked |= !(model >> b & 1) || (U >> b & 1);
        for (int b : r.negative)
            blocked |= (model >> b & 1) != 0;
        if (!blocked)
            return false;
    }
    return true;
}

// The ground form of a small program over the given atoms.
GRULES groundForm(const std::vector<SmallRule>& program, const std::vector<uint32_t>& atoms)
{
    GRULES rules;
    for (const SmallRule& r : program) {
        GDISJUNCTION head;
        for (int h : r.head)
            head.push_back(GATOM(atoms[h]));
        GCONJUNCTION body;
        for (int b : r.positive)
            body.add(GLITERAL(GATOM(atoms[b]), false));
        for (int b : r.negative)
            body.add(GLITERAL(GATOM(atoms[b]), true));
        rules.emplace_back(&head, body.empty() ? nullptr : &body);
    }
    return rules;
}

std::set<uint32_t> atomsOf(uint32_t model, const std::vector<uint32_t>& atoms)
{
    std::set<uint32_t> out;
    for (std::size_t i = 0; i < atoms.size(); ++i)
        if (model >> i & 1)
            out.insert(atoms[i]);
    return out;
}

uint32_t maskOf(const std::set<uint32_t>& set, const std::vector<uint32_t>& atoms)
{
    uint32_t mask = 0;
    for (std::size_t i = 0; i < atoms.size(); ++i)
        if (set.count(atoms[i]))
            mask |= 1u << i;
    return mask;
}

// Checks every model of the program under every method: minimal exactly for
// the answer sets, and a reported set is a non-empty unfounded set of true
// atoms.  Returns the answer sets found.
std::set<uint32_t> checkEveryModel(const std::vector<SmallRule>& program, const std::vector<uint32_t>& atoms,
                                   const std::string& label)
{
    GRULES rules = groundForm(program, atoms);
    // The search makes every atom false that is no rule's head atom, so no
    // candidate has such an atom true (method 1 never looks at them).
    uint32_t headAtoms = 0;
    for (const SmallRule& r : program)
        for (int h : r.head)
            headAtoms |= 1u << h;
    std::set<uint32_t> answerSets;
    for (uint32_t model = 0; model < (1u << atoms.size()); ++model) {
        if (!isModel(program, model) || (model & ~headAtoms) != 0)
            continue;
        const bool expected = isAnswerSet(program, model);
        if (expected)
            answerSets.insert(model);
        GINTERPRET I = totalInterpretation(atomsOf(model, atoms));
        for (int method : methods) {
            Verdict v = check(rules, I, method);
            EXPECT_EQ(v.minimal, expected) << label << " model " << model << " method " << method;
            if (v.minimal != expected)
                continue;
            if (v.minimal) {
                EXPECT_FALSE(v.valid) << label << " model " << model << " method " << method;
                continue;
            }
            if (!v.valid)
                continue;
            uint32_t U = maskOf(v.unfounded, atoms);
            EXPECT_EQ(atomsOf(U, atoms), v.unfounded) << label << " reported atoms outside the program";
            EXPECT_NE(U, 0u) << label << " model " << model << " method " << method;
            EXPECT_EQ(U & ~model, 0u) << label << " model " << model << " method " << method;
            EXPECT_TRUE(isUnfounded(program, model, U))
                << label << " model " << model << " method " << method;
        }
    }
    return answerSets;
}

// ---- Tests ------------------------------------------------------------------

TEST(ModelCheck, HeadCyclePrograms)
{
    // Atoms a, b, c, d are 0, 1, 2, 3; answer sets as bit masks.
    struct Case {
        const char* text;
        std::vector<SmallRule> program;
        std::set<uint32_t> answerSets;
    } cases[] = {
        {"a v b. a :- b. b :- a.", {{{0, 1}, {}, {}}, {{0}, {1}, {}}, {{1}, {0}, {}}}, {0b11}},
        {"a v b v c. a :- b. b :- a. c :- a.",
         {{{0, 1, 2}, {}, {}}, {{0}, {1}, {}}, {{1}, {0}, {}}, {{2}, {0}, {}}},
         {0b100}},
        {"a v c. c v d. a :- b. b :- a.",
         {{{0, 2}, {}, {}}, {{2, 3}, {}, {}}, {{0}, {1}, {}}, {{1}, {0}, {}}},
         {0b100, 0b1011}},
        // A head cycle under negation and a self-supporting rule.
        {"a v b :- not c. a :- b. b :- a. c :- c. d :- a, not c.",
         {{{0, 1}, {}, {2}}, {{0}, {1}, {}}, {{1}, {0}, {}}, {{2}, {2}, {}}, {{3}, {0}, {2}}},
         {0b1011}},
    };
    std::vector<uint32_t> atoms;
    for (const char* name : {"hca", "hcb", "hcc", "hcd"})
        atoms.push_back(atomIndex(name));
    for (const Case& c : cases)
        EXPECT_EQ(checkEveryModel(c.program, atoms, c.text), c.answerSets) << c.text;
}

TEST(ModelCheck, RandomProgramsAgreeWithBruteForce)
{
    constexpr int atomCount = 6;
    std::vector<uint32_t> atoms;
    for (int i = 0; i < atomCount; ++i)
        atoms.push_back(atomIndex("rnd" + std::to_string(i)));
    std::mt19937 random(20240611);
    auto pick = [&](int n) { return static_cast<int>(random() % n); };
    for (int seed = 0; seed < 400; ++seed) {
        std::vector<SmallRule> program;
        int ruleCount = 2 + pick(7);
        for (int r = 0; r < ruleCount; ++r) {
            SmallRule rule;
            for (int k = 1 + pick(3); k > 0; --k)
                rule.head.push_back(pick(atomCount));
            for (int k = pick(3); k > 0; --k)
                rule.positive.push_back(pick(atomCount));
            if (pick(4) == 0)
                rule.negative.push_back(pick(atomCount));
            program.push_back(rule);
        }
        checkEveryModel(program, atoms, "random program " + std::to_string(seed));
        if (HasFailure())
            return;

        // The quick test agrees with the definition on every set inside a
        // model, and the re-check over the rules it collects agrees with it.
        const GroundRuleList rules = program_text::flatRules(groundForm(program, atoms));
        for (uint32_t model = 1; model < (1u << atomCount); model += 1 + pick(9)) {
            GINTERPRET I = totalInterpretation(atomsOf(model, atoms));
            for (uint32_t U = model; U != 0; U = (U - 1) & model) {
                std::vector<unsigned char> bytes(I.truth.size(), 0);
                for (uint32_t a : atomsOf(U, atoms))
                    bytes[a] = 1;
                std::vector<uint32_t> collected;
                bool quick = checkUnfoundedSet(bytes.data(), I, &rules, &collected);
                ASSERT_EQ(quick, isUnfounded(program, model, U)) << seed << " " << model << " " << U;
                if (quick) {
                    EXPECT_TRUE(recheckUnfoundedSet(bytes.data(), I, &rules, collected));
                }
            }
        }
    }
}

TEST(ModelCheck, EdgeCases)
{
    GRULES disjunction = program_text::groundRules("eda v edb.");
    GRULES unrelated = program_text::groundRules("edc :- edd.");
    uint32_t a = atomIndex("eda"), b = atomIndex("edb"), alone = atomIndex("ede");

    // No true atom: minimal under every method.
    for (int method : methods)
        EXPECT_TRUE(check(disjunction, totalInterpretation({}), method).minimal) << method;

    // Both atoms of a disjunction true: not minimal; reduction decides it
    // (the program has no head cycle), so no set is reported.
    for (bool flag : {false, true}) {
        Verdict v = check(disjunction, totalInterpretation({a, b}), 0, flag);
        EXPECT_FALSE(v.minimal);
        EXPECT_FALSE(v.valid);
    }

    // An atom without any rule: method 9 has no rule for the check program
    // and reports exactly that atom, chosen or not.
    for (bool chosen : {true, false}) {
        std::vector<unsigned char> marks(groundAtomTable.size(), 0);
        marks[alone] = chosen;
        Verdict v = check(unrelated, totalInterpretation({alone}), 9, false, &marks);
        EXPECT_FALSE(v.minimal);
        EXPECT_TRUE(v.valid);
        EXPECT_EQ(v.unfounded, std::set<uint32_t>{alone});
    }
    // Method 1 only looks at the atoms of the graph's components.
    EXPECT_TRUE(check(GRULES{}, totalInterpretation({alone}), 1).minimal);
}

TEST(ModelCheck, AggregateAtomsCountAsFounded)
{
    // agh :- #count{...}: the aggregate atom is true without any rule of its
    // own, yet it founds agh.
    GRULES rules = program_text::groundRules("agh :- #count{X : agq(X)}.");
    uint32_t head = atomIndex("agh");
    uint32_t aggregate = (*rules[0].body)[0].getAtom().getIndex();
    ASSERT_TRUE(GATOM(aggregate).isAggregate());
    for (int method : methods)
        EXPECT_TRUE(check(rules, totalInterpretation({head, aggregate}), method).minimal) << method;
}

TEST(ModelCheck, QuickChecksCollectTheRulesThatMaySupportLater)
{
    const GroundRuleList rules =
        program_text::flatRules(program_text::groundRules("qca :- qcb.  qca v qcc.  qcb :- qca.  qcd."));
    uint32_t a = atomIndex("qca"), b = atomIndex("qcb"), c = atomIndex("qcc"), d = atomIndex("qcd");
    std::vector<unsigned char> U(groundAtomTable.size(), 0);
    U[a] = U[b] = 1;
    GINTERPRET I = totalInterpretation({a, b, c, d});
    std::vector<uint32_t> collected;
    EXPECT_TRUE(checkUnfoundedSet(U.data(), I, &rules, &collected));
    EXPECT_EQ(collected, (std::vector<uint32_t>{0, 1, 2}));
    // Once qcc is false the disjunction supports qca.
    I.truth[c] = TV_FALSE;
    EXPECT_FALSE(recheckUnfoundedSet(U.data(), I, &rules, collected));
    EXPECT_FALSE(checkUnfoundedSet(U.data(), I, &rules, nullptr));
    // A fact supports its atom; no rules support nothing.
    std::vector<unsigned char> onlyD(groundAtomTable.size(), 0);
    onlyD[d] = 1;
    EXPECT_FALSE(checkUnfoundedSet(onlyD.data(), I, &rules, nullptr));
    GroundRuleList none;
    EXPECT_TRUE(checkUnfoundedSet(onlyD.data(), I, &none, nullptr));
}

TEST(ModelCheck, BlockersOfAnUnfoundedSetAreWhatKeepsEachRuleFromSupportingIt)
{
    // U = {bla, blb} in a partial interpretation: blc and ble true, blf
    // must-be-true, bld and blh false, blg undefined.
    const GroundRuleList rules = program_text::flatRules(program_text::groundRules(
        "bla :- blb.  bla v blc.  blb :- bld, not ble.  blb v blf :- blg.  bla :- blh.  blc :- bla."));
    uint32_t a = atomIndex("bla"), b = atomIndex("blb"), c = atomIndex("blc"), d = atomIndex("bld"),
             e = atomIndex("ble"), f = atomIndex("blf"), g = atomIndex("blg"), h = atomIndex("blh");
    std::vector<unsigned char> U(groundAtomTable.size(), 0);
    U[a] = U[b] = 1;
    GINTERPRET I = totalInterpretation({a, b, c, e});
    I.truth[f] = TV_MUST_BE_TRUE;
    I.truth[g] = TV_UNDEFINED;
    std::vector<uint32_t> collected, blockers, ends;
    ASSERT_TRUE(checkUnfoundedSet(U.data(), I, &rules, &collected));
    ASSERT_EQ(collected.size(), 5u);
    ASSERT_TRUE(unfoundedSetBlockers(U.data(), I, &rules, collected, blockers, ends));
    // A body atom in U needs nothing; a true or must-be-true head atom
    // outside U, a false body atom, a true "not" atom block; an undefined
    // body atom (blg) does not.
    EXPECT_EQ(ends, (std::vector<uint32_t>{0, 1, 3, 4, 5}));
    EXPECT_EQ(blockers, (std::vector<uint32_t>{c, d, e, f, h}));
    // Once blh is undefined its rule may still support U.
    I.truth[h] = TV_UNDEFINED;
    EXPECT_FALSE(unfoundedSetBlockers(U.data(), I, &rules, collected, blockers, ends));
    EXPECT_FALSE(recheckUnfoundedSet(U.data(), I, &rules, collected));
}

TEST(ModelCheck, PartialInterpretations)
{
    // During the search, undefined atoms are neither true nor false: with
    // pcb undefined, the disjunction founds pca; with pcb true, {pca, pcb} is
    // the minimal candidate; a chosen atom that only an undefined body could
    // found is unfounded.
    GRULES rules = program_text::groundRules("pca v pcb.  pca :- pcb.  pcb :- pca.  pcc :- pcd.");
    uint32_t a = atomIndex("pca"), b = atomIndex("pcb"), c = atomIndex("pcc"), d = atomIndex("pcd");
    GINTERPRET I(groundAtomTable.size(), TV_FALSE);
    I.truth[a] = TV_TRUE;
    I.truth[b] = TV_UNDEFINED;
    for (int method : methods)
        EXPECT_TRUE(check(rules, I, method).minimal) << method;
    I.truth[b] = TV_MUST_BE_TRUE;
    for (int method : methods)
        EXPECT_TRUE(check(rules, I, method).minimal) << method;
    I.truth[c] = TV_TRUE;
    I.truth[d] = TV_UNDEFINED;
    for (int method : methods)
        EXPECT_TRUE(check(rules, I, method).minimal) << method; // pcd may still become true
    I.truth[d] = TV_FALSE;
    for (int method : methods)
        EXPECT_FALSE(check(rules, I, method).minimal) << method;

    // Must-be-true atoms need a rule as much as chosen ones: nothing is
    // chosen here, pmb is must-be-true and, with pmc false, {pma, pmb} is
    // unfounded.
    GRULES cycle = program_text::groundRules("pma v pmb :- pmc.  pma :- pmb.  pmb :- pma.");
    uint32_t ma = atomIndex("pma"), mb = atomIndex("pmb");
    GINTERPRET J(groundAtomTable.size(), TV_FALSE);
    J.truth[ma] = TV_TRUE_FROM_MBT;
    J.truth[mb] = TV_MUST_BE_TRUE;
    std::vector<unsigned char> noneChosen(groundAtomTable.size(), 0);
    for (int method : methods)
        EXPECT_FALSE(check(cycle, J, method, false, &noneChosen).minimal) << method;
}

TEST(ModelCheckDeathTest, InternalErrors)
{
    GRULES rules = program_text::groundRules("iea v ieb.  iea :- ieb.  ieb :- iea.");
    GINTERPRET I = totalInterpretation({atomIndex("iea"), atomIndex("ieb")});
    // An unknown method, and the head-cycle-free method on a head cycle.
    EXPECT_EXIT(check(rules, I, 3), testing::ExitedWithCode(99),
                "An internal error occurred \\(model check\\)");
    EXPECT_EXIT(check(rules, I, 0, true), testing::ExitedWithCode(99),
                "An internal error occurred \\(model check\\)");
}

// The worst cases belong to the checker that made the checks: the largest
// check set that needed solving is kept over later smaller checks, and a
// second checker (or none) has its own.
TEST(ModelCheck, StatisticsArePerChecker)
{
    GRULES rules = program_text::groundRules("sta v stb v stc.  sta :- stb.  stb :- sta.  stc :- sta.");
    ModelChecker checker, other;
    const uint32_t c = atomIndex("stc");
    EXPECT_FALSE(check(rules, totalInterpretation({atomIndex("sta"), atomIndex("stb"), c}), 9, false, nullptr,
                       &checker)
                     .minimal);
    EXPECT_TRUE(check(rules, totalInterpretation({c}), 9, false, nullptr, &checker).minimal);
    EXPECT_EQ(checker.statistics().maxInnerCheckAtoms, 3u);
    EXPECT_EQ(other.statistics().maxInnerCheckAtoms, 0u);

    const std::regex form("Worst single MC time      : [0-9.e-]+s\n"
                          "Worst single inner MC time: [0-9.e-]+s\n"
                          "Max. atoms for inner MC   : ([0-9]+)\n");
    for (const ModelChecker* printed : std::vector<const ModelChecker*>{&checker, &other, nullptr}) {
        std::ostringstream out;
        printModelCheckStatistics(out, printed);
        const std::string text = out.str();
        std::smatch match;
        ASSERT_TRUE(std::regex_match(text, match, form)) << text;
        EXPECT_EQ(match[1].str(), printed == &checker ? "3" : "0");
    }
}

} // namespace
