// The grounder's working form of one non-ground clause.
//
// Before a clause is instantiated for the first time it is translated once
// into flat arrays: per literal its predicate, sign and kind, per argument
// whether it is ground, a variable or a function term with variables inside,
// and the variables of every literal at any depth.  The join then never walks
// the representation's atoms and terms again, except to evaluate built-ins and
// to ground aggregates, which are done by the representation's own objects.
#pragma once

#include <cstdint>
#include <vector>

#include "grounding/representation_access.h"

namespace grounding {

enum ArgumentForm : uint8_t { ARG_GROUND = 0, ARG_VARIABLE = 1, ARG_COMPLEX = 2 };

struct Argument {
    TERM term; // as written
    uint8_t form = ARG_GROUND;
    uint32_t variable = 0; // ARG_VARIABLE: its number
    uint32_t varBegin = 0; // ARG_COMPLEX: the variables inside (each once)
    uint32_t varCount = 0;
};

enum LiteralKind : uint8_t { LIT_REGULAR = 0, LIT_BUILTIN = 1, LIT_AGGREGATE = 2 };

// Built-ins that the join evaluates on the substitution itself: the
// comparisons, the integer arithmetic and the enumeration "#int" whose
// arguments are variables or ground terms (at most three).  Every other
// built-in, and one of these whose operands turn out not to be integers,
// goes through the built-in's object.
enum PlainBuiltin : uint8_t {
    PLAIN_NONE = 0,
    PLAIN_COMPARISON = 1,
    PLAIN_ARITHMETIC = 2,
    PLAIN_ENUMERATION = 3
};

struct Literal {
    const ATOM* atom = nullptr; // the representation's atom
    uint32_t predicate = 0;
    uint8_t predicateType = 0; // PREDICATE_NAMES::TYPE
    uint8_t kind = LIT_REGULAR;
    bool negated = false;
    uint32_t arity = 0;
    uint32_t argBegin = 0;               // into Clause::arguments
    uint32_t varBegin = 0, varCount = 0; // every variable of the arguments, each once
    uint32_t occBegin = 0, occCount = 0; // every variable occurrence, at any depth
    // Built-ins.
    const BUILTIN_TYPE* builtin = nullptr;
    int builtinId = -1;
    bool functional = true;
    int needToBeBound = 0;
    uint8_t plainBuiltin = PLAIN_NONE;
    // Aggregates: index into Clause::aggregates, -1 for none.
    int32_t aggregate = -1;
};

struct Aggregate {
    ATOM* working = nullptr;               // owned copy of the literal's atom
    AGGREGATEATOM* source = nullptr;       // the working copy's aggregate atom
    AGGREGATEFUNCTION* function = nullptr; // its function: the join's working state
    TERM lowerGuard, upperGuard;
    bool lowerInclusive = true, upperInclusive = true;
    bool upperWritten = true; // false: no upper guard (upperGuard is a placeholder)
    bool assignment = false;  // cleared for good once the guard is bound
    bool lowerIsVariable = false, upperIsVariable = false;
    uint32_t lowerVariable = 0, upperVariable = 0;
    Literal inner;                // the first literal of the conjunction
    uint32_t elementVariable = 0; // the first aggregation variable
    bool hasElementVariable = false;
    std::vector<uint32_t> localVariables;
    uint32_t recursionPredicate = 0; // the predicate the aggregate depends on
    uint32_t innerPredicate = 0;     // predicate of the first conjunction literal
};

enum ClauseKind : int { CLAUSE_RULE = 0, CLAUSE_CONSTRAINT = 1, CLAUSE_WEAK = 2 };

struct Clause {
    int kind = CLAUSE_RULE;
    const void* source = nullptr;
    std::vector<Literal> head;
    std::vector<Literal> body; // positive literals first
    uint32_t positiveCount = 0;
    std::vector<Argument> arguments;
    std::vector<uint32_t> variablePool;
    std::vector<Aggregate> aggregates;
    uint32_t variableLimit = 0;          // highest variable number + 1
    bool hasBody = false;                // rules: written with a body
    std::vector<uint32_t> headVariables; // rules: every variable of the head, once
    TERM weight, level;                  // weak constraints
    // Constraints: the stage of the source; OfVariable only when the
    // variable occurs in the body, so that every instance binds it.
    ClauseStage stage;

    const Argument* args(const Literal& l) const { return arguments.data() + l.argBegin; }
    const uint32_t* vars(const Literal& l) const { return variablePool.data() + l.varBegin; }
    const uint32_t* vars(const Argument& a) const { return variablePool.data() + a.varBegin; }
    const uint32_t* occurrences(const Literal& l) const { return variablePool.data() + l.occBegin; }
    Clause() = default;
    Clause(const Clause&) = delete;
    Clause& operator=(const Clause&) = delete;
    Clause(Clause&&) = default;
    ~Clause();
};

// Translation from the representation's clauses.
void compileRule(const RULE& rule, Clause& out);
void compileConstraint(const CONSTRAINT& constraint, Clause& out);
void compileWeakConstraint(const WEAKCONSTRAINT& constraint, Clause& out);

} // namespace grounding
