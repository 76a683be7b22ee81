// Printing diagnoses: each answer set of an encoded diagnosis problem is one
// diagnosis, printed as the hypotheses whose atom _sol(i) is true in it.
#pragma once

#include <iosfwd>
#include <vector>

#include "frontends/diagnosis/diagnosis_input.h"
#include "representation/search_interpretation.h"
#include "representation/sorted_atoms.h"

// "Diagnosis:" followed by " " and the atom of every hypothesis of the
// diagnosis, first those whose _sol atom is among the facts (in set order),
// then those the search made true (in ground-atom order), and a line end;
// unless `silent`, an empty line follows.  Either source may be null.
void printDiagnosis(std::ostream& out, const std::vector<WEIGHTEDATOM>& hypotheses,
                    const AtomsByPredicate* facts, const GINTERPRET* search, bool silent);
