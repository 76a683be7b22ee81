// The -stats report of the search and its timings.  The counters are kept
// by the search; the report itself comes with the search statistics.
#include "generator/model_generator.h"

void MODEL_GENERATOR::PrintStatistics(std::ostream&) const {}

void MODEL_GENERATOR::PrintTimings(std::ostream&) const {}
