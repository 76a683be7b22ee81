// How the run's output is written: the settings of "-satlike", "-filter="
// and "-pfilter=", whether atoms print without their object, and the prefix
// of variables.  The driver makes one from the options and the program and
// hands it to the printers that read it (text.h); the plain operator<< forms
// print with the defaults.
#ifndef OSTREL_REPRESENTATION_OUTPUT_SETTINGS_H
#define OSTREL_REPRESENTATION_OUTPUT_SETTINGS_H

#include <functional>
#include <set>
#include <string>

struct OutputSettings {
    // "-satlike": ground atoms in ground clauses and the ground graphs print
    // as their index (aggregate atoms in full).
    bool satlike = false;
    // The names given to "-filter=" (a predicate with both signs) and
    // "-pfilter=" (its positive atoms only), byte-ordered; answer sets show
    // only these predicates when either is given.
    std::set<std::string, std::less<>> filterPredicates;
    std::set<std::string, std::less<>> pfilterPredicates;
    // Objects other than "#defaultobject" exist: atoms of answer sets print
    // without their object's identifier.
    bool objectsUsed = false;
    // Printed before a variable's number.
    char variablePrefix = '_';
};

#endif
