// Evaluation of the comparison built-ins ("==", "!=", "<", ">", "<=", ">="),
// the enumerators "#int" and "#rand", and the arithmetic built-ins ("#prec",
// "#succ", "#mod", "#absdiff", "+", "*", "-", "/").
//
// Not written yet: each evaluate below stops with an internal error until
// its evaluation is filled in here.  The contract every one of them follows
// is described in builtin.h.
#include "representation/builtin.h"
#include "representation/errors.h"

#define OSTREL_NOT_YET_EVALUATED(CLASS)                                           \
    bool CLASS::evaluate(const ATOM&, TERM*, int*) const                        \
    {                                                                            \
        internal_error("built-in evaluation");                                   \
    }

OSTREL_NOT_YET_EVALUATED(EQUALITY_BUILTIN)
OSTREL_NOT_YET_EVALUATED(INEQUALITY_BUILTIN)
OSTREL_NOT_YET_EVALUATED(LESS_BUILTIN)
OSTREL_NOT_YET_EVALUATED(GREATER_BUILTIN)
OSTREL_NOT_YET_EVALUATED(LESS_OR_EQ_BUILTIN)
OSTREL_NOT_YET_EVALUATED(GREATER_OR_EQ_BUILTIN)
OSTREL_NOT_YET_EVALUATED(INT_BUILTIN)
OSTREL_NOT_YET_EVALUATED(RAND_BUILTIN)
OSTREL_NOT_YET_EVALUATED(PREC_BUILTIN)
OSTREL_NOT_YET_EVALUATED(SUCC_BUILTIN)
OSTREL_NOT_YET_EVALUATED(MOD_BUILTIN)
OSTREL_NOT_YET_EVALUATED(ABSDIFF_BUILTIN)
OSTREL_NOT_YET_EVALUATED(ADD_BUILTIN)
OSTREL_NOT_YET_EVALUATED(MULT_BUILTIN)
OSTREL_NOT_YET_EVALUATED(SUBT_BUILTIN)
OSTREL_NOT_YET_EVALUATED(DIV_BUILTIN)
