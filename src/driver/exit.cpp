// The exit routine.
#include "driver/exit.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "driver/options.h"
#include "driver/state.h"

namespace {

void print_arguments(std::ostream& out, const ATOM& atom)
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

// Brave and cautious reasoning owe a verdict when the search found no
// answer set that decided it: a ground query is then bravely false or
// cautiously true; a non-ground query has the answers collected so far.
void print_pending_verdict()
{
    if (query == nullptr)
        return;
    if (queryGround) {
        std::cout << *query << (frontend == FRONTEND_BRAVE ? " is bravely false." : " is cautiously true.")
                  << '\n';
    } else if (queryTupleStore != nullptr) {
        print_query_answers(std::cout, interpretation.trueAtoms, *queryTupleStore);
    } else {
        std::cout << "No stable model found.\n";
    }
}

} // namespace

void print_query_answers(std::ostream& out, const VATOMSET& facts, const std::vector<unsigned char>& store)
{
    const uint32_t queryPredicate = ATOM("#query", nullptr, PREDICATE_NAMES::QUERY).getPredicate();
    for (const ATOM& atom : facts[queryPredicate])
        print_arguments(out, atom);
    for (uint32_t i = 0; i < store.size() && i < groundAtomByIndex.size(); ++i) {
        const ATOM& atom = groundAtomByIndex[i];
        if (store[i] && atom.getPredicate() == queryPredicate)
            print_arguments(out, atom);
    }
}

void finish_and_exit(int status)
{
    if (status == 0 && (frontend == FRONTEND_BRAVE || frontend == FRONTEND_CAUTIOUS) && !answerPrinted)
        print_pending_verdict();
    if (waitForReturn) {
        std::cout << '\n';
        std::cout.flush();
        char line[1024];
        if (std::fgets(line, sizeof line, stdin) == nullptr)
            line[0] = '\0';
    }
    delete query;
    query = nullptr;
    std::cout.flush();
    std::exit(status);
}
