// The two dialects one set of libraries serves.
//
// `ostrel` reads and solves the current language.  `ostrel-static` is the
// same libraries run in the earlier dialect: no list terms, list built-ins or
// "#rand", at most 60 variables in a statement, no aggregate beside a
// function term, "-maxfuncnesting=" in place of "-maxnesting=", and the few
// older forms of the rewriting, grounding and diagnosis steps.  The dialect
// is fixed when a run starts and travels in the settings of each phase that
// has a difference; code outside those few places does not read it.
#pragma once

namespace ostrel {

enum class Dialect : unsigned char { Current, Earlier };

}  // namespace ostrel
