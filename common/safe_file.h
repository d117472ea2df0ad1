// Files that appear only when complete. The bytes go to a new temporary file in the
// target's directory, created exclusively under a name of bounded length; at the end the
// file is flushed to disk, renamed over the target and the directory flushed too. A
// write that fails anywhere leaves no new file and any old file of that name as it was.
//
// - The new file gets the old one's permissions, or those of a plain new file.
// - A target its owner may not write (mode 0444 and the like) is refused, also for root.
// - The temporary file is removed on every failure, and when SIGINT, SIGTERM or SIGHUP
//   arrives while it exists (the signal then goes on to do what it did before).
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

struct SafeFile {
    std::FILE* File = nullptr; // the temporary file, open for writing
    std::string Path;          // the name the file gets when complete
    std::string TempPath;      // where its bytes go until then
    int Error = 0;             // errno of the first failure; 0 while there is none
    int Slot = -1;             // its place in the list a signal clears

    SafeFile() = default;
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;
    ~SafeFile(); // abandons a file that was not committed
};

// Creates the temporary file for path. Returns false, with out->Error set, when the
// target may not be replaced or no temporary file can be made beside it.
bool safe_open(SafeFile* out, const std::string& path);
// Appends bytes; false once any write has failed.
bool safe_write(SafeFile* out, const void* data, size_t size);
// Flushes, closes and renames the file to its name, then flushes the directory. On
// failure the temporary file is removed, out->Error says why and false is returned.
bool safe_commit(SafeFile* out);
// Closes and removes the temporary file. Harmless when there is none.
void safe_abandon(SafeFile* out);

// The whole file at once. On failure *error (when given) is the errno of the failure.
bool safe_write_file(const std::string& path, const void* data, size_t size, int* error);
