// Literals, bodies, heads, rules, constraints, weak constraints, programs.
//
// One set of class templates serves the non-ground program (over ATOM) and
// the ground program (over GATOM):
//   TLITERAL<A>          an atom and a default-negation flag ("not")
//   TCONJUNCTION<L>      a body: positive literals first, then negative ones,
//                        each part in the order added
//   TDISJUNCTION<A>      a head: the atoms in input order (a vector)
//   TRULE<A, L>          owned head and optional owned body (null: a fact),
//                        and the stage a front-end gave it (ClauseStage)
//   TCONSTRAINT<L>       ":- body"; a TCONJUNCTION plus three 16-bit fields
//                        and the stage
//   TWEAKCONSTRAINT<L>   ":~ body. [weight:level]"
//   TPROGRAM<R>          the rules of one component: exit rules, then recursive
// Short names for the common instances are at the end of this file.
#ifndef OSTREL_REPRESENTATION_RULE_H
#define OSTREL_REPRESENTATION_RULE_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "representation/atom.h"
#include "representation/gatom.h"

// ---------------------------------------------------------------- literals

template <class A>
class TLITERAL {
public:
    TLITERAL() = default;
    TLITERAL(const A& atom, bool negated) : atom(atom), negated(negated) {}
    TLITERAL(A&& atom, bool negated) : atom(std::move(atom)), negated(negated) {}

    const A& getAtom() const { return atom; }
    A& getAtom() { return atom; }
    bool isNegative() const { return negated; }
    bool isPositive() const { return !negated; }

    friend bool operator==(const TLITERAL& a, const TLITERAL& b)
    {
        return a.negated == b.negated && compare(a.atom, b.atom) == 0;
    }
    friend bool operator!=(const TLITERAL& a, const TLITERAL& b) { return !(a == b); }

    A atom{};
    bool negated = false;
};

// ---------------------------------------------------------------- bodies

// A body.  Invariant: literals[0, boundary) are positive, literals[boundary,
// end) negative.  The boundary is kept as a position, so growing the vector
// never invalidates it and copies never share anything with their source.
template <class L>
class TCONJUNCTION {
public:
    using iterator = typename std::vector<L>::iterator;
    using const_iterator = typename std::vector<L>::const_iterator;

    TCONJUNCTION() = default;

    // A negative literal is appended; a positive one is inserted in front of
    // the first negative literal.
    void add(const L& literal)
    {
        if (literal.isNegative()) {
            literals.push_back(literal);
        } else {
            literals.insert(literals.begin() + boundary, literal);
            ++boundary;
        }
    }
    void add(L&& literal)
    {
        if (literal.isNegative()) {
            literals.push_back(std::move(literal));
        } else {
            literals.insert(literals.begin() + boundary, std::move(literal));
            ++boundary;
        }
    }

    // Adds the literal unless an equal one is among the literals of its sign.
    bool addUnique(const L& literal)
    {
        auto first = literal.isNegative() ? negativeBegin() : begin();
        auto last = literal.isNegative() ? end() : positiveEnd();
        for (auto it = first; it != last; ++it)
            if (*it == literal)
                return false;
        add(literal);
        return true;
    }

    // Removes the literal at a position, keeping the order of the others.
    void erase(size_t position)
    {
        literals.erase(literals.begin() + position);
        if (position < boundary)
            --boundary;
    }
    iterator erase(const_iterator position)
    {
        size_t at = size_t(position - literals.cbegin());
        erase(at);
        return literals.begin() + at;
    }

    void clear()
    {
        literals.clear();
        boundary = 0;
    }

    size_t size() const { return literals.size(); }
    bool empty() const { return literals.empty(); }
    const L& operator[](size_t i) const { return literals[i]; }
    L& operator[](size_t i) { return literals[i]; }

    iterator begin() { return literals.begin(); }
    iterator end() { return literals.end(); }
    const_iterator begin() const { return literals.begin(); }
    const_iterator end() const { return literals.end(); }

    // The positive part [begin, positiveEnd) and the negative part [negativeBegin, end).
    size_t positiveCount() const { return boundary; }
    size_t negativeCount() const { return literals.size() - boundary; }
    size_t firstNegative() const { return boundary; }
    iterator positiveEnd() { return literals.begin() + boundary; }
    const_iterator positiveEnd() const { return literals.begin() + boundary; }
    iterator negativeBegin() { return literals.begin() + boundary; }
    const_iterator negativeBegin() const { return literals.begin() + boundary; }

    const std::vector<L>& getLiterals() const { return literals; }

    friend bool operator==(const TCONJUNCTION& a, const TCONJUNCTION& b)
    {
        return a.boundary == b.boundary && a.literals == b.literals;
    }

private:
    std::vector<L> literals;
    size_t boundary = 0;
};

// ---------------------------------------------------------------- heads

template <class A>
class TDISJUNCTION : public std::vector<A> {
public:
    using std::vector<A>::vector;
};

// ---------------------------------------------------------------- stages

// The stage of a staged system (the planning front-end's time steps) that a
// rule or constraint speaks about, as the front-end that wrote it knows it.
// Grounding may drop every literal that named the stage (a fluent that is a
// fact at that step, or one that nothing derives), so the rewritings carry
// the stage along with the clause (a rule that becomes a constraint keeps
// it) and the grounder records it for each ground constraint.
struct ClauseStage {
    enum class Kind : uint8_t {
        Unknown,    // not said
        Later,      // every instance speaks of a stage after the first
        OfVariable, // an instance speaks of the value of `variable`; 0 is the first stage
    };
    Kind kind = Kind::Unknown;
    uint32_t variable = 0; // OfVariable: the variable's number

    bool known() const { return kind != Kind::Unknown; }
};

// The stage of one ground constraint (GroundProgram::constraintStages).
enum class GroundStage : uint8_t { Unknown, First, Later };

// ---------------------------------------------------------------- rules

template <class A, class L>
class TRULE {
public:
    using HEAD = TDISJUNCTION<A>;
    using BODY = TCONJUNCTION<L>;

    TRULE() = default;
    TRULE(const HEAD* h, const BODY* b) { init(h, b); }
    TRULE(const TRULE& other) : stage(other.stage) { init(other.head.get(), other.body.get()); }
    TRULE(TRULE&&) noexcept = default;
    TRULE& operator=(const TRULE& other)
    {
        if (this != &other) {
            erase();
            init(other.head.get(), other.body.get());
            stage = other.stage;
        }
        return *this;
    }
    TRULE& operator=(TRULE&&) noexcept = default;
    ~TRULE() = default; // releases head and body, as erase() does

    // Makes the rule hold copies of the given head and body (null: none).
    // The copies are made before anything the rule held is freed, so the
    // arguments may be the rule's own head or body.
    void init(const HEAD* h, const BODY* b)
    {
        std::unique_ptr<HEAD> newHead(h ? new HEAD(*h) : nullptr);
        std::unique_ptr<BODY> newBody(b ? new BODY(*b) : nullptr);
        head = std::move(newHead);
        body = std::move(newBody);
    }

    // Frees head and body.
    void erase()
    {
        head.reset();
        body.reset();
    }

    bool hasBody() const { return body != nullptr; }
    bool isFact() const { return body == nullptr; }
    bool isDisjunctive() const { return head && head->size() > 1; }
    const HEAD& getHead() const { return *head; }
    const BODY* getBody() const { return body.get(); }

    std::unique_ptr<HEAD> head;
    std::unique_ptr<BODY> body;
    ClauseStage stage; // kept for a constraint the rule may become
};

// ---------------------------------------------------------------- constraints

// ":- body".  On ground constraints the model generator keeps the three
// fields; on non-ground constraints the first one is the query-constraint
// flag (set on constraints made from a ground query and on the driver's
// strong-negation consistency constraints).  The flag keeps the two kinds
// apart: only a constraint made from the query is no constraint of the
// program itself.
template <class L>
class TCONSTRAINT : public TCONJUNCTION<L> {
public:
    TCONSTRAINT() = default;
    explicit TCONSTRAINT(const TCONJUNCTION<L>& body) : TCONJUNCTION<L>(body) {}
    explicit TCONSTRAINT(TCONJUNCTION<L>&& body) : TCONJUNCTION<L>(std::move(body)) {}

    const TCONJUNCTION<L>& getBody() const { return *this; }
    TCONJUNCTION<L>& getBody() { return *this; }

    bool isQueryConstraint() const { return satisfied != 0; }
    void setQueryConstraint(bool flag) { satisfied = flag ? MADE_FROM_QUERY : 0; }
    bool isMadeFromQuery() const { return satisfied == MADE_FROM_QUERY; }
    void setConsistencyConstraint() { satisfied = CONSISTENCY; }

    static constexpr uint16_t MADE_FROM_QUERY = 1; // the two values of the flag
    static constexpr uint16_t CONSISTENCY = 2;

    uint16_t satisfied = 0;         // ground: 1 once a literal is false
    uint16_t undefinedPositive = 0; // ground: positive literals undefined
    uint16_t undefinedNegative = 0; // ground: negative literals undefined
    ClauseStage stage;              // non-ground: the stage a front-end gave it
};

// The statement a front-end wrote a clause for, as messages about the
// clause name it: where the user wrote it ("FILE: line N") and its text.
// Empty for a clause of the rule language, which messages show as it is.
struct StatementOrigin {
    std::string position;
    std::string statement;

    bool empty() const { return statement.empty(); }
};

// ":~ body. [weight:level]".  The weight is a variable or an integer term
// holding the weight times 1000; the level a variable or an integer >= 1.
// A weak constraint of a front-end's translation carries the statement it
// stands for, so that a weight or level found unusable in grounding is
// reported on what the user wrote rather than on generated names.
template <class L>
class TWEAKCONSTRAINT : public TCONSTRAINT<L> {
public:
    TWEAKCONSTRAINT() = default;
    TWEAKCONSTRAINT(const TCONJUNCTION<L>& body, TERM weight, TERM level)
        : TCONSTRAINT<L>(body), weight(weight), level(level)
    {}

    TERM getWeight() const { return weight; }
    TERM getLevel() const { return level; }

    TERM weight;
    TERM level;
    StatementOrigin origin;
};

// ---------------------------------------------------------------- programs

// The rules of one component, not owned: exit rules in [0, split),
// recursive rules in [split, end).
template <class R>
class TPROGRAM {
public:
    std::vector<R*> rules;
    size_t split = 0;

    size_t exitCount() const { return split; }
    size_t recursiveCount() const { return rules.size() - split; }
    typename std::vector<R*>::const_iterator exitBegin() const { return rules.begin(); }
    typename std::vector<R*>::const_iterator exitEnd() const { return rules.begin() + split; }
    typename std::vector<R*>::const_iterator recursiveBegin() const { return rules.begin() + split; }
    typename std::vector<R*>::const_iterator recursiveEnd() const { return rules.end(); }
};

// ---------------------------------------------------------------- short names

using LITERAL = TLITERAL<ATOM>;
using GLITERAL = TLITERAL<GATOM>;
using CONJUNCTION = TCONJUNCTION<LITERAL>;
using GCONJUNCTION = TCONJUNCTION<GLITERAL>;
using DISJUNCTION = TDISJUNCTION<ATOM>;
using GDISJUNCTION = TDISJUNCTION<GATOM>;
using RULE = TRULE<ATOM, LITERAL>;
using GRULE = TRULE<GATOM, GLITERAL>;
using CONSTRAINT = TCONSTRAINT<LITERAL>;
using GCONSTRAINT = TCONSTRAINT<GLITERAL>;
using WEAKCONSTRAINT = TWEAKCONSTRAINT<LITERAL>;
using GWEAKCONSTRAINT = TWEAKCONSTRAINT<GLITERAL>;
using RULES = std::vector<RULE>;
using GRULES = std::vector<GRULE>;
using CONSTRAINTS = std::vector<CONSTRAINT>;
using GCONSTRAINTS = std::vector<GCONSTRAINT>;
using WEAKCONSTRAINTS = std::vector<WEAKCONSTRAINT>;
using GWEAKCONSTRAINTS = std::vector<GWEAKCONSTRAINT>;
using PROGRAM = TPROGRAM<RULE>;

#endif
