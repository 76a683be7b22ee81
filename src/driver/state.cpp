// Definitions of the program-wide state, in the order of creation.
#include "driver/state.h"

const char* programPath = nullptr;
const char* inputFileName = nullptr;
unsigned inputLineNumber = 0;
int parseErrors = 0;
bool internalParserInvocation = true;

bool queryGround = true;
bool rulesGround = true;
bool constraintsGround = true;
bool weakConstraintsGround = true;

bool objectsUsed = false;
bool strictRulesUsed = false;
unsigned currentObject = 0;
int maxIntInInput = -1;

unsigned variableCount = 0;
unsigned maxLevel = 0;
unsigned groundAggregateCount = 0;
unsigned groundAtomTotal = 0;
unsigned groundAtomCount = 0;

FrontendHook preGroundingHook = nullptr;
FrontendHook postGroundingHook = nullptr;
unsigned planSecureCheckCount = 0;
unsigned planCacheHitCount = 0;

bool answerPrinted = false;
