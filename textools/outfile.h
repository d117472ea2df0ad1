// Output files that appear only when complete: the data go to a temporary file in the
// target's directory, which is flushed to disk and renamed over the target at the end.
// A run that fails leaves no new file and any old file of that name as it was.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

struct OutputFile {
    FILE* File = nullptr;
    std::string Path;     // the name the file gets when complete
    std::string TempPath; // where its bytes go until then
};

// Creates the temporary file for path. Returns false when it cannot be created.
bool output_open(OutputFile* out, const std::string& path);
bool output_write(OutputFile* out, const void* data, size_t size);
// Flushes, closes and renames the file to its name. On failure the temporary file
// is removed and false is returned.
bool output_commit(OutputFile* out);
// Closes and removes the temporary file.
void output_abandon(OutputFile* out);
