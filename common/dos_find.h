// DOS-style lookup of file names: a name finds an existing file whatever the case of its
// letters on disk, as DOS names ignore case. Only the last part of a path is treated so;
// the directory part keeps its case.
#pragma once

#include <string>

// The name of an existing file that matches path: path itself when it exists, else the
// entry of its directory whose name equals the last part ignoring ASCII case (the first
// in byte order when several do). Returns path unchanged when nothing matches.
std::string dos_find(const std::string& path);
