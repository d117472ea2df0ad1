/*
 * File and TempPath carry the state from call to call. A successful output_open sets both,
 * output_write needs File, and output_commit and output_abandon clear both. Abandoning after a
 * failed commit therefore does nothing more.
 */
#include "outfile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

bool output_open(OutputFile* out, const std::string& path) {
    out->Path = path;
    std::vector<char> name(path.begin(), path.end());
    static const char Suffix[] = ".tmpXXXXXX";
    name.insert(name.end(), Suffix, Suffix + sizeof(Suffix)); // with its zero
    int fd = mkstemp(name.data());
    if (fd < 0) return false;
    // mkstemp makes the file private; give it the mode a plain create would.
    mode_t mask = umask(0);
    // The mask can be read only by setting it, so the old one goes back at once; a mask of 022
    // gives mode 0644.
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    out->TempPath = name.data();
    out->File = fdopen(fd, "wb");
    if (!out->File) {
        close(fd);
        unlink(out->TempPath.c_str());
        return false;
    }
    return true;
}

bool output_write(OutputFile* out, const void* data, size_t size) {
    return out->File && std::fwrite(data, 1, size, out->File) == size;
}

bool output_commit(OutputFile* out) {
    if (!out->File) return false;
    // The data must reach the disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    bool ok = std::fflush(out->File) == 0 && fsync(fileno(out->File)) == 0;
    // fclose stands first so that it runs even when the flush failed.
    ok = (std::fclose(out->File) == 0) && ok;
    out->File = nullptr;
    if (ok) ok = std::rename(out->TempPath.c_str(), out->Path.c_str()) == 0;
    if (!ok) unlink(out->TempPath.c_str());
    out->TempPath.clear();
    return ok;
}

void output_abandon(OutputFile* out) {
    if (out->File) std::fclose(out->File);
    out->File = nullptr;
    if (!out->TempPath.empty()) unlink(out->TempPath.c_str());
    out->TempPath.clear();
}
