// Command-line options: the program-wide option variables that every
// subsystem reads, the parsers of option values, and the one pass over the
// command line that sets them.
//
// The pass runs before anything else happens; afterwards the variables below
// are only read.  The switches that concern one run of `main` alone (model
// limit, cost bound, dumps, "--", ...) are collected in RunSwitches.
#pragma once

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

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

// The sets of predicate names of "-filter=" and "-pfilter=", byte-ordered
// (filterPredicates and pfilterPredicates are declared with the printers).
using NameSet = std::set<std::string, std::less<>>;

// ---------------------------------------------------------------- front-ends
extern int frontend;        // FRONTEND
extern int diagnosisKind;   // 0 plain, 1 subset minimal, 2 single error, 3 with penalisation
extern int planMode;        // bits: 1 secure, 2 optimistic, 4 interactive
extern int FPcheck;         // secure-check method index
extern int FPsoundcheck;    // -1 none
extern int FPcompletecheck; // -1 none
extern int planLength;      // -1 not given
extern unsigned planMinActions;
extern unsigned planMaxActions;
extern unsigned planCacheSize;

// ------------------------------------------------------------------ limits
extern int maxInt;          // integer limit, -1 unset ("-N=" or "#maxint")
extern unsigned maxNesting; // function-term nesting limit, 0 none
extern unsigned maxList;    // list length limit, 0 none
extern bool finiteCheck;

// ------------------------------------------------------------------ output
extern bool printFacts;
// satlike is declared with the printers (representation/text.h).
extern bool wctrace;
extern bool witness;
extern bool silent;
extern int verbose;
extern bool costboundGiven;
extern int statsLevel; // 1 "-stats", 2 "-stats++"
extern bool statsGrounding;
extern bool printMagic;
extern bool waitForReturn;

// ----------------------------------------------------------- optimisations
extern bool ORb, ORp, ORdr;
extern bool ODMS, ODMSplus, OODMS;
extern bool magicSetsRequested;
extern bool OS;
extern bool OGp;
extern int OGo; // body reordering: 0 none, 1 simple, 2 advanced
extern bool OGs;
extern bool OH;
extern bool OPf;
extern int OMm; // model-check method

// ------------------------------------------------- model generator tuning
extern bool negPTs, complPT, canChooseComplPT;
extern int ptCache;
extern int combineComplPT;
extern bool GUS;
extern std::vector<unsigned> heuristicList;
extern std::vector<unsigned> checkHeuristicList;
extern std::vector<unsigned> combineHeuristicList;

// The value of a "-costbound=" entry "_": no bound at that level.
constexpr unsigned NO_COST_BOUND = 4294967295u;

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

// The switches of one run, owned by `main`.
struct RunSwitches {
    int modelLimit = 0;                  // 0 = all answer sets
    bool readStdin = false;              // "--"
    std::vector<unsigned> costboundList; // level 1 first; NO_COST_BOUND for "_"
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

// Reads argv[1..argc-1] left to right, setting the option variables and
// `run`; prints the texts of the options that end the pass.
OptionPassResult parse_command_line(int argc, char** argv, RunSwitches& run);

// Range-checked numeric options.  False when `argument` does not begin with
// `prefix`; otherwise true, and the value is stored, or refused with a
// message on standard error leaving the target unchanged.
bool parse_uint_option(const char* prefix, const char* argument, unsigned& target, unsigned lowest,
                       unsigned highest);
bool parse_int_option(const char* prefix, const char* argument, int& target, int lowest, int highest);

// Adds the comma-separated names of `value` to `names`.
void parse_name_list(const char* value, NameSet& names);

// Appends the comma-separated numbers of text+prefixLength to `list`,
// warning on standard error about a malformed list.
bool parse_heuristic_list(const char* text, std::size_t prefixLength, std::vector<unsigned>& list);

// Appends the comma-separated bounds of `text` ("_" = no bound) to `list`,
// warning on standard error about a malformed list.
void parse_costbound_list(const char* text, std::vector<unsigned>& list);
