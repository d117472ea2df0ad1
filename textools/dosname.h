// DOS-style file names: the tools upper-case the names they compute, and a name finds
// an existing file whatever the case of its letters on disk (DOS names ignore case).
// Only the last part of a path is treated so; the directory part keeps its case.
#pragma once

#include <string>

#include "common/dos_find.h" // dos_find: an existing file whatever the case of its name

// Splits a path after its last '/': "maps/wall.gif" gives "maps/" and "wall.gif".
void dos_split(const std::string& path, std::string* dir, std::string* base);

// The directory part unchanged, the base upper-cased, everything from its first '.' on
// replaced by extension (appended when it has no dot): ("maps/a.b.gif", ".TEX") gives
// "maps/A.TEX", ("wall", ".GIF") gives "WALL.GIF".
std::string dos_with_extension(const std::string& path, const char* extension);

// True when name ends in suffix, ignoring case.
bool dos_ends_with(const std::string& name, const char* suffix);
