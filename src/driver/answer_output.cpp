// Answer sets and query verdicts as they are found.
//
// Plain reasoning prints every answer set the generator reports.  A ground
// brave query is decided by the first answer set (query preparation keeps
// only answer sets in which the query holds), a ground cautious query by the
// first counterexample; the verdict owed when none turns up is printed by
// finish_and_exit.  A non-ground query collects its answers in
// queryTupleStore: the union of the "#query" atoms over all answer sets
// (brave) or their intersection (cautious).
//
// Under weak constraints only optimal answer sets count: a model reported
// before the optimum is known ("-wctrace") decides nothing, and a ground
// query, prepared as the rule #query :- query., is decided by the first
// optimal answer set in which #query is true (brave) or false (cautious).
#include "driver/answer_output.h"

#include <iomanip>
#include <iostream>
#include <optional>
#include <string_view>

#include "driver/exit.h"
#include "driver/options.h"
#include "driver/state.h"
#include "language/odbc.h"

namespace {

constexpr int MODEL_GENERATOR_TIMER_FIRST_ANSWER_SET = 1;

// Internal predicates never show; with "-filter=" or "-pfilter=" only the
// named predicates do (-filter= with p shows p and -p, -pfilter= only p).
bool shown(uint32_t predicate)
{
    if (predicateNames.isInternal(predicate))
        return false;
    if (filterPredicates.empty() && pfilterPredicates.empty())
        return true;
    std::string_view name = predicateNames.getNameView(predicate);
    const bool negated = name.starts_with('-');
    return filterPredicates.count(negated ? name.substr(1) : name) != 0 ||
           (!negated && pfilterPredicates.count(name) != 0);
}

void print_atom(std::ostream& out, const ATOM& atom)
{
    if (objectsUsed)
        atom.printWithoutObjectID(out);
    else
        out << atom;
}

// Counts one printed answer set, stops the first-answer-set timer at the
// first, and stops the search at the model limit.
void count_printed(MODEL_GENERATOR& generator)
{
    if (++generator.answerSetsPrinted == 1)
        generator.timers[MODEL_GENERATOR_TIMER_FIRST_ANSWER_SET].stop();
    if (generator.modelLimit != 0 &&
        static_cast<unsigned>(generator.modelLimit) == generator.answerSetsPrinted)
        generator.stopCode = 1;
}

bool ground_verdict(MODEL_GENERATOR* generator, VATOMSET* facts, GINTERPRET* search, const char* verdict,
                    bool emptyLineAfter)
{
    std::cout << *query << verdict;
    if (witness) {
        std::cout << ", evidenced by ";
        print_model(std::cout, facts, search);
    } else {
        std::cout << '.';
    }
    std::cout << '\n';
    if (emptyLineAfter && !silent)
        std::cout << '\n';
    answerPrinted = true;
    if (generator != nullptr)
        count_printed(*generator);
    return false;
}

// A model found while the optimum is not known yet, which may not be
// optimal.
bool before_optimum(const MODEL_GENERATOR* generator)
{
    return generator != nullptr && (generator->hasWeakConstraints || generator->inputHasWeakConstraints) &&
           !generator->optimumKnown;
}

// For a ground query prepared as the rule #query :- query. (under weak
// constraints), whether it holds in this answer set; nullopt when the query
// was prepared as constraints, which leave only answer sets that decide it.
std::optional<bool> ground_query_holds(const VATOMSET* facts, const GINTERPRET* search)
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

void create_query_tuple_store(unsigned char mark)
{
    queryTupleStore = new std::vector<unsigned char>(groundAtomByIndex.size(), mark);
}

} // namespace

void print_model(std::ostream& out, const VATOMSET* facts, const GINTERPRET* search)
{
    out << '{';
    bool printedBefore = false;
    if (printFacts)
        printedBefore = EDB.printCensored(out, printedBefore);
    if (facts != nullptr)
        printedBefore = facts->printCensored(out, printedBefore);
    if (search != nullptr) {
        for (uint32_t atom = 0; atom < search->truth.size(); ++atom) {
            if (search->truth[atom] <= 3)
                continue;
            const ATOM& text = groundAtomByIndex[atom];
            if (!shown(text.getPredicate()))
                continue;
            if (printedBefore)
                out << ", ";
            print_atom(out, text);
            printedBefore = true;
        }
    }
    out << '}';
    if (odbcExportPending) {
        processODBCExports();
        odbcExportPending = false;
    }
}

void print_cost(std::ostream& out, const COST& cost)
{
    out << '<';
    if (cost.levelCount() == 0)
        out << '0';
    for (unsigned i = 0; i < cost.levelCount(); ++i) {
        if (i != 0)
            out << ',';
        const unsigned weight = cost[i];
        out << '[' << weight / 1000;
        if (weight % 1000 != 0)
            out << '.' << std::setw(3) << std::setfill('0') << weight % 1000 << std::setfill(' ');
        out << ':' << i + 1 << ']';
    }
    out << '>';
}

bool plain_model_callback(MODEL_GENERATOR* generator, VATOMSET* facts, GINTERPRET* search)
{
    const bool weak = generator->hasWeakConstraints || generator->inputHasWeakConstraints;
    if (!silent && generator->answerSetsPrinted > 0)
        std::cout << '\n';
    if (weak) {
        if (generator->optimumKnown && !generator->costBoundGiven)
            std::cout << "Best model: ";
        else if (generator->traceCosts)
            std::cout << "Current model [maybe not optimal]: ";
    }
    print_model(std::cout, facts, search);
    std::cout << '\n';
    if (generator->optimumKnown)
        count_printed(*generator);
    if (weak) {
        std::cout << "Cost ([Weight:Level]): ";
        print_cost(std::cout, search->currentCost);
        std::cout << '\n';
    }
    return true;
}

bool brave_callback(MODEL_GENERATOR* generator, VATOMSET* facts, GINTERPRET* search)
{
    if (before_optimum(generator))
        return true;
    if (queryGround) {
        // One verdict, also when the caller reports a kept model after the
        // search was stopped.
        if (answerPrinted)
            return false;
        if (ground_query_holds(facts, search) == false)
            return true;
        return ground_verdict(generator, facts, search, " is bravely true", true);
    }
    if (generator == nullptr) {
        create_query_tuple_store(0);
        return true;
    }
    if (queryTupleStore == nullptr)
        create_query_tuple_store(0);
    std::vector<unsigned char>& store = *queryTupleStore;
    for (uint32_t atom = 0; atom < search->truth.size() && atom < store.size(); ++atom)
        if (search->truth[atom] > 3)
            store[atom] = 1;
    return true;
}

bool cautious_callback(MODEL_GENERATOR* generator, VATOMSET* facts, GINTERPRET* search)
{
    if (before_optimum(generator))
        return true;
    if (queryGround) {
        if (answerPrinted)
            return false;
        if (ground_query_holds(facts, search) == true)
            return true;
        return ground_verdict(generator, facts, search, " is cautiously false", false);
    }
    if (generator == nullptr) {
        create_query_tuple_store(0);
        return true;
    }
    if (queryTupleStore == nullptr)
        create_query_tuple_store(1);
    std::vector<unsigned char>& store = *queryTupleStore;
    const auto [queryPredicate, known] = predicateNames.find("#query");
    bool someAnswerLeft = false;
    if (!known)
        return false;
    for (uint32_t atom = 0; atom < search->truth.size() && atom < store.size(); ++atom) {
        if (groundAtomByIndex[atom].getPredicate() != queryPredicate)
            continue;
        if (search->truth[atom] > 3)
            someAnswerLeft = someAnswerLeft || store[atom] != 0;
        else
            store[atom] = 0;
    }
    return someAnswerLeft;
}
