// Built-in classes: construction by id or name, and the registry; see builtin.h.
#include "representation/builtin.h"

std::unordered_map<uint32_t, std::unique_ptr<BUILTIN_TYPE>> builtinByPredicate;

BUILTIN_TYPE* newBuiltin(int id)
{
    switch (id) {
    case 0:
        return new EQUALITY_BUILTIN;
    case 1:
        return new INEQUALITY_BUILTIN;
    case 2:
        return new LESS_BUILTIN;
    case 3:
        return new GREATER_BUILTIN;
    case 4:
        return new LESS_OR_EQ_BUILTIN;
    case 5:
        return new GREATER_OR_EQ_BUILTIN;
    case 6:
        return new INT_BUILTIN;
    case 7:
        return new PREC_BUILTIN;
    case 8:
        return new SUCC_BUILTIN;
    case 9:
        return new MOD_BUILTIN;
    case 10:
        return new ABSDIFF_BUILTIN;
    case 11:
        return new RAND_BUILTIN;
    case 12:
        return new ADD_BUILTIN;
    case 13:
        return new MULT_BUILTIN;
    case 14:
        return new SUBT_BUILTIN;
    case 15:
        return new DIV_BUILTIN;
    case 16:
        return new LAST_BUILTIN;
    case 17:
        return new MEMBER_BUILTIN;
    case 18:
        return new LENGTH_BUILTIN;
    case 19:
        return new APPEND_BUILTIN;
    case 20:
        return new INSNTH_BUILTIN;
    case 21:
        return new GETNTH_BUILTIN;
    case 22:
        return new DELNTH_BUILTIN;
    case 23:
        return new INSLAST_BUILTIN;
    case 24:
        return new REVERSE_BUILTIN;
    case 25:
        return new SUBLIST_BUILTIN;
    case 26:
        return new HEAD_BUILTIN;
    case 27:
        return new TAIL_BUILTIN;
    case 28:
        return new FLATTEN_BUILTIN;
    default:
        return nullptr;
    }
}

BUILTIN_TYPE* newBuiltin(std::string_view name)
{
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
    auto it = builtinByPredicate.try_emplace(predicate, std::move(owned)).first;
    return it->second.get();
}

BUILTIN_TYPE* findBuiltin(uint32_t predicate)
{
    auto it = builtinByPredicate.find(predicate);
    return it == builtinByPredicate.end() ? nullptr : it->second.get();
}

void deleteBuiltins()
{
    builtinByPredicate.clear();
}
