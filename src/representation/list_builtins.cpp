// Evaluation of the list built-ins ("#last", "#member", "#length",
// "#append", "#insnth", "#getnth", "#delnth", "#insLast", "#reverse",
// "#subList", "#head", "#tail", "#flatten").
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

OSTREL_NOT_YET_EVALUATED(LAST_BUILTIN)
OSTREL_NOT_YET_EVALUATED(MEMBER_BUILTIN)
OSTREL_NOT_YET_EVALUATED(LENGTH_BUILTIN)
OSTREL_NOT_YET_EVALUATED(APPEND_BUILTIN)
OSTREL_NOT_YET_EVALUATED(INSNTH_BUILTIN)
OSTREL_NOT_YET_EVALUATED(GETNTH_BUILTIN)
OSTREL_NOT_YET_EVALUATED(DELNTH_BUILTIN)
OSTREL_NOT_YET_EVALUATED(INSLAST_BUILTIN)
OSTREL_NOT_YET_EVALUATED(REVERSE_BUILTIN)
OSTREL_NOT_YET_EVALUATED(SUBLIST_BUILTIN)
OSTREL_NOT_YET_EVALUATED(HEAD_BUILTIN)
OSTREL_NOT_YET_EVALUATED(TAIL_BUILTIN)
OSTREL_NOT_YET_EVALUATED(FLATTEN_BUILTIN)
