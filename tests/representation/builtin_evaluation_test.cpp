// Evaluation of the comparison, arithmetic, enumeration and list built-ins.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "representation/builtin.h"

namespace {

// Runs built-ins through evaluate and checks both the truth value and what is written into the
// substitution. A Call object holds the substitution, the counter and the integer limit; its call
// operator creates the built-in by name, wraps the arguments in an atom and evaluates it. Because
// this state outlives a single call, repeated calls on one Call go on with an enumeration and see
// earlier bindings, while a new Call starts unbound. Arithmetic and list cases are tables whose
// rows store their output in variable 0.
TERM c(const char* name)
{
    return TERM::constant(name);
}
TERM n(int value)
{
    return TERM::integer(value);
}
TERM var(uint32_t number)
{
    return TERM::variable(number);
}
TERM list(std::vector<TERM> elements)
{
    return TERM::list(elements);
}

// Evaluates the built-in `name` on the arguments with a substitution of
// four variables, of which the caller may bind some; returns the result and
// leaves the substitution in `s`.
struct Call {
    std::vector<TERM> s = std::vector<TERM>(4);
    // Remembers between calls how far an enumeration has come; it must start at 0.
    int counter = 0;
    // -1 sets no limit; otherwise a computed result above the limit makes the call fail.
    int integerLimit = -1;
    bool operator()(const char* name, std::vector<TERM> args)
    {
        // The built-in is created anew and destroyed in each call, so whatever a repeated call
        // relies on must be in s or counter.
        std::unique_ptr<BUILTIN_TYPE> b(newBuiltin(name));
        // The name includes the arity, as in "evaluated +/3", so calls with different argument
        // counts use different predicates.
        ATOM atom(std::string("evaluated ") + name + "/" + std::to_string(args.size()), &args,
                  PREDICATE_NAMES::BUILTIN);
        // Functional built-ins have at most one result and get no counter; #int and #rand do get
        // one.
        return b->evaluate(atom, s.data(), integerLimit, b->isFunctional() ? nullptr : &counter);
    }
};

std::string text(TERM t)
{
    std::ostringstream out;
    out << t;
    return out.str();
}

} // namespace

TEST(BuiltinEvaluation, ComparisonsOrderConstantsByNameAndKindsByKind)
{
    TERM b = c("zz_b_first"), a = c("zz_a_second"); // b interned before a
    Call call;
    // By table index zz_b_first would come first, so this holds only if the names themselves are
    // compared.
    EXPECT_TRUE(call("<", {a, b}));
    EXPECT_FALSE(call("<", {b, a}));
    // Across kinds, constants come before integers and integers before function terms.
    EXPECT_TRUE(call("<", {a, n(5)}));
    EXPECT_TRUE(call("<", {n(5), TERM::function("f", {a})}));
    // Integers compare by value: as text, "10" would come before "2".
    EXPECT_TRUE(call("<", {n(2), n(10)}));
    // Null terms are equal.
    EXPECT_TRUE(call("==", {TERM(), TERM()}));
    EXPECT_FALSE(call("!=", {TERM(), TERM()}));
    EXPECT_TRUE(call("<=", {TERM(), TERM()}));
    EXPECT_FALSE(call(">", {TERM(), TERM()}));
    // Function terms are resolved through the substitution.
    call.s[0] = a;
    EXPECT_TRUE(call("==", {TERM::function("f", {var(0)}), TERM::function("f", {a})}));
    EXPECT_TRUE(call(">=", {n(3), var(0)})); // integers come after constants
}

// One row of the arithmetic table; a last argument that is not a variable makes the row a test of
// a given result.
struct ArithmeticCase {
    const char* name;
    std::vector<TERM> args;
    int limit;
    bool holds;
    int output; // the value stored in variable 0 when it holds and is unbound
};

TEST(BuiltinEvaluation, Arithmetic)
{
    // With limit 4, 2 + 3 = 5 fails, but the test of 2 + 3 against 5 holds even with limit 1. A
    // negative difference, a zero divisor and a non-integer operand fail too. 65536 * 65536 is
    // 2^32, which wraps to 0 in 32 bits, so testing it against 0 shows whether the product is
    // computed exactly.
    const std::vector<ArithmeticCase> cases = {
        {"+", {n(2), n(3), var(0)}, -1, true, 5},
        {"+", {n(2), n(3), var(0)}, 4, false, 0},
        {"+", {n(2000000000), n(2000000000), var(0)}, -1, false, 0},
        {"-", {n(2), n(3), var(0)}, -1, false, 0},
        {"-", {n(3), n(3), var(0)}, -1, true, 0},
        {"*", {n(40000), n(30000), var(0)}, -1, false, 0},
        {"*", {n(3), n(4), var(0)}, 11, false, 0},
        {"*", {n(3), n(4), var(0)}, -1, true, 12},
        {"/", {n(7), n(2), var(0)}, -1, true, 3},
        {"/", {n(7), n(0), var(0)}, -1, false, 0},
        {"#mod", {n(7), n(2), var(0)}, -1, true, 1},
        {"#mod", {n(7), n(0), n(0)}, -1, false, 0},
        {"#prec", {n(0), var(0)}, -1, false, 0},
        {"#prec", {n(1), var(0)}, -1, true, 0},
        {"#succ", {n(4), var(0)}, 4, false, 0},
        {"#succ", {n(4), var(0)}, -1, true, 5},
        {"#absdiff", {n(3), n(7), var(0)}, -1, true, 4},
        // Test mode: exact, whatever the limit.
        {"+", {n(2), n(3), n(5)}, 1, true, 0},
        {"*", {n(65536), n(65536), n(0)}, -1, false, 0},
        {"+", {TERM::function("f", {n(1)}), n(2), var(0)}, -1, false, 0},
        {"+", {c("a"), n(2), var(0)}, -1, false, 0},
    };
    for (const ArithmeticCase& k : cases) {
        // A new Call for each row keeps variable 0 unbound at the start.
        Call call;
        call.integerLimit = k.limit;
        EXPECT_EQ(call(k.name, k.args), k.holds)
            << k.name << " " << text(k.args[0]) << " " << text(k.args[1]);
        // In test mode nothing is stored, so the output column of such rows is ignored.
        if (k.holds && k.args.back().isVariable())
            EXPECT_EQ(call.s[0], n(k.output)) << k.name;
        // A failed call must not leave a binding behind.
        if (!k.holds)
            EXPECT_TRUE(call.s[0].isNull()) << k.name;
    }
}

TEST(BuiltinEvaluation, IntEnumeratesItsRangeOncePerCounter)
{
    Call call;
    std::vector<int> seen;
    while (call("#int", {n(2), n(4), var(0)})) {
        seen.push_back(call.s[0].getInteger());
        // Variable 0 must be unbound again before the next call, or its old value would be
        // compared instead of replaced. The calls give 2, 3 and 4, and the fourth one fails and
        // ends the loop.
        call.s[0] = TERM();
    }
    EXPECT_EQ(seen, (std::vector<int>{2, 3, 4}));
    Call empty;
    EXPECT_FALSE(empty("#int", {n(4), n(2), var(0)}));
    Call bound;
    // With a bound third argument #int is a range test that succeeds once per counter, so a loop
    // over its solutions ends.
    EXPECT_TRUE(bound("#int", {n(0), n(5), n(3)}));
    EXPECT_FALSE(bound("#int", {n(0), n(5), n(3)}));
    Call outside;
    EXPECT_FALSE(outside("#int", {n(0), n(5), n(7)}));
    Call top;
    std::vector<int> last;
    // The range ends at the largest int, so stepping past the last value must not overflow and
    // start again.
    while (top("#int", {n(INT32_MAX - 1), n(INT32_MAX), var(0)})) {
        last.push_back(top.s[0].getInteger());
        top.s[0] = TERM();
    }
    EXPECT_EQ(last, (std::vector<int>{INT32_MAX - 1, INT32_MAX}));
}

TEST(BuiltinEvaluation, RandStaysInItsRange)
{
    std::srand(7);
    Call call;
    // A range of one value makes the random result predictable.
    EXPECT_TRUE(call("#rand", {n(3), n(3), var(0)}));
    EXPECT_EQ(call.s[0], n(3));
    // Variable 0 is already bound to 3, so the reversed range is tried with variable 1.
    EXPECT_FALSE(call("#rand", {n(5), n(2), var(1)}));
    EXPECT_TRUE(call("#rand", {n(1), n(6), n(4)}));
    for (int k = 0; k < 50; ++k) {
        // Unbinding makes each round draw a new value instead of testing the previous one.
        call.s[2] = TERM();
        // A failed call would leave variable 2 null, and getInteger needs an integer, so the test
        // stops here on failure.
        ASSERT_TRUE(call("#rand", {n(1), n(6), var(2)}));
        EXPECT_GE(call.s[2].getInteger(), 1);
        EXPECT_LE(call.s[2].getInteger(), 6);
    }
}

struct ListCase {
    const char* name;
    std::vector<TERM> args;
    bool holds;
    std::string output; // the text of variable 0 when it holds and the output is var(0)
};

TEST(BuiltinEvaluation, Lists)
{
    TERM a = c("a"), b = c("b"), cc = c("c"), z = c("z");
    // This is [a,[b,[c]],[],f([d])]. Flattening drops the empty list but keeps the list inside f,
    // because only lists nested directly in lists are opened.
    TERM nested = list({a, list({b, list({cc})}), list({}), TERM::function("f", {list({c("d")})})});
    // Positions count from 1. #getnth accepts 1 to the length, while #insnth also accepts the
    // length plus one: on [a,b], position 3 appends and 4 fails. #subList needs neighbouring
    // elements, so [a,c] is not a sublist of [a,b,c].
    const std::vector<ListCase> cases = {
        {"#length", {list({}), var(0)}, true, "0"},
        {"#reverse", {list({}), var(0)}, true, "[]"},
        {"#flatten", {list({}), var(0)}, true, "[]"},
        {"#head", {list({}), var(0)}, false, ""},
        {"#last", {list({}), var(0)}, false, ""},
        {"#tail", {list({}), var(0)}, false, ""},
        {"#tail", {list({a}), var(0)}, true, "[]"},
        {"#tail", {list({a, b, cc}), var(0)}, true, "[b,c]"},
        {"#head", {list({a, b, cc}), var(0)}, true, "a"},
        {"#last", {list({a, b, cc}), var(0)}, true, "c"},
        {"#getnth", {list({a, b, cc}), n(1), var(0)}, true, "a"},
        {"#getnth", {list({a, b, cc}), n(3), var(0)}, true, "c"},
        {"#getnth", {list({a, b, cc}), n(0), var(0)}, false, ""},
        {"#getnth", {list({a, b, cc}), n(4), var(0)}, false, ""},
        {"#getnth", {list({a, b, cc}), a, var(0)}, false, ""},
        {"#insnth", {list({a, b}), z, n(1), var(0)}, true, "[z,a,b]"},
        {"#insnth", {list({a, b}), z, n(3), var(0)}, true, "[a,b,z]"},
        {"#insnth", {list({a, b}), z, n(0), var(0)}, false, ""},
        {"#insnth", {list({a, b}), z, n(4), var(0)}, false, ""},
        {"#insnth", {list({}), z, n(1), var(0)}, true, "[z]"},
        {"#delnth", {list({a, b, cc}), n(2), var(0)}, true, "[a,c]"},
        {"#delnth", {list({a}), n(1), var(0)}, true, "[]"},
        {"#delnth", {list({}), n(1), var(0)}, false, ""},
        {"#append", {list({a}), list({b, cc}), var(0)}, true, "[a,b,c]"},
        {"#append", {list({a}), b, var(0)}, false, ""},
        {"#insLast", {list({a, b}), cc, var(0)}, true, "[a,b,c]"},
        {"#flatten", {nested, var(0)}, true, "[a,b,c,f([d])]"},
        {"#member", {b, list({a, b})}, true, ""},
        {"#member", {cc, list({a, b})}, false, ""},
        {"#member", {a, TERM::function("f", {a})}, false, ""},
        {"#subList", {list({b, cc}), list({a, b, cc})}, true, ""},
        {"#subList", {list({a, cc}), list({a, b, cc})}, false, ""},
        {"#subList", {list({}), list({a})}, true, ""},
        {"#length", {list({a, b}), n(2)}, true, ""},
        {"#length", {list({a, b}), cc}, false, ""},
    };
    for (const ListCase& k : cases) {
        Call call;
        EXPECT_EQ(call(k.name, k.args), k.holds) << k.name << " " << text(k.args[0]);
        // An empty output text marks rows that store nothing, so only their truth value is
        // checked.
        if (k.holds && !k.output.empty())
            EXPECT_EQ(text(call.s[0]), k.output) << k.name;
    }
}

TEST(BuiltinEvaluation, FlattenOfADeeplyNestedList)
{
    // [1,[2,[3,...[[]]...]]], nested far deeper than recursion could follow.
    constexpr int depth = 300000;
    // The list is built from the inside out, so the last pass, i = 1, gives the outermost element.
    // The innermost empty list adds nothing, which leaves exactly depth elements.
    TERM nested = list({});
    for (int i = depth; i > 0; --i)
        nested = list({n(i % 7), nested});
    Call call;
    ASSERT_TRUE(call("#flatten", {nested, var(0)}));
    const std::vector<TERM>& flat = call.s[0].getComplex().arguments;
    // front and back need a non-empty vector, so a wrong size ends the test here.
    ASSERT_EQ(flat.size(), size_t(depth));
    EXPECT_EQ(flat.front(), n(1));
    EXPECT_EQ(flat.back(), n(depth % 7));
}

TEST(BuiltinEvaluation, ListInputsAreResolvedThroughTheSubstitution)
{
    TERM a = c("a"), b = c("b"), cc = c("c");
    Call call;
    call.s[1] = list({b, cc});
    // #length([a|T], N) with T = [b,c].
    EXPECT_TRUE(call("#length", {TERM::listWithBar(a, var(1)), var(0)}));
    // One element before the bar plus the two of the bound tail.
    EXPECT_EQ(call.s[0], n(3));
    // A bound output variable is compared.
    Call bound;
    // The list has length 2, so the call must fail against the bound 3 and not overwrite it.
    bound.s[0] = n(3);
    EXPECT_FALSE(bound("#length", {list({a, b}), var(0)}));
    // Built lists are the interned terms: [b,a] written before is the same term.
    TERM ba = list({b, a});
    Call rev;
    EXPECT_TRUE(rev("#reverse", {list({a, b}), var(0)}));
    EXPECT_EQ(rev.s[0], ba);
}
