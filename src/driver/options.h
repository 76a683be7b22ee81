// Command-line options: the one pass over the command line, which makes the
// options value of the run, and the parsers of option values.
//
// The pass runs before anything else happens; afterwards the options are only
// read, by the driver, which hands every subsystem the settings it declares.
#pragma once

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "representation/dialect.h"

// Reasoning mode.
enum FRONTEND {
    FRONTEND_PLAIN = 0,
    FRONTEND_BRAVE = 1,
    FRONTEND_CAUTIOUS = 2,
    FRONTEND_ABDUCTIVE_DIAGNOSIS = 3,
    FRONTEND_REITER_DIAGNOSIS = 4,
    FRONTEND_SQL = 5,
    FRONTEND_PLANNING_C = 6,
    FRONTEND_PLANNING_K = 7,
};

// The sets of predicate names of "-filter=" and "-pfilter=", byte-ordered.
using NameSet = std::set<std::string, std::less<>>;

// The value of a "-costbound=" entry "_": no bound at that level.  A bound is
// kept as written, in 64 bits; a number too large to be read saturates to
// this value, which no cost sum reaches either.
constexpr uint64_t NO_COST_BOUND = UINT64_MAX;

// Dump options, bits of RunSwitches::dumpOptions.
enum DumpOption : unsigned {
    DUMP_EDB = 1,
    DUMP_IDB = 2,
    DUMP_GROUND_IDB = 4,
    DUMP_CONSTRAINTS = 8,
    DUMP_GROUND_CONSTRAINTS = 16,
    DUMP_WEAK_CONSTRAINTS = 32,
    DUMP_GROUND_WEAK_CONSTRAINTS = 64,
    DUMP_INTERPRETATION = 128,
};

// Every option of the command line, as the option pass leaves it.  The
// driver hands each subsystem the part it reads.
struct Options {
    // The dialect of the executable, set before the option pass: it decides
    // which limits the command line offers and is handed on to the phases
    // that differ.
    ostrel::Dialect dialect = ostrel::Dialect::Current;

    // Reasoning mode and front-ends.
    int frontend = FRONTEND_PLAIN; // FRONTEND
    int diagnosisKind = 0;         // 0 plain, 1 subset minimal, 2 single error, 3 with penalisation
    int planMode = 0;              // bits: 1 secure, 2 optimistic, 4 interactive
    int FPcheck = 0;               // secure-check method index
    int FPsoundcheck = -1;         // -1 none
    int FPcompletecheck = -1;      // -1 none
    int planLength = -1;           // -1 not given
    unsigned planMinActions = 0;
    unsigned planMaxActions = 0;
    unsigned planCacheSize = 10000;

    // Limits.
    int maxInt = -1;         // integer limit of "-N=", -1 unset
    unsigned maxNesting = 0; // function-term nesting limit, 0 none ("-maxfuncnesting=" in ostrel-static)
    unsigned maxList = 0;    // list length limit, 0 none (always 0 in ostrel-static)
    bool finiteCheck = true;

    // Output.
    bool printFacts = true;
    bool satlike = false;
    NameSet filterPredicates;  // "-filter="
    NameSet pfilterPredicates; // "-pfilter="
    bool wctrace = false;
    bool witness = false;
    bool silent = false;
    int verbose = 0;
    bool costboundGiven = false;
    int statsLevel = 0; // 1 "-stats", 2 "-stats++"
    bool statsGrounding = false;
    bool printMagic = false;
    bool waitForReturn = false;

    // Optimisations.
    bool ORb = true, ORp = true, ORdr = true;
    bool ODMS = true, ODMSplus = false, OODMS = false;
    bool magicSetsRequested = false;
    bool OS = false;
    bool OGp = true;
    int OGo = 2; // body reordering: 0 none, 1 simple, 2 advanced
    bool OGs = true;
    bool OH = true;
    bool OPf = true;
    int OMm = 0; // model-check method

    // Model generator tuning.
    bool negPTs = true, complPT = true, canChooseComplPT = true;
    int ptCache = 5;
    int combineComplPT = 0;
    bool GUS = true;
    // The numbers as given, in 64 bits: a criterion number past 32 bits is
    // still the criterion its thousands and remainder name.
    std::vector<std::uint64_t> heuristicList;
    std::vector<std::uint64_t> checkHeuristicList;
    std::vector<std::uint64_t> combineHeuristicList;

    // The switches of one run.
    int modelLimit = 0;                  // "-n=", 0 = all answer sets
    bool readStdin = false;              // "--"
    std::vector<uint64_t> costboundList; // level 1 first; NO_COST_BOUND for "_"
    unsigned dumpOptions = 0;            // DumpOption bits
    bool deterministic = false;          // "-det"
    bool wellFounded = false;            // "-wf", "--well-founded"
    bool instantiate = false;            // "-instantiate"
    bool depgraph = false;               // "--depgraph"
    bool noModelCheck = false;           // "-OM-"
    int inputCount = 0;                  // arguments that do not begin with "-"
};

// How the option pass ended.
enum class OptionPassResult {
    Continue,     // all arguments read; the run goes on
    EndSuccess,   // "-license", "-h", "-help": text printed, status 0
    EndBadOption, // unrecognised option: banner and short usage printed, status 255
};

// Reads argv[1..argc-1] left to right into `options`, whose dialect is set;
// prints the texts of the options that end the pass.
OptionPassResult parseCommandLine(int argc, char** argv, Options& options);

// Range-checked numeric options.  False when `argument` does not begin with
// `prefix`; otherwise true, and the value is stored, or refused with a
// message on standard error leaving the target unchanged.
bool parse_uint_option(const char* prefix, const char* argument, unsigned& target, unsigned lowest,
                       unsigned highest);
bool parse_int_option(const char* prefix, const char* argument, int& target, int lowest, int highest);

// Adds the comma-separated names of `value` to `names`.
void parse_name_list(const char* value, NameSet& names);

// Appends the comma-separated numbers of text+prefixLength to `list`,
// warning on standard error about a malformed list (quoted readably, a
// control byte as "\x1b").  A negative number and one past 64 bits are
// malformed.
bool parse_heuristic_list(const char* text, std::size_t prefixLength, std::vector<std::uint64_t>& list);

// Appends the comma-separated bounds of `text` ("_" = no bound) to `list`,
// warning on standard error about a malformed list (quoted readably, a
// control byte as "\x1b").
void parseCostboundList(const char* text, std::vector<uint64_t>& list);
