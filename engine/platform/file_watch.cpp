// The watch on a world's files: inotify events on their directories, or a comparison of
// what stat says about each file.
#include "platform/file_watch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "host/host.h"

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/inotify.h>
#define KORVANE_INOTIFY 1
#else
#define KORVANE_INOTIFY 0
#endif

namespace {

// What stat says about a file; two files with the same are taken as the same file.
struct FileState {
    bool Exists;
    uint64_t Device, Inode, Size;
    int64_t Seconds, Nanoseconds;
    bool operator==(const FileState&) const = default;
};

struct Directory {
    std::string Path;
    int Handle; // the inotify watch, or -1: its files are compared
};

struct WatchedFile {
    std::string Path;
    std::string Name; // the last component, as the events name it
    int32_t Directory;
    FileState AtRead; // as the last read found it
    FileState Seen;   // at the last comparison
    bool Writing;     // modified in place, not yet closed
    std::chrono::steady_clock::time_point WritingSince;
    bool Changed;
};

// A writer silent this long with the file still open is taken as done (a file made by
// a link is created and never closed).
constexpr std::chrono::seconds WRITER_SILENT{10};

int Events = -1; // the inotify instance
bool Open = false;
int32_t PollMs = WATCH_POLL_MS;
std::chrono::steady_clock::time_point LastPoll;
bool Polled = false; // a comparison was made
std::vector<Directory> Directories;
std::vector<WatchedFile> Files;
std::vector<WatchedFile> Previous; // the set while a new one is made

// The file as the engine would open it: the exact name, else a match in any case.
FileState state_of(const std::string& path) {
    FileState s{};
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        std::string found = host_find_file(path.c_str());
        if (found == path || ::stat(found.c_str(), &info) != 0) return s;
    }
    if (!S_ISREG(info.st_mode)) return s;
    s.Exists = true;
    s.Device = static_cast<uint64_t>(info.st_dev);
    s.Inode = static_cast<uint64_t>(info.st_ino);
    s.Size = static_cast<uint64_t>(info.st_size);
    s.Seconds = static_cast<int64_t>(info.st_mtim.tv_sec);
    s.Nanoseconds = static_cast<int64_t>(info.st_mtim.tv_nsec);
    return s;
}

std::string directory_of(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

int32_t directory_index(const std::string& path) {
    for (size_t i = 0; i < Directories.size(); ++i)
        if (Directories[i].Path == path) return static_cast<int32_t>(i);
    Directory d{path, -1};
#if KORVANE_INOTIFY
    if (Events >= 0) {
        constexpr uint32_t MASK = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE |
                                  IN_DELETE | IN_MODIFY | IN_ATTRIB | IN_DELETE_SELF |
                                  IN_MOVE_SELF | IN_ONLYDIR;
        d.Handle = ::inotify_add_watch(Events, path.c_str(), MASK);
    }
#endif
    Directories.push_back(d);
    return static_cast<int32_t>(Directories.size() - 1);
}

bool compared(const WatchedFile& f) {
    return f.Directory < 0 || Directories[static_cast<size_t>(f.Directory)].Handle < 0;
}

#if KORVANE_INOTIFY
// Takes every waiting event; the flags of the files they name change.
void read_events() {
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        ssize_t got = ::read(Events, buffer, sizeof buffer);
        if (got <= 0) return; // EAGAIN: nothing more waits
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                // Events were lost: every file may have changed.
                for (WatchedFile& f : Files) f.Changed = true;
                continue;
            }
            if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) {
                // The directory went: its files are compared from now on.
                for (Directory& d : Directories)
                    if (d.Handle == event->wd) d.Handle = -1;
                for (WatchedFile& f : Files)
                    if (f.Directory >= 0 &&
                        Directories[static_cast<size_t>(f.Directory)].Handle < 0)
                        f.Writing = false;
                continue;
            }
            if (event->len == 0) continue;
            for (WatchedFile& f : Files) {
                if (f.Directory < 0 ||
                    Directories[static_cast<size_t>(f.Directory)].Handle != event->wd ||
                    ::strcasecmp(f.Name.c_str(), event->name) != 0)
                    continue;
                if (event->mask & (IN_MODIFY | IN_CREATE)) {
                    f.Writing = true;
                    f.WritingSince = std::chrono::steady_clock::now();
                } else {
                    f.Writing = false;
                    f.Changed = true;
                }
            }
        }
    }
}
#endif

// The files that are compared: a change counts once it has held from one comparison to
// the next.
void compare_files() {
    bool any = false;
    for (const WatchedFile& f : Files) any = any || compared(f);
    if (!any) return;
    auto now = std::chrono::steady_clock::now();
    if (Polled && now - LastPoll < std::chrono::milliseconds(PollMs)) return;
    Polled = true;
    LastPoll = now;
    for (WatchedFile& f : Files) {
        if (!compared(f)) continue;
        FileState s = state_of(f.Path);
        if (!(s == f.AtRead) && s == f.Seen) f.Changed = true;
        f.Seen = s;
    }
}

} // namespace

void watch_open(bool polling, int32_t poll_ms) {
    watch_close();
    PollMs = poll_ms;
    Polled = false;
#if KORVANE_INOTIFY
    if (!polling) Events = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
#else
    (void)polling;
#endif
    Open = true;
}

void watch_close() {
    if (Events >= 0) ::close(Events);
    Events = -1;
    Open = false;
    Directories.clear();
    Files.clear();
    Previous.clear();
}

bool watch_by_events() {
    return Events >= 0;
}

void watch_directory_of(const char* path) {
    if (Open) directory_index(directory_of(path));
}

void watch_read_begins() {
    // Only the files that are compared need what they were; events speak for the others.
    for (WatchedFile& f : Files) {
        if (!compared(f)) continue;
        f.AtRead = state_of(f.Path);
        f.Seen = f.AtRead;
    }
}

void watch_set_begin() {
    Previous.swap(Files);
    Files.clear();
}

void watch_file(const char* path) {
    if (!Open) return;
    std::string p = path;
    for (const WatchedFile& f : Files)
        if (f.Path == p) return;
    for (WatchedFile& f : Previous) {
        if (f.Path != p) continue;
        f.Changed = false;
        Files.push_back(f);
        return;
    }
    WatchedFile f{};
    f.Path = p;
    f.Name = name_of(p);
    f.Directory = directory_index(directory_of(p));
    if (compared(f)) {
        f.AtRead = state_of(p);
        f.Seen = f.AtRead;
    }
    Files.push_back(f);
}

void watch_set_end() {
    Previous.clear();
}

int32_t watch_file_count() {
    return static_cast<int32_t>(Files.size());
}

const char* watch_file_path(int32_t index) {
    return index >= 0 && index < watch_file_count() ? Files[static_cast<size_t>(index)].Path.c_str()
                                                    : "";
}

bool watch_changed() {
    if (!Open) return false;
#if KORVANE_INOTIFY
    if (Events >= 0) read_events();
#endif
    compare_files();
    bool changed = false, writing = false;
    for (WatchedFile& f : Files) {
        if (f.Writing && std::chrono::steady_clock::now() - f.WritingSince > WRITER_SILENT) {
            f.Writing = false;
            f.Changed = true;
        }
        writing = writing || f.Writing;
        changed = changed || f.Changed;
    }
    return changed && !writing;
}
