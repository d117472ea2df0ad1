// Config files: parsing, where they are, reading and writing them.
#include "common/config_file.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "common/safe_file.h"

namespace {

// A blank or empty text leaves begin equal to end and gives "". The casts are needed because
// std::isspace is undefined for negative char values. As '\r' counts as space, files with CRLF
// line ends parse the same.
std::string trim(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    return text.substr(begin, end - begin);
}

bool name_character(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

} // namespace

// Entries is cleared first and filled as lines pass, so after a failure it still holds the lines
// before the bad one.
bool config_parse(const std::string& text, std::vector<ConfigEntry>* entries, int* line,
                  std::string* error) {
    entries->clear();
    std::map<std::string, int> seen;
    int number = 0;
    size_t position = 0;
    while (position < text.size()) {
        size_t end = text.find('\n', position);
        if (end == std::string::npos) end = text.size();
        std::string content = text.substr(position, end - position);
        // Steps over the newline. In "a=1\nb=2" the second line starts at 4, finds no newline,
        // ends at 7 and sets position to 8, which ends the loop.
        position = end + 1;
        ++number;
        // The cut comes before the split at '=', with no quoting or escape, so a value cannot hold
        // '#': "color = #fff" gives color an empty value.
        size_t hash = content.find('#');
        if (hash != std::string::npos) content.resize(hash);
        content = trim(content);
        if (content.empty()) continue;
        auto fail = [&](const std::string& what) {
            *line = number;
            *error = what;
            return false;
        };
        // Only the first '=' splits, so "a = b=c" gives a the value "b=c".
        size_t equals = content.find('=');
        if (equals == std::string::npos) return fail("expected NAME = VALUE");
        std::string name = trim(content.substr(0, equals));
        if (name.empty()) return fail("a value without a name");
        for (char& c : name) {
            if (!name_character(c)) return fail("'" + name + "' is no setting's name");
            // Rewrites name in place before the duplicate check, so "Max_Size" and "max-size"
            // count as the same setting.
            c = c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        // emplace keeps the entry already there, so at->second is the line that set the name
        // first.
        auto [at, added] = seen.emplace(name, number);
        if (!added)
            return fail(name + " is set twice (line " + std::to_string(at->second) + " too)");
        entries->push_back({number, name, trim(content.substr(equals + 1))});
    }
    return true;
}

std::vector<std::string> config_search_paths(const std::string& file_name) {
    std::vector<std::string> paths;
    std::string user = config_user_path(file_name);
    if (!user.empty()) paths.push_back(user);
    paths.push_back(file_name);
    return paths;
}

std::string config_user_path(const std::string& file_name) {
    std::string base = environment("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is passed over like an unset one. The empty result below makes
    // config_search_paths leave this place out.
    if (base.empty() || base[0] != '/') {
        std::string home = environment("HOME");
        if (home.empty()) return "";
        base = home + "/.config";
    }
    return base + "/korvane/" + file_name;
}

int config_read_file(const std::string& path, std::string* text, std::string* error) {
    std::error_code code;
    std::filesystem::file_status status = std::filesystem::status(path, code);
    // Tested before code, because a missing file may set code as well, and it must count as 0 (no
    // file), not as an error.
    if (status.type() == std::filesystem::file_type::not_found) return 0;
    if (code) { // a directory on the way that cannot be entered, a loop of links
        *error = "cannot read " + path + " (" + code.message() + ")";
        return -1;
    }
    // status follows links, so a link to a regular file passes. Directories and pipes stop here,
    // before an open that could succeed on a directory or wait on a pipe.
    if (status.type() != std::filesystem::file_type::regular) {
        *error = "cannot read " + path + " (not a file)";
        return -1;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "cannot read " + path + " (" + std::strerror(errno) + ")";
        return -1;
    }
    std::stringstream content;
    content << in.rdbuf();
    if (in.bad()) {
        *error = "cannot read " + path;
        return -1;
    }
    *text = content.str();
    return 1;
}

bool config_write_file(const std::string& path, const std::string& text, bool replace,
                       std::string* error) {
    std::error_code code;
    if (!replace && std::filesystem::exists(path, code)) {
        *error = path + " exists (--force replaces it)";
        return false;
    }
    std::filesystem::path directory = std::filesystem::path(path).parent_path();
    // A bare file name has an empty parent, and there is nothing to make for it.
    if (!directory.empty() && !std::filesystem::is_directory(directory, code)) {
        std::filesystem::create_directories(directory, code);
        if (code) {
            *error =
                "cannot make the directory " + directory.string() + " (" + code.message() + ")";
            return false;
        }
    }
    int failure = 0;
    // The text goes to a temporary that is renamed over path, so a failed write leaves the old
    // file as it was.
    if (!safe_write_file(path, text.data(), text.size(), &failure)) {
        *error = "cannot write " + path + " (" + std::strerror(failure) + ")";
        return false;
    }
    return true;
}

bool config_load(const std::string& file_name, const ConfigApply& apply, std::string* error) {
    // Paths read so far, compared by file identity, since the same file can be reached by an
    // absolute and a relative path. A path that does not exist matches none of them and is then
    // skipped with got == 0.
    std::vector<std::string> read;
    for (const std::string& path : config_search_paths(file_name)) {
        std::error_code code;
        bool again = false;
        for (const std::string& before : read)
            again = again || std::filesystem::equivalent(before, path, code);
        if (again) continue;
        std::string text;
        int got = config_read_file(path, &text, error);
        if (got < 0) return false;
        if (got == 0) continue;
        read.push_back(path);
        std::vector<ConfigEntry> entries;
        int line = 0;
        std::string what;
        // The whole file is parsed before its first entry is applied, so a syntax error applies
        // nothing from this file. Entries from an earlier file stay applied.
        if (!config_parse(text, &entries, &line, &what)) {
            *error = path + ":" + std::to_string(line) + ": " + what;
            return false;
        }
        for (const ConfigEntry& entry : entries) {
            // Entries go to apply one by one and are not undone: when the third is refused, the
            // first two have already taken effect.
            int used = apply(entry, path, &what);
            if (used > 0) continue;
            *error = path + ":" + std::to_string(entry.Line) + ": " +
                     (used == 0 ? "unknown setting '" + entry.Name + "'" : entry.Name + " " + what);
            return false;
        }
    }
    return true;
}

// Fills lines greedily, word by word. Empty text still gives one line, "#".
std::string config_comment(const std::string& text) {
    std::string out, line = "#";
    size_t position = 0;
    while (position < text.size()) {
        size_t end = text.find(' ', position);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(position, end - position);
        position = end + 1;
        // Several spaces in a row give empty words, dropped here so that one space stays between
        // words.
        if (word.empty()) continue;
        // The 1 is the space before the word: a line of 70 takes a word of 9 (80 in all) but not
        // one of 10. A line that is still only "#" takes any word, so an overlong one goes past 80
        // rather than leaving an empty comment line.
        if (line.size() > 1 && line.size() + 1 + word.size() > 80) {
            out += line + "\n";
            line = "#";
        }
        line += " " + word;
    }
    return out + line + "\n";
}

std::string config_expand_home(const std::string& path) {
    // "~name/x" does not match and stays as it is. substr(1) keeps the slash, so with HOME=/h
    // "~/x" becomes "/h/x"; without HOME the "~" stays.
    if (path == "~" || path.rfind("~/", 0) == 0) {
        std::string home = environment("HOME");
        if (!home.empty()) return home + path.substr(1);
    }
    return path;
}
