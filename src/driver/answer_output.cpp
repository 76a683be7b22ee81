// Answer sets and query verdicts as they are found.
//
// Plain reasoning prints every answer set the generator reports.  A ground
// brave query is decided by the first answer set (query preparation keeps
// only answer sets in which the query holds), a ground cautious query by the
// first counterexample; the verdict owed when none turns up is printed at
// the end of the run.  A non-ground query collects its answers in
// queryTupleStore: the union of the "#query" atoms over all answer sets
// (brave) or their intersection (cautious).
//
// Under weak constraints only optimal answer sets count: a model reported
// before the optimum is known ("-wctrace") decides nothing, and a ground
// query, prepared as the rule #query :- query., is decided by the first
// optimal answer set in which #query is true (brave) or false (cautious).
#include "driver/answer_output.h"

#include <charconv>
#include <iostream>
#include <optional>
#include <string_view>

#include "language/odbc.h"
#include "representation/errors.h"
#include "representation/text.h"

namespace {

// Internal predicates never show; with "-filter=" or "-pfilter=" only the
// named predicates do (-filter= with p shows p and -p, -pfilter= only p).
bool shown(uint32_t predicate, const OutputSettings& settings)
{
    if (predicateNames.isInternal(predicate))
        return false;
    if (settings.filterPredicates.empty() && settings.pfilterPredicates.empty())
        return true;
    std::string_view name = predicateNames.getNameView(predicate);
    const bool negated = name.starts_with('-');
    return settings.filterPredicates.count(negated ? name.substr(1) : name) != 0 ||
           (!negated && settings.pfilterPredicates.count(name) != 0);
}

void printAtom(std::ostream& out, const ATOM& atom, const OutputSettings& settings)
{
    if (settings.objectsUsed)
        atom.printWithoutObjectID(out);
    else
        out << atom;
}

void printArguments(std::ostream& out, const ATOM& atom)
{
    bool first = true;
    for (TERM argument : atom.getArguments()) {
        if (!first)
            out << ", ";
        out << argument;
        first = false;
    }
    out << '\n';
}

// A model found while the optimum is not known yet, which may not be
// optimal.
bool beforeOptimum(const SearchView* search)
{
    return search != nullptr && search->weakConstraints() && !search->optimumKnown();
}

// For a ground query prepared as the rule #query :- query. (under weak
// constraints), whether it holds in this answer set; nullopt when the query
// was prepared as constraints, which leave only answer sets that decide it.
std::optional<bool> groundQueryHolds(const AtomsByPredicate* facts, const GINTERPRET* search)
{
    const auto [queryPredicate, known] = predicateNames.find("#query");
    if (!known)
        return std::nullopt;
    if (facts != nullptr && !(*facts)[queryPredicate].empty())
        return true;
    if (search == nullptr)
        return false;
    const std::optional<uint32_t> atom = groundAtomTable.find(ATOM::ofPredicate(queryPredicate, {}));
    return atom && *atom < search->truth.size() && search->truth[*atom] > 3;
}

} // namespace

void print_query_answers(std::ostream& out, const AtomsByPredicate& facts,
                         const std::vector<unsigned char>& store)
{
    const uint32_t queryPredicate = ATOM("#query", nullptr, PREDICATE_NAMES::QUERY).getPredicate();
    for (const ATOM& atom : facts[queryPredicate])
        printArguments(out, atom);
    for (uint32_t i = 0; i < store.size() && i < groundAtomByIndex.size(); ++i) {
        const ATOM& atom = groundAtomByIndex[i];
        if (store[i] && atom.getPredicate() == queryPredicate)
            printArguments(out, atom);
    }
}

// The text is built in one piece and written at once: it has an entry for
// every level, and levels go up to 100000.
void printCost(std::ostream& out, const COST& cost)
{
    std::string text = "<";
    if (cost.levelCount() == 0)
        text += '0';
    auto append = [&text](uint64_t value) {
        char digits[24];
        text.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
    };
    cost.forEachLevel([&](uint32_t level, uint64_t weight) {
        if (level != 1)
            text += ',';
        text += '[';
        append(weight / 1000);
        if (const uint64_t fraction = weight % 1000; fraction != 0) {
            text += '.';
            text += char('0' + fraction / 100);
            text += char('0' + fraction / 10 % 10);
            text += char('0' + fraction % 10);
        }
        text += ':';
        append(level);
        text += ']';
    });
    text += '>';
    out << text;
}

void AnswerOutput::printModel(std::ostream& out, const AtomsByPredicate* facts,
                              const GINTERPRET* search) const
{
    out << '{';
    bool printedBefore = false;
    if (options.printFacts)
        printedBefore = program.EDB.printCensored(out, printedBefore, output);
    if (facts != nullptr)
        printedBefore = facts->printCensored(out, printedBefore, output);
    if (search != nullptr) {
        for (uint32_t atom = 0; atom < search->truth.size(); ++atom) {
            if (search->truth[atom] <= 3)
                continue;
            const ATOM& text = groundAtomByIndex[atom];
            if (!shown(text.getPredicate(), output))
                continue;
            if (printedBefore)
                out << ", ";
            printAtom(out, text, output);
            printedBefore = true;
        }
    }
    out << '}';
    if (odbcExportPending) {
        processODBCExports();
        odbcExportPending = false;
    }
}

AnswerSetReply AnswerOutput::groundVerdict(const AtomsByPredicate* facts, GINTERPRET* search,
                                           const char* verdict, bool emptyLineAfter)
{
    std::cout << *program.query << verdict;
    if (options.witness) {
        std::cout << ", evidenced by ";
        printModel(std::cout, facts, search);
    } else {
        std::cout << '.';
    }
    std::cout << '\n';
    if (emptyLineAfter && !options.silent)
        std::cout << '\n';
    answerPrinted = true;
    return AnswerSetReply::PrintedAndStop;
}

AnswerSetReply AnswerOutput::plain(const SearchView& generator, const AtomsByPredicate* facts,
                                   GINTERPRET* search)
{
    const bool weak = generator.weakConstraints();
    if (!options.silent && generator.answerSetsPrinted() > 0)
        std::cout << '\n';
    if (weak) {
        if (generator.optimumKnown() && !generator.costBoundGiven())
            std::cout << "Best model: ";
        else if (generator.traceCosts())
            std::cout << "Current model [maybe not optimal]: ";
    }
    printModel(std::cout, facts, search);
    std::cout << '\n';
    if (weak) {
        std::cout << "Cost ([Weight:Level]): ";
        printCost(std::cout, search->currentCost);
        std::cout << '\n';
    }
    // Models printed on the way to the optimum do not count.
    return generator.optimumKnown() ? AnswerSetReply::Printed : AnswerSetReply::Continue;
}

AnswerSetReply AnswerOutput::brave(const SearchView* generator, const AtomsByPredicate* facts,
                                   GINTERPRET* search)
{
    if (beforeOptimum(generator))
        return AnswerSetReply::Continue;
    if (program.queryGround) {
        // One verdict, also when the driver reports a kept model after the
        // search was stopped.
        if (answerPrinted)
            return AnswerSetReply::Stop;
        if (groundQueryHolds(facts, search) == false)
            return AnswerSetReply::Continue;
        return groundVerdict(facts, search, " is bravely true", true);
    }
    if (generator == nullptr || !queryTuplesCollected) {
        queryTupleStore.assign(groundAtomByIndex.size(), 0);
        queryTuplesCollected = true;
        if (generator == nullptr)
            return AnswerSetReply::Continue;
    }
    for (uint32_t atom = 0; atom < search->truth.size() && atom < queryTupleStore.size(); ++atom)
        if (search->truth[atom] > 3)
            queryTupleStore[atom] = 1;
    return AnswerSetReply::Continue;
}

AnswerSetReply AnswerOutput::cautious(const SearchView* generator, const AtomsByPredicate* facts,
                                      GINTERPRET* search)
{
    if (beforeOptimum(generator))
        return AnswerSetReply::Continue;
    if (program.queryGround) {
        if (answerPrinted)
            return AnswerSetReply::Stop;
        if (groundQueryHolds(facts, search) == true)
            return AnswerSetReply::Continue;
        return groundVerdict(facts, search, " is cautiously false", false);
    }
    if (generator == nullptr) {
        queryTupleStore.assign(groundAtomByIndex.size(), 0);
        queryTuplesCollected = true;
        return AnswerSetReply::Continue;
    }
    if (!queryTuplesCollected) {
        queryTupleStore.assign(groundAtomByIndex.size(), 1);
        queryTuplesCollected = true;
    }
    const auto [queryPredicate, known] = predicateNames.find("#query");
    bool someAnswerLeft = false;
    if (!known)
        return AnswerSetReply::Stop;
    for (uint32_t atom = 0; atom < search->truth.size() && atom < queryTupleStore.size(); ++atom) {
        if (groundAtomByIndex[atom].getPredicate() != queryPredicate)
            continue;
        if (search->truth[atom] > 3)
            someAnswerLeft = someAnswerLeft || queryTupleStore[atom] != 0;
        else
            queryTupleStore[atom] = 0;
    }
    // With no answer left the query has none: the search may stop.
    return someAnswerLeft ? AnswerSetReply::Continue : AnswerSetReply::Stop;
}

void AnswerOutput::printPendingVerdict(std::ostream& out) const
{
    if ((options.frontend != FRONTEND_BRAVE && options.frontend != FRONTEND_CAUTIOUS) || answerPrinted ||
        !program.query)
        return;
    if (program.queryGround) {
        out << *program.query
            << (options.frontend == FRONTEND_BRAVE ? " is bravely false." : " is cautiously true.") << '\n';
    } else if (queryTuplesCollected) {
        static const AtomsByPredicate noFacts;
        print_query_answers(out, groundFacts ? *groundFacts : noFacts, queryTupleStore);
    } else {
        out << "No stable model found.\n";
    }
}
