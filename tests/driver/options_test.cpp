/*
 * Gives literal command-line texts to the option parsers and checks the values, the results and
 * some of the messages. The first tests call the parsers for numbers, name lists, cost bounds and
 * heuristic lists directly, each on a target of its own. The later ones go through pass, which
 * runs a whole argument list over an Options object. Standard error is captured around calls that
 * may warn, and compared only where the message matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/options.h"

namespace {

// A row keeps two questions apart: whether the prefix belongs to the option, and whether the value
// was taken. A refused value still matches, so "-N=1x" gives true and leaves the target at 42.
struct RangeCase {
    const char* argument;
    bool matches;
    int expected; // value after the call; the target starts at 42
};

TEST(OptionValues, RangeCheckedNumbers)
{
    const RangeCase cases[] = {
        {"-N=5", true, 5},           {"-N=", true, 0}, // empty reads as 0
        {"-N= 7", true, 7},                            // leading blank, as the standard conversion
        {"-N=+3", true, 3},          {"-N=999999999", true, 999999999},
        {"-N=1000000000", true, 42},                                        // above the range
        {"-N=-1", true, 42},                                                // below the range
        {"-N=1x", true, 42},                                                // trailing text
        {"-N=7 ", true, 42},         {"-N=99999999999999999999", true, 42}, // overflow
        {"-n=5", false, 42},
    };
    for (const RangeCase& c : cases) {
        int target = 42;
        testing::internal::CaptureStderr();
        EXPECT_EQ(parse_int_option("-N=", c.argument, target, 0, 999999999), c.matches) << c.argument;
        std::string messages = testing::internal::GetCapturedStderr();
        EXPECT_EQ(target, c.expected) << c.argument;
        // A message is due exactly when the prefix matched and the value was refused. An unchanged
        // 42 stands for the refusal, so no row may use 42 as a valid value.
        EXPECT_EQ(messages.empty(), !c.matches || target != 42) << c.argument;
    }
    unsigned u = 42;
    testing::internal::CaptureStderr();
    // The minus sign has to be refused as out of range and not wrapped round to a large unsigned
    // number.
    EXPECT_TRUE(parse_uint_option("-maxlist=", "-maxlist=-1", u, 0, 999999999));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(u, 42u);
    EXPECT_TRUE(parse_uint_option("-maxlist=", "-maxlist=12", u, 0, 999999999));
    EXPECT_EQ(u, 12u);
}

// Lists the names in the order of the set, so the expected lists are sorted and free of
// duplicates: "q,p,q" gives p, q.
std::vector<std::string> names_of(const NameSet& set)
{
    return std::vector<std::string>(set.begin(), set.end());
}

TEST(OptionValues, NameLists)
{
    struct {
        const char* value;
        std::vector<std::string> expected;
    } cases[] = {
        {"p,q", {"p", "q"}},
        {"", {}},
        {"p,,q", {"", "p", "q"}}, // an empty piece between commas is a name
        {"p,", {"p"}},            // nothing after a trailing comma
        {",p", {"", "p"}},
        {"q,p,q", {"p", "q"}},
    };
    for (const auto& c : cases) {
        NameSet set;
        parse_name_list(c.value, set);
        EXPECT_EQ(names_of(set), c.expected) << c.value;
    }
}

TEST(OptionValues, CostboundLists)
{
    // The underscore stands for a level without a bound. Reading stops at the first piece that
    // does not fit, and what came before it stays: "2;3" gives only 2, and "_,x" only the open
    // level.
    const uint64_t none = NO_COST_BOUND;
    struct {
        const char* text;
        std::vector<uint64_t> expected;
    } cases[] = {
        {"1,_,3", {1, none, 3}}, {"1,", {1}}, {"", {}}, {"2;3", {2}}, {"_,x", {none}},
        // Values beyond 32 bits stay bounds; one too large to read saturates
        // above every cost sum.
        {"4294967", {4294967}}, {"4294968", {4294968}}, {"5000000,18446744073709551", {5000000, 18446744073709551}},
        {"99999999999999999999999", {none}},
    };
    for (const auto& c : cases) {
        std::vector<uint64_t> list;
        testing::internal::CaptureStderr();
        parseCostboundList(c.text, list);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(list, c.expected) << c.text;
    }
}

TEST(OptionValues, HeuristicListsAccumulate)
{
    std::vector<std::uint64_t> list;
    // The 12 is the length of "--heuristic=", where the numbers begin. Each call appends to the
    // list: the first stops at the empty piece after 1, the second adds 3, and the third adds 4
    // and stops at the x.
    testing::internal::CaptureStderr();
    parse_heuristic_list("--heuristic=1,,2", 12, list);
    parse_heuristic_list("--heuristic=3,", 12, list);
    parse_heuristic_list("--heuristic=4x5", 12, list);
    std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_EQ(list, (std::vector<std::uint64_t>{1, 3, 4}));
    // An empty option after earlier entries does not warn about emptiness.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(parse_heuristic_list("--heuristic=", 12, list));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    // Numbers are read in 64 bits; a negative one and one past 64 bits stop
    // the list as malformed, rather than be wrapped round or cut to a
    // number that was not given.
    const struct {
        const char* text;
        std::vector<std::uint64_t> expected;
    } numbers[] = {
        {"4294967296,4294967295", {4294967296ull, 4294967295ull}},
        {"18446744073709551615", {18446744073709551615ull}},
        {"7,-1,8", {7}},
        {"7,18446744073709551616", {7}},
    };
    for (const auto& c : numbers) {
        std::vector<std::uint64_t> read;
        testing::internal::CaptureStderr();
        // These texts have no option name in front, so the reading starts at offset 0.
        parse_heuristic_list(c.text, 0, read);
        const std::string warned = testing::internal::GetCapturedStderr();
        EXPECT_EQ(read, c.expected) << c.text;
        // The warning is expected just for the two rows that end with the single entry 7, so a new
        // row that is cut short has to keep to that form or change this test.
        EXPECT_EQ(warned.find("is bad") != std::string::npos, c.expected.size() == 1 && c.expected[0] == 7)
            << c.text;
    }

    std::vector<std::uint64_t> defaults;
    EXPECT_TRUE(parse_heuristic_list("0,2,4,15,37,7,8,9,10,11", 0, defaults));
    // The order is kept as given and not sorted: 37 stays before 7.
    EXPECT_EQ(defaults, (std::vector<std::uint64_t>{0, 2, 4, 15, 37, 7, 8, 9, 10, 11}));
}

// Puts a program name in front, since the first entry of an argument vector is not an option. The
// Options object is not reset, so a second call on it builds on the first.
OptionPassResult pass(std::vector<const char*> args, Options& run)
{
    args.insert(args.begin(), "ostrel");
    return parseCommandLine(static_cast<int>(args.size()), const_cast<char**>(args.data()), run);
}

TEST(OptionPass, DisablingEveryOptimisation)
{
    Options run;
    // "-OMS" stands before "-O0" on purpose, so that the later switch has the chance to undo the
    // request.
    EXPECT_EQ(pass({"-OMS", "-O0", "-ORdr-"}, run), OptionPassResult::Continue);
    for (bool flag : {run.ODMS, run.ODMSplus, run.OODMS, run.OS, run.ORb, run.ORp, run.ORdr, run.OGp, run.OGs,
                      run.OH, run.OPf})
        EXPECT_FALSE(flag);
    EXPECT_EQ(run.OGo, 0);
    EXPECT_TRUE(run.magicSetsRequested); // "-O0" leaves an explicit request alone
}

TEST(OptionPass, RunSwitchesAndInputs)
{
    Options run;
    testing::internal::CaptureStderr();
    // The refused "-n=x" comes after "-n=3" and must leave the 3 in place. "-costbound" is given
    // twice to show that the second list is appended to the first.
    EXPECT_EQ(pass({"a.lp", "-n=3", "--", "-det", "-n=x", "b.lp", "--print-idb", "--print-gidb",
                    "--well-founded", "-OM-", "-costbound=2,_", "-costbound=5"},
                   run),
              OptionPassResult::Continue);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Argument to -n=<n> must be an integer between 0 and 2147483647 (inclusive) - ignored.\n");
    // a.lp and b.lp are counted; "--" asks for standard input and is not.
    EXPECT_EQ(run.inputCount, 2);
    EXPECT_EQ(run.modelLimit, 3); // a non-number is refused
    EXPECT_TRUE(run.readStdin && run.deterministic && run.wellFounded && run.noModelCheck);
    EXPECT_EQ(run.dumpOptions, unsigned(DUMP_IDB | DUMP_GROUND_IDB));
    EXPECT_EQ(run.costboundList, (std::vector<uint64_t>{2, NO_COST_BOUND, 5}));
    EXPECT_TRUE(run.costboundGiven);

    // A fresh object, to show that nothing of the first pass is carried over.
    Options second;
    pass({"-n=7"}, second);
    EXPECT_EQ(second.modelLimit, 7);
}

TEST(OptionPass, FrontEndsAndTheirKinds)
{
    // Several options begin like another one, such as "-FDmincost" and "-FDmin" or "-FPcheck=2"
    // and "-FPc", so the table also checks that the longer one is not taken for the shorter.
    struct {
        const char* option;
        int frontend, diagnosisKind, planMode;
    } cases[] = {
        {"-FDmincost", 3, 3, 0}, {"-FDmin", 3, 1, 0}, {"-FDsingle", 3, 2, 0}, {"-FRsingle", 4, 2, 0},
        {"-FP", 7, 0, 4},        {"-FPopt", 7, 0, 2}, {"-FPc", 6, 0, 0},      {"-FPcheck=2", 7, 0, 1},
        {"-FS", 5, 0, 0},        {"-FB", 1, 0, 0},    {"-cautious", 2, 0, 0},
    };
    for (const auto& c : cases) {
        Options run;
        pass({c.option}, run);
        EXPECT_EQ(run.frontend, c.frontend) << c.option;
        EXPECT_EQ(run.diagnosisKind, c.diagnosisKind) << c.option;
        EXPECT_EQ(run.planMode, c.planMode) << c.option;
        // The 2 of the option is stored as 1.
        if (std::string(c.option) == "-FPcheck=2") {
            EXPECT_EQ(run.FPcheck, 1);
        }
    }
}

TEST(OptionPass, PassEndsAtHelpOrUnknownOption)
{
    Options run;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // "-silent" comes before "-h" and still takes effect, but the help option ends the pass, so
    // "-v" after it is not applied.
    EXPECT_EQ(pass({"-silent", "-h", "-v"}, run), OptionPassResult::EndSuccess);
    EXPECT_EQ(run.verbose, 0);
    // The unknown option comes first and decides the result; the help request behind it is not
    // reached.
    EXPECT_EQ(pass({"-Ox", "-help"}, run), OptionPassResult::EndBadOption);
    EXPECT_EQ(pass({"-n"}, run), OptionPassResult::EndBadOption); // "-n=" needs its "="
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
}

} // namespace
