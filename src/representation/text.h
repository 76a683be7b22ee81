// The text form of atoms, literals, rules, constraints, weak constraints and
// atom sets: what every printed program, answer set and dump is made of.
//
//   atom               p(a,f(X),[1,2])  (a propositional atom prints its name alone)
//   aggregate atom     0 <= #count{_0 : p(_0)} <= 2, or with a ground set
//                      0 <= #count{<a:p(a)>,<b:p(b)>} <= 2
//   literal            not p(a)
//   rule               a v b :- c, not d.     fact: a.
//   constraint         :- p, not q.
//   weak constraint    :~ b. [1:2]            (weight stored times 1000)
// Lists of rules and constraints put the separator between items, none
// after the last.  Nothing here writes a line end unless it is the
// separator.
//
// The operator<< forms print with the default output settings; the
// printers that take an OutputSettings follow it: under `satlike` the
// atoms of the flat ground clauses print as their index (aggregate atoms in
// full), and the listings of a non-ground program use its variable prefix.
#ifndef OSTREL_REPRESENTATION_TEXT_H
#define OSTREL_REPRESENTATION_TEXT_H

#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "representation/aggregate.h"
#include "representation/atom.h"
#include "representation/atomset.h"
#include "representation/gatom.h"
#include "representation/ground_clauses.h"
#include "representation/output_settings.h"
#include "representation/rule.h"

// operator<< for ATOM is declared in atom.h and GATOM in gatom.h.

std::ostream& operator<<(std::ostream& out, const TLITERAL<ATOM>& literal);
std::ostream& operator<<(std::ostream& out, const TLITERAL<GATOM>& literal);
std::ostream& operator<<(std::ostream& out,
                         const TCONJUNCTION<TLITERAL<ATOM>>& body); // literals joined by ", "
std::ostream& operator<<(std::ostream& out, const TCONJUNCTION<TLITERAL<GATOM>>& body);
std::ostream& operator<<(std::ostream& out, const TRULE<ATOM, TLITERAL<ATOM>>& rule);
std::ostream& operator<<(std::ostream& out, const TRULE<GATOM, TLITERAL<GATOM>>& rule);
std::ostream& operator<<(std::ostream& out, const TCONSTRAINT<TLITERAL<ATOM>>& constraint);
std::ostream& operator<<(std::ostream& out, const TCONSTRAINT<TLITERAL<GATOM>>& constraint);
std::ostream& operator<<(std::ostream& out, const TWEAKCONSTRAINT<TLITERAL<ATOM>>& constraint);
std::ostream& operator<<(std::ostream& out, const TWEAKCONSTRAINT<TLITERAL<GATOM>>& constraint);

// A ground atom in a ground clause or graph: its index under satlike
// (unless it is an aggregate atom), else its atom.
std::ostream& printGroundAtom(std::ostream& out, GATOM atom, const OutputSettings& settings);

// Items with the separator between consecutive ones (none after the last).
void print_list(std::ostream& out, const std::vector<TWEAKCONSTRAINT<TLITERAL<ATOM>>>& list,
                const char* separator);
void print_list(std::ostream& out, const std::vector<TWEAKCONSTRAINT<TLITERAL<GATOM>>>& list,
                const char* separator);
void print_list(std::ostream& out, const TLITERAL<GATOM>* first, const TLITERAL<GATOM>* last,
                const char* separator);
// The rules, constraints and weak constraints of a program with the
// settings' variable prefix.
void print_list(std::ostream& out, const RULES& rules, const char* separator, const OutputSettings& settings);
void print_list(std::ostream& out, const CONSTRAINTS& constraints, const char* separator,
                const OutputSettings& settings);
void print_list(std::ostream& out, const WEAKCONSTRAINTS& weakConstraints, const char* separator,
                const OutputSettings& settings);
// The flat ground clauses, in the same text as their object form, under
// the settings' satlike.
void print_list(std::ostream& out, const GroundRuleList& rules, const char* separator,
                const OutputSettings& settings);
void print_list(std::ostream& out, const GroundClauseList& constraints, const char* separator,
                const OutputSettings& settings);
void print_list(std::ostream& out, const GroundWeakConstraintList& weakConstraints, const char* separator,
                const OutputSettings& settings);

template <class Iterator>
void print_list(std::ostream& out, Iterator first, Iterator last, const char* separator)
{
    for (Iterator it = first; it != last; ++it) {
        if (it != first)
            out << separator;
        out << *it;
    }
}

template <class T>
void print_list(std::ostream& out, const std::vector<T>& list, const char* separator)
{
    print_list(out, list.begin(), list.end(), separator);
}

#endif
