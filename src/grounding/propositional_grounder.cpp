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

struct GroundBody {
    std::vector<GroundLiteral> positive, negative;
    void add(uint32_t atom, bool negated)
    {
        auto& part = negated ? negative : positive;
        for (const GroundLiteral& l : part)
            if (l.atom == atom)
                return;
        part.push_back(GroundLiteral{atom, negated});
    }
    std::vector<GroundLiteral> all() const
    {
        std::vector<GroundLiteral> out(positive);
        out.insert(out.end(), negative.begin(), negative.end());
        return out;
    }
    bool empty() const { return positive.empty() && negative.empty(); }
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
    for (const RULE& r : program.inputRules) {
        std::vector<uint32_t> head;
        if (const std::vector<ATOM>* h = ruleHead(r))
            for (const ATOM& a : *h) {
                uint32_t g = internGroundAtom(a);
                if (std::find(head.begin(), head.end(), g) == head.end())
                    head.push_back(g);
            }
        const CONJUNCTION* b = ruleBody(r);
        if (!b) {
            appendGroundRule(out, head.data(), head.size(), nullptr, 0, false);
            continue;
        }
        GroundBody body;
        if (!GroundPropositionalBody(*b, program.EDB, body))
            continue;
        std::vector<GroundLiteral> lits = body.all();
        appendGroundRule(out, head.data(), head.size(), lits.data(), lits.size(), !lits.empty());
    }
    for (const CONSTRAINT& c : program.inputConstraints) {
        GroundBody body;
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
    }
    for (const WEAKCONSTRAINT& w : program.inputWeakConstraints) {
        GroundBody body;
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
