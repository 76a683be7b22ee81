// Printing answer sets: the text of one answer set, the cost line, and the
// answer-set callbacks of plain, brave and cautious reasoning that the model
// generator calls for every answer set it accepts.
#pragma once

#include <iosfwd>

#include "generator/model_generator.h"

class VATOMSET;

// "{", the atoms fit for output joined by ", ", "}": the EDB facts (unless
// "-nofacts"), the given facts, then the true atoms of the search
// interpretation.  The first answer set printed also runs the ODBC export
// step.
void print_model(std::ostream& out, const VATOMSET* facts, const GINTERPRET* search);

// "<[2:1],[1.050:2]>" for the sums 2000 and 1050 at levels 1 and 2; "<0>"
// without levels.
void print_cost(std::ostream& out, const COST& cost);

bool plain_model_callback(MODEL_GENERATOR* generator, VATOMSET* facts, GINTERPRET* search);
bool brave_callback(MODEL_GENERATOR* generator, VATOMSET* facts, GINTERPRET* search);
bool cautious_callback(MODEL_GENERATOR* generator, VATOMSET* facts, GINTERPRET* search);
