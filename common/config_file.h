// The programs' config files: plain "name = value" lines, read from the user's config
// directory and then from the current directory, each later file overriding the earlier.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct ConfigEntry {
    int Line;          // from 1
    std::string Name;  // lower case, '_' read as '-'
    std::string Value; // spaces around it dropped; may be empty
};

// Parses the text of one file: '#' starts a comment that runs to the end of the line,
// blank lines are skipped, every other line is NAME = VALUE. On a line that is none of
// these, or that sets a name set before in the same text, returns false with *line and
// *error ("expected NAME = VALUE", "scale is set twice (line 2 too)").
bool config_parse(const std::string& text, std::vector<ConfigEntry>* entries, int* line,
                  std::string* error);

// Where a program's config file is looked for, in the order they are read:
// $XDG_CONFIG_HOME/korvane/NAME (~/.config/korvane/NAME when that is not set or not an
// absolute path; left out when neither is known), then NAME in the current directory.
std::vector<std::string> config_search_paths(const std::string& file_name);
// The first of them: where --write-config writes. Empty when there is no home.
std::string config_user_path(const std::string& file_name);

// Reads a whole file. Returns 1 when read, 0 when there is no such file, -1 when it is
// there but cannot be read, or cannot even be looked at (*error: "cannot read PATH (not a
// file)", "cannot read PATH (Permission denied)").
int config_read_file(const std::string& path, std::string* text, std::string* error);
// Writes text as the file at path, making its directory first. Refuses (false, *error
// "PATH exists (--force replaces it)") an existing file unless replace; a directory that
// cannot be made is named with the reason ("cannot make the directory DIR (...)").
bool config_write_file(const std::string& path, const std::string& text, bool replace,
                       std::string* error);

// Reads the program's config files (config_search_paths(file_name)), each entry handed
// to apply in order of the files and their lines; a file read already (the current
// directory is the user's config directory) is not read again. apply returns 1 when it
// used the entry, 0 for a name it does not know, -1 for a bad value (*why: "needs ...").
// Returns false on the first line that cannot be used, with *error "FILE:LINE: what"
// ("unknown setting 'x'", "scale needs ...") or "cannot read FILE".
using ConfigApply =
    std::function<int(const ConfigEntry& entry, const std::string& path, std::string* why)>;
bool config_load(const std::string& file_name, const ConfigApply& apply, std::string* error);

// Comment lines of at most 80 columns ("# " and the words of text).
std::string config_comment(const std::string& text);

// "~/x" as $HOME/x; anything else as it is.
std::string config_expand_home(const std::string& path);
