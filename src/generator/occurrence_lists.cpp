// The occurrence lists of the ground atoms, built in the order of the ground
// program: each atom's list of a kind holds the rules (constraints, weak
// constraints, elements) in program order.
#include "generator/occurrence_lists.h"

namespace ostrel::generator {

namespace {
// Fills flat lists: first count, then place, so each key's list keeps the
// order in which the pairs are produced.
template <typename Producer>
void buildLists(FlatLists& lists, std::uint32_t keys, Producer produce)
{
    // The count of key k goes into start[k + 1], so that the running sum below turns the counts
    // into list bounds. For three keys and the pairs (0, 5), (2, 6), (2, 7) the counts are {0, 1,
    // 0, 2} and the sums {0, 1, 1, 3}: key 1 has an empty list and key 2 owns items 1 and 2.
    lists.start.assign(keys + 1, 0);
    produce([&](std::uint32_t key, std::uint32_t) { ++lists.start[key + 1]; });
    for (std::uint32_t i = 0; i < keys; ++i)
        lists.start[i + 1] += lists.start[i];
    lists.items.resize(lists.start[keys]);
    // Write positions, one per key, kept apart because start must still hold the bounds
    // afterwards. With no keys start has its one zero, so end() - 1 stays valid.
    std::vector<std::uint32_t> fill(lists.start.begin(), lists.start.end() - 1);
    // The second run must produce the same pairs as the first: one pair more for a key would write
    // into the next key's list.
    produce([&](std::uint32_t key, std::uint32_t item) { lists.items[fill[key]++] = item; });
}
} // namespace

OccurrenceLists::OccurrenceLists(const SearchProgram& prog)
{
    // The atom lists by kind, in the order of the members.
    FlatLists built[AtomOccurrences::KINDS];
    const std::uint32_t n = prog.atomCount;
    const auto& R = prog.rules;
    const auto& C = prog.constraints;
    const auto& W = prog.weakConstraints;

    // A rule's literals lie in one run: the head from start[r], the positive body from pos[r], the
    // "not" atoms from neg[r] up to start[r + 1]. An atom that a rule repeats in one part gets the
    // rule twice.
    buildLists(built[0], n, [&](auto add) {
        for (std::uint32_t r = 0; r < R.size(); ++r)
            for (std::uint32_t i = R.start[r]; i < R.pos[r]; ++i)
                add(R.lits[i], r);
    });
    buildLists(built[1], n, [&](auto add) {
        for (std::uint32_t r = 0; r < R.size(); ++r)
            for (std::uint32_t i = R.pos[r]; i < R.neg[r]; ++i)
                add(R.lits[i], r);
    });
    buildLists(built[2], n, [&](auto add) {
        for (std::uint32_t r = 0; r < R.size(); ++r)
            for (std::uint32_t i = R.neg[r]; i < R.start[r + 1]; ++i)
                add(R.lits[i], r);
    });
    // Constraints have no head, so their positive literals begin at start[c]. Weak constraints are
    // numbered on their own, from 0.
    auto clauseLists = [&](const GroundClauseList& K, FlatLists& pos, FlatLists& neg) {
        buildLists(pos, n, [&](auto add) {
            for (std::uint32_t c = 0; c < K.size(); ++c)
                for (std::uint32_t i = K.start[c]; i < K.neg[c]; ++i)
                    add(K.lits[i], c);
        });
        buildLists(neg, n, [&](auto add) {
            for (std::uint32_t c = 0; c < K.size(); ++c)
                for (std::uint32_t i = K.neg[c]; i < K.start[c + 1]; ++i)
                    add(K.lits[i], c);
        });
    };
    clauseLists(C, built[3], built[4]);
    clauseLists(W, built[5], built[6]);

    // Head atoms alone do not count: the walk over each rule begins at pos[i], past the head.
    inSomeBody.assign(n, 0);
    for (std::uint32_t i = 0; i < R.size(); ++i)
        for (std::uint32_t j = R.pos[i]; j < R.start[i + 1]; ++j)
            inSomeBody[R.lits[j]] = 1;
    for (std::uint32_t a : C.lits)
        inSomeBody[a] = 1;
    for (std::uint32_t a : W.lits)
        inSomeBody[a] = 1;
    // Aggregate elements too: their falsity moves the bounds.
    for (std::uint32_t a : prog.elementAtom)
        inSomeBody[a] = 1;

    // Aggregate registration: the aggregate atoms met in bodies, in the
    // order of rules, constraints and weak constraints; their functions in
    // the order first met.
    elementFunction.assign(prog.elementValue.size(), 0);
    for (std::uint32_t f = 0; f < prog.functions.size(); ++f)
        for (std::uint32_t e = prog.functions[f].firstElement; e < prog.functions[f].endElement; ++e)
            elementFunction[e] = f;
    std::vector<std::uint32_t> registeredAtoms;
    std::vector<std::uint32_t> registeredFunctions;
    if (!prog.aggregateOf.empty()) {
        std::vector<unsigned char> atomSeen(n, 0), functionSeen(prog.functions.size(), 0);
        auto registerAtom = [&](std::uint32_t a) {
            // An atom used in several bodies is registered at its first occurrence only.
            if (!prog.isAggregate(a) || atomSeen[a])
                return;
            atomSeen[a] = 1;
            registeredAtoms.push_back(a);
            std::uint32_t f = prog.aggregateAtoms[static_cast<std::uint32_t>(prog.aggregateOf[a])].function;
            // Several aggregate atoms may share a function. Registered twice, the function would
            // put each of its elements twice into the lists of built[7].
            if (!functionSeen[f]) {
                functionSeen[f] = 1;
                registeredFunctions.push_back(f);
            }
        };
        for (std::uint32_t i = 0; i < R.size(); ++i)
            for (std::uint32_t j = R.pos[i]; j < R.start[i + 1]; ++j)
                registerAtom(R.lits[j]);
        for (std::uint32_t a : C.lits)
            registerAtom(a);
        for (std::uint32_t a : W.lits)
            registerAtom(a);
    }
    // Runs without aggregates too: the bounds are then all zero, and asking for a function's list
    // gives an empty one.
    buildLists(aggregateAtomsOf, static_cast<std::uint32_t>(prog.functions.size()), [&](auto add) {
        for (std::uint32_t a : registeredAtoms)
            add(prog.aggregateAtoms[static_cast<std::uint32_t>(prog.aggregateOf[a])].function, a);
    });
    buildLists(built[7], n, [&](auto add) {
        for (std::uint32_t f : registeredFunctions)
            for (std::uint32_t e = prog.functions[f].firstElement; e < prog.functions[f].endElement; ++e)
                add(prog.elementAtom[e], e);
    });

    // All lists of one atom side by side.
    AtomOccurrences* kinds[AtomOccurrences::KINDS] = {&headOccurrences,
                                                      &positiveBodyOccurrences,
                                                      &negativeBodyOccurrences,
                                                      &positiveConstraintOccurrences,
                                                      &negativeConstraintOccurrences,
                                                      &positiveWeakOccurrences,
                                                      &negativeWeakOccurrences,
                                                      &aggregateOccurrences};
    // One slot per atom and kind, plus a last one that closes the final list. The product is taken
    // in size_t, since n times KINDS may pass 32 bits.
    offsets_.assign(std::size_t(n) * AtomOccurrences::KINDS + 1, 0);
    items_.clear();
    for (std::uint32_t a = 0; a < n; ++a)
        for (std::uint32_t k = 0; k < AtomOccurrences::KINDS; ++k) {
            // Only the start is stored, since a list ends where the next slot's begins: kind 2 of
            // atom 1 has slot 10 and ends at the offset in slot 11. An empty list leaves two equal
            // offsets.
            offsets_[std::size_t(a) * AtomOccurrences::KINDS + k] = static_cast<std::uint32_t>(items_.size());
            items_.insert(items_.end(), built[k].begin(a), built[k].end(a));
        }
    offsets_[std::size_t(n) * AtomOccurrences::KINDS] = static_cast<std::uint32_t>(items_.size());
    // The pointers are taken last, because items_ may move while it grows. The order of kinds must
    // match that of built and of OccurrenceKind, which AtomListBounds uses to index the same
    // offsets.
    for (std::uint32_t k = 0; k < AtomOccurrences::KINDS; ++k) {
        kinds[k]->offsets = offsets_.data() + k;
        kinds[k]->base = items_.data();
    }
}

} // namespace ostrel::generator
