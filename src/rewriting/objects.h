// Objects with inheritance, rewritten into a plain program.
#pragma once

#include "representation/program.h"

#include <iosfwd>

// Rewrites the program of the objects into the program's own rules,
// constraints and facts (those of object 0, "#defaultobject"): atoms of predicates
// that occur with both polarities get the deriving object's identifier as a
// first argument, "__prec" facts relate every object to its ancestors, and a
// rule whose head atoms a descendant contradicts is blocked where it does.
// An object fact that would have to be overridden is reported on `messages`
// and left out; the run goes on.
void rewriteObjects(Program& program, std::ostream& messages);
