// Text from files, shown in a message: as a terminal can show it.
#pragma once

#include <string>

// Control bytes (a zero among them, which would end the line early, or an escape that a
// terminal would act on) become \xHH; every other byte stays.
std::string printable(const std::string& text);
