// Printing diagnoses.
//
// For the hypotheses  rain. sprinkler.  (numbers 1 and 2), an answer set
// holding _sol(2) prints  "Diagnosis: sprinkler".  The number is the name of
// the constant argument of _sol; the atom printed is the hypothesis as read,
// so two hypotheses written alike print alike.
#include "frontends/diagnosis/diagnosis_output.h"

#include <cstdlib>
#include <ostream>

#include "representation/errors.h"
#include "representation/gatom.h"

namespace {

void printHypothesis(std::ostream& out, const std::vector<WEIGHTEDATOM>& hypotheses, const ATOM& solution)
{
    const TERM number = solution.getArgument(0);
    const unsigned long i = number.isConstant() ? std::strtoul(number.getConstantName(), nullptr, 10) : 0;
    if (i == 0 || i > hypotheses.size())
        internal_error("diagnosis output");
    out << ' ' << hypotheses[i - 1].atom;
}

} // namespace

void printDiagnosis(std::ostream& out, const std::vector<WEIGHTEDATOM>& hypotheses,
                    const AtomsByPredicate* facts, const GINTERPRET* search, bool silent)
{
    out << "Diagnosis:";
    const auto [solutionPredicate, known] = predicateNames.find("_sol");
    if (known && facts != nullptr)
        for (const ATOM& atom : (*facts)[solutionPredicate])
            printHypothesis(out, hypotheses, atom);
    if (known && search != nullptr)
        for (uint32_t atom = 0; atom < search->truth.size(); ++atom)
            if (search->isTrue(atom) && groundAtomByIndex[atom].getPredicate() == solutionPredicate)
                printHypothesis(out, hypotheses, groundAtomByIndex[atom]);
    out << '\n';
    if (!silent)
        out << '\n';
}
