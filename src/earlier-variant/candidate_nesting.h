// The earlier grounder's function-term nesting limit ("-maxfuncnesting=").
//
// The current grounder refuses a ground instance whose head atom holds a term
// nested deeper than the limit.  The earlier one limits what the joins read
// instead: a candidate atom that holds a function term nested as deeply as the
// limit or deeper takes part in no join.  With the limit 2 and
//     p(a).  p(f(a)).  p(f(g(a))).  q(X) :- p(X).
// q(a) and q(f(a)) are derived, and p(f(g(a))) (level 2) is passed over.  A
// recursive rule such as p(f(X)) :- p(X). still derives p(f(f(a))) once, but
// that atom is never read, so grounding ends.
//
// A deep candidate is skipped and the candidates after it are still tried,
// so that the result does not depend on the order of the facts.
#pragma once

#include <cstdint>

#include "grounding/ground_store.h"
#include "grounding/representation_access.h"

constexpr bool NESTING_LIMIT_ON_CANDIDATES = OSTREL_EARLIER_VARIANT;

// True when one of the candidate's arguments is a function term whose nesting
// level (1 for f(a), 2 for f(g(a))) is at least `limit`.
inline bool candidateTooDeep(const grounding::TermCode* arguments, uint32_t arity, unsigned limit)
{
    for (uint32_t i = 0; i < arity; ++i)
        if (grounding::codeKind(arguments[i]) == 4 &&
            grounding::complexAt(arguments[i] & 0x00ffffffffffffffull).getNestingLevel() >= limit)
            return true;
    return false;
}
