// Built-in classes: construction by id or name, and the registry; see builtin.h.
#include "representation/builtin.h"

// Creates built-in objects from an id or a name and keeps one per predicate index in a global map.
// The two newBuiltin functions hand out fresh objects that the caller owns, until registerBuiltin
// passes them to the map. findBuiltin then returns plain pointers, which stay usable until
// deleteBuiltins empties the map.
std::unordered_map<uint32_t, std::unique_ptr<BUILTIN_TYPE>> builtinByPredicate;

BUILTIN_TYPE* newBuiltin(int id)
{
    switch (id) {
    case builtin_id::Equality:
        return new EQUALITY_BUILTIN;
    case builtin_id::Inequality:
        return new INEQUALITY_BUILTIN;
    case builtin_id::Less:
        return new LESS_BUILTIN;
    case builtin_id::Greater:
        return new GREATER_BUILTIN;
    case builtin_id::LessOrEqual:
        return new LESS_OR_EQ_BUILTIN;
    case builtin_id::GreaterOrEqual:
        return new GREATER_OR_EQ_BUILTIN;
    case builtin_id::Int:
        return new INT_BUILTIN;
    case builtin_id::Prec:
        return new PREC_BUILTIN;
    case builtin_id::Succ:
        return new SUCC_BUILTIN;
    case builtin_id::Mod:
        return new MOD_BUILTIN;
    case builtin_id::AbsDiff:
        return new ABSDIFF_BUILTIN;
    case builtin_id::Rand:
        return new RAND_BUILTIN;
    case builtin_id::Add:
        return new ADD_BUILTIN;
    case builtin_id::Mult:
        return new MULT_BUILTIN;
    case builtin_id::Subt:
        return new SUBT_BUILTIN;
    case builtin_id::Div:
        return new DIV_BUILTIN;
    case builtin_id::Last:
        return new LAST_BUILTIN;
    case builtin_id::Member:
        return new MEMBER_BUILTIN;
    case builtin_id::Length:
        return new LENGTH_BUILTIN;
    case builtin_id::Append:
        return new APPEND_BUILTIN;
    case builtin_id::InsNth:
        return new INSNTH_BUILTIN;
    case builtin_id::GetNth:
        return new GETNTH_BUILTIN;
    case builtin_id::DelNth:
        return new DELNTH_BUILTIN;
    case builtin_id::InsLast:
        return new INSLAST_BUILTIN;
    case builtin_id::Reverse:
        return new REVERSE_BUILTIN;
    case builtin_id::SubList:
        return new SUBLIST_BUILTIN;
    case builtin_id::Head:
        return new HEAD_BUILTIN;
    case builtin_id::Tail:
        return new TAIL_BUILTIN;
    case builtin_id::Flatten:
        return new FLATTEN_BUILTIN;
    default:
        return nullptr;
    }
}

BUILTIN_TYPE* newBuiltin(std::string_view name)
{
    // Tries the ids in order, building an object just to ask its name and deleting it on a
    // mismatch. Every id below builtinCount therefore needs a case in the switch above, since a
    // null candidate would be dereferenced here.
    for (int id = 0; id < builtinCount; ++id) {
        BUILTIN_TYPE* candidate = newBuiltin(id);
        if (name == candidate->getName())
            return candidate;
        delete candidate;
    }
    return nullptr;
}

BUILTIN_TYPE* registerBuiltin(uint32_t predicate, BUILTIN_TYPE* object)
{
    // try_emplace leaves `owned` alone when the predicate is taken, and the
    // new object then goes with it.
    std::unique_ptr<BUILTIN_TYPE> owned(object);
    // The first registration wins. Callers must go on with the returned pointer, as the object
    // they passed in is already deleted when the predicate was taken.
    auto it = builtinByPredicate.try_emplace(predicate, std::move(owned)).first;
    return it->second.get();
}

BUILTIN_TYPE* findBuiltin(uint32_t predicate)
{
    // Uses find rather than operator[], which would insert an empty entry for each predicate that
    // is not built in.
    auto it = builtinByPredicate.find(predicate);
    return it == builtinByPredicate.end() ? nullptr : it->second.get();
}

void deleteBuiltins()
{
    // Destroys the registered objects, so pointers obtained earlier from findBuiltin or
    // registerBuiltin dangle afterwards.
    builtinByPredicate.clear();
}
