// Types that the parser's semantic values and actions share.
#pragma once

#include <vector>

#include "representation/aggregate.h"
#include "representation/atom.h"
#include "representation/atomset.h"
#include "representation/builtin.h"
#include "representation/rule.h"
#include "representation/term.h"

// The weight and the level of a weak constraint as written; the weight of a
// number is already scaled by 1000.  A weight whose scaled value does not fit
// 32 bits is held as the null term.
struct WEIGHT_LEVEL {
    TERM weight;
    TERM level;
};
