// Built-in classes: identity and properties, and the registry.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "representation/builtin.h"

namespace {

// Checks the fixed properties of the built-ins against a table and the ownership rules of the
// registry. The first test creates each built-in by id and again by name and expects both ways to
// agree. The second works on the global registry: registering hands over ownership, lookup returns
// the object kept, and deleting empties everything. That state is shared by the whole program, so
// the test clears it before it starts and leaves it empty.
TEST(Builtin, PropertiesOfAllTwentyNine)
{
    // name, bound, arithmetic, output, grows, functional
    struct Row {
        const char* name;
        // How many arguments must be bound before evaluation: #insnth needs 3, for list, element
        // and position.
        int bound;
        bool arithmetic, output, grows, functional;
    };
    // The index of a row is the id of its built-in, so the order of the rows is itself under test.
    const Row rows[builtinCount] = {
        {"==", 2, 0, 0, 0, 1},       {"!=", 2, 0, 0, 0, 1},       {"<", 2, 0, 0, 0, 1},
        {">", 2, 0, 0, 0, 1},        {"<=", 2, 0, 0, 0, 1},       {">=", 2, 0, 0, 0, 1},
        {"#int", 2, 0, 1, 0, 0},     {"#prec", 1, 1, 1, 0, 1},    {"#succ", 1, 1, 1, 1, 1},
        {"#mod", 2, 1, 1, 0, 1},     {"#absdiff", 2, 1, 1, 0, 1}, {"#rand", 2, 0, 1, 0, 0},
        {"+", 2, 1, 1, 1, 1},        {"*", 2, 1, 1, 1, 1},        {"-", 2, 1, 1, 0, 1},
        {"/", 2, 1, 1, 0, 1},        {"#last", 1, 0, 1, 0, 1},    {"#member", 2, 0, 0, 0, 1},
        {"#length", 1, 0, 1, 0, 1},  {"#append", 2, 0, 1, 1, 1},  {"#insnth", 3, 0, 1, 1, 1},
        {"#getnth", 2, 0, 1, 0, 1},  {"#delnth", 2, 0, 1, 0, 1},  {"#insLast", 2, 0, 1, 1, 1},
        {"#reverse", 1, 0, 1, 0, 1}, {"#subList", 2, 0, 0, 0, 1}, {"#head", 1, 0, 1, 0, 1},
        {"#tail", 1, 0, 1, 0, 1},    {"#flatten", 1, 0, 1, 0, 1},
    };
    for (int id = 0; id < builtinCount; ++id) {
        // newBuiltin passes ownership to the caller.
        std::unique_ptr<BUILTIN_TYPE> b(newBuiltin(id));
        ASSERT_NE(b, nullptr);
        const Row& row = rows[id];
        EXPECT_EQ(b->getId(), id);
        EXPECT_STREQ(b->getName(), row.name);
        EXPECT_EQ(b->getNeedToBeBound(), row.bound) << row.name;
        EXPECT_EQ(b->isArithmetic(), row.arithmetic) << row.name;
        EXPECT_EQ(b->canProduceOutput(), row.output) << row.name;
        EXPECT_EQ(b->couldGrowUnlimited(), row.grows) << row.name;
        EXPECT_EQ(b->isFunctional(), row.functional) << row.name;
        std::unique_ptr<BUILTIN_TYPE> byName(newBuiltin(row.name));
        ASSERT_NE(byName, nullptr);
        EXPECT_EQ(byName->getId(), id);
    }
    // Valid ids run from 0 to 28, so 29 is the first one past the end; an unknown id or name gives
    // null.
    EXPECT_EQ(newBuiltin(29), nullptr);
    EXPECT_EQ(newBuiltin("#nosuch"), nullptr);
}

// Counts live objects of one class, to see which ones the registry deletes.
int liveLess = 0;
class COUNTED_LESS : public LESS_BUILTIN {
public:
    COUNTED_LESS() { ++liveLess; }
    // The registry deletes through a BUILTIN_TYPE pointer, and the override lets that reach this
    // count.
    ~COUNTED_LESS() override { --liveLess; }
};

TEST(Builtin, RegistryKeepsOneObjectPerPredicate)
{
    deleteBuiltins();
    // Building an atom enters "<" in the predicate table and gives the index that the registry
    // uses as its key.
    uint32_t less =
        ATOM("<", {TERM::variable(0), TERM::variable(1)}, PREDICATE_NAMES::BUILTIN).getPredicate();
    EXPECT_FALSE(predicateNames.isInternal(less));
    BUILTIN_TYPE* first = new COUNTED_LESS;
    EXPECT_EQ(registerBuiltin(less, first), first);
    // The predicate is taken, so the registry deletes the new object and returns the first.
    // Callers must go on with the returned pointer; of three objects made, one stays alive.
    EXPECT_EQ(registerBuiltin(less, new COUNTED_LESS), first);
    EXPECT_EQ(registerBuiltin(less, new COUNTED_LESS), first);
    EXPECT_EQ(liveLess, 1);
    EXPECT_EQ(builtinByPredicate.size(), 1u);
    EXPECT_EQ(findBuiltin(less), first);

    deleteBuiltins();
    EXPECT_EQ(liveLess, 0);
    EXPECT_TRUE(builtinByPredicate.empty());
    EXPECT_EQ(findBuiltin(less), nullptr);
    // A second call finds nothing to delete and must not touch the objects already freed.
    deleteBuiltins();
    EXPECT_TRUE(builtinByPredicate.empty());
}

} // namespace
