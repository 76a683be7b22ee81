/*
 * Builds terms and atoms for the parser's actions and checks what those actions pass in. The
 * reading context holds the variable numbering and takes the error reports, while the program
 * holds the objects and the strongly negated predicates. After a failed check is reported the code
 * carries on, so the caller still gets a guard or a list back. Object names are first resolved to
 * indexes, and the walk over overridden atoms then follows such indexes up through the parents.
 */
#include "language/term_actions.h"

#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "language/parse_error.h"
#include "language/reading_context.h"
#include "language/term_helpers.h"

TERM identifier_term(ReadingContext& reading, const char* text)
{
    if (text[0] >= 'A' && text[0] <= 'Z') {
        // try_emplace leaves an existing entry alone, so a repeated name gets its first number
        // back. With ruleVariableCount at 2, a new Z gets 2 and raises the count to 3; the next Z
        // finds 2 again.
        auto [position, inserted] = reading.variableIndexByName.try_emplace(text, reading.ruleVariableCount);
        if (inserted)
            ++reading.ruleVariableCount;
        return TERM::variable(position->second);
    }
    return TERM::constant(text);
}

ATOM* make_negated_atom(Program& program, const char* name, const std::vector<TERM>* arguments)
{
    std::string negatedName = name[0] == '-' ? std::string(name) : "-" + std::string(name);
    ATOM* atom = new ATOM(negatedName.c_str(), arguments, PREDICATE_NAMES::UNKNOWN);
    program.stronglyNegatedPredicates.insert(atom->getPredicate());
    return atom;
}

ATOM* make_builtin_atom(BUILTIN_TYPE* builtin, const std::vector<TERM>* arguments)
{
    // The name is read before registration, because registerBuiltin may delete the object;
    // `builtin` must not be used after that call.
    ATOM* atom = new ATOM(builtin->getName(), arguments, PREDICATE_NAMES::BUILTIN);
    registerBuiltin(atom->getPredicate(), builtin);
    return atom;
}

AGGREGATE_GUARD check_aggregate_guards(ReadingContext& reading, const TERM& guard, bool inclusive, bool lower)
{
    const char* failure = nullptr;
    if (!guard.isVariable() && !guard.isInteger()) {
        failure = "A guard should be a number or a variable";
    } else if (guard.isInteger()) {
        int value = guard.getInteger();
        if (lower) {
            if (value < 0)
                failure = "Lower guard should be greater-or-equal than 0";
            else if (!inclusive && value == 2147483647)
                failure = "Lower guard should be less than MAXINT";
        } else {
            if (value < 0)
                failure = "Upper guard should be greater-or-equal than 0";
            else if (!inclusive && value == 0)
                failure = "Upper guard should be greater than 0";
        }
    }
    if (failure) {
        reading.error(failure);
        return {TERM::constant("#invalid_guard#"), true};
    }
    // A strict variable guard stays strict, since its value is known only once the aggregate is
    // instantiated.
    if (guard.isVariable() || inclusive)
        return {guard, inclusive};
    int value = guard.getInteger();
    // A strict "above 3" becomes "at least 4" and a strict "below 3" becomes "at most 2". The
    // range checks above keep this step from overflowing or giving -1.
    return {TERM::integer(lower ? value + 1 : value - 1), true};
}

void check_list_builtin_argument(ReadingContext& reading, const TERM& last, const char* builtinName)
{
    if (last.isComplex() && !last.isGround())
        reading.error(std::string("The last argument of ") + builtinName +
                      " must be either a constant or a variable");
}

void check_constant_name(ReadingContext& reading, const char* name)
{
    size_t length = std::strlen(name);
    if (name[0] >= 'A' && name[0] <= 'Z')
        reading.error("a constant name cannot start with a capital letter");
    // The length test keeps a lone quote from counting as a quoted string, and keeps name[length -
    // 1] inside the text for an empty name.
    if (length >= 2 && name[0] == '"' && name[length - 1] == '"')
        reading.error("a constant name cannot be a quoted string");
    if (constantNames.find(name).second)
        reading.error(std::string("constant term '") + name + "' already used");
}

void report_constant_redefinition(ReadingContext& reading, const char* name)
{
    reading.error(std::string("cannot redefine named constant '") + name + "'");
}

std::vector<unsigned>& resolve_object_ids(ReadingContext& reading, std::vector<unsigned>& list,
                                          const char* name)
{
    // A name absent from the constant table cannot name an object, so the search is skipped and
    // the error below is reported.
    if (constantNames.find(name).second) {
        const std::vector<OID>& objects = reading.program.objects;
        for (size_t i = 0; i < objects.size(); ++i) {
            if (std::strcmp(objects[i].identifier.getConstantName(), name) == 0) {
                list.push_back(unsigned(i));
                return list;
            }
        }
    }
    reading.error("Undefined object identifier");
    return list;
}

// The walk goes down each parent list in order and stops that list at the
// first object whose set already holds the atom.  An ancestor met a second
// time (a diamond: o : a, b with a : c and b : c) is not walked again: its
// first walk left every set it could reach as a second walk would leave it,
// so only the stop test is repeated.  The walk keeps its own stack, since
// inheritance may be arbitrarily deep.
void record_overridden_atom(Program& program, const ATOM& atom, const std::vector<unsigned>* list)
{
    if (!list)
        return;
    struct Position {
        const std::vector<unsigned>* list;
        std::size_t next;
    };
    std::vector<Position> stack{{list, 0}};
    std::unordered_set<unsigned> entered;
    while (!stack.empty()) {
        Position& top = stack.back();
        if (top.next == top.list->size()) {
            stack.pop_back();
            continue;
        }
        // The position moves on before anything is pushed: push_back may reallocate the stack and
        // leave `top` dangling, so `top` is not used after it.
        const unsigned index = (*top.list)[top.next++];
        OID& object = program.objects[index];
        if (!object.overridden) // the default object is no one's parent
            continue;
        if (object.overridden->count(atom)) {
            stack.pop_back();
            continue;
        }
        if (!entered.insert(index).second)
            continue;
        bool found = false;
        if (object.facts && object.facts->contains(atom))
            found = true;
        for (size_t r = 0; !found && r < object.rules->size(); ++r) {
            const RULE& rule = (*object.rules)[r];
            if (!rule.head)
                continue;
            for (const ATOM& headAtom : rule.getHead())
                if (compare(headAtom, atom) == 0) {
                    found = true;
                    break;
                }
        }
        if (found)
            object.overridden->insert(atom);
        // The parents are walked whether or not this object held the atom, so an ancestor can be
        // marked through an object that does not mention it.
        if (object.parents)
            stack.push_back({object.parents.get(), 0});
    }
}

// Variables 7, 3, 7 passed with one record append _0_1_0, so names built from terms that differ
// only in variable numbering agree. The calls for one name must share a record, and the next name
// needs a fresh one. A complex term is coded by its index alone; variables inside it are not
// renumbered.
void aux_variable_name(const TERM& term, std::string& buffer, AUX_RENUMBERING& record)
{
    if (term.isVariable()) {
        auto [position, inserted] =
            record.numberOf.try_emplace(std::to_string(term.getVariable()), record.next);
        if (inserted)
            ++record.next;
        buffer += '_';
        buffer += std::to_string(position->second);
    } else if (term.isConstant()) {
        buffer += '$';
        buffer += std::to_string(term.getIndex());
    } else if (term.isInteger()) {
        buffer += '#';
        buffer += std::to_string(term.getInteger());
    } else if (term.isComplex()) {
        buffer += '&';
        buffer += std::to_string(term.getIndex());
    }
}
