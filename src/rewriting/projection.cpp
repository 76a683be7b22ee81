// Projection rewriting.
//
// In  p(X) :- q(X,Y), r(X).  the variable Y occurs only in q(X,Y): the rule
// needs only the X values of q, so it becomes
//     p(X) :- a(X), r(X).      a(X) :- q(X,Y).
// which grounds q's Y values once instead of once per join with r.  Built-ins
// whose variables all occur in one positive literal move with it:
//     p(X) :- q(X,Y), r(X), X < Y.   gives  a(X,Y) :- X < Y, q(X,Y).
//
// An auxiliary predicate is named by a key that describes the literal's
// predicate, which argument positions are kept, projected away, constant or
// equal to an earlier position, and the built-ins moved with it; so equal
// projections in different rules share one auxiliary predicate.  The key
// begins with a double quote and "_", which makes the predicate internal, and
// is replaced by a short "pred<n>" name at the end of the phase.
#include "rewriting/projection.h"

#include "rewriting/clause_access.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

namespace {

using RULE_T = TRULE<ATOM, TLITERAL<ATOM>>;
using CONSTRAINT_T = TCONSTRAINT<TLITERAL<ATOM>>;
using BODY_T = TCONJUNCTION<TLITERAL<ATOM>>;

constexpr uint32_t NEEDED = 2; // need count of a variable used outside one positive literal

// The bookkeeping of one positive or built-in literal: for each of its
// variables the 1-based position of its last occurrence among the literal's
// arguments, as (variable, position) pairs ordered by variable.  A row is as
// long as its literal, so a rule's rows together are as large as the rule.
struct LiteralRow {
    std::size_t bodyPosition = 0;
    std::vector<std::pair<uint32_t, uint32_t>> lastPositions;
    bool done = false;

    // The last position of v among the arguments, 0 when v does not occur.
    uint32_t lastPosition(uint32_t v) const
    {
        auto const at = std::lower_bound(lastPositions.begin(), lastPositions.end(),
                                         std::pair<uint32_t, uint32_t>(v, 0));
        return at != lastPositions.end() && at->first == v ? at->second : 0;
    }

    // Orders the pairs appended in argument order; the last occurrence of a
    // variable wins.
    void seal()
    {
        std::stable_sort(lastPositions.begin(), lastPositions.end(),
                         [](auto const& a, auto const& b) { return a.first < b.first; });
        std::size_t kept = 0;
        for (std::size_t i = 0; i < lastPositions.size(); ++i) {
            if (kept != 0 && lastPositions[kept - 1].first == lastPositions[i].first)
                lastPositions[kept - 1] = lastPositions[i];
            else
                lastPositions[kept++] = lastPositions[i];
        }
        lastPositions.resize(kept);
    }
};

void appendConstantKey(std::string& key, uint32_t position, TERM constant)
{
    key += std::to_string(position);
    key += "=";
    if (constant.isInteger()) {
        key += "int[";
        key += std::to_string(constant.getInteger());
        key += "]";
    } else if (constant.isConstant()) {
        key += constant.getConstantName();
    }
}

void appendVariableKey(std::string& key, uint32_t position, uint32_t earlierPosition)
{
    key += std::to_string(position);
    if (earlierPosition != 0) {
        key += "=";
        key += std::to_string(earlierPosition);
    }
}

class Projector {
public:
    Projector(std::vector<RULE_T>& rules, std::vector<CONSTRAINT_T>* constraints, std::size_t index,
              bool isRule)
        : rules_(rules), constraints_(constraints), index_(index), isRule_(isRule)
    {}

    void run();

private:
    BODY_T const& body() const { return isRule_ ? *rules_[index_].body : (*constraints_)[index_].getBody(); }

    bool collect();
    void projectLiteral(LiteralRow& row);
    void absorbBuiltins(LiteralRow& row);
    bool builtinQualifies(LiteralRow const& builtin, LiteralRow const& literal) const;
    void appendBuiltinKey(std::string& key, LiteralRow const& builtin, LiteralRow const& literal) const;
    void appendArgumentPattern(std::string& key, ATOM const& atom);
    void addAuxiliary(std::string const& key, std::vector<TERM> const& kept,
                      std::vector<std::size_t> const& moved, std::size_t literalPosition);
    void reassemble();

    std::vector<RULE_T>& rules_;
    std::vector<CONSTRAINT_T>* constraints_;
    std::size_t index_;
    bool isRule_;

    std::size_t variables_ = 0;
    std::vector<uint32_t> need_;       // per variable
    std::vector<uint32_t> lastOwner_;  // per variable: 1-based positive literal number
    std::vector<LiteralRow> positive_; // positive non-built-in literals, body order
    std::vector<LiteralRow> builtins_; // built-in literals, body order
    std::vector<uint32_t> scratch_;    // per variable, while building a key
    std::vector<ATOM> auxiliaryAtoms_;
};

bool Projector::collect()
{
    BODY_T const& conjunction = body();
    // The rule's own variable numbers decide the table width.
    uint32_t maxVariable = 0;
    bool any = false;
    auto noteTerm = [&](TERM t) {
        if (t.isVariable()) {
            any = true;
            maxVariable = std::max(maxVariable, t.getVariable());
        }
    };
    if (isRule_ && rules_[index_].head)
        for (ATOM const& atom : *rules_[index_].head)
            for (TERM const t : atom.getArguments())
                noteTerm(t);
    for (auto const& literal : conjunction) {
        ATOM const& atom = literal.getAtom();
        if (AGGREGATEATOM const* aggregate = atom.getAggregate()) {
            noteTerm(aggregate->lowerGuard);
            noteTerm(aggregate->upperGuard);
            if (ATOM const* inner = clause_access::aggregateInnerAtom(atom))
                for (TERM const t : inner->getArguments())
                    noteTerm(t);
        } else {
            for (TERM const t : atom.getArguments())
                noteTerm(t);
        }
    }
    variables_ = any ? std::size_t(maxVariable) + 1 : 0;
    need_.assign(variables_, 0);
    lastOwner_.assign(variables_, 0);
    scratch_.assign(variables_, 0);

    if (isRule_ && rules_[index_].head)
        for (ATOM const& atom : *rules_[index_].head)
            for (TERM const t : atom.getArguments()) {
                if (t.isComplex())
                    return false;
                if (t.isVariable())
                    need_[t.getVariable()] = NEEDED;
            }

    uint32_t const builtinOwner = uint32_t(conjunction.size()) + 1; // above every literal number
    for (std::size_t i = 0; i < conjunction.size(); ++i) {
        auto const& literal = conjunction[i];
        ATOM const& atom = literal.getAtom();
        bool const builtin = atom.isBuiltin();
        LiteralRow* row = nullptr;
        if (builtin) {
            builtins_.push_back({i, {}, false});
            row = &builtins_.back();
        } else if (literal.isPositive()) {
            positive_.push_back({i, {}, false});
            row = &positive_.back();
        }

        if (AGGREGATEATOM const* aggregate = atom.getAggregate()) {
            if (aggregate->lowerGuard.isVariable())
                need_[aggregate->lowerGuard.getVariable()] = NEEDED;
            if (aggregate->upperGuard.isVariable())
                need_[aggregate->upperGuard.getVariable()] = NEEDED;
            if (ATOM const* inner = clause_access::aggregateInnerAtom(atom))
                for (TERM const t : inner->getArguments()) {
                    if (t.isComplex())
                        return false;
                    if (t.isVariable())
                        need_[t.getVariable()] = NEEDED;
                }
            continue;
        }

        auto const arguments = atom.getArguments();
        uint32_t const number = uint32_t(positive_.size()); // of a positive literal
        for (std::size_t p = 0; p < arguments.size(); ++p) {
            TERM const t = arguments[p];
            if (t.isComplex())
                return false;
            if (!t.isVariable())
                continue;
            uint32_t const v = t.getVariable();
            if (builtin) {
                row->lastPositions.emplace_back(v, uint32_t(p + 1));
                need_[v] = NEEDED;
                lastOwner_[v] = builtinOwner;
            } else if (literal.isNegative()) {
                need_[v] = NEEDED;
            } else {
                row->lastPositions.emplace_back(v, uint32_t(p + 1));
                if (lastOwner_[v] != number) {
                    ++need_[v];
                    lastOwner_[v] = number;
                }
            }
        }
        if (row != nullptr)
            row->seal();
    }
    return true;
}

void Projector::appendArgumentPattern(std::string& key, ATOM const& atom)
{
    auto const arguments = atom.getArguments();
    for (std::size_t p = 0; p < arguments.size(); ++p) {
        TERM const t = arguments[p];
        uint32_t const position = uint32_t(p + 1);
        if (!t.isVariable()) {
            key += ",[";
            appendConstantKey(key, position, t);
            key += "]";
            continue;
        }
        uint32_t const v = t.getVariable();
        if (need_[v] == 1) {
            key += ",";
            appendVariableKey(key, position, scratch_[v]);
        } else if (scratch_[v] != 0) {
            key += ",[";
            appendVariableKey(key, position, scratch_[v]);
            key += "]";
        }
        scratch_[v] = position;
    }
    for (TERM const t : arguments)
        if (t.isVariable())
            scratch_[t.getVariable()] = 0;
}

bool Projector::builtinQualifies(LiteralRow const& builtin, LiteralRow const& literal) const
{
    for (TERM const t : body()[builtin.bodyPosition].getAtom().getArguments())
        if (t.isVariable() && literal.lastPosition(t.getVariable()) == 0)
            return false;
    return true;
}

void Projector::appendBuiltinKey(std::string& key, LiteralRow const& builtin, LiteralRow const& literal) const
{
    auto const& builtinLiteral = body()[builtin.bodyPosition];
    if (builtinLiteral.isNegative())
        key += "_";
    key += builtinLiteral.getAtom().getPredicateName();
    auto const arguments = builtinLiteral.getAtom().getArguments();
    for (std::size_t p = 0; p < arguments.size(); ++p) {
        TERM const t = arguments[p];
        if (t.isVariable()) {
            key += ",";
            key += std::to_string(literal.lastPosition(t.getVariable()));
        } else {
            key += ",[";
            appendConstantKey(key, uint32_t(p + 1), t);
            key += "]";
        }
    }
}

// Phase 1: the literal owns a variable used nowhere else.
void Projector::projectLiteral(LiteralRow& row)
{
    row.done = true;
    ATOM const& atom = body()[row.bodyPosition].getAtom();
    std::string key = "\"_";
    key += atom.getPredicateName();
    appendArgumentPattern(key, atom);

    std::vector<TERM> kept;
    for (TERM const t : atom.getArguments())
        if (t.isVariable() && need_[t.getVariable()] != 1)
            kept.push_back(t);

    std::vector<std::size_t> moved;
    for (LiteralRow& builtin : builtins_)
        if (builtinQualifies(builtin, row)) {
            appendBuiltinKey(key, builtin, row);
            moved.push_back(builtin.bodyPosition);
            builtin.done = true;
        }
    key += "\"";
    addAuxiliary(key, kept, moved, row.bodyPosition);
}

// Phase 2: built-ins whose variables all occur in the literal move into an
// auxiliary rule of it.
void Projector::absorbBuiltins(LiteralRow& row)
{
    ATOM const& atom = body()[row.bodyPosition].getAtom();
    std::string key = "\"_";
    key += atom.getPredicateName();
    std::vector<std::size_t> moved;
    for (LiteralRow& builtin : builtins_)
        if (builtinQualifies(builtin, row)) {
            appendArgumentPattern(key, atom);
            appendBuiltinKey(key, builtin, row);
            moved.push_back(builtin.bodyPosition);
            builtin.done = true;
        }
    if (moved.empty())
        return;
    row.done = true;
    key += "\"";
    std::vector<TERM> kept = atom.getArgumentVector();
    addAuxiliary(key, kept, moved, row.bodyPosition);
}

void Projector::addAuxiliary(std::string const& key, std::vector<TERM> const& kept,
                             std::vector<std::size_t> const& moved, std::size_t literalPosition)
{
    bool const exists = predicateNames.find(key).second;
    ATOM auxiliary(key, &kept, PREDICATE_NAMES::IDB);
    if (!exists) {
        BODY_T definition;
        for (std::size_t position : moved)
            definition.add(body()[position]);
        definition.add(body()[literalPosition]);
        TDISJUNCTION<ATOM> head;
        head.push_back(auxiliary);
        rules_.emplace_back(&head, &definition); // may move the rule vector
    }
    auxiliaryAtoms_.push_back(std::move(auxiliary));
}

void Projector::reassemble()
{
    BODY_T const& old = body();
    BODY_T fresh;
    for (ATOM const& atom : auxiliaryAtoms_)
        fresh.add(TLITERAL<ATOM>(atom, false));

    std::vector<bool> done(old.size(), false);
    for (LiteralRow const& row : positive_)
        if (row.done)
            done[row.bodyPosition] = true;
    for (LiteralRow const& row : builtins_)
        if (row.done)
            done[row.bodyPosition] = true;
    for (std::size_t i = 0; i < old.size(); ++i)
        if (!done[i])
            fresh.add(old[i]);

    if (isRule_) {
        RULE_T& rule = rules_[index_];
        rule.init(rule.head.get(), &fresh);
    } else {
        CONSTRAINT_T& constraint = (*constraints_)[index_];
        constraint.getBody() = std::move(fresh);
        constraint.setQueryConstraint(false);
    }
}

void Projector::run()
{
    BODY_T const* conjunction = isRule_ ? rules_[index_].body.get() : &(*constraints_)[index_].getBody();
    if (conjunction == nullptr)
        return;
    std::size_t ordinaryPositive = 0;
    for (std::size_t i = 0; i < conjunction->positiveCount(); ++i)
        if (!(*conjunction)[i].getAtom().isBuiltin())
            ++ordinaryPositive;
    if (ordinaryPositive < 2)
        return;
    if (!collect())
        return;

    for (std::size_t v = 0; v < variables_; ++v) {
        if (need_[v] != 1)
            continue;
        LiteralRow& row = positive_[lastOwner_[v] - 1];
        if (!row.done)
            projectLiteral(row);
    }
    for (LiteralRow& row : positive_) {
        if (row.done)
            continue;
        ATOM const& atom = body()[row.bodyPosition].getAtom();
        if (atom.isAggregate() || !atom.hasArguments())
            continue;
        absorbBuiltins(row);
    }
    if (!auxiliaryAtoms_.empty())
        reassemble();
}

} // namespace

void projectRule(std::vector<RULE_T>& rules, std::vector<CONSTRAINT_T>& constraints, std::size_t index,
                 bool isRule)
{
    Projector(rules, &constraints, index, isRule).run();
}

void projectRules(std::vector<RULE_T>& rules)
{
    std::size_t const count = rules.size();
    for (std::size_t i = 0; i < count; ++i)
        Projector(rules, nullptr, i, true).run();
}

void projectConstraints(std::vector<CONSTRAINT_T>& constraints, std::vector<RULE_T>& rules)
{
    std::size_t const count = constraints.size();
    for (std::size_t i = 0; i < count; ++i)
        Projector(rules, &constraints, i, false).run();
}

void renumberInternalPredicates()
{
    unsigned counter = 0;
    uint32_t const total = predicateNames.size();
    for (uint32_t p = 0; p < total; ++p) {
        if (!predicateNames.isInternal(p) || predicateNames.getType(p) == PREDICATE_NAMES::AGGREGATE ||
            predicateNames.getNameView(p) == "#query")
            continue;
        char name[32];
        do {
            std::snprintf(name, sizeof name, "pred%u", counter++);
        } while (predicateNames.find(name).second);
        predicateNames.rename(p, name);
    }
}
