// Banner, usage and licence texts.
#include "driver/usage.h"

#include <iostream>

#include "language/parse_error.h"

#ifndef __VERSION__
// GCC and Clang predefine this macro as a string literal. Other compilers get this fallback, which
// has to be a string too because print_banner streams it as text.
#define __VERSION__ "unknown"
#endif

// Paragraphs are separated by one empty line; the banner under "-v" shows
// the first three of them.
const char* const LICENSE_TEXT = "Ostrel, a solver for disjunctive logic programs under the answer-set\n"
                                 "semantics.  Copyright (c) the Ostrel developers.\n"
                                 "\n"
                                 "This program comes with no warranty of any kind.  It is provided as it\n"
                                 "is, and the whole risk as to its quality, its results and their use\n"
                                 "lies with you.  The developers are not liable for any loss or damage\n"
                                 "that follows from using it, or from being unable to use it.\n"
                                 "\n"
                                 "You may run this program for any purpose, copy it and give copies to\n"
                                 "others, provided that this licence goes with every copy unchanged.\n"
                                 "Run it with the option -license to read the licence in full.\n"
                                 "\n"
                                 "You may study the program and change it for your own use.  A changed\n"
                                 "version that you give to others must say plainly that it was changed,\n"
                                 "and by whom, and must not be passed off as the original.\n"
                                 "\n"
                                 "Results computed with this program may be used and published freely.\n"
                                 "When you publish work that relies on them, naming Ostrel is welcome\n"
                                 "but not required.\n"
                                 "\n"
                                 "Do not use the name Ostrel, or the names of its developers, to\n"
                                 "advertise a product built on this program without asking them first.\n";

// The verbose part is cut out of LICENSE_TEXT by counting empty lines, so adding, moving or
// removing an empty line in that text changes what "-v" shows.
void print_banner(const char* prefix, bool verbose)
{
    // __DATE__ is the day this source file was compiled, so a build that recompiles only other
    // files keeps showing the older date.
    std::cout << prefix << "Ostrel [build QOR/" << __DATE__ << "   gcc " << __VERSION__ << "]\n\n";
    if (!verbose)
        return;
    // Copy the licence up to its third paragraph break, dropping the empty
    // lines between paragraphs.
    int breaks = 0;
    // The null character is no newline, so the first character of the text cannot count as the
    // second half of a break.
    char previous = '\0';
    // The step saves the current character before it moves p, and it also runs after the continue
    // below. A text with fewer than three breaks is copied to its end, without its empty lines.
    for (const char* p = LICENSE_TEXT; *p != '\0'; previous = *p, ++p) {
        // In "full.\n\nYou" the first newline follows a full stop and is printed, which ends the
        // line; the second follows a newline and counts as the break. Two empty lines in a row
        // would count as two breaks.
        if (*p == '\n' && previous == '\n') {
            // The breaks after the first two paragraphs give 1 and 2 and copying goes on; the one
            // after the paragraph that mentions -license gives 3 and stops it before the fourth
            // paragraph.
            if (++breaks == 3)
                break;
            continue;
        }
        std::cout << *p;
    }
    // The newline that ends the third paragraph is already out when the loop stops, so this one
    // adds an empty line after the licence.
    std::cout << '\n';
}

// The dialect matters only to the long form, which is written in three parts: a shared one, the
// lines of one dialect, and a second shared one. All of it is fixed text, so a new or renamed
// option has to be entered here by hand.
void print_usage(std::ostream& out, bool longForm, const char* programPath, ostrel::Dialect dialect)
{
    // argv[0] can be null when a program is started with an empty argument list, so an empty text
    // stands in for a null path.
    out << "usage: " << readable_text(programPath ? programPath : "")
        << " {FRONTEND} {OPTIONS} [filename [filename [...]]]\n\n";
    if (!longForm) {
        std::cout << "Specify -help for more detailed usage information.\n\n";
        return;
    }
    // The default size of the plan cache is streamed as a number between two literals; it is
    // written out here and does not follow a change made elsewhere. This part stops inside the
    // general options, so that the dialect's own lines can end that section.
    out << "Frontends:\n\n"
           "-FD           Abductive diagnosis\n"
           "-FDmin        Abductive diagnosis, subset minimal\n"
           "-FDsingle     Abductive diagnosis, single error\n"
           "-FDmincost    Abductive diagnosis with Penalization\n"
           "-FR           Reiter's diagnosis\n"
           "-FRmin        Reiter's diagnosis, subset minimal\n"
           "-FRsingle     Reiter's diagnosis, single error\n"
           "-FP           Planning with \"K\" Action Language\n"
           "-FPopt        ...find optimistic plans in batch mode\n"
           "-FPsec        ...find secure plans in batch mode\n"
           "-FPc          Planning with \"C\" Action Language\n"
           "-FPcheck=<n>  Secure Check method <n>. Currently implemented: 1,2\n"
           "-FPsoundcheck=<n>    A sound secure check method.    \n"
           "-FPcompletecheck=<n> A complete secure check method. \n"
           "-planlength=<N> Maximum plan length for planning frontend\n"
           "-planminactions=<N> Minimum number of actions per time\n"
           "-planmaxactions=<N> Maximum number of actions per time\n"
           "-plancache=<N>  Size of the plan cache (number of plans, defaults to "
        << 10000
        << ")\n"
           "-FS           SQL3\n"
           "\n"
           "General Options:\n\n"
           "--            Also read input from stdin.\n"
           "-brave        Perform brave reasoning.\n"
           "-cautious     Perform cautious reasoning.\n"
           "-costbound=<N,..,N> Compute the models with cost <= <N,..,N> "
           "(N=_ indicates that no bound is required).\n"
           "-det          Compute the deterministic consequences.\n"
           "-wf, --well-founded Compute the well-founded model.\n"
           "-instantiate  Only ground and print the instantiation.\n"
           "-n=<n>        Compute at most <n> stable models (-n=0 and -n=all give all).\n"
           "-N=<N>        Limit integers to [0,<N>].\n"
           "-wait         Before terminating, wait until Return is pressed.\n"
           "-finitecheck  Perform finite domain check.\n"
           "-nofinitecheck Skip finite domain check.\n";
    // The earlier dialect has one nesting limit under another name, no
    // lists and no printing of the Magic Sets rewriting.
    if (dialect == ostrel::Dialect::Earlier)
        out << "-maxfuncnesting=<N> Maximum nesting level for function terms. "
               "Default is 0 (no limits).\n";
    else
        out << "-maxnesting=<N> Maximum nesting level for function terms. "
               "Default is 0 (no limits).\n"
               "-maxlist=<N> Maximum number of elements for list terms. "
               "Default is 0 (no limits).\n"
               "--print-magic Only apply Magic Sets and print the rewritten "
               "program.\n";
    // The leading newline separates this section from whichever dialect lines came before. The
    // closing list of default options is not computed from the option settings, so a changed
    // default must be edited here too.
    out << "\n"
           "Output Options:\n\n"
           "-filter=X[,Y[,...] Output only instances of the specified predicate(s).\n"
           " -pfilter=X[,Y[,...]\n"
           "              Output only positive instances of the specified predicate(s).\n"
           "-facts        Include facts as part of the output.\n"
           " -nofacts     Don't include facts as part of the output.\n"
           "-license      Print the license of this program.\n"
           "-silent       Suppress the startup banner and blank lines.\n"
           "-stats        Print statistics and timings regarding the computation.\n"
           "-v            Be a bit more verbose than usual.\n"
           "-wctrace      Print all (possibly not optimal) models \n"
           "              during computation of weak constraints.\n"
           "--witness     Print a (possibly incomplete) witness when answering a query.\n"
           "\n"
           "Optimizations:\n\n"
           "-OMS[-]       Magic Sets Rewriting.\n"
           "-ODMS[-]      Disjunctive Magic Sets Rewriting.\n"
           "-OODMS[-]     Optimized Disjunctive Magic Sets Rewriting.\n"
           "-OS[-]        Input subsumption checking.\n"
           "-O0           Disable all optimizations.\n"
           "-OR[-]        Input rewriting.\n"
           "-ORb[-]       Basic input rewriting.\n"
           "-ORp[-]       Projection rewriting.\n"
           "-ORdr[-]      Rewriting deletes rules whose body is\n"
           "              always false.\n"
           "-OGp[-]       Use special grounder for propositional input.\n"
           "-OGo(0|1|2)   Grounding performs (no|simple|advanced)\n"
           "              dynamic body reordering.\n"
           "-OGs          Grounding employs semi-naive evaluation.\n"
           "-OH[-]        Heuristics.\n"
           "-OM-          Special Model Checker mode. Not for general use!\n"
           "-OPf[-]       Partial model checking ``forwards''.\n"
           "\n"
           "Default options: -OR -ORdr -OGp -OGo2 -OGs -OH -OPf\n"
           "\n";
}
