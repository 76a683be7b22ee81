// The translation state of one SQL file, driven by the grammar's actions.
//
// The parser hands over each select piece by piece (select-list items,
// table references, comparisons) and then asks for its translation; only one
// select is ever open, since subqueries are refused.  Schemas live for the
// whole file; view names, and the numbering of the results that are not
// printed, for the whole run (in the record).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "frontends/sql/sql_frontend.h"
#include "language/reading_context.h"
#include "representation/term.h"

// A column reference: correlation (empty when unqualified, "*" for SELECT *)
// and attribute.
struct SSC_RelSpec {
    std::string correlation;
    std::string attribute;
};

// Operator codes of expressions and conditions.
enum class SqlOperator : int {
    Equal = 0,
    Or = 6,
    And = 7,
    Plus = 9,
    Minus = 10,
    Times = 11,
    Divide = 12,
    UnaryMinus = 13,
};

// One select-list item or comparison operand.  An arithmetic expression is
// kept only as its outermost operator, which is all the translation looks at.
struct SqlOperand {
    enum class Kind { Column, Number, Expression };
    Kind kind = Kind::Column;
    SSC_RelSpec column;                  // Kind::Column
    std::string number;                  // Kind::Number: the text, with a leading '-' when negated
    SqlOperator op = SqlOperator::Equal; // Kind::Expression
};

// The value bound to one attribute of one correlation, or to a constant
// operand: a variable of the current select, or an integer constant.
struct Binding {
    bool isVariable = true;
    uint32_t variable = 0;
    TERM constant;
};

// Fresh names: the prefix followed by a counter.
struct NameSpace {
    std::string prefix;
    uint32_t counter = 0;

    std::string get() { return prefix + std::to_string(counter++); }
};

class SqlTranslation {
public:
    // The first query of the file goes to the printed result.  The rules go
    // into the reading's program, its errors into the reading.
    SqlTranslation(SqlProgramRecord& record, ReadingContext& reading);

    ReadingContext& reading() { return readingContext; }

    // DATALOG SCHEMA r(a, b): the columns of r, replacing an earlier list.
    // False (with the failure set) when a column name is repeated.
    bool declareSchema(const std::string& relation, const std::vector<std::string>& columns);

    // A view's name and optional column list, before its query: the view
    // receives the rules of the selects up to `endView`.  False (with the
    // failure set) when the name already belongs to a relation, a result or
    // a view of the run, or when a column name is repeated.
    bool beginView(const std::string& name, const std::vector<std::string>* columns);
    void endView();

    // After each query statement: the next one gets a result name of its own,
    // also apart from those of the other files of the run.
    void endQueryStatement();

    // One table reference of the current select (correlation = relation
    // without an alias).  False on a relation without a schema or view, and
    // on a correlation used twice.
    bool registerCorrelation(const std::string& correlation, const std::string& relation);

    // The parts of the current select, as the parser reads them.
    void addSelectItem(SqlOperand item);
    void addComparison(SqlOperand left, int comparison, SqlOperand right);
    void noteDisjunction() { conditionHasOr = true; }

    // The current select is complete: translate it into one rule for the
    // target on top of the stack, then start afresh.
    bool translateSelect();

    // Refuses a construct the translation cannot express.
    bool refuse(const std::string& construct);

    const SqlOutcome& failure() const { return outcome; }

private:
    // A select-list item once processed: a variable or a constant.
    using HeadItem = Binding;

    bool fail(int status, const std::string& message);
    bool checkColumnsDistinct(const std::string& kind, const std::string& name,
                              const std::vector<std::string>& columns);
    void storeSchema(const std::string& relation, const std::vector<std::string>& columns);
    std::string lineNote(const char* lead) const;

    bool resolveAttribute(const std::string& attribute, std::string& correlation);
    bool checkColumn(const std::string& correlation, const std::string& attribute);
    bool process(const SqlOperand& item);
    bool operandBinding(const SqlOperand& operand, Binding& binding);
    bool translateCondition();
    bool unifyBindings(const Binding& left, const Binding& right);
    bool numberBinding(const std::string& text, Binding& binding);
    Binding findOrCreateBinding(const std::string& correlation, const std::string& attribute);
    uint32_t newVariable();
    uint32_t representative(uint32_t variable);
    TERM valueOf(const Binding& binding);
    bool emitSqlRule(const std::string& target);
    bool checkArity(const std::string& predicate, std::size_t arity);
    void resetSelect();

    SqlProgramRecord& record;
    ReadingContext& readingContext;
    SqlOutcome outcome;

    // For the whole file.
    std::vector<std::string> sqlTargetStack;
    std::unordered_map<std::string, std::vector<std::string>> sqlSchemas;
    // Column name -> the relations that declare it, in declaration order.
    std::unordered_map<std::string, std::vector<std::string>> sqlAttributeIndex;
    std::unordered_set<std::string> views;

    // For the current select.
    std::vector<SqlOperand> selectItems;
    struct Comparison {
        SqlOperand left, right;
    };
    std::vector<Comparison> comparisons;
    bool conditionHasOr = false;
    std::map<std::string, std::string> sqlCorrelations; // correlation -> relation
    std::unordered_map<std::string, std::vector<std::string>> sqlRelationCorrelations; // FROM order
    std::map<std::string, std::map<std::string, uint32_t>> sqlBindings;                // -> variable
    std::vector<HeadItem> sqlHeadBindings;
    NameSpace sqlVariables{"X"};
    // Union-find over the select's variables: unified variables share a
    // representative, which may carry a constant.
    std::vector<uint32_t> parent;
    std::vector<TERM> constantOf;
};
