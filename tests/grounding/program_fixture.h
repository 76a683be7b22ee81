// Hand-built programs for the grounder's tests: predicates, facts, rules and
// constraints made through the representation, the components of the
// dependency graph computed here, and the ground program read back as text.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../support/ground_objects.h"
#include "grounding/grounding.h"

namespace grounding_test {

inline TERM c(const char* name)
{
    return TERM::constant(name);
}
inline TERM i(int value)
{
    return TERM::integer(value);
}
inline TERM v(uint32_t number)
{
    return TERM::variable(number);
}

class GroundingTest : public ::testing::Test {
protected:
    // A fresh program and the default settings (tests call it again to
    // start over).
    void SetUp() override
    {
        // timers, error and outcome are not reset here; ground() overwrites error and outcome on
        // each call, while timers is handed to every grounder of the test.
        program = Program();
        settings = GroundingSettings();
        result = GroundProgram();
    }

    // The program to ground, the grounder's settings, and what it made.
    Program program;
    GroundingSettings settings;
    GroundProgram result;
    GroundingTimers timers;

    // Predicates are named per test so that their types never clash.
    std::string name(const std::string& p) const
    {
        // The suffix is the name of the running test, so "s" becomes
        // "s_RepeatedVariablesMustAgree" in that test. text() strips it again, which lets expected
        // strings use the short names.
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        return p + "_" + info->name();
    }
    ATOM edb(const std::string& p, std::vector<TERM> args)
    {
        return ATOM(name(p), &args, PREDICATE_NAMES::EDB);
    }
    ATOM idb(const std::string& p, std::vector<TERM> args)
    {
        return ATOM(name(p), &args, PREDICATE_NAMES::IDB);
    }
    static LITERAL pos(ATOM a) { return LITERAL(std::move(a), false); }
    static LITERAL neg(ATOM a) { return LITERAL(std::move(a), true); }

    void fact(ATOM a) { program.EDB.add(std::move(a)); }
    void facts(const std::string& p, std::vector<std::vector<TERM>> rows)
    {
        for (auto& r : rows)
            fact(edb(p, r));
    }
    static CONJUNCTION body(std::vector<LITERAL> literals)
    {
        CONJUNCTION b;
        for (auto& l : literals)
            b.add(l);
        return b;
    }
    void rule(std::vector<ATOM> head, std::vector<LITERAL> literals)
    {
        DISJUNCTION h;
        for (auto& a : head)
            h.push_back(a);
        CONJUNCTION b = body(literals);
        program.inputRules.emplace_back(&h, &b);
        noteVariables();
    }
    // The null body marks a rule without conditions. plan() checks for it before looking at
    // literals and files such a rule among the exit rules.
    void factRule(std::vector<ATOM> head)
    {
        DISJUNCTION h;
        for (auto& a : head)
            h.push_back(a);
        program.inputRules.emplace_back(&h, nullptr);
    }
    void constraint(std::vector<LITERAL> literals)
    {
        program.inputConstraints.emplace_back(body(literals));
        noteVariables();
    }
    void weak(std::vector<LITERAL> literals, TERM weight, TERM level)
    {
        program.inputWeakConstraints.emplace_back(body(literals), weight, level);
        noteVariables();
    }
    // The count is fixed, not derived from the rule just added. SetUp() replaces the settings, so
    // each call that adds a body sets it again.
    void noteVariables() { settings.variableCount = 16; }

    // The components over the predicates of the rules: strongly connected
    // through positive dependencies, ordered so that every component comes after
    // the components it depends on, positively or negatively.
    grounding::ComponentPlan plan() const
    {
        // Both maps lead from a body predicate to the head predicates that depend on it. For "p :-
        // q, not r" edges holds only q to p, while anyEdges holds q to p and r to p. The first
        // decides which predicates share a component, the second the order of the components.
        std::map<uint32_t, std::set<uint32_t>> edges, anyEdges;
        std::set<uint32_t> nodes;
        // An aggregate is represented by the predicate of the first literal in its conjunction, so
        // that conjunction must not be empty.
        auto nodeOf = [](const ATOM& a) -> uint32_t {
            if (const AGGREGATEATOM* g = a.getAggregate()) {
                const AGGREGATEFUNCTION* f = g->getFunction();
                return f->conjunction.getLiterals()[0].getAtom().getPredicate();
            }
            return a.getPredicate();
        };
        for (const RULE& r : program.inputRules) {
            for (const ATOM& h : *r.head)
                nodes.insert(h.getPredicate());
            if (!r.body)
                continue;
            for (const LITERAL& l : r.body->getLiterals()) {
                if (l.getAtom().isBuiltin())
                    continue;
                uint32_t b = nodeOf(l.getAtom());
                nodes.insert(b);
                // Aggregates count like negation here: they order components but never merge them.
                for (const ATOM& h : *r.head) {
                    if (!l.isNegative() && !l.getAtom().isAggregate())
                        edges[b].insert(h.getPredicate());
                    anyEdges[b].insert(h.getPredicate());
                }
            }
        }
        // Components: mutual positive reachability.
        auto reach = [&](uint32_t from) {
            // The start is in the result from the outset, so a predicate without any edges still
            // reaches itself and forms a component of its own. The seen set also ends the walk on
            // cycles.
            std::set<uint32_t> seen{from};
            std::vector<uint32_t> stack{from};
            while (!stack.empty()) {
                uint32_t x = stack.back();
                stack.pop_back();
                for (uint32_t y : edges[x])
                    if (seen.insert(y).second)
                        stack.push_back(y);
            }
            return seen;
        };
        std::map<uint32_t, std::set<uint32_t>> reachable;
        for (uint32_t n : nodes)
            reachable[n] = reach(n);
        std::vector<std::vector<uint32_t>> comps;
        std::map<uint32_t, size_t> compOf;
        // Every predicate not yet assigned opens a component and collects those it reaches and
        // that reach it back. With "p :- q" and "q :- p" the two end up together; with "p :- q"
        // alone they stay apart, because p does not lead back to q.
        for (uint32_t n : nodes) {
            if (compOf.count(n))
                continue;
            std::vector<uint32_t> comp;
            for (uint32_t m : nodes)
                if (reachable[n].count(m) && reachable[m].count(n))
                    comp.push_back(m);
            for (uint32_t m : comp)
                compOf[m] = comps.size();
            comps.push_back(comp);
        }
        // Order: repeatedly take a component none of whose predecessors is left.
        std::vector<size_t> order;
        std::vector<bool> placed(comps.size(), false);
        // A pass may place several components, since one placed early in the pass already counts
        // as placed for those checked after it.
        while (order.size() < comps.size()) {
            bool progress = false;
            for (size_t k = 0; k < comps.size(); ++k) {
                if (placed[k])
                    continue;
                bool ready = true;
                // Edges inside component k are ignored, otherwise a recursive component would wait
                // for itself.
                for (auto& [from, tos] : anyEdges)
                    for (uint32_t to : tos)
                        if (compOf[to] == k && compOf[from] != k && !placed[compOf[from]])
                            ready = false;
                if (!ready)
                    continue;
                placed[k] = true;
                order.push_back(k);
                progress = true;
            }
            // No component is ready when components depend on each other through negation or
            // aggregates. For "a :- not b" and "b :- not a" both wait, so the first one left is
            // placed regardless, and the other becomes ready in the next pass. Without this step
            // the loop would not end.
            if (!progress)
                for (size_t k = 0; k < comps.size(); ++k)
                    if (!placed[k]) {
                        placed[k] = true;
                        order.push_back(k);
                        break;
                    }
        }
        grounding::ComponentPlan p;
        // The table is indexed by predicate number over all known names. Predicates that occur in
        // no rule, such as those found only in facts, keep NO_COMPONENT.
        p.componentOf.assign(predicateNames.size(), grounding::ComponentPlan::NO_COMPONENT);
        for (size_t k : order) {
            // From here a component is known by its place in the order, not by its position k in
            // comps.
            size_t index = p.nodes.size();
            p.nodes.push_back(comps[k]);
            for (uint32_t m : comps[k])
                p.componentOf[m] = uint32_t(index);
            // These are pointers into program.inputRules, so a plan must not be used after rules
            // are added or the program is replaced. ground() computes a new plan for each run.
            std::vector<const RULE*> exits, recursive;
            for (const RULE& r : program.inputRules) {
                // A disjunctive rule is listed under the component of each of its heads, so it can
                // appear in more than one list.
                bool mine = false;
                for (const ATOM& h : *r.head)
                    mine = mine || compOf[h.getPredicate()] == k;
                if (!mine)
                    continue;
                // One positive ordinary literal from the same component makes the rule recursive;
                // negated, builtin and aggregate literals do not.
                bool isRecursive = false;
                if (r.body)
                    for (const LITERAL& l : r.body->getLiterals())
                        if (!l.isNegative() && !l.getAtom().isBuiltin() && !l.getAtom().isAggregate() &&
                            compOf.count(l.getAtom().getPredicate()) &&
                            compOf[l.getAtom().getPredicate()] == k)
                            isRecursive = true;
                (isRecursive ? recursive : exits).push_back(&r);
            }
            // The split is taken before the recursive rules are appended, so it is the index of
            // the first recursive rule. With "p :- e" and "p :- p, q" it is 1: rule 0 is the exit
            // rule, rule 1 the recursive one.
            p.split.push_back(exits.size());
            exits.insert(exits.end(), recursive.begin(), recursive.end());
            p.rules.push_back(exits);
        }
        return p;
    }

    // Grounds the program into `result`: true when grounding completed,
    // with `error` set when it stopped for an error.
    bool ground(bool printInstantiation = false)
    {
        // Starting from an empty result lets a test ground repeatedly without mixing in atoms or
        // rules from the previous run.
        result = GroundProgram();
        settings.printInstantiation = printInstantiation;
        GROUNDING grounder(plan(), program, settings, result, timers);
        grounder.Init();
        outcome = grounder.InstantiateProgram();
        // A false return covers every outcome other than Complete, so a test that cares about the
        // reason must look at error or outcome.
        error = outcome == GroundingOutcome::Error;
        return outcome == GroundingOutcome::Complete;
    }

    bool error = false;
    GroundingOutcome outcome = GroundingOutcome::Complete;

    // The text form without the test's suffix of the predicate names.
    template <class T>
    static std::string text(const T& x)
    {
        std::ostringstream out;
        out << x;
        std::string s = out.str();
        const std::string suffix =
            std::string("_") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // The search restarts after each removal until no suffix is left, because a rule names
        // several predicates. The suffix holds at least the underscore, so every round shortens
        // the string and the loop ends.
        for (size_t at; (at = s.find(suffix)) != std::string::npos;)
            s.erase(at, suffix.size());
        return s;
    }
    std::vector<std::string> rulesText() const
    {
        std::vector<std::string> out;
        for (const GRULE& r : ruleObjects(result.groundRules))
            out.push_back(text(r));
        return out;
    }
    // Compares rules without regard to their order, yet a rule produced twice still shows up
    // twice.
    std::multiset<std::string> rulesSet() const
    {
        std::vector<std::string> r = rulesText();
        return {r.begin(), r.end()};
    }
    std::vector<std::string> constraintsText() const
    {
        std::vector<std::string> out;
        for (const GCONSTRAINT& c : constraintObjects(result.groundConstraints))
            out.push_back(text(c));
        return out;
    }
    // Atoms are joined by single spaces, predicate by predicate and in the stored order within
    // each, so expected strings depend on that order. With no atoms the result is the empty
    // string.
    static std::string atoms(const AtomsByPredicate& set)
    {
        std::string out;
        for (const SortedAtoms& s : set)
            for (const ATOM& a : s)
                out += (out.empty() ? "" : " ") + text(a);
        return out;
    }
    std::string trueAtoms() const { return atoms(result.interpretation.trueAtoms); }
    std::string undefinedAtoms() const { return atoms(result.interpretation.undefinedAtoms); }
};

} // namespace grounding_test
