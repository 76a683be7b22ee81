// Objects and inheritance.
//
// A more specific object overrides its ancestors: when it derives a literal,
// an ancestor's conclusion of the complementary literal (p against -p) is
// withdrawn.  For
//     bird { fly(X) :- animal(X). }
//     tweety : bird { -fly(X) :- animal(X). }
// only fly and -fly occur with both polarities; their atoms get the deriving
// object as a first argument, the ancestry becomes the fact
// __prec(tweety, bird), and the bird's rule, whose head tweety contradicts,
// is blocked where a descendant derives the complement:
//     __ovrfly(bird, X0) :- -fly(X1, X0), __prec(X1, bird).
//     __ovr0(bird, X) :- __ovrfly(bird, X).
//     fly(bird, X) :- animal(X), not __ovr0(bird, X).
//     -fly(tweety, X) :- animal(X).
// A positive body literal of such a predicate accepts any deriving object (a
// fresh variable in front); a negative one asks that no object derives it,
// through the projection __projfly(X0) :- fly(X1, X0).  Answer sets print
// the atoms without their object argument.
#include "rewriting/objects.h"

#include "representation/aggregate.h"

#include <ostream>
#include <string>

namespace {

using RULE_T = TRULE<ATOM, TLITERAL<ATOM>>;
using LITERAL_T = TLITERAL<ATOM>;
using BODY_T = TCONJUNCTION<LITERAL_T>;

std::string complementName(std::string const& name)
{
    return name.starts_with('-') ? name.substr(1) : "-" + name;
}

ATOM makeAtom(std::string const& name, std::vector<TERM> const& arguments, PREDICATE_NAMES::TYPE type)
{
    return ATOM(name, arguments.empty() ? nullptr : &arguments, type);
}

std::vector<TERM> variables(uint32_t from, uint32_t to)
{
    std::vector<TERM> terms;
    for (uint32_t v = from; v < to; ++v)
        terms.push_back(TERM::variable(v));
    return terms;
}

// Puts t in front of the atom's arguments; the predicate's arity grows once,
// with its first atom that gets the argument.
void addObjectArgument(ATOM& atom, TERM t)
{
    std::vector<TERM> arguments = atom.getArgumentVector();
    uint32_t const predicate = atom.getPredicate();
    if (arguments.size() == predicateNames.getArity(predicate))
        predicateNames.arities[predicate] += 1;
    arguments.insert(arguments.begin(), t);
    atom.setArguments(arguments);
}

// The arguments of the head atoms, each without its object identifier.
void collectHeadArguments(std::vector<TERM>& out, TDISJUNCTION<ATOM> const& head)
{
    for (ATOM const& atom : head) {
        auto const arguments = atom.getArguments();
        std::size_t const first = atom.hasArguments() && atom.occursComplementary() ? 1 : 0;
        for (std::size_t i = first; i < arguments.size(); ++i)
            out.push_back(arguments[i]);
    }
}

// 1 + the largest variable number of the body (inside function and list
// terms, and the variables of an aggregate), or 0 without variables.
uint32_t firstFreshVariable(BODY_T const& body)
{
    bool any = false;
    uint32_t largest = 0;
    auto note = [&](TERM term) {
        uint32_t value = 0;
        if (term.getMaxVar(value)) {
            largest = any ? std::max(largest, value) : value;
            any = true;
        }
    };
    for (LITERAL_T const& literal : body) {
        ATOM const& atom = literal.getAtom();
        for (TERM argument : atom.getArguments())
            note(argument);
        if (AGGREGATEATOM const* aggregate = atom.getAggregate())
            if (AGGREGATEFUNCTION const* function = aggregate->getFunction())
                for (TERM variable : function->variables)
                    note(variable);
    }
    return any ? largest + 1 : 0;
}

class ObjectRewriter {
public:
    ObjectRewriter(Program& program, std::ostream& messages)
        : program_(program), objects_(program.objects), rules_(program.inputRules),
          constraints_(program.inputConstraints), edb_(program.EDB), messages_(messages)
    {}

    void run()
    {
        for (unsigned o = 0; o < objects_.size(); ++o) {
            OID const& object = objects_[o];
            addPrecedenceFacts(o, object.identifier, object.parents.get());
            addOverrideRules(object);
            rewriteObjectFactsAndRules(object, program_.factsOf(o), program_.rulesOf(o));
        }
        for (CONSTRAINT& constraint : constraints_)
            rewriteObjectBody(constraint.getBody(), firstFreshVariable(constraint.getBody()));
    }

private:
    // "__prec"(o, a) for every ancestor a reached through the parents, in
    // the order of a depth-first walk of the parent lists.  Each ancestor is
    // entered once: in a diamond (o : a, b and a : c, b : c) the walk meets c
    // again under b, but all of c's ancestors already have their fact, so the
    // facts come in the order of a walk along every path, without the 2^depth
    // paths of a tower of diamonds.  The walk keeps its own stack, since
    // inheritance may be arbitrarily deep.
    void addPrecedenceFacts(unsigned objectIndex, TERM object, std::vector<unsigned> const* parents)
    {
        if (parents == nullptr)
            return;
        struct Position {
            std::vector<unsigned> const* parents;
            std::size_t next;
        };
        std::vector<Position> stack{{parents, 0}};
        while (!stack.empty()) {
            Position& top = stack.back();
            if (top.next == top.parents->size()) {
                stack.pop_back();
                continue;
            }
            unsigned const parent = (*top.parents)[top.next++];
            edb_.add(makeAtom("__prec", {object, objects_[parent].identifier}, PREDICATE_NAMES::EDB));
            if (enteredFor_[parent] == objectIndex + 1)
                continue;
            enteredFor_[parent] = objectIndex + 1;
            if (objects_[parent].parents != nullptr)
                stack.push_back({objects_[parent].parents.get(), 0});
        }
    }

    // __ovrp(O, X0, ..., Xn-1) :- -p(Xn, X0, ..., Xn-1), __prec(Xn, O).
    // for every atom p(...) of the object that a descendant contradicts.
    void addOverrideRules(OID const& object)
    {
        if (object.overridden == nullptr)
            return;
        for (ATOM const& atom : *object.overridden) {
            std::string const name = atom.getPredicateName();
            uint32_t const n = atom.getArity();
            std::vector<TERM> headArguments{object.identifier};
            for (TERM variable : variables(0, n))
                headArguments.push_back(variable);
            TDISJUNCTION<ATOM> head{makeAtom("__ovr" + name, headArguments, PREDICATE_NAMES::IDB)};
            std::string const complement = complementName(name);
            auto const [index, known] = predicateNames.find(complement);
            if (known && predicateNames.getArity(index) < n + 1)
                predicateNames.arities[index] = n + 1;
            std::vector<TERM> complementArguments{TERM::variable(n)};
            for (TERM variable : variables(0, n))
                complementArguments.push_back(variable);
            BODY_T body;
            body.add(LITERAL_T(makeAtom(complement, complementArguments, PREDICATE_NAMES::UNKNOWN), false));
            body.add(LITERAL_T(
                makeAtom("__prec", {TERM::variable(n), object.identifier}, PREDICATE_NAMES::UNKNOWN), false));
            rules_.emplace_back(&head, &body);
        }
    }

    // A positive literal of a predicate with both polarities accepts any
    // deriving object; a negative one becomes the projection of the
    // predicate without its object argument.
    void rewriteObjectBody(BODY_T& body, uint32_t fresh)
    {
        for (std::size_t i = 0; i < body.positiveCount(); ++i) {
            ATOM& atom = body[i].getAtom();
            if (atom.isAggregate() || !atom.occursComplementary())
                continue;
            addObjectArgument(atom, TERM::variable(fresh++));
        }
        for (std::size_t i = body.firstNegative(); i < body.size(); ++i) {
            ATOM& atom = body[i].getAtom();
            if (atom.isAggregate() || !atom.occursComplementary())
                continue;
            std::string const name = atom.getPredicateName();
            std::string const projection = "__proj" + name;
            uint32_t const n = atom.getArity();
            uint32_t const predicate = atom.getPredicate();
            if (!predicateNames.find(projection).second) {
                TDISJUNCTION<ATOM> head{makeAtom(projection, variables(0, n), PREDICATE_NAMES::IDB)};
                if (predicateNames.getArity(predicate) == n)
                    predicateNames.arities[predicate] += 1;
                std::vector<TERM> arguments{TERM::variable(n)};
                for (TERM variable : variables(0, n))
                    arguments.push_back(variable);
                BODY_T projectionBody;
                projectionBody.add(LITERAL_T(makeAtom(name, arguments, PREDICATE_NAMES::UNKNOWN), false));
                rules_.emplace_back(&head, &projectionBody);
            }
            uint32_t const arity = predicateNames.getArity(predicate);
            auto const [index, ok] =
                predicateNames.add(projection, arity == 0 ? 0 : arity - 1, predicateNames.getType(predicate));
            (void)ok;
            atom = ATOM::ofPredicate(index, atom.getArguments());
        }
    }

    void rewriteObjectRule(OID const& object, RULE_T& rule)
    {
        for (ATOM& atom : *rule.head)
            if (atom.occursComplementary())
                addObjectArgument(atom, object.identifier);
        // The body lives apart from the rule, so it stays where it is when
        // the rule vector grows.
        if (BODY_T* body = rule.body.get())
            rewriteObjectBody(*body, firstFreshVariable(*body));
    }

    void addBlockingLiteral(TERM object, RULE_T& rule, std::string const& name)
    {
        std::vector<TERM> arguments{object};
        collectHeadArguments(arguments, *rule.head);
        if (!rule.body)
            rule.body = std::make_unique<BODY_T>();
        rule.body->add(LITERAL_T(makeAtom(name, arguments, PREDICATE_NAMES::UNKNOWN), true));
    }

    void rewriteObjectFactsAndRules(OID const& object, VATOMSET& objectFacts, RULES& objectRules)
    {
        bool const isDefault = &objectFacts == &edb_;
        for (uint32_t p = 0; p < objectFacts.size(); ++p) {
            ATOMSET& facts = objectFacts.setOf(p);
            if (facts.empty())
                continue;
            std::vector<ATOM> kept;
            for (ATOM const& fact : facts) {
                if (object.overridden && object.overridden->count(fact)) {
                    messages_ << "An EDB fact (" << fact
                              << ") would have to be rewritten. Currently, we do not handle this "
                                 "automatically. Please rewrite your program, such that "
                              << fact << " belongs to the IDB.\n";
                    continue;
                }
                kept.push_back(fact);
            }
            for (ATOM& fact : kept)
                if (fact.occursComplementary())
                    addObjectArgument(fact, object.identifier);
            if (isDefault) {
                // The identifier goes in front of every fact of the set, so
                // the facts keep their order; the set is rebuilt all the same.
                facts.clear();
                for (ATOM& fact : kept)
                    facts.insert(std::move(fact));
            } else {
                for (ATOM& fact : kept)
                    edb_.add(std::move(fact));
            }
        }

        bool const ownRules = &objectRules == &rules_;
        std::size_t const count = objectRules.size();
        for (std::size_t r = 0; r < count; ++r) {
            bool overridable = object.overridden != nullptr;
            if (overridable)
                for (ATOM const& atom : *objectRules[r].head)
                    if (!object.overridden->count(atom)) {
                        overridable = false;
                        break;
                    }
            // Rewriting a body may append projection rules to the rules,
            // which may be the object's own: the rule is fetched again after.
            rewriteObjectRule(object, objectRules[r]);
            RULE_T& rule = objectRules[r];
            if (overridable) {
                std::string const name = "__ovr" + std::to_string(blockingCounter_++);
                addBlockingLiteral(object.identifier, rule, name);
                std::vector<TERM> arguments{object.identifier};
                collectHeadArguments(arguments, *rule.head);
                BODY_T body;
                for (ATOM const& atom : *rule.head)
                    body.add(LITERAL_T(makeAtom("__ovr" + std::string(atom.getPredicateName()),
                                                atom.getArgumentVector(), PREDICATE_NAMES::UNKNOWN),
                                       false));
                TDISJUNCTION<ATOM> head{makeAtom(name, arguments, PREDICATE_NAMES::IDB)};
                rules_.emplace_back(&head, &body);
            }
            if (!ownRules) {
                RULE_T copy = objectRules[r];
                rules_.push_back(std::move(copy));
            }
        }
    }

    Program& program_;
    std::vector<OID>& objects_;
    // Per object, 1 + the index of the last object whose ancestors entered
    // it (0: none yet).
    std::vector<unsigned> enteredFor_ = std::vector<unsigned>(objects_.size(), 0);
    RULES& rules_;
    CONSTRAINTS& constraints_;
    VATOMSET& edb_;
    std::ostream& messages_;
    unsigned blockingCounter_ = 0;
};

} // namespace

void rewriteObjects(Program& program, std::ostream& messages)
{
    ObjectRewriter(program, messages).run();
}
