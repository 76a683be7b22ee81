// The grounder of programs without variables and built-ins: every clause
// becomes its ground counterpart directly.  EDB literals are decided against
// the facts (a false one drops the clause, a true one is left out); every
// other atom is interned as it stands.  Nothing is derived and nothing
// simplified, so for  a :- b.  with the fact b the ground rule "a." is kept and
// a does not become true here.
#include <algorithm>
#include <iostream>

#include "grounding/grounding.h"

using namespace grounding;

namespace {
enum { TYPE_EDB = 1, TYPE_AGGREGATE = 4 };

// Each atom once per part of a clause, the first occurrence kept, tested
// with one table of marks for the whole program: marks[a] has bit 1 while a
// is among the positive literals of the clause at hand, bit 2 while among its
// negative ones, bit 4 while among its head atoms.  Each part clears its marks
// again once it is done, so a part of n atoms costs time linear in n.
enum : uint8_t { IN_POSITIVE = 1, IN_NEGATIVE = 2, IN_HEAD = 4 };

// Marks atom with bit; false when it was marked already.
bool markOnce(std::vector<uint8_t>& marks, uint32_t atom, uint8_t bit)
{
    if (atom >= marks.size())
        marks.resize(std::max<size_t>(atom + 1, 2 * marks.size()), 0);
    if (marks[atom] & bit)
        return false;
    marks[atom] |= bit;
    return true;
}

struct GroundBody {
    explicit GroundBody(std::vector<uint8_t>& marks) : marks(marks) {}
    GroundBody(const GroundBody&) = delete;
    GroundBody& operator=(const GroundBody&) = delete;
    ~GroundBody()
    {
        for (const GroundLiteral& l : positive)
            marks[l.atom] = 0;
        for (const GroundLiteral& l : negative)
            marks[l.atom] = 0;
    }

    std::vector<GroundLiteral> positive, negative;
    void add(uint32_t atom, bool negated)
    {
        if (markOnce(marks, atom, negated ? IN_NEGATIVE : IN_POSITIVE))
            (negated ? negative : positive).push_back(GroundLiteral{atom, negated});
    }
    std::vector<GroundLiteral> all() const
    {
        std::vector<GroundLiteral> out(positive);
        out.insert(out.end(), negative.begin(), negative.end());
        return out;
    }
    bool empty() const { return positive.empty() && negative.empty(); }

private:
    std::vector<uint8_t>& marks;
};

// False when an EDB literal makes the body false.
bool GroundPropositionalBody(const CONJUNCTION& body, const VATOMSET& edb, GroundBody& out)
{
    for (const LITERAL& l : conjunctionLiterals(body)) {
        const ATOM& a = literalAtom(l);
        int type = predicateType(atomPredicate(a));
        if (type == TYPE_EDB) {
            if (isFact(edb, a) == literalNegated(l))
                return false;
            continue;
        }
        uint32_t g = type == TYPE_AGGREGATE ? internAggregateAsIs(a) : internGroundAtom(a);
        out.add(g, literalNegated(l));
    }
    return true;
}
} // namespace

GroundingOutcome GroundPropositionalProgram(const Program& program, bool printInstantiation,
                                            GroundProgram& out)
{
    std::vector<uint8_t> marks; // all clear between the parts of clauses
    for (const RULE& r : program.inputRules) {
        std::vector<uint32_t> head;
        if (const std::vector<ATOM>* h = ruleHead(r))
            for (const ATOM& a : *h) {
                uint32_t g = internGroundAtom(a);
                if (markOnce(marks, g, IN_HEAD))
                    head.push_back(g);
            }
        for (uint32_t g : head)
            marks[g] = 0;
        const CONJUNCTION* b = ruleBody(r);
        if (!b) {
            appendGroundRule(out, head.data(), head.size(), nullptr, 0, false);
            continue;
        }
        GroundBody body(marks);
        if (!GroundPropositionalBody(*b, program.EDB, body))
            continue;
        std::vector<GroundLiteral> lits = body.all();
        appendGroundRule(out, head.data(), head.size(), lits.data(), lits.size(), !lits.empty());
    }
    const bool recordStages = constraintStagesUsed(program);
    for (const CONSTRAINT& c : program.inputConstraints) {
        GroundBody body(marks);
        if (!GroundPropositionalBody(constraintBody(c), program.EDB, body))
            continue;
        if (body.empty()) {
            if (printInstantiation) {
                std::cout << "% A constraint will always be violated, \n"
                             "% so this program does not have any answer set.\n"
                             ":- not a_Constant_Never_Occurring_In_Regular_Programs.\n";
                clearGroundRulesAndConstraints(out);
            }
            return GroundingOutcome::NoAnswerSet;
        }
        std::vector<GroundLiteral> lits = body.all();
        appendGroundConstraint(out, lits.data(), lits.size());
        // A constraint without variables names no variable's stage.
        if (recordStages)
            recordGroundConstraintStage(out, constraintStage(c).kind == ClauseStage::Kind::Later
                                                 ? GroundStage::Later
                                                 : GroundStage::Unknown);
    }
    for (const WEAKCONSTRAINT& w : program.inputWeakConstraints) {
        GroundBody body(marks);
        if (GroundPropositionalBody(weakBody(w), program.EDB, body)) {
            std::vector<GroundLiteral> lits = body.all();
            appendGroundWeakConstraint(out, lits.empty(), lits.data(), lits.size(), weakWeight(w),
                                       weakLevel(w));
        }
        TERM level = weakLevel(w);
        if (termKind(level) == 2)
            raiseMaxLevel(out, unsigned(integerValue(level)));
    }
    return GroundingOutcome::Complete;
}
