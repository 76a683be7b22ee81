// The option pass.  Each argument is compared with the options in a fixed
// order; options without "=" must match exactly, options ending in "=" match
// as a prefix and take the rest of the argument as their value.  A later
// option overrides an earlier one, except the list options, which accumulate.
#include "driver/options.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <iostream>

#include "driver/usage.h"
#include "representation/text.h"

int frontend = FRONTEND_PLAIN;
int diagnosisKind = 0;
int planMode = 0;
int FPcheck = 0;
int FPsoundcheck = -1;
int FPcompletecheck = -1;
int planLength = -1;
unsigned planMinActions = 0;
unsigned planMaxActions = 0;
unsigned planCacheSize = 10000;

int maxInt = -1;
unsigned maxNesting = 0;
unsigned maxList = 0;
bool finiteCheck = true;

bool printFacts = true;
bool wctrace = false;
bool witness = false;
bool silent = false;
int verbose = 0;
bool costboundGiven = false;
int statsLevel = 0;
bool statsGrounding = false;
bool printMagic = false;
bool waitForReturn = false;

bool ORb = true, ORp = true, ORdr = true;
bool ODMS = true, ODMSplus = false, OODMS = false;
bool magicSetsRequested = false;
bool OS = false;
bool OGp = true;
int OGo = 2;
bool OGs = true;
bool OH = true;
bool OPf = true;
int OMm = 0;

bool negPTs = true, complPT = true, canChooseComplPT = true;
int ptCache = 5;
int combineComplPT = 0;
bool GUS = true;
std::vector<unsigned> heuristicList;
std::vector<unsigned> checkHeuristicList;
std::vector<unsigned> combineHeuristicList;

namespace {

constexpr int LIMIT_MAX = 999999999;

bool starts_with(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Reads a signed decimal number that must fill the whole text (leading
// blanks and a sign allowed; the empty text reads as 0).  False when text
// is left over.
bool read_whole_number(const char* text, long long& value)
{
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(text, &end, 10);
    if (errno == ERANGE)
        return false;
    return *end == '\0';
}

// "-OMm=", "--ptcache=", "--combinecomplpt=": an unsigned decimal number
// taken without any check; a non-number reads as 0.
int unchecked_number(const char* text)
{
    return static_cast<int>(static_cast<unsigned>(std::strtoul(text, nullptr, 10)));
}

template <typename T>
bool parse_ranged_option(const char* prefix, const char* argument, T& target, long long lowest,
                         long long highest)
{
    if (!starts_with(argument, prefix))
        return false;
    long long value = 0;
    if (read_whole_number(argument + std::strlen(prefix), value) && value >= lowest && value <= highest)
        target = static_cast<T>(value);
    else
        std::cerr << "Argument to " << prefix << "<n> must be an integer between " << lowest << " and "
                  << highest << " (inclusive) - ignored." << std::endl;
    return true;
}

// "-FPcheck=" and its two relatives: the value must be exactly 1 or 2,
// stored as 0 or 1.  Planning in K with secure plans is selected either way.
void parse_secure_check(const char* value, int& target, const char* refusal)
{
    long long number = 0;
    if (*value != '\0' && read_whole_number(value, number) && (number == 1 || number == 2))
        target = static_cast<int>(number - 1);
    else
        std::cerr << refusal << std::endl;
    frontend = FRONTEND_PLANNING_K;
    planMode = 1;
}

// Reads one unsigned number of a list at `p` as the standard conversion
// does, but then moves on only past the digits that stand at `p` itself.
// False when no number can be read.
bool read_list_number(const char*& p, unsigned long& value)
{
    char* end = nullptr;
    value = std::strtoul(p, &end, 10);
    if (end == p)
        return false;
    while (*p >= '0' && *p <= '9')
        ++p;
    return true;
}

} // namespace

bool parse_uint_option(const char* prefix, const char* argument, unsigned& target, unsigned lowest,
                       unsigned highest)
{
    return parse_ranged_option(prefix, argument, target, lowest, highest);
}

bool parse_int_option(const char* prefix, const char* argument, int& target, int lowest, int highest)
{
    return parse_ranged_option(prefix, argument, target, lowest, highest);
}

void parse_name_list(const char* value, NameSet& names)
{
    // Every piece before a comma is a name, also an empty one; the piece
    // after the last comma only when it is not empty.
    const char* piece = value;
    for (const char* comma; (comma = std::strchr(piece, ',')) != nullptr; piece = comma + 1)
        names.emplace(piece, static_cast<std::size_t>(comma - piece));
    if (*piece != '\0')
        names.emplace(piece);
}

bool parse_heuristic_list(const char* text, std::size_t prefixLength, std::vector<unsigned>& list)
{
    const char* p = text + prefixLength;
    bool good = true;
    while (*p != '\0') {
        unsigned long number = 0;
        if (!read_list_number(p, number)) {
            std::cerr << "Warning: Heuristic specification is bad: '" << p << "'" << std::endl;
            good = false;
            break;
        }
        list.push_back(static_cast<unsigned>(number));
        if (*p == ',') {
            ++p;
            if (*p == '\0') {
                std::cerr << "Warning: Heuristic specification terminated by comma." << std::endl;
                good = false;
                break;
            }
        } else if (*p != '\0') {
            std::cerr << "Warning: Heuristic specification contains a bad delimiter: '" << *p << "'"
                      << std::endl;
            good = false;
            break;
        }
    }
    if (list.empty()) {
        std::cerr << "Warning: Empty heuristic specification. Using default heuristic." << std::endl;
        good = false;
    }
    return good;
}

void parse_costbound_list(const char* text, std::vector<unsigned>& list)
{
    // Bounds are later scaled by 1000 in 32-bit arithmetic; a bound too large
    // to scale could never be exceeded by a cost sum, so it means no bound.
    constexpr unsigned long largestScalable = NO_COST_BOUND / 1000;
    const char* p = text;
    while (*p != '\0') {
        if (*p == '_') {
            list.push_back(NO_COST_BOUND);
            ++p;
        } else {
            unsigned long number = 0;
            if (!read_list_number(p, number)) {
                std::cerr << "Warning: costbound specification is bad: '" << p << "'" << std::endl;
                break;
            }
            list.push_back(number > largestScalable ? NO_COST_BOUND : static_cast<unsigned>(number));
        }
        if (*p == ',') {
            ++p;
            if (*p == '\0') {
                std::cerr << "Warning: costbound specification terminated by comma." << std::endl;
                break;
            }
        } else if (*p != '\0') {
            std::cerr << "Warning: costbound specification contains a bad delimiter: '" << *p << "'"
                      << std::endl;
            break;
        }
    }
    if (list.empty())
        std::cerr << "Warning: Empty costbound specification. Using default costbound." << std::endl;
}

OptionPassResult parse_command_line(int argc, char** argv, RunSwitches& run)
{
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (arg[0] != '-') {
            ++run.inputCount;
            continue;
        }
        auto is = [arg](const char* option) { return std::strcmp(arg, option) == 0; };
        // For an option ending in "=": its value, or null when it does not match.
        auto value = [arg](const char* option) -> const char* {
            return starts_with(arg, option) ? arg + std::strlen(option) : nullptr;
        };
        const char* v = nullptr;

        // Run control.
        if (is("-n=all"))
            run.modelLimit = 0;
        else if (parse_int_option("-n=", arg, run.modelLimit, 0, INT_MAX))
            ;
        else if (parse_int_option("-N=", arg, maxInt, 0, LIMIT_MAX))
            ;
        else if ((v = value("-costbound="))) {
            parse_costbound_list(v, run.costboundList);
            costboundGiven = true;
        } else if (is("-det"))
            run.deterministic = true;
        else if (is("-wf") || is("--well-founded"))
            run.wellFounded = true;
        else if (is("-instantiate"))
            run.instantiate = true;
        else if (is("-finitecheck"))
            finiteCheck = true;
        else if (is("-nofinitecheck"))
            finiteCheck = false;
        else if (parse_uint_option("-maxnesting=", arg, maxNesting, 0, LIMIT_MAX))
            ;
        else if (parse_uint_option("-maxlist=", arg, maxList, 0, LIMIT_MAX))
            ;
        // Output.
        else if ((v = value("-filter=")))
            parse_name_list(v, filterPredicates);
        else if ((v = value("-pfilter=")))
            parse_name_list(v, pfilterPredicates);
        else if (is("-facts"))
            printFacts = true;
        else if (is("-nofacts"))
            printFacts = false;
        else if (is("-satlike"))
            satlike = true;
        else if (is("-wctrace"))
            wctrace = true;
        else if (is("--witness"))
            witness = true;
        else if (is("-silent"))
            silent = true;
        else if (is("-v"))
            verbose = 1;
        else if (is("--depgraph"))
            run.depgraph = true;
        // Model generator tuning.
        else if (is("--negpts"))
            negPTs = true;
        else if (is("--pospts"))
            negPTs = false;
        else if ((v = value("--ptcache=")))
            ptCache = unchecked_number(v);
        else if (is("--complpt"))
            complPT = true;
        else if (is("--nocomplpt"))
            complPT = false;
        else if ((v = value("--combinecomplpt=")))
            combineComplPT = unchecked_number(v);
        else if (is("--canchoosecomplpt"))
            canChooseComplPT = true;
        else if (is("--cannotchoosecomplpt"))
            canChooseComplPT = false;
        else if (is("--GUS"))
            GUS = true;
        else if (is("--noGUS"))
            GUS = false;
        else if (starts_with(arg, "--heuristic="))
            parse_heuristic_list(arg, std::strlen("--heuristic="), heuristicList);
        else if (starts_with(arg, "--cheuristic="))
            parse_heuristic_list(arg, std::strlen("--cheuristic="), checkHeuristicList);
        else if (starts_with(arg, "--combineheuristic="))
            parse_heuristic_list(arg, std::strlen("--combineheuristic="), combineHeuristicList);
        else if (is("-stats"))
            statsLevel = 1;
        else if (is("-stats++"))
            statsLevel = 2;
        else if (is("-stats-grounding++"))
            statsGrounding = true;
        // Dumps.
        else if (is("--print-magic"))
            printMagic = true;
        else if (is("--print-edb"))
            run.dumpOptions |= DUMP_EDB;
        else if (is("--print-idb"))
            run.dumpOptions |= DUMP_IDB;
        else if (is("--print-gidb"))
            run.dumpOptions |= DUMP_GROUND_IDB;
        else if (is("--print-constraints"))
            run.dumpOptions |= DUMP_CONSTRAINTS;
        else if (is("--print-gconstraints"))
            run.dumpOptions |= DUMP_GROUND_CONSTRAINTS;
        else if (is("--print-wconstraints"))
            run.dumpOptions |= DUMP_WEAK_CONSTRAINTS;
        else if (is("--print-gwconstraints"))
            run.dumpOptions |= DUMP_GROUND_WEAK_CONSTRAINTS;
        else if (is("--print-interpret"))
            run.dumpOptions |= DUMP_INTERPRETATION;
        // Optimisations.
        else if (is("-O0")) {
            ODMS = ODMSplus = OODMS = OS = ORb = ORp = OGp = OGs = OH = OPf = false;
            OGo = 0;
            ORdr = true;
        } else if (is("-OMS")) {
            magicSetsRequested = true;
            OODMS = true;
        } else if (is("-OMS-"))
            ODMS = ODMSplus = OODMS = false;
        else if (is("-ODMS")) {
            magicSetsRequested = true;
            ODMS = true;
        } else if (is("-ODMS-"))
            ODMS = ODMSplus = false;
        else if (is("-ODMS+")) {
            magicSetsRequested = true;
            ODMS = ODMSplus = true;
        } else if (is("-OODMS")) {
            magicSetsRequested = true;
            OODMS = true;
        } else if (is("-OODMS-"))
            OODMS = false;
        else if (is("-OS"))
            OS = true;
        else if (is("-OS-"))
            OS = false;
        else if (is("-OR"))
            ORb = ORp = true;
        else if (is("-OR-"))
            ORb = ORp = false;
        else if (is("-ORb"))
            ORb = true;
        else if (is("-ORb-"))
            ORb = false;
        else if (is("-ORp"))
            ORp = true;
        else if (is("-ORp-"))
            ORp = false;
        else if (is("-ORdr"))
            ORdr = true;
        else if (is("-ORdr-"))
            ORdr = false;
        else if (is("-OGp"))
            OGp = true;
        else if (is("-OGp-"))
            OGp = false;
        else if (is("-OGo0"))
            OGo = 0;
        else if (is("-OGo1"))
            OGo = 1;
        else if (is("-OGo2"))
            OGo = 2;
        else if (is("-OGs"))
            OGs = true;
        else if (is("-OGs-"))
            OGs = false;
        else if (is("-OH"))
            OH = true;
        else if (is("-OH-"))
            OH = false;
        else if (is("-OM-"))
            run.noModelCheck = true;
        else if ((v = value("-OMm=")))
            OMm = unchecked_number(v);
        else if (is("-OPf-"))
            OPf = false;
        else if (is("-OPf"))
            OPf = true;
        // Reasoning mode and front-ends.
        else if (is("-brave") || is("-FB"))
            frontend = FRONTEND_BRAVE;
        else if (is("-cautious") || is("-FC"))
            frontend = FRONTEND_CAUTIOUS;
        else if (is("-FD")) {
            frontend = FRONTEND_ABDUCTIVE_DIAGNOSIS;
            diagnosisKind = 0;
        } else if (is("-FDmincost")) {
            frontend = FRONTEND_ABDUCTIVE_DIAGNOSIS;
            diagnosisKind = 3;
        } else if (is("-FDmin")) {
            frontend = FRONTEND_ABDUCTIVE_DIAGNOSIS;
            diagnosisKind = 1;
        } else if (is("-FDsingle")) {
            frontend = FRONTEND_ABDUCTIVE_DIAGNOSIS;
            diagnosisKind = 2;
        } else if (is("-FR")) {
            frontend = FRONTEND_REITER_DIAGNOSIS;
            diagnosisKind = 0;
        } else if (is("-FRmin")) {
            frontend = FRONTEND_REITER_DIAGNOSIS;
            diagnosisKind = 1;
        } else if (is("-FRsingle")) {
            frontend = FRONTEND_REITER_DIAGNOSIS;
            diagnosisKind = 2;
        } else if (is("-FPc")) {
            frontend = FRONTEND_PLANNING_C;
            planMode = 0;
        } else if (is("-FP")) {
            frontend = FRONTEND_PLANNING_K;
            planMode = 4;
        } else if (is("-FPopt")) {
            frontend = FRONTEND_PLANNING_K;
            planMode = 2;
        } else if (is("-FPsec")) {
            frontend = FRONTEND_PLANNING_K;
            planMode = 1;
        } else if ((v = value("-FPcheck=")))
            parse_secure_check(v, FPcheck,
                               "-FPcheck Ignored - Implemented checks are 1 and 2. "
                               "Check defaults to FPcheck=1.");
        else if ((v = value("-FPsoundcheck=")))
            parse_secure_check(v, FPsoundcheck, "-FPsoundcheck Ignored - Implemented checks are 1 and 2.");
        else if ((v = value("-FPcompletecheck=")))
            parse_secure_check(v, FPcompletecheck,
                               "-FPcompletecheck Ignored - Implemented checks are 1 and 2.");
        else if (parse_int_option("-planlength=", arg, planLength, 0, LIMIT_MAX))
            ;
        else if (parse_uint_option("-planminactions=", arg, planMinActions, 0, LIMIT_MAX))
            ;
        else if (parse_uint_option("-planmaxactions=", arg, planMaxActions, 0, LIMIT_MAX))
            ;
        else if (parse_uint_option("-plancache=", arg, planCacheSize, 0, LIMIT_MAX))
            ;
        else if (is("-FS"))
            frontend = FRONTEND_SQL;
        else if (is("-wait"))
            waitForReturn = true;
        else if (is("--"))
            run.readStdin = true;
        // Options that end the pass and the run.
        else if (is("-license")) {
            print_banner("");
            std::cout << LICENSE_TEXT << '\n';
            return OptionPassResult::EndSuccess;
        } else if (is("-h") || is("-help")) {
            print_banner("");
            print_usage(std::cout, true);
            return OptionPassResult::EndSuccess;
        } else {
            print_banner("");
            print_usage(std::cerr, false);
            return OptionPassResult::EndBadOption;
        }
    }
    return OptionPassResult::Continue;
}
