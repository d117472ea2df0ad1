// Files: opened read-only by their DOS name (found case-insensitively), read in chunks
// of at most 65,520 bytes through one transfer buffer, as DOS reads did.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "host/host.h"
#include "platform/platform.h"

static constexpr int32_t CHUNK_BYTES = 65520; // FFF0h
static uint8_t DosBuffer[CHUNK_BYTES];

int32_t dos_read(int32_t handle, uint8_t* buffer, int32_t count) {
    for (;;) {
        ssize_t got = ::read(handle, buffer, static_cast<size_t>(count));
        if (got >= 0) return static_cast<int32_t>(got);
        if (errno != EINTR) return -1;
    }
}

int32_t (*DosRead)(int32_t handle, uint8_t* buffer, int32_t count) = dos_read;

int32_t file_open(const char* name, int32_t mode) {
    (void)mode; // every caller opens for reading
    std::string path = host_find_file(name);
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) { // a directory is no file
        ::close(fd);
        return -1;
    }
    if (fd == 0) {
        // Callers take a handle of 0 as a failure; keep the file on another number.
        int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 1);
        ::close(fd);
        if (moved < 0) return -1;
        fd = moved;
    }
    if (fd > 0x7FFF) { // handles are 16-bit for the callers
        ::close(fd);
        return -1;
    }
    return fd;
}

int32_t file_read(int32_t handle, void* destination, int32_t count) {
    uint8_t* out = static_cast<uint8_t*>(destination);
    int32_t remaining = count > 0 ? count : 0;
    int32_t chunk = CHUNK_BYTES;
    while (remaining > 0) {
        if (chunk > remaining) chunk = remaining;
        int32_t got = DosRead(handle, DosBuffer, chunk);
        if (got < 0) break;
        if (got > chunk) got = chunk;
        std::memcpy(out, DosBuffer, static_cast<size_t>(got));
        out += got;
        remaining -= got;
        if (got < chunk) break;
    }
    return (count > 0 ? count : 0) - remaining;
}

void file_close(int32_t handle) {
    if (handle > 0) ::close(handle);
}
