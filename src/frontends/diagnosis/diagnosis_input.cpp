// Reading hypothesis and observation files: the entry points around the
// generated parser, and the move of a predicate to the IDB.
//
// For the program  p(a). q :- p(b).  and the hypothesis file  p(c).  the
// hypothesis makes p IDB: the fact p(a) leaves the EDB and becomes the rule
// "p(a)." of the rule vector, so that the encodings may derive p(c) through
// a rule as well.
#include "frontends/diagnosis/diagnosis_input.h"

#include "frontends/diagnosis/hypothesis_reader.h"

DiagnosisReadOutcome parseDiagnosisFile(ReadingContext& reading, FILE* file,
                                        const DiagnosisReadSettings& settings,
                                        const DiagnosisReadTarget& target)
{
    DiagnosisReader reader{reading, settings, target, {}};
    parseDiagnosisInput(reader, file, {});
    return reader.outcome;
}

DiagnosisReadOutcome parseDiagnosisText(ReadingContext& reading, std::string_view text,
                                        const DiagnosisReadSettings& settings,
                                        const DiagnosisReadTarget& target)
{
    DiagnosisReader reader{reading, settings, target, {}};
    parseDiagnosisInput(reader, nullptr, text);
    return reader.outcome;
}

void makePredicateIDB(const ATOM& atom, RULES& rules, VATOMSET& edb)
{
    const uint32_t predicate = atom.getPredicate();
    const PREDICATE_NAMES::TYPE type = predicateNames.getType(predicate);
    if (type == PREDICATE_NAMES::IDB)
        return;
    predicateNames.setType(predicate, PREDICATE_NAMES::IDB);
    if (type == PREDICATE_NAMES::UNKNOWN || predicate >= edb.size())
        return;
    ATOMSET& facts = edb.setOf(predicate);
    for (const ATOM& fact : facts) {
        DISJUNCTION head{fact};
        rules.emplace_back(&head, nullptr);
    }
    facts.clear();
}
