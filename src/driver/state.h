// Program-wide state shared by the phases of a run.
//
// Everything here is created before `main` runs, by static initialisation,
// with the values given below, and lives until the process exits.  Nothing
// else happens before `main`: no option is read, no input opened.  The
// option variables are in driver/options.h.
#pragma once

#include <cstdint>

// A hook of a front-end, called by `main` before and after grounding.
using FrontendHook = void (*)();

// ------------------------------------------------------------------- input
extern const char* programPath;          // argv[0]; null before `main`
extern const char* inputFileName;        // input being read; "" for standard input
extern unsigned inputLineNumber;         // line being read; 0 while opening a file
extern int parseErrors;                  // parse errors counted so far
extern bool internalParserInvocation;    // parse errors come from generated text

// Whether the program parts are variable-free.
extern bool queryGround;
extern bool rulesGround;
extern bool constraintsGround;
extern bool weakConstraintsGround;

extern bool objectsUsed;                 // objects beyond "#defaultobject"
extern bool strictRulesUsed;             // a strict rule ("!") was read
extern unsigned currentObject;           // object whose statements are being read
extern int maxIntInInput;                // largest integer of the input, -1 none

// --------------------------------------------------------------- grounding
extern unsigned variableCount;           // size of the grounder's substitution
extern unsigned maxLevel;                // highest weak-constraint level seen by the grounder
extern unsigned groundAggregateCount;    // ground aggregate functions interned
extern unsigned groundAtomTotal;         // ground atoms at the freeze
extern unsigned groundAtomCount;         // ground atoms at the freeze

// ------------------------------------------------------------- front-ends
extern FrontendHook preGroundingHook;
extern FrontendHook postGroundingHook;
extern unsigned planSecureCheckCount;
extern unsigned planCacheHitCount;

// ------------------------------------------------------------------ output
extern bool answerPrinted;               // a brave or cautious verdict has been printed
