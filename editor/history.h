// Undo and redo, and whether the zone differs from its file.
//
// The history is a list of whole snapshots of the zone (ZoneModel is a few KB and holds no
// pointers). After every input the main loop has handled, history_record compares the
// zone with the newest snapshot; a difference in anything a zone file holds is one step.
// So every change counts the same way (adding, inserting, deleting, moving, typing a
// field, New, Load), one drag or one panel click is one step, and a prompt that changes
// nothing is none.
#pragma once

#include "model.h"

constexpr int UNDO_STEPS = 1000; // steps kept; the oldest goes first

// Forgets every step: the zone as it is becomes the only state (start-up).
void history_reset();
// Records the zone as a new step when it differs from the newest state; the states that
// could have been redone go. Returns whether a step was recorded.
bool history_record();
// Restore the state before the newest step, or the one after it. The mode and the
// current record are those of the step undone or redone (Current held inside its
// table). The caller redraws. False when there is nothing to undo or redo.
bool history_undo();
bool history_redo();
int history_undo_count(); // steps that can be undone
int history_redo_count();

// Whether two zones hold the same file: everything a save writes, nothing else (use
// counts, texture headers and templates are not compared).
bool same_zone_file(const ZoneModel& a, const ZoneModel& b);

// ---- unsaved changes --------------------------------------------------------------------
// The zone as it was last read from or written to its file (or a new zone's empty state).
void mark_saved();   // the zone in memory is what the file holds now
bool zone_changed(); // the zone differs from that
// Changes recorded since the recovery copy was last written, for backups.cpp.
int changes_since_recovery();
void recovery_written();
