// Files: opened read-only by their DOS name (found case-insensitively), read in chunks
// of at most 65,520 bytes through one transfer buffer, as DOS reads did. A harness may
// put a disk in memory in place of the directory; the chunks are the same on it.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "host/host.h"
#include "platform/platform.h"

static constexpr int32_t CHUNK_BYTES = 65520; // FFF0h
static uint8_t DosBuffer[CHUNK_BYTES];

// ---- the disk in memory -------------------------------------------------------------

namespace {

struct MemoryFile {
    std::string Name; // empty for a queued file
    std::vector<uint8_t> Bytes;
};
struct MemoryHandle {
    const MemoryFile* File; // null once closed
    size_t Position;
};

bool DiskInUse = false;
std::deque<MemoryFile> DiskFiles; // a deque: open handles keep pointing at their file
std::deque<MemoryFile> DiskQueue;
size_t DiskNextQueued = 0;
std::vector<MemoryHandle> DiskHandles; // handle h is entry h - 1

int32_t memory_open(const char* name) {
    const MemoryFile* found = nullptr;
    for (const MemoryFile& f : DiskFiles)
        if (strcasecmp(f.Name.c_str(), name) == 0) {
            found = &f;
            break;
        }
    if (found == nullptr && DiskNextQueued < DiskQueue.size()) found = &DiskQueue[DiskNextQueued++];
    if (found == nullptr || DiskHandles.size() >= 0x7FFF) return -1;
    DiskHandles.push_back({found, 0});
    return static_cast<int32_t>(DiskHandles.size());
}

MemoryHandle* memory_handle(int32_t handle) {
    if (handle < 1 || static_cast<size_t>(handle) > DiskHandles.size()) return nullptr;
    MemoryHandle* h = &DiskHandles[static_cast<size_t>(handle) - 1];
    return h->File != nullptr ? h : nullptr;
}

int32_t memory_read(int32_t handle, uint8_t* buffer, int32_t count) {
    MemoryHandle* h = memory_handle(handle);
    if (h == nullptr) return -1; // as DOS answers a handle that is not open
    size_t left = h->File->Bytes.size() - h->Position;
    size_t n = count > 0 ? std::min(static_cast<size_t>(count), left) : 0;
    if (n > 0) std::memcpy(buffer, h->File->Bytes.data() + h->Position, n);
    h->Position += n;
    return static_cast<int32_t>(n);
}

} // namespace

void memory_disk_start() {
    DiskInUse = true;
    DiskFiles.clear();
    DiskQueue.clear();
    DiskNextQueued = 0;
    DiskHandles.clear();
}

void memory_disk_stop() {
    memory_disk_start();
    DiskInUse = false;
}

void memory_disk_add(const char* name, const uint8_t* bytes, size_t size) {
    DiskFiles.push_back({name, std::vector<uint8_t>(bytes, bytes + size)});
}

void memory_disk_queue(const uint8_t* bytes, size_t size) {
    DiskQueue.push_back({"", std::vector<uint8_t>(bytes, bytes + size)});
}

// ---- the DOS calls ------------------------------------------------------------------

int32_t dos_read(int32_t handle, uint8_t* buffer, int32_t count) {
    if (DiskInUse) return memory_read(handle, buffer, count);
    for (;;) {
        ssize_t got = ::read(handle, buffer, static_cast<size_t>(count));
        if (got >= 0) return static_cast<int32_t>(got);
        if (errno != EINTR) return -1;
    }
}

int32_t (*DosRead)(int32_t handle, uint8_t* buffer, int32_t count) = dos_read;

int32_t file_open(const char* name, int32_t mode) {
    (void)mode; // every caller opens for reading
    if (DiskInUse) return memory_open(name);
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
    if (DiskInUse) {
        if (MemoryHandle* h = memory_handle(handle)) h->File = nullptr;
        return;
    }
    if (handle > 0) ::close(handle);
}
