// The recovery copy: while the zone has unsaved changes the editor keeps a copy of it
// beside the zone, NAME.REC for NAME.ZON (a zone file like any other), so that a crash or
// a killed window loses little. It is written through the safe writer, at most every 30
// seconds or every 20 changes, and removed once the zone is saved, no longer differs
// from its file, or the editor ends normally.
#pragma once

#include <string>

constexpr int RECOVERY_CHANGES = 20;
constexpr int RECOVERY_SECONDS = 30;

// After a change (or a save): writes the copy when one is due, removes it when the zone
// no longer differs from its file.
void recovery_update();
// Writes the copy now when the zone has unsaved changes (tests, and before test play).
void recovery_write_now();
// A normal end: the copy goes.
void recovery_remove();
// The file the copy is written to for the zone's current name.
std::string recovery_name();
// Whether a file name ends in .REC, the recovery copies' extension (any case). A zone is
// not saved under such a name, and one loaded from it gets no copy.
bool is_recovery_name(const char* name);
// At start-up: when a recovery copy lies in the current directory, asks "Restore unsaved
// changes from NAME.REC? (Y/N)"; Y loads it as the zone NAME.ZON with its changes
// unsaved, N removes it. Only a zone file of a name the editor could have written counts:
// another program's .REC file is never offered, so never removed. Returns whether a copy
// was restored.
bool recovery_offer();
