// The driver's side of the SQL front-end ("-FS"): reading ".sql" files, the
// check of the views once all input is read, and the result table, which is
// printed only when no search runs (the search itself reports nothing).
#pragma once

#include <cstdio>

#include "driver/front_end.h"
#include "frontends/sql/sql_frontend.h"

class SqlFrontEnd : public FrontEnd {
public:
    explicit SqlFrontEnd(const Options& options) : FrontEnd(options) {}

    // Refuses a view that got rules from the program as well.
    void beforeGrounding(ReadingContext& reading) override;
    bool answersDuringSearch() const override { return false; }
    // Never called: the search runs without reporting answer sets.
    AnswerSetReply answer(const SearchView*, const AtomsByPredicate*, GINTERPRET*) override
    {
        return AnswerSetReply::Continue;
    }
    // The result table, from the grounder's true atoms.
    void answerWithoutSearch(const GroundProgram& ground, const COST& initialCost) override;

protected:
    bool readOwnInput(const char* name, std::FILE* file, ReadingContext& reading) override;

private:
    SqlProgramRecord sql;
};
