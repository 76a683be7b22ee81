// Magic Sets: specialising the program to the query of a brave or cautious
// run, so that grounding only produces what the query can depend on.
//
// The rewriting is split over three files: magic_adornment.cpp (which
// arguments of each literal are bound, in which order bindings pass through a
// body), magic_rules.cpp (the magic rules and the modified rules of one
// adorned rule) and magic_rewriting.cpp (the whole rewriting from the query to
// the final program).  magic_sets_step.h decides whether it applies at all.
#pragma once

#include "representation/dialect.h"
#include "representation/rule.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// The options the rewriting reads.
struct MagicSetsSettings {
    // "-OODMS", "-OMS": an adorned predicate first met in a disjunctive rule
    // skips that occurrence, modified rules another head atom already made
    // are left out, and new rules are tested for subsumption.
    bool optimised = false;
    // "-ODMS+": the final subsumption pass alone.
    bool finalReduction = false;
    // Any Magic Sets option given explicitly: a non-ground query is rewritten
    // even when no literal of it passes a binding.
    bool requested = false;
    // The earlier dialect also passes bindings through an equality, an
    // addition or a multiplication (magic_adornment.cpp).
    ostrel::Dialect dialect = ostrel::Dialect::Current;
};

class MagicSets {
public:
    using RULE_T = TRULE<ATOM, TLITERAL<ATOM>>;
    using LITERAL_T = TLITERAL<ATOM>;
    using CONJUNCTION_T = TCONJUNCTION<LITERAL_T>;

    // Where the literals being adorned come from.
    enum class AG_TYPE : int32_t {
        QUERY = 0,       // the query conjunction, or the "#query" rule
        SINGLE_HEAD = 1, // a rule with one head atom
        DISJUNCTIVE = 2, // a rule with two or more head atoms
    };

    // Which defining rules of a work-list entry are still to be adorned.
    enum class TARGET : int32_t {
        ALL = 1,            // every defining rule at every head atom
        ALL_BUT_SOURCE = 2, // all but the occurrence the predicate came from
        SOURCE_ONLY = 3,    // only that occurrence
    };

    // The generator of an occurrence: a position in `rules`, or the query
    // conjunction of a ground query.  `rules` does not change while the work
    // list is processed, so positions identify rules.
    struct ADORNMENT_GENERATOR {
        static constexpr std::size_t QUERY_CONJUNCTION = SIZE_MAX;
        std::size_t rule = QUERY_CONJUNCTION;
        friend bool operator==(ADORNMENT_GENERATOR a, ADORNMENT_GENERATOR b) { return a.rule == b.rule; }
    };

    // Where an adorned predicate was first met.
    struct SOURCE {
        AG_TYPE agType = AG_TYPE::QUERY;
        ADORNMENT_GENERATOR generator;
        uint64_t position = 0; // 1-based: head atoms first, then body literals
        bool sourceCovered = false;
    };

    // An adorned rule: one head atom and the body in the order the bindings
    // pass through it (negative literals may come before positive ones).
    struct ADORNED_RULE {
        TDISJUNCTION<ATOM> head;
        std::vector<LITERAL_T> body;
        bool hasBody = false;
    };

    // Moves the facts of `rules` to its front and lists the defining rules of
    // every predicate.  `rules` must not be empty.
    MagicSets(std::vector<RULE_T>& rules, CONJUNCTION_T const* query, bool queryIsGround,
              MagicSetsSettings const& settings);

    // The whole rewriting (magic_rewriting.cpp): replaces every rule after
    // the facts by the modified rules, the magic rules, the seeds and, for a
    // non-ground query, the query rule.  Leaves the rules as they are when
    // the query gives nothing to rewrite (then the result is false).
    bool rewrite(bool queryIsGround);

    // ---- Names (magic_adornment.cpp) ----
    static bool carriesAdornment(std::string const& name);
    static std::string getAdornment(std::string const& name);
    static std::string getUnadornedName(std::string const& name);

    // ---- Adornment (magic_adornment.cpp) ----
    bool hasBoundTerms(ATOM const& atom, std::set<uint32_t> const& bound) const;
    uint64_t getLiteralPosition(LITERAL_T const& literal, ADORNMENT_GENERATOR generator, AG_TYPE kind) const;
    void insertPredicate(LITERAL_T const& literal, uint64_t position, AG_TYPE kind,
                         ADORNMENT_GENERATOR generator);
    void adornAndAddLiteralToBody(LITERAL_T const& literal, std::vector<LITERAL_T>& body, AG_TYPE kind,
                                  ADORNMENT_GENERATOR generator, std::set<uint32_t> const& bound);
    ADORNED_RULE adornRule(RULE_T const& rule, std::string const& adornedHead, AG_TYPE kind,
                           ADORNMENT_GENERATOR generator);

    // ---- Magic and modified rules (magic_rules.cpp) ----
    ATOM magic(ATOM const& atom);
    static RULE_T shiftHead(ATOM const& headAtom, RULE_T const& rule);
    std::vector<RULE_T> generate(ADORNED_RULE const& adorned);
    RULE_T modify(ADORNED_RULE& adorned, TDISJUNCTION<ATOM> const& originalHead, ATOM const& shiftedFor);
    bool redundancy(TDISJUNCTION<ATOM> const& originalHead, ATOM const& shiftedFor,
                    std::string const& adornedName);

    // ---- The query and the final program (magic_rewriting.cpp) ----
    bool rewriteQuery(bool queryIsGround, ADORNED_RULE& queryRule, std::vector<RULE_T>& seeds);
    std::vector<RULE_T> stripOffAdornments() const;

    std::vector<RULE_T>& rules;
    std::size_t factCount = 0;
    CONJUNCTION_T const* queryConjunction;
    bool queryIsGround;
    MagicSetsSettings settings;
    std::vector<std::pair<std::string, TARGET>> workList;
    std::set<std::string> magicPredicates;
    std::unordered_map<uint32_t, SOURCE> sources; // by predicate index
    std::unordered_map<std::string, std::vector<std::size_t>> definingRules;

private:
    RULE_T const* generatorRule(ADORNMENT_GENERATOR generator) const
    {
        return generator.rule == ADORNMENT_GENERATOR::QUERY_CONJUNCTION ? nullptr : &rules[generator.rule];
    }
    std::pair<std::string, TARGET>* findInWorkList(std::string const& name);
    void processOccurrence(std::string const& adornedName, RULE_T const& shifted, AG_TYPE kind,
                           ADORNMENT_GENERATOR generator, ATOM const& headAtom,
                           std::vector<RULE_T>& magicRules, std::vector<RULE_T>& modifiedRules);
};

// With "--print-magic": gives every magic predicate made by the rewriting a
// printable name, "#" replaced by "_" (magic#p#bf prints as magic_p_bf).
void renameInternalPredicates(MagicSets const& magicSets);
