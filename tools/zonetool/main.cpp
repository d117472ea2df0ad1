// zonetool: zone files as text, and a checker that says what is wrong with a zone.
#include "zone_check.h"
#include "zone_read.h"
#include "zone_source.h"
#include "zone_write.h"

#include "common/printable.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#ifndef ZONETOOL_VERSION
// Runs one command per call: main takes the first argument as the command and passes the rest to
// command_dump, command_build or command_check, whose result becomes the exit code. All three load
// their input with read_file; dump turns zone bytes into source text, build goes the other way,
// and check gathers findings from either form and prints them in one pass. Results go to standard
// output, while failures and source errors go to standard error.
#define ZONETOOL_VERSION "0"
#endif

namespace {

const char* const Usage =
    "Usage: zonetool COMMAND ...\n"
    "Zone files as readable text, and a checker that says what is wrong with a zone.\n"
    "\n"
    "Commands:\n"
    "  dump FILE.ZON                 print the zone in the zone source format\n"
    "  build SOURCE -o FILE.ZON      write the zone file that a source describes\n"
    "                                (SOURCE - reads standard input)\n"
    "  check FILE [--dir DIR]        report everything that would stop the engine or the\n"
    "                                editor or look wrong, one line each; FILE is a zone\n"
    "                                file or a source (.zsrc); texture and palette files\n"
    "                                are looked for in DIR (default: FILE's directory)\n"
    "  --help                        show this text\n"
    "  --version                     show the version\n"
    "\n"
    "Exit code 0 on success (for check: nothing to report), 1 otherwise.\n"
    "The source format is described in docs/zone-source.md.\n";

// Returns 1 so that a command can report and leave in one statement.
int fail(const std::string& message) {
    std::fprintf(stderr, "zonetool: %s\n", printable(message).c_str());
    return 1;
}

// A word with a dash in front that a command does not know ("-" alone is standard input).
bool unknown_option(const std::string& arg) {
    return arg.size() > 1 && arg[0] == '-';
}

// Appends to data, so the caller passes an empty vector. After a failure data may hold the part
// that was read, and error holds the message.
bool read_file(const std::string& path, std::vector<uint8_t>* data, std::string* error) {
    std::FILE* f = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
    if (!f) {
        *error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        data->insert(data->end(), buffer, buffer + n);
    // fread returns 0 both at the end of the file and on an error; only ferror tells them apart.
    bool bad = std::ferror(f) != 0;
    // Saved before fclose, which may change errno.
    int saved = errno;
    // Standard input was not opened here and stays open.
    if (f != stdin) std::fclose(f);
    if (bad) {
        *error = "cannot read " + path + ": " + std::strerror(saved);
        return false;
    }
    return true;
}

bool ends_with_source_extension(const std::string& path) {
    // The size is unsigned, so subtracting 5 from a shorter one would wrap round and substr would
    // throw.
    if (path.size() < 5) return false;
    std::string ext = path.substr(path.size() - 5);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return ext == ".zsrc";
}

// The length is passed along, so a zero byte in the source does not cut the text short.
std::string source_text(const std::vector<uint8_t>& data) {
    return std::string(reinterpret_cast<const char*>(data.data()), data.size());
}

void print_source_errors(const std::string& path, const std::vector<SourceError>& errors) {
    std::string shown = path == "-" ? "<stdin>" : path;
    for (const SourceError& e : errors)
        std::fprintf(stderr, "%s:%d:%d: %s\n", printable(shown).c_str(), e.Line, e.Column,
                     printable(e.Text).c_str());
}

// A lone "-" is not taken for an option, so a zone can also be dumped from standard input.
int command_dump(const std::vector<std::string>& args) {
    if (args.size() == 1 && unknown_option(args[0]))
        return fail("unknown option '" + args[0] + "' for dump; try zonetool --help");
    if (args.size() != 1) return fail("dump takes one zone file; try zonetool --help");
    std::vector<uint8_t> data;
    std::string error;
    if (!read_file(args[0], &data, &error)) return fail(error);
    Zone zone;
    // What read_zone notes about the file is handed on to the source writer along with the zone.
    std::vector<Finding> notes;
    if (!read_zone(data.data(), data.size(), &zone, &notes))
        return fail(args[0] + ": not a zone file (it does not begin with the signature 5Ah 43h)");
    std::string text = zone_source_text(zone, notes);
    // Output is buffered, so a full disk may show only at the flush; without that test a cut dump
    // would exit with 0.
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
        return fail(std::string("cannot write the dump: ") + std::strerror(errno));
    return 0;
}

int command_build(const std::vector<std::string>& args) {
    std::string source, output;
    for (size_t i = 0; i < args.size(); i++) {
        // The word after -o is taken whatever it looks like, so an output name may begin with a
        // dash.
        if (args[i] == "-o" && i + 1 < args.size()) {
            if (!output.empty()) return fail("build takes one -o FILE.ZON");
            output = args[++i];
        } else if (args[i] == "-o") {
            return fail("-o needs a file name");
        } else if (unknown_option(args[i])) {
            return fail("unknown option '" + args[i] + "' for build; try zonetool --help");
        } else if (source.empty()) {
            source = args[i];
        } else {
            return fail("build takes one source; try zonetool --help");
        }
    }
    if (source.empty() || output.empty()) return fail("usage: zonetool build SOURCE -o FILE.ZON");
    std::vector<uint8_t> data;
    std::string error;
    if (!read_file(source, &data, &error)) return fail(error);
    Zone zone;
    std::vector<SourceError> errors;
    // Building needs no names or line numbers, hence the null. Errors in the source end the
    // command before the output is touched.
    if (!parse_zone_source(source_text(data), &zone, nullptr, &errors)) {
        print_source_errors(source, errors);
        return 1;
    }
    if (!write_file_safely(output, zone_bytes(zone), &error)) return fail(error);
    return 0;
}

void print_finding(const std::string& file, const Finding& f) {
    const std::string& s = f.Subject;
    if (s.compare(0, 5, "line ") == 0) {
        size_t colon = s.find(": ");
        std::printf("%s:%s: %s: %s\n", printable(file).c_str(), s.substr(5, colon - 5).c_str(),
                    printable(s.substr(colon + 2)).c_str(), printable(f.Text).c_str());
    } else {
        std::printf("%s: %s: %s\n", printable(file).c_str(), printable(s).c_str(),
                    printable(f.Text).c_str());
    }
}

int command_check(const std::vector<std::string>& args) {
    std::string file, dir;
    bool have_dir = false;
    for (size_t i = 0; i < args.size(); i++) {
        if (args[i] == "--dir" && i + 1 < args.size()) {
            dir = args[++i];
            have_dir = true;
        } else if (args[i] == "--dir") {
            return fail("--dir needs a directory");
        } else if (unknown_option(args[i])) {
            return fail("unknown option '" + args[i] + "' for check; try zonetool --help");
        } else if (file.empty()) {
            file = args[i];
        } else {
            return fail("check takes one file; try zonetool --help");
        }
    }
    if (file.empty()) return fail("usage: zonetool check FILE [--dir DIR]");
    // For "maps/a.zon" this is "maps"; for a bare "a.zon" or "-" it is empty, which the file
    // lookup treats as the current directory.
    if (!have_dir) dir = std::filesystem::path(file).parent_path().string();
    std::error_code code;
    // Only a directory given by the user is tested, so that a mistyped one yields a single message
    // instead of a finding for each file sought in it.
    if (have_dir && !std::filesystem::is_directory(dir, code))
        return fail("--dir " + dir + ": " +
                    (std::filesystem::exists(dir, code) ? "not a directory" : "no such directory"));
    std::vector<uint8_t> data;
    std::string error;
    if (!read_file(file, &data, &error)) return fail(error);

    std::vector<Finding> findings;
    // The content decides before the name: a file that starts with these two bytes is checked as a
    // zone even if it is called .zsrc. Standard input has no extension, so it is checked as a zone
    // file, never as a source.
    bool is_zone = data.size() >= 2 && data[0] == 0x5A && data[1] == 0x43;
    if (!is_zone && ends_with_source_extension(file)) {
        Zone zone;
        ZoneNames names;
        std::vector<SourceError> errors;
        if (!parse_zone_source(source_text(data), &zone, &names, &errors)) {
            print_source_errors(file, errors);
            return 1;
        }
        // A source has no file size of its own, so the zone is built in memory to learn what build
        // would write.
        size_t size = zone_bytes(zone).size();
        if (size > size_t(ENGINE_READ_LIMIT))
            findings.push_back({"zone", "its file is " + std::to_string(size) +
                                            " bytes and the engine reads only the first 4,096, "
                                            "so it rejects the zone (\"Bad zone file format!\")"});
        // The names carry the source's line numbers, which let the findings point at lines.
        check_zone(zone, &names, dir, true, &findings);
        // In the order of the source's lines; what concerns the whole zone first.
        auto line_of = [](const Finding& f) {
            return f.Subject.compare(0, 5, "line ") == 0 ? std::atoi(f.Subject.c_str() + 5) : 0;
        };
        // Stable, so findings on the same line keep the order in which the checks made them.
        std::stable_sort(findings.begin(), findings.end(), [&](const Finding& a, const Finding& b) {
            return line_of(a) < line_of(b);
        });
    } else if (!check_zone_bytes(data.data(), data.size(), dir, true, &findings, &error)) {
        return fail(file + ": " + error);
    }
    for (const Finding& f : findings) print_finding(file, f);
    std::fflush(stdout);
    // Findings alone make the exit code 1, so a script can test a zone without reading the output.
    return findings.empty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        std::fputs(Usage, stderr);
        return 1;
    }
    const std::string command = args[0];
    // With the command removed, the commands see only their own arguments, starting at index 0.
    args.erase(args.begin());
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(Usage, stdout);
        return 0;
    }
    if (command == "--version") {
        std::printf("zonetool %s\n", ZONETOOL_VERSION);
        return 0;
    }
    // "zonetool build --help" asks for the same text.
    if ((command == "dump" || command == "build" || command == "check") &&
        std::find(args.begin(), args.end(), "--help") != args.end()) {
        // The word counts wherever it stands, even where a file name is expected: "build a.zsrc -o
        // --help" prints this text and writes nothing.
        std::fputs(Usage, stdout);
        return 0;
    }
    if (command == "dump") return command_dump(args);
    if (command == "build") return command_build(args);
    if (command == "check") return command_check(args);
    return fail("unknown command \"" + command + "\"; try zonetool --help");
}
