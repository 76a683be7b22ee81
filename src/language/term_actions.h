// Parser operations that turn identifiers into terms, build strongly negated
// and built-in atoms, check aggregate guards, list built-in arguments and
// named-constant names, resolve object names, record overridden atoms of
// objects, and write the codes of terms in auxiliary predicate names.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "language/parser_types.h"
#include "language/reading_context.h"

// A variable when the text begins with a capital letter A-Z (numbered within
// the statement being read), else a symbolic constant (quoted strings keep
// their quotes).  The text is not taken over.
TERM identifier_term(ReadingContext& reading, const char* text);

// An atom of the strongly negated predicate "-NAME" (NAME when it already
// begins with "-"), type 0; records the predicate as strongly negated in the
// program.
ATOM* make_negated_atom(Program& program, const char* name, const std::vector<TERM>* arguments);

// An atom of the built-in's predicate (type 3) over a copy of the arguments.
// The object is registered for the predicate when it is the first of its
// kind, else deleted.
ATOM* make_builtin_atom(BUILTIN_TYPE* builtin, const std::vector<TERM>* arguments);

// A checked aggregate guard: an integer guard comes back inclusive (a strict
// lower L as L+1, a strict upper U as U-1); a guard that fails a check comes
// back as the constant "#invalid_guard#", inclusive.  An upper guard that
// is not written is not `written`: the aggregate gets none.
struct AGGREGATE_GUARD {
    TERM term;
    bool inclusive;
    bool written = true;
};
AGGREGATE_GUARD check_aggregate_guards(ReadingContext& reading, const TERM& guard, bool inclusive,
                                       bool lower);

// The last argument of a list built-in must be a constant, a variable or a
// ground term.
void check_list_builtin_argument(ReadingContext& reading, const TERM& last, const char* builtinName);

void check_constant_name(ReadingContext& reading, const char* name);
void report_constant_redefinition(ReadingContext& reading, const char* name);

// Appends the index of the first object of the reading's program named NAME
// to the list, or reports "Undefined object identifier".
std::vector<unsigned>& resolve_object_ids(ReadingContext& reading, std::vector<unsigned>& list,
                                          const char* name);

// Puts the atom into the overridden-atom set of every object of the list (and
// of their ancestors) that has it as a fact or rule head.
void record_overridden_atom(Program& program, const ATOM& atom, const std::vector<unsigned>* list);

// Renumbering of variables within one auxiliary predicate name.
struct AUX_RENUMBERING {
    int next = 0;
    std::map<std::string, int> numberOf;
};

// Appends the code of a term for auxiliary predicate names: "_N" for a
// variable (renumbered from 0 in order of appearance), "$I" for a constant,
// "#V" for an integer, "&I" for a function or list term.
void aux_variable_name(const TERM& term, std::string& buffer, AUX_RENUMBERING& record);
