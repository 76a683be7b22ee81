// A small reader of rules for the tests, so that fixtures read as programs:
//     rules("p(X) :- q(X,Y), not r(X).  a v b :- c.")
// Variables start with a capital letter and are numbered per rule in order of
// first appearance.  Head atoms get TYPE IDB, body atoms keep the TYPE they
// have (UNKNOWN for a predicate nothing defines), as after parsing.  Built-ins
// are written in prefix form with their own names: #succ(X,Y), <(X,Y).
// An aggregate is written #count{X : q(X)} (guards 0 and 1000); no lists.
#pragma once

#include "../support/ground_objects.h"
#include "representation/aggregate.h"
#include "representation/builtin.h"
#include "representation/ground_clauses.h"
#include "representation/rule.h"

#include <cctype>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace program_text {

// A recursive descent reader with one position that only moves forward. Each statement() call
// consumes one statement up to and including its full stop, so callers loop until atEnd().
class Reader {
public:
    explicit Reader(std::string text) : text_(std::move(text)) {}

    bool atEnd()
    {
        // Skipping blanks first keeps trailing white space from being taken for the start of
        // another statement.
        skipBlanks();
        return pos_ >= text_.size();
    }

    // One statement: a rule, or a constraint (empty head) when it starts with ":-".
    void statement(TDISJUNCTION<ATOM>& head, TCONJUNCTION<TLITERAL<ATOM>>& body, bool& hasBody)
    {
        // Variables belong to one statement, so numbering starts again: X is _0 in "p(X)." and the
        // first variable of the next rule is _0 too.
        variables_.clear();
        hasBody = false;
        if (!peek(":-")) {
            // Read head atoms first without types, since a head predicate is
            // given its type only after the whole statement is known.
            do
                head.push_back(atom(PREDICATE_NAMES::IDB));
            while (accept("v"));
        }
        // A fact such as "a." skips this block and leaves hasBody false, which lets callers tell
        // it from a rule with a body.
        if (accept(":-")) {
            hasBody = true;
            do {
                // "not" has to be tried before the atom, or name() would read it as a predicate.
                bool const negated = accept("not");
                body.add(TLITERAL<ATOM>(atom(PREDICATE_NAMES::UNKNOWN), negated));
            } while (accept(","));
        }
        expect(".");
    }

private:
    void skipBlanks()
    {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_])))
            ++pos_;
    }
    bool peek(std::string const& token)
    {
        skipBlanks();
        // compare() cuts the range at the end of the text, so a token longer than what is left
        // simply does not match. It would throw only if pos_ passed the end, which no step here
        // allows.
        return text_.compare(pos_, token.size(), token) == 0;
    }
    // Consumes the token only on a full match. After a failure the position has moved over blanks
    // at most, so the caller can try another token.
    bool accept(std::string const& token)
    {
        if (!peek(token))
            return false;
        // Keywords must not run into a name.
        std::size_t const end = pos_ + token.size();
        // In "vp(X)" the "v" is followed by a letter and is refused, leaving the whole name to be
        // read. Tokens like ":-" do not start with a letter and skip this test.
        if (std::isalpha(static_cast<unsigned char>(token[0])) && end < text_.size() &&
            (std::isalnum(static_cast<unsigned char>(text_[end])) || text_[end] == '_'))
            return false;
        pos_ = end;
        return true;
    }
    void expect(std::string const& token)
    {
        if (!accept(token))
            throw std::runtime_error("expected '" + token + "' at: " + text_.substr(pos_));
    }
    // The cast is needed because isalnum is undefined for negative char values.
    static bool isNameChar(char c)
    {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '#' || c == '-';
    }
    std::string name()
    {
        skipBlanks();
        std::size_t const start = pos_;
        // A name is a run of either symbols or name characters, never both, so "<(X,Y)" yields "<"
        // and stops at the bracket, while "==" stays one name.
        static std::string const symbols = "<>=!+*";
        if (pos_ < text_.size() && symbols.find(text_[pos_]) != std::string::npos) {
            while (pos_ < text_.size() && symbols.find(text_[pos_]) != std::string::npos)
                ++pos_;
        } else {
            while (pos_ < text_.size() && isNameChar(text_[pos_]))
                ++pos_;
        }
        // Refusing an empty run lets term() look at text[0] without a check of its own.
        if (start == pos_)
            throw std::runtime_error("expected a name at: " + text_.substr(pos_));
        return text_.substr(start, pos_ - start);
    }
    // The first character decides: a digit gives an integer, a capital a variable, and anything
    // else a function if "(" follows or a constant if not.
    TERM term()
    {
        std::string const text = name();
        if (std::isdigit(static_cast<unsigned char>(text[0])))
            return TERM::integer(std::stoi(text));
        if (std::isupper(static_cast<unsigned char>(text[0]))) {
            auto const found = variables_.find(text);
            if (found != variables_.end())
                return found->second;
            // The index is the map's size before the insertion, so in "p(X) :- q(X,Y)" X gets 0,
            // its second use finds that entry, and Y gets 1.
            TERM const variable = TERM::variable(static_cast<uint32_t>(variables_.size()));
            variables_.emplace(text, variable);
            return variable;
        }
        if (accept("(")) {
            std::vector<TERM> arguments;
            do
                arguments.push_back(term());
            while (accept(","));
            expect(")");
            return TERM::function(text, arguments);
        }
        return TERM::constant(text);
    }
    // Entered after atom() has consumed the keyword and the "{". Variables inside the braces share
    // the numbering of the surrounding rule, and exactly one positive atom may follow the colon.
    ATOM aggregate(std::string const& keyword)
    {
        AGGREGATEPRED record;
        record.kind = keyword == "#count" ? 2
                      : keyword == "#max" ? 3
                      : keyword == "#min" ? 4
                      : keyword == "#sum" ? 5
                                          : 6;
        do
            record.variables.push_back(term());
        while (accept(","));
        expect(":");
        record.conjunction.add(TLITERAL<ATOM>(atom(PREDICATE_NAMES::UNKNOWN), false));
        expect("}");
        AGGREGATEATOM payload;
        payload.function.reset(newAggregateFunction(record));
        payload.lowerGuard = TERM::integer(0);
        payload.upperGuard = TERM::integer(1000);
        ATOM result(keyword, nullptr, PREDICATE_NAMES::AGGREGATE);
        result.setAggregate(&payload);
        return result;
    }

    // The given type applies to ordinary predicates only, since aggregates and built-ins set their
    // own.
    ATOM atom(PREDICATE_NAMES::TYPE type)
    {
        std::string const predicate = name();
        if (accept("{"))
            return aggregate(predicate);
        std::vector<TERM> arguments;
        if (accept("(")) {
            do
                arguments.push_back(term());
            while (accept(","));
            expect(")");
        }
        // newBuiltin gives null for a name that is no built-in, and reading then falls through to
        // the ordinary atom. Registration needs the predicate, so the atom is built first.
        if (BUILTIN_TYPE* builtin = newBuiltin(predicate)) {
            ATOM atom(predicate, &arguments, PREDICATE_NAMES::BUILTIN);
            registerBuiltin(atom.getPredicate(), builtin);
            return atom;
        }
        return ATOM(predicate, arguments.empty() ? nullptr : &arguments, type);
    }

    std::string text_;
    std::size_t pos_ = 0;
    std::map<std::string, TERM> variables_;
};

inline std::vector<TRULE<ATOM, TLITERAL<ATOM>>> rules(std::string const& text)
{
    std::vector<TRULE<ATOM, TLITERAL<ATOM>>> out;
    Reader reader(text);
    while (!reader.atEnd()) {
        TDISJUNCTION<ATOM> head;
        TCONJUNCTION<TLITERAL<ATOM>> body;
        bool hasBody;
        reader.statement(head, body, hasBody);
        // A fact gets a null body instead of an empty one, and toText relies on this to leave out
        // ":-".
        out.emplace_back(&head, hasBody ? &body : nullptr);
    }
    return out;
}

inline std::vector<TCONSTRAINT<TLITERAL<ATOM>>> constraints(std::string const& text)
{
    std::vector<TCONSTRAINT<TLITERAL<ATOM>>> out;
    Reader reader(text);
    while (!reader.atEnd()) {
        TDISJUNCTION<ATOM> head;
        TCONJUNCTION<TLITERAL<ATOM>> body;
        bool hasBody;
        reader.statement(head, body, hasBody);
        // Only the body is kept, so the text should hold constraints alone: "a :- b." would come
        // out as ":- b."
        out.emplace_back(body);
    }
    return out;
}

// The ground form of variable-free rules: every atom interned as a GATOM.
inline std::vector<TRULE<GATOM, TLITERAL<GATOM>>> groundRules(std::string const& text)
{
    std::vector<TRULE<GATOM, TLITERAL<GATOM>>> out;
    // The temporary vector from rules() lives until the loop ends, so the references into it stay
    // valid.
    for (auto const& rule : rules(text)) {
        TDISJUNCTION<GATOM> head;
        for (ATOM const& atom : *rule.head)
            head.push_back(GATOM(atom));
        TCONJUNCTION<TLITERAL<GATOM>> body;
        // The body is null for facts and must be tested, while rules() passes a head for every
        // rule, even an empty one.
        if (rule.body)
            for (auto const& literal : *rule.body)
                body.add(TLITERAL<GATOM>(GATOM(literal.getAtom()), literal.isNegative()));
        out.emplace_back(&head, rule.body ? &body : nullptr);
    }
    return out;
}

// The flat form of ground rule objects, as the grounder hands rules over.
using ::flatRules;

} // namespace program_text

#include <sstream>

namespace program_text {

// Variables appear under their numbers, not their source names: "p(X) :- q(X,Y)." is printed as
// "p(_0) :- q(_0,_1)."
template <class A, class L>
std::string toText(TRULE<A, L> const& rule)
{
    std::ostringstream out;
    bool first = true;
    if (rule.head)
        for (A const& atom : *rule.head) {
            out << (first ? "" : " v ") << atom;
            first = false;
        }
    if (rule.body) {
        out << " :- ";
        first = true;
        for (auto const& literal : *rule.body) {
            out << (first ? "" : ", ") << (literal.isNegative() ? "not " : "") << literal.getAtom();
            first = false;
        }
    }
    out << ".";
    return out.str();
}

template <class L>
std::string toText(TCONSTRAINT<L> const& constraint)
{
    std::ostringstream out;
    out << ":- ";
    bool first = true;
    for (auto const& literal : constraint.getBody()) {
        out << (first ? "" : ", ") << (literal.isNegative() ? "not " : "") << literal.getAtom();
        first = false;
    }
    out << ".";
    return out.str();
}

// Keeps the order of the items, so a test that compares the result with a list of texts also
// checks the order of the rules.
template <class T>
std::vector<std::string> toTexts(std::vector<T> const& items)
{
    std::vector<std::string> out;
    for (T const& item : items)
        out.push_back(toText(item));
    return out;
}

} // namespace program_text
