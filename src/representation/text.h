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
// after the last.  Under `satlike` ground atoms in ground rules, constraints,
// weak constraints and literal lists print as their index (aggregate atoms
// in full).  Nothing here writes a line end unless it is the separator.
//
// The settings the printers read are set by the driver's option handling.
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
#include "representation/rule.h"

extern bool satlike;     // -satlike: ground atoms print as their index
extern bool objectsUsed; // objects other than "#defaultobject" exist
// The names given to -filter= and -pfilter= (byte-ordered).
extern std::set<std::string, std::less<>> filterPredicates;
extern std::set<std::string, std::less<>> pfilterPredicates;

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

// A ground atom in a ground clause or literal list: its index under
// satlike (unless it is an aggregate atom), else its atom.
std::ostream& printGroundAtom(std::ostream& out, GATOM atom);

// Items with the separator between consecutive ones (none after the last).
void print_list(std::ostream& out, const std::vector<TWEAKCONSTRAINT<TLITERAL<ATOM>>>& list,
                const char* separator);
void print_list(std::ostream& out, const std::vector<TWEAKCONSTRAINT<TLITERAL<GATOM>>>& list,
                const char* separator);
void print_list(std::ostream& out, const TLITERAL<GATOM>* first, const TLITERAL<GATOM>* last,
                const char* separator);
// The flat ground clauses, in the same text as their object form.
void print_list(std::ostream& out, const GroundRuleList& rules, const char* separator);
void print_list(std::ostream& out, const GroundClauseList& constraints, const char* separator);
void print_list(std::ostream& out, const GroundWeakConstraintList& weakConstraints, const char* separator);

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
