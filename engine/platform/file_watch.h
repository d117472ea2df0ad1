// Watching the files a world was read from, between two steps. Where the system has
// inotify, the directories of the files are watched and their events read without
// waiting; a file opened for writing in place counts as changed only once its writer
// has closed it (writers that replace a file by rename give a complete file at once).
// Elsewhere, and for a file whose directory cannot be watched, each file's size, time
// and identity are compared at most every WATCH_POLL_MS milliseconds, and a change
// counts once the file has stayed the same from one comparison to the next. Nothing
// here waits or allocates after the set of files is made.
#pragma once

#include <cstdint>

constexpr int32_t WATCH_POLL_MS = 250;

// Starts watching: with inotify, unless polling (or the system has none); every
// comparison then waits at least poll_ms from the one before (0: none).
void watch_open(bool polling, int32_t poll_ms = WATCH_POLL_MS);
void watch_close();
// Whether the files are watched through inotify (false before watch_open).
bool watch_by_events();
// Begins watching the directory of path before its files are known, so that changes
// made while they are read are seen.
void watch_directory_of(const char* path);
// A read of the files begins: each file of the set is taken as it is now.
void watch_read_begins();
// The set of files after a read: watch_set_begin, watch_file for each, watch_set_end.
// A file already in the set keeps what it was when the read began; a new one is taken
// as it is at watch_file; files not named again leave the set. No file of the set
// counts as changed then.
void watch_set_begin();
void watch_file(const char* path);
void watch_set_end();
int32_t watch_file_count();
const char* watch_file_path(int32_t index);
// Between steps: true when a file of the set has changed since the read, complete (no
// writer still has it open in place).
bool watch_changed();
