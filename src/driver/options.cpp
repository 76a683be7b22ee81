// The option pass.  Each argument is compared with the options in a fixed
// order; options without "=" must match exactly, options ending in "=" match
// as a prefix and take the rest of the argument as their value.  A later
// option overrides an earlier one, except the list options, which accumulate.
#include "driver/options.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <iostream>

#include "driver/usage.h"
#include "language/parse_error.h"

namespace {

constexpr int LIMIT_MAX = 999999999;

bool startsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Reads a signed decimal number that must fill the whole text (leading
// blanks and a sign allowed; the empty text reads as 0).  False when text
// is left over.
bool readWholeNumber(const char* text, long long& value)
{
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(text, &end, 10);
    if (errno == ERANGE)
        return false;
    return *end == '\0';
}

// "-OMm=", "--combinecomplpt=": an unsigned decimal number taken without
// a range check; a non-number reads as 0.  Both options name a few small
// numbers (a model-check method, a combination) and treat every other
// alike, so a number past the int range is kept as the largest int: cut
// to its low bits it could name one of them (4294967301 as method 5).  A
// negative number is read as the standard conversion reads it, wrapped
// round to a large one.
int uncheckedNumber(const char* text)
{
    const unsigned long long number = std::strtoull(text, nullptr, 10);
    return number > static_cast<unsigned long long>(INT_MAX) ? INT_MAX : static_cast<int>(number);
}

template <typename T>
bool parseRangedOption(const char* prefix, const char* argument, T& target, long long lowest,
                       long long highest)
{
    if (!startsWith(argument, prefix))
        return false;
    long long value = 0;
    if (readWholeNumber(argument + std::strlen(prefix), value) && value >= lowest && value <= highest)
        target = static_cast<T>(value);
    else
        std::cerr << "Argument to " << prefix << "<n> must be an integer between " << lowest << " and "
                  << highest << " (inclusive) - ignored." << std::endl;
    return true;
}

// "-FPcheck=" and its two relatives: the value must be exactly 1 or 2,
// stored as 0 or 1.  Planning in K with secure plans is selected either way.
void parseSecureCheck(const char* value, int& target, const char* refusal, Options& o)
{
    long long number = 0;
    if (*value != '\0' && readWholeNumber(value, number) && (number == 1 || number == 2))
        target = static_cast<int>(number - 1);
    else
        std::cerr << refusal << std::endl;
    o.frontend = FRONTEND_PLANNING_K;
    o.planMode = 1;
}

// Reads one unsigned number of a list at `p` as the standard conversion
// does, but then moves on only past the digits that stand at `p` itself.
// False when no number can be read.
bool readListNumber(const char*& p, unsigned long& value)
{
    char* end = nullptr;
    value = std::strtoul(p, &end, 10);
    if (end == p)
        return false;
    while (*p >= '0' && *p <= '9')
        ++p;
    return true;
}

// Reads one number of a heuristic list at `p` as readListNumber does, in
// 64 bits.  False also for a negative number, which names no criterion (the
// conversion would wrap it round to a large one), and for a number past 64
// bits (which it would cut to the largest): either would be reported as a
// number that was not given.
bool readHeuristicNumber(const char*& p, std::uint64_t& value)
{
    const char* sign = p;
    while (std::isspace(static_cast<unsigned char>(*sign)))
        ++sign;
    if (*sign == '-')
        return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtoull(p, &end, 10);
    if (end == p || errno == ERANGE)
        return false;
    while (*p >= '0' && *p <= '9')
        ++p;
    return true;
}

} // namespace

bool parse_uint_option(const char* prefix, const char* argument, unsigned& target, unsigned lowest,
                       unsigned highest)
{
    return parseRangedOption(prefix, argument, target, lowest, highest);
}

bool parse_int_option(const char* prefix, const char* argument, int& target, int lowest, int highest)
{
    return parseRangedOption(prefix, argument, target, lowest, highest);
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

bool parse_heuristic_list(const char* text, std::size_t prefixLength, std::vector<std::uint64_t>& list)
{
    const char* p = text + prefixLength;
    bool good = true;
    while (*p != '\0') {
        std::uint64_t number = 0;
        if (!readHeuristicNumber(p, number)) {
            std::cerr << "Warning: Heuristic specification is bad: '" << readable_text(p) << "'" << std::endl;
            good = false;
            break;
        }
        list.push_back(number);
        if (*p == ',') {
            ++p;
            if (*p == '\0') {
                std::cerr << "Warning: Heuristic specification terminated by comma." << std::endl;
                good = false;
                break;
            }
        } else if (*p != '\0') {
            std::cerr << "Warning: Heuristic specification contains a bad delimiter: '"
                      << readable_text(std::string_view(p, 1)) << "'" << std::endl;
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

void parseCostboundList(const char* text, std::vector<uint64_t>& list)
{
    const char* p = text;
    while (*p != '\0') {
        if (*p == '_') {
            list.push_back(NO_COST_BOUND);
            ++p;
        } else {
            unsigned long number = 0;
            if (!readListNumber(p, number)) {
                std::cerr << "Warning: costbound specification is bad: '" << readable_text(p) << "'"
                          << std::endl;
                break;
            }
            list.push_back(number);
        }
        if (*p == ',') {
            ++p;
            if (*p == '\0') {
                std::cerr << "Warning: costbound specification terminated by comma." << std::endl;
                break;
            }
        } else if (*p != '\0') {
            std::cerr << "Warning: costbound specification contains a bad delimiter: '"
                      << readable_text(std::string_view(p, 1)) << "'" << std::endl;
            break;
        }
    }
    if (list.empty())
        std::cerr << "Warning: Empty costbound specification. Using default costbound." << std::endl;
}

OptionPassResult parseCommandLine(int argc, char** argv, Options& o)
{
    const bool earlier = o.dialect == ostrel::Dialect::Earlier;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (arg[0] != '-') {
            ++o.inputCount;
            continue;
        }
        auto is = [arg](const char* option) { return std::strcmp(arg, option) == 0; };
        // For an option ending in "=": its value, or null when it does not match.
        auto value = [arg](const char* option) -> const char* {
            return startsWith(arg, option) ? arg + std::strlen(option) : nullptr;
        };
        const char* v = nullptr;

        // Run control.
        if (is("-n=all"))
            o.modelLimit = 0;
        else if (parse_int_option("-n=", arg, o.modelLimit, 0, INT_MAX))
            ;
        else if (parse_int_option("-N=", arg, o.maxInt, 0, LIMIT_MAX))
            ;
        else if ((v = value("-costbound="))) {
            parseCostboundList(v, o.costboundList);
            o.costboundGiven = true;
        } else if (is("-det"))
            o.deterministic = true;
        else if (is("-wf") || is("--well-founded"))
            o.wellFounded = true;
        else if (is("-instantiate"))
            o.instantiate = true;
        else if (is("-finitecheck"))
            o.finiteCheck = true;
        else if (is("-nofinitecheck"))
            o.finiteCheck = false;
        // The earlier dialect has one limit, on function terms, and no lists.
        else if (earlier && parse_uint_option("-maxfuncnesting=", arg, o.maxNesting, 0, LIMIT_MAX))
            ;
        else if (!earlier && parse_uint_option("-maxnesting=", arg, o.maxNesting, 0, LIMIT_MAX))
            ;
        else if (!earlier && parse_uint_option("-maxlist=", arg, o.maxList, 0, LIMIT_MAX))
            ;
        // Output.
        else if ((v = value("-filter=")))
            parse_name_list(v, o.filterPredicates);
        else if ((v = value("-pfilter=")))
            parse_name_list(v, o.pfilterPredicates);
        else if (is("-facts"))
            o.printFacts = true;
        else if (is("-nofacts"))
            o.printFacts = false;
        else if (is("-satlike"))
            o.satlike = true;
        else if (is("-wctrace"))
            o.wctrace = true;
        else if (is("--witness"))
            o.witness = true;
        else if (is("-silent"))
            o.silent = true;
        else if (is("-v"))
            o.verbose = 1;
        else if (is("--depgraph"))
            o.depgraph = true;
        // Model generator tuning.
        else if (is("--negpts"))
            o.negPTs = true;
        else if (is("--pospts"))
            o.negPTs = false;
        else if (parse_int_option("--ptcache=", arg, o.ptCache, 0, INT_MAX))
            ;
        else if (is("--complpt"))
            o.complPT = true;
        else if (is("--nocomplpt"))
            o.complPT = false;
        else if ((v = value("--combinecomplpt=")))
            o.combineComplPT = uncheckedNumber(v);
        else if (is("--canchoosecomplpt"))
            o.canChooseComplPT = true;
        else if (is("--cannotchoosecomplpt"))
            o.canChooseComplPT = false;
        else if (is("--GUS"))
            o.GUS = true;
        else if (is("--noGUS"))
            o.GUS = false;
        else if (startsWith(arg, "--heuristic="))
            parse_heuristic_list(arg, std::strlen("--heuristic="), o.heuristicList);
        else if (startsWith(arg, "--cheuristic="))
            parse_heuristic_list(arg, std::strlen("--cheuristic="), o.checkHeuristicList);
        else if (startsWith(arg, "--combineheuristic="))
            parse_heuristic_list(arg, std::strlen("--combineheuristic="), o.combineHeuristicList);
        else if (is("-stats"))
            o.statsLevel = 1;
        else if (is("-stats++"))
            o.statsLevel = 2;
        else if (is("-stats-grounding++"))
            o.statsGrounding = true;
            // Dumps.
        else if (!earlier && is("--print-magic"))
            o.printMagic = true;
        else if (is("--print-edb"))
            o.dumpOptions |= DUMP_EDB;
        else if (is("--print-idb"))
            o.dumpOptions |= DUMP_IDB;
        else if (is("--print-gidb"))
            o.dumpOptions |= DUMP_GROUND_IDB;
        else if (is("--print-constraints"))
            o.dumpOptions |= DUMP_CONSTRAINTS;
        else if (is("--print-gconstraints"))
            o.dumpOptions |= DUMP_GROUND_CONSTRAINTS;
        else if (is("--print-wconstraints"))
            o.dumpOptions |= DUMP_WEAK_CONSTRAINTS;
        else if (is("--print-gwconstraints"))
            o.dumpOptions |= DUMP_GROUND_WEAK_CONSTRAINTS;
        else if (is("--print-interpret"))
            o.dumpOptions |= DUMP_INTERPRETATION;
        // Optimisations.
        else if (is("-O0")) {
            o.ODMS = o.ODMSplus = o.OODMS = o.OS = o.ORb = o.ORp = o.OGp = o.OGs = o.OH = o.OPf = false;
            o.OGo = 0;
            o.ORdr = true;
        } else if (is("-OMS")) {
            o.magicSetsRequested = true;
            o.OODMS = true;
        } else if (is("-OMS-"))
            o.ODMS = o.ODMSplus = o.OODMS = false;
        else if (is("-ODMS")) {
            o.magicSetsRequested = true;
            o.ODMS = true;
        } else if (is("-ODMS-"))
            o.ODMS = o.ODMSplus = false;
        else if (is("-ODMS+")) {
            o.magicSetsRequested = true;
            o.ODMS = o.ODMSplus = true;
        } else if (is("-OODMS")) {
            o.magicSetsRequested = true;
            o.OODMS = true;
        } else if (is("-OODMS-"))
            o.OODMS = false;
        else if (is("-OS"))
            o.OS = true;
        else if (is("-OS-"))
            o.OS = false;
        else if (is("-OR"))
            o.ORb = o.ORp = true;
        else if (is("-OR-"))
            o.ORb = o.ORp = false;
        else if (is("-ORb"))
            o.ORb = true;
        else if (is("-ORb-"))
            o.ORb = false;
        else if (is("-ORp"))
            o.ORp = true;
        else if (is("-ORp-"))
            o.ORp = false;
        else if (is("-ORdr"))
            o.ORdr = true;
        else if (is("-ORdr-"))
            o.ORdr = false;
        else if (is("-OGp"))
            o.OGp = true;
        else if (is("-OGp-"))
            o.OGp = false;
        else if (is("-OGo0"))
            o.OGo = 0;
        else if (is("-OGo1"))
            o.OGo = 1;
        else if (is("-OGo2"))
            o.OGo = 2;
        else if (is("-OGs"))
            o.OGs = true;
        else if (is("-OGs-"))
            o.OGs = false;
        else if (is("-OH"))
            o.OH = true;
        else if (is("-OH-"))
            o.OH = false;
        else if (is("-OM-"))
            o.noModelCheck = true;
        else if ((v = value("-OMm=")))
            o.OMm = uncheckedNumber(v);
        else if (is("-OPf-"))
            o.OPf = false;
        else if (is("-OPf"))
            o.OPf = true;
        // Reasoning mode and front-ends.
        else if (is("-brave") || is("-FB"))
            o.frontend = FRONTEND_BRAVE;
        else if (is("-cautious") || is("-FC"))
            o.frontend = FRONTEND_CAUTIOUS;
        else if (is("-FD")) {
            o.frontend = FRONTEND_ABDUCTIVE_DIAGNOSIS;
            o.diagnosisKind = 0;
        } else if (is("-FDmincost")) {
            o.frontend = FRONTEND_ABDUCTIVE_DIAGNOSIS;
            o.diagnosisKind = 3;
        } else if (is("-FDmin")) {
            o.frontend = FRONTEND_ABDUCTIVE_DIAGNOSIS;
            o.diagnosisKind = 1;
        } else if (is("-FDsingle")) {
            o.frontend = FRONTEND_ABDUCTIVE_DIAGNOSIS;
            o.diagnosisKind = 2;
        } else if (is("-FR")) {
            o.frontend = FRONTEND_REITER_DIAGNOSIS;
            o.diagnosisKind = 0;
        } else if (is("-FRmin")) {
            o.frontend = FRONTEND_REITER_DIAGNOSIS;
            o.diagnosisKind = 1;
        } else if (is("-FRsingle")) {
            o.frontend = FRONTEND_REITER_DIAGNOSIS;
            o.diagnosisKind = 2;
        } else if (is("-FPc")) {
            o.frontend = FRONTEND_PLANNING_C;
            o.planMode = 0;
        } else if (is("-FP")) {
            o.frontend = FRONTEND_PLANNING_K;
            o.planMode = 4;
        } else if (is("-FPopt")) {
            o.frontend = FRONTEND_PLANNING_K;
            o.planMode = 2;
        } else if (is("-FPsec")) {
            o.frontend = FRONTEND_PLANNING_K;
            o.planMode = 1;
        } else if ((v = value("-FPcheck=")))
            parseSecureCheck(v, o.FPcheck,
                             "-FPcheck Ignored - Implemented checks are 1 and 2. "
                             "Check defaults to FPcheck=1.",
                             o);
        else if ((v = value("-FPsoundcheck=")))
            parseSecureCheck(v, o.FPsoundcheck, "-FPsoundcheck Ignored - Implemented checks are 1 and 2.", o);
        else if ((v = value("-FPcompletecheck=")))
            parseSecureCheck(v, o.FPcompletecheck,
                             "-FPcompletecheck Ignored - Implemented checks are 1 and 2.", o);
        else if (parse_int_option("-planlength=", arg, o.planLength, 0, LIMIT_MAX))
            ;
        else if (parse_uint_option("-planminactions=", arg, o.planMinActions, 0, LIMIT_MAX))
            ;
        else if (parse_uint_option("-planmaxactions=", arg, o.planMaxActions, 0, LIMIT_MAX))
            ;
        else if (parse_uint_option("-plancache=", arg, o.planCacheSize, 0, LIMIT_MAX))
            ;
        else if (is("-FS"))
            o.frontend = FRONTEND_SQL;
        else if (is("-wait"))
            o.waitForReturn = true;
        else if (is("--"))
            o.readStdin = true;
        // Options that end the pass and the o.
        else if (is("-license")) {
            print_banner("", o.verbose);
            std::cout << LICENSE_TEXT << '\n';
            return OptionPassResult::EndSuccess;
        } else if (is("-h") || is("-help")) {
            print_banner("", o.verbose);
            print_usage(std::cout, true, argv[0], o.dialect);
            return OptionPassResult::EndSuccess;
        } else {
            print_banner("", o.verbose);
            print_usage(std::cerr, false, argv[0], o.dialect);
            return OptionPassResult::EndBadOption;
        }
    }
    return OptionPassResult::Continue;
}
