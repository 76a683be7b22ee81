// Evaluation of the list built-ins ("#last", "#member", "#length",
// "#append", "#insnth", "#getnth", "#delnth", "#insLast", "#reverse",
// "#subList", "#head", "#tail", "#flatten").
//
// Inputs are read through the substitution, lists written with a bar
// flattened on the way ([a|T] with T = [b] is [a,b]); every list a built-in
// builds is interned, so #reverse([a,b], R) gives R the same term as a [b,a]
// written elsewhere.  The output, always the last argument, is stored when it
// is an unbound variable and compared otherwise.  Positions count from 1.
#include <vector>

#include "representation/builtin.h"

namespace {

// The elements of a list input; null when the argument is no list.
const std::vector<TERM>* listArgument(const ATOM& atom, uint32_t i, const TERM* substitution)
{
    TERM t = resolveBuiltinArgument(atom.getArgument(i), substitution);
    if (!t.isComplex() || !t.getComplex().isList() || t.getComplex().hasBar())
        return nullptr;
    return &t.getComplex().arguments;
}

bool positionArgument(const ATOM& atom, uint32_t i, const TERM* substitution, int64_t& position)
{
    TERM t = resolveBuiltinArgument(atom.getArgument(i), substitution);
    if (!t.isInteger())
        return false;
    position = t.getInteger();
    return true;
}

// Stores the computed term in an unbound output variable, else compares it
// with the output argument (a bound variable's value, or the term as written).
bool giveOutput(const ATOM& atom, TERM* substitution, TERM result)
{
    TERM out = atom.getArgument(atom.getArity() - 1);
    if (out.isVariable()) {
        TERM& slot = substitution[out.getVariable()];
        if (slot.isNull()) {
            slot = result;
            return true;
        }
        return slot == result;
    }
    return out == result;
}

// The elements of the nested lists in order, [a,[b,[c]],d] giving a, b, c,
// d; a stack of open lists in place of recursion, since the grounder can
// build lists nested arbitrarily deep.
void flattenInto(const std::vector<TERM>& elements, std::vector<TERM>& out)
{
    std::vector<std::pair<const std::vector<TERM>*, size_t>> open{{&elements, 0}};
    while (!open.empty()) {
        auto& [list, next] = open.back();
        if (next == list->size()) {
            open.pop_back();
            continue;
        }
        const TERM e = (*list)[next++];
        if (e.isComplex() && e.getComplex().isList())
            open.emplace_back(&e.getComplex().arguments, 0);
        else
            out.push_back(e);
    }
}

} // namespace

bool HEAD_BUILTIN::evaluate(const ATOM& atom, TERM* substitution, int, int*) const
{
    const std::vector<TERM>* l = listArgument(atom, 0, substitution);
    return l && !l->empty() && giveOutput(atom, substitution, l->front());
}

bool LAST_BUILTIN::evaluate(const ATOM& atom, TERM* substitution, int, int*) const
{
    const std::vector<TERM>* l = listArgument(atom, 0, substitution);
    return l && !l->empty() && giveOutput(atom, substitution, l->back());
}

bool TAIL_BUILTIN::evaluate(const ATOM& atom, TERM* substitution, int, int*) const
{
    const std::vector<TERM>* l = listArgument(atom, 0, substitution);
    if (!l || l->empty())
        return false;
    return giveOutput(atom, substitution, TERM::list(std::vector<TERM>(l->begin() + 1, l->end())));
}

bool LENGTH_BUILTIN::evaluate(const ATOM& atom, TERM* substitution, int, int*) const
{
    const std::vector<TERM>* l = listArgument(atom, 0, substitution);
    return l && giveOutput(atom, substitution, TERM::integer(int(l->size())));
}

bool REVERSE_BUILTIN::evaluate(const ATOM& atom, TERM* substitution, int, int*) const
{
    const std::vector<TERM>* l = listArgument(atom, 0, substitution);
    if (!l)
        return false;
    return giveOutput(atom, substitution, TERM::list(std::vector<TERM>(l->rbegin(), l->rend())));
}

bool FLATTEN_BUILTIN::evaluate(const ATOM& atom, TERM* substitution, int, int*) const
{
    const std::vector<TERM>* l = listArgument(atom, 0, substitution);
    if (!l)
        return false;
    std::vector<TERM> flat;
    flattenInto(*l, flat);
    return giveOutput(atom, substitution, TERM::list(flat));
}

bool APPEND_BUILTIN::evaluate(const ATOM& atom, TERM* substitution, int, int*) const
{
    const std::vector<TERM>* a = listArgument(atom, 0, substitution);
    const std::vector<TERM>* b = listArgument(atom, 1, substitution);
    if (!a || !b)
        return false;
    std::vector<TERM> joined(*a);
    joined.insert(joined.end(), b->begin(), b->end());
    return giveOutput(atom, substitution, TERM::list(joined));
}

bool INSLAST_BUILTIN::evaluate(const ATOM& atom, TERM* substitution, int, int*) const
{
    const std::vector<TERM>* l = listArgument(atom, 0, substitution);
    if (!l)
        return false;
    std::vector<TERM> longer(*l);
    longer.push_back(resolveBuiltinArgument(atom.getArgument(1), substitution));
    return giveOutput(atom, substitution, TERM::list(longer));
}

bool INSNTH_BUILTIN::evaluate(const ATOM& atom, TERM* substitution, int, int*) const
{
    const std::vector<TERM>* l = listArgument(atom, 0, substitution);
    int64_t n = 0;
    if (!l || !positionArgument(atom, 2, substitution, n) || n < 1 || n > int64_t(l->size()) + 1)
        return false;
    std::vector<TERM> longer(*l);
    longer.insert(longer.begin() + (n - 1), resolveBuiltinArgument(atom.getArgument(1), substitution));
    return giveOutput(atom, substitution, TERM::list(longer));
}

bool GETNTH_BUILTIN::evaluate(const ATOM& atom, TERM* substitution, int, int*) const
{
    const std::vector<TERM>* l = listArgument(atom, 0, substitution);
    int64_t n = 0;
    if (!l || !positionArgument(atom, 1, substitution, n) || n < 1 || n > int64_t(l->size()))
        return false;
    return giveOutput(atom, substitution, (*l)[n - 1]);
}

bool DELNTH_BUILTIN::evaluate(const ATOM& atom, TERM* substitution, int, int*) const
{
    const std::vector<TERM>* l = listArgument(atom, 0, substitution);
    int64_t n = 0;
    if (!l || !positionArgument(atom, 1, substitution, n) || n < 1 || n > int64_t(l->size()))
        return false;
    std::vector<TERM> shorter(*l);
    shorter.erase(shorter.begin() + (n - 1));
    return giveOutput(atom, substitution, TERM::list(shorter));
}

bool MEMBER_BUILTIN::evaluate(const ATOM& atom, TERM* substitution, int, int*) const
{
    const std::vector<TERM>* l = listArgument(atom, 1, substitution);
    if (!l)
        return false;
    TERM x = resolveBuiltinArgument(atom.getArgument(0), substitution);
    for (TERM e : *l)
        if (e == x)
            return true;
    return false;
}

bool SUBLIST_BUILTIN::evaluate(const ATOM& atom, TERM* substitution, int, int*) const
{
    const std::vector<TERM>* s = listArgument(atom, 0, substitution);
    const std::vector<TERM>* l = listArgument(atom, 1, substitution);
    if (!s || !l)
        return false;
    if (s->empty())
        return true;
    for (size_t start = 0; start + s->size() <= l->size(); ++start) {
        size_t k = 0;
        while (k < s->size() && (*l)[start + k] == (*s)[k])
            ++k;
        if (k == s->size())
            return true;
    }
    return false;
}
