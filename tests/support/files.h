// Files in the tests: a whole file read or written as it is, byte for byte, and a
// directory of the test's own.
#pragma once

#include <stdlib.h> // mkdtemp

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>

// The file's bytes ("" when it cannot be read).
inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The file made anew with these bytes.
inline void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A new directory /tmp/NAME-XXXXXX, removed with all it holds when the object goes (after
// a fixture's TearDown, when it is a member of the fixture). Throws when it cannot be made,
// which fails the test.
class TempDir {
  public:
    explicit TempDir(const std::string& name) {
        std::string pattern = "/tmp/" + name + "-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot make a directory " + pattern);
        Path = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(Path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return Path; }

  private:
    std::filesystem::path Path;
};
