// Definitions of the program-wide state, in the order of creation.
#include "driver/state.h"

TIMER phaseTimers[PHASE_TIMER_COUNT];

// Within this file objects are constructed from top to bottom and destroyed in reverse, so moving
// a definition changes both orders.
RULES inputRules;
CONSTRAINTS inputConstraints;
WEAKCONSTRAINTS inputWeakConstraints;
GRULES groundRules;
GCONSTRAINTS groundConstraints;
GWEAKCONSTRAINTS groundWeakConstraints;
GWEAKCONSTRAINTS violatedWeakConstraints;
INTERPRET interpretation;
VATOMSET EDB;
std::vector<OID> objects;

unsigned ruleVariableCount = 0;
std::unordered_map<std::string, unsigned> variableIndexByName;
std::set<uint32_t> stronglyNegatedPredicates;
std::unordered_map<std::string, TERM> namedConstants;

// Null stands for a program without a query.
CONJUNCTION* query = nullptr;

const char* programPath = nullptr;
const char* inputFileName = nullptr;
unsigned inputLineNumber = 0;
int parseErrors = 0;
bool internalParserInvocation = true;

// An empty program is ground, so these start true and a non-ground item has to clear its flag.
bool queryGround = true;
bool rulesGround = true;
bool constraintsGround = true;
bool weakConstraintsGround = true;

bool strictRulesUsed = false;
unsigned currentObject = 0;
int maxIntInInput = -1;

unsigned variableCount = 0;
unsigned maxLevel = 0;
unsigned groundAtomTotal = 0;

// Null means no hook is set; a caller has to test before calling.
FrontendHook preGroundingHook = nullptr;
FrontendHook postGroundingHook = nullptr;
unsigned planSecureCheckCount = 0;
unsigned planCacheHitCount = 0;

bool answerPrinted = false;
std::vector<unsigned char>* queryTupleStore = nullptr;
