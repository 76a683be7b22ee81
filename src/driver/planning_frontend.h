// The driver's side of the planning front-end: reading ".plan" files, and
// the hooks and callbacks of planning runs ("-FP...", "-FPc").
#pragma once

#include <cstdio>

#include "generator/model_generator.h"

// Reads one ".plan" file into the run's planning problem.
void read_plan_file(std::FILE* file);

// Installs the planning callbacks and the two hooks: the translation before
// grounding, the look at the ground program after it.
void hook_up_planning(AnswerSetCallback& answerSetCallback, CheckCallback& checkCallback);
