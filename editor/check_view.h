// F8: the zone in memory checked with zonetool's checker (the same code, linked in), its
// findings shown one at a time in the prompt box with the record concerned selected and
// the map centred on it.
#pragma once

#include <string>

// F8. Checks the zone as it is now and shows the first finding not yet shown since the
// walk through the findings began: its record becomes Current in its kind's mode (the
// player's in Prefs; the zone or the file as a whole keep the mode), the panel is drawn
// again and the map is centred on the record's place (a point, a wall's middle, an
// object, the start; a texture, floor or effect at the first wall or object using it).
// A zone with nothing to report shows "No problems found."; after the last finding the
// walk ends with "No more problems (N found)" and the next F8 starts from the first.
// Because every F8 checks afresh, a finding that was mended meanwhile is skipped.
void check_next();
// Escape: ends the walk (the next F8 starts from the first finding).
void check_leave();

// The one line the prompt box shows for a finding: the subject without a record's file
// name, then the finding up to its first "; " or ": " (the rest explains it; zonetool
// check prints it whole).
std::string check_line(const std::string& subject, const std::string& text);
