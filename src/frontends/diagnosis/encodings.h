// The diagnosis encodings: a theory, hypotheses and observations become one
// disjunctive program whose answer sets are the diagnoses.
//
// Hypothesis i (numbered from 1 in reading order) is in the diagnosis when
// the atom _sol(i) is true; its number is the symbolic constant written with
// the digits of i.  Every generated predicate begins with "_" (or, for the
// copies of the theory in the subset-minimality test, with "="), so none can
// clash with the theory's own.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "frontends/diagnosis/diagnosis_input.h"
#include "representation/rule.h"

enum class DiagnosisMode {
    Abductive, // "-FD...": hypotheses explain the observations
    Reiter,    // "-FR...": abnormality atoms keep the theory consistent with them
};

enum class DiagnosisKind {
    Plain = 0,         // every diagnosis
    SubsetMinimal = 1, // diagnoses with no smaller diagnosis inside
    SingleError = 2,   // diagnoses of exactly one hypothesis
    MinimumCost = 3,   // diagnoses of least total weight (abductive only)
};

struct DiagnosisSettings {
    DiagnosisMode mode = DiagnosisMode::Abductive;
    DiagnosisKind kind = DiagnosisKind::Plain;
};

// A refusal: the message (printed by the caller on standard error, followed
// by a line end) and the exit status of the run.
struct DiagnosisOutcome {
    bool refused = false;
    std::string message;
    int exitStatus = 0;

    static DiagnosisOutcome accepted() { return {}; }
    static DiagnosisOutcome refusal(std::string message) { return {true, std::move(message), 1}; }
};

// The program the encodings extend: the theory as read, which the encodings
// only append to.
struct DiagnosisProgram {
    RULES& rules;
    CONSTRAINTS& constraints;
    WEAKCONSTRAINTS& weakConstraints;
    const CONJUNCTION* query;                            // the program's query, or null
    const std::set<uint32_t>& stronglyNegatedPredicates; // indices of "-p"
};

// Appends the encoding of the diagnosis problem to the program, or refuses
// a problem it does not support (then the program may hold part of the
// encoding already).
DiagnosisOutcome rewriteDiagnosisProblem(const DiagnosisProgram& program,
                                         const std::vector<WEIGHTEDATOM>& hypotheses,
                                         const std::vector<LITERAL>& observations,
                                         const DiagnosisSettings& settings);

// ------------------------------------------------------------ building blocks
// Each appends in hypothesis order.

// h_i :- _sol(i).
void addHypothesisRules(RULES& rules, const std::vector<WEIGHTEDATOM>& hypotheses);
// :- h_i, not _sol(i).
void addHypothesisConstraints(CONSTRAINTS& constraints, const std::vector<WEIGHTEDATOM>& hypotheses);
// _sol(i) v _notsol(i).
void addSolutionGuess(RULES& rules, const std::vector<WEIGHTEDATOM>& hypotheses);
// _sol(1) v ... v _sol(n); refused without hypotheses.
DiagnosisOutcome addSingleErrorRules(RULES& rules, const std::vector<WEIGHTEDATOM>& hypotheses);

// What the subset-minimality test reads of the program: the theory is the
// first `theoryRules` rules and the first `theoryConstraints` constraints.
struct MinimalityInput {
    RULES& rules;
    size_t theoryRules;
    CONSTRAINTS& constraints;
    size_t theoryConstraints;
    const std::vector<WEIGHTEDATOM>& hypotheses;
    const std::vector<LITERAL>& observations;
    const std::set<uint32_t>& stronglyNegatedPredicates;
    DiagnosisMode mode;
};

// Appends the test that makes every diagnosis subset-minimal (minimality_check.cpp).
void addMinimalityCheck(const MinimalityInput& input);

// The symbolic constant of hypothesis number i ("0" for 0).
TERM hypothesisNumber(size_t i);
