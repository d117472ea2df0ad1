// The editor model's invariants: every count within its table, every reference that
// is not none below its target's count, every use count equal to the number of
// references to the record, every name terminated within its field. Used by the monkey test and the
// zone fuzzer.
#pragma once

#include <string>

// An empty string when the model holds; else the first broken rule, in words.
std::string model_check();
