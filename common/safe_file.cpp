#include "common/safe_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// ---- temporaries removed by a signal ---------------------------------------------------

constexpr int SLOTS = 16;
constexpr int SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int SIGNAL_COUNT = sizeof(SIGNALS) / sizeof(SIGNALS[0]);

// Paths of the live temporaries, each owned by its slot. The list is changed only with
// the three signals blocked, so the handler sees it whole.
char* volatile Temporaries[SLOTS];
int Live = 0;
struct sigaction Previous[SIGNAL_COUNT];
bool Installed[SIGNAL_COUNT];

void remove_temporaries(int signal) {
    int saved = errno;
    for (int i = 0; i < SLOTS; ++i)
        if (char* path = Temporaries[i]) unlink(path);
    for (int i = 0; i < SIGNAL_COUNT; ++i) {
        if (SIGNALS[i] != signal) continue;
        // What the signal did before: end the program, or the program's own handler,
        // which runs when this one returns.
        sigaction(signal, &Previous[i], nullptr);
        Installed[i] = false;
        raise(signal);
    }
    errno = saved;
}

struct Blocked {
    sigset_t Old;
    Blocked() {
        sigset_t set;
        sigemptyset(&set);
        for (int s : SIGNALS) sigaddset(&set, s);
        sigprocmask(SIG_BLOCK, &set, &Old);
    }
    ~Blocked() { sigprocmask(SIG_SETMASK, &Old, nullptr); }
};

int add_temporary(const std::string& path) {
    Blocked blocked;
    int slot = -1;
    for (int i = 0; i < SLOTS && slot < 0; ++i)
        if (!Temporaries[i]) slot = i;
    if (slot < 0) return -1;
    Temporaries[slot] = strdup(path.c_str());
    if (!Temporaries[slot]) return -1;
    if (Live++ == 0) {
        for (int i = 0; i < SIGNAL_COUNT; ++i) {
            struct sigaction now;
            sigaction(SIGNALS[i], nullptr, &now);
            // A signal the program ignores cannot end it; it is left alone.
            if (now.sa_handler == SIG_IGN && !(now.sa_flags & SA_SIGINFO)) continue;
            struct sigaction handler {};
            handler.sa_handler = remove_temporaries;
            sigemptyset(&handler.sa_mask);
            for (int s : SIGNALS) sigaddset(&handler.sa_mask, s);
            sigaction(SIGNALS[i], &handler, &Previous[i]);
            Installed[i] = true;
        }
    }
    return slot;
}

// Forgets the temporary (after it was renamed or removed).
void drop_temporary(int slot) {
    if (slot < 0 || slot >= SLOTS) return;
    Blocked blocked;
    char* path = Temporaries[slot];
    Temporaries[slot] = nullptr;
    std::free(path);
    if (--Live == 0) {
        for (int i = 0; i < SIGNAL_COUNT; ++i) {
            if (Installed[i]) sigaction(SIGNALS[i], &Previous[i], nullptr);
            Installed[i] = false;
        }
    }
}

// ---- names and permissions ------------------------------------------------------------

// The temporary file's name keeps at most this much of the target's, so that any valid
// name still leaves room for the suffix.
constexpr size_t KEPT_NAME = 64;
constexpr char SUFFIX[] = ".tmpXXXXXX";

mode_t new_file_mode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// 0 when path may be replaced, else the errno that says why not. The mode bits of a file
// are honoured even where the user could write it anyway (root).
int refusal(const std::string& path, mode_t* mode, bool* exists) {
    struct stat info;
    *exists = false;
    *mode = new_file_mode();
    if (stat(path.c_str(), &info) != 0) return errno == ENOENT ? 0 : errno;
    if (S_ISDIR(info.st_mode)) return EISDIR;
    *exists = true;
    *mode = info.st_mode & 07777;
    if (access(path.c_str(), W_OK) != 0) return errno;
    if (info.st_uid == geteuid() && !(info.st_mode & S_IWUSR)) return EACCES;
    return 0;
}

bool fail(SafeFile* out, int error) {
    if (out->Error == 0) out->Error = error != 0 ? error : EIO;
    return false;
}

void sync_directory(const std::string& path) {
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

} // namespace

SafeFile::~SafeFile() {
    safe_abandon(this);
}

bool safe_open(SafeFile* out, const std::string& path) {
    safe_abandon(out);
    out->Path = path;
    out->Error = 0;
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    if (base.empty()) return fail(out, path.empty() ? ENOENT : EISDIR);
    mode_t mode;
    bool exists;
    if (int why = refusal(path, &mode, &exists)) return fail(out, why);

    std::string name = dir + base.substr(0, KEPT_NAME) + SUFFIX;
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    // The list entry comes first, so that no moment passes with an unlisted temporary.
    Blocked blocked;
    int fd = mkostemp(buffer.data(), O_CLOEXEC);
    if (fd < 0) return fail(out, errno);
    out->TempPath = buffer.data();
    out->Slot = add_temporary(out->TempPath);
    if (fchmod(fd, mode) != 0) {
        int why = errno;
        close(fd);
        safe_abandon(out);
        return fail(out, why);
    }
    out->File = fdopen(fd, "wb");
    if (!out->File) {
        int why = errno;
        close(fd);
        safe_abandon(out);
        return fail(out, why);
    }
    return true;
}

bool safe_write(SafeFile* out, const void* data, size_t size) {
    if (!out->File) return fail(out, EBADF);
    if (out->Error != 0) return false;
    if (size == 0) return true;
    if (std::fwrite(data, 1, size, out->File) != size) return fail(out, errno);
    return true;
}

bool safe_commit(SafeFile* out) {
    if (!out->File) return fail(out, EBADF);
    bool ok = out->Error == 0;
    if (ok && (std::fflush(out->File) != 0 || std::ferror(out->File))) ok = fail(out, errno);
    if (ok && fsync(fileno(out->File)) != 0) ok = fail(out, errno);
    errno = 0;
    if (std::fclose(out->File) != 0 && ok) ok = fail(out, errno);
    out->File = nullptr;
    if (ok && std::rename(out->TempPath.c_str(), out->Path.c_str()) != 0) ok = fail(out, errno);
    if (!ok) {
        safe_abandon(out);
        return false;
    }
    drop_temporary(out->Slot);
    out->Slot = -1;
    out->TempPath.clear();
    sync_directory(out->Path);
    return true;
}

void safe_abandon(SafeFile* out) {
    if (out->File) std::fclose(out->File);
    out->File = nullptr;
    if (!out->TempPath.empty()) unlink(out->TempPath.c_str());
    out->TempPath.clear();
    drop_temporary(out->Slot);
    out->Slot = -1;
}

bool safe_write_file(const std::string& path, const void* data, size_t size, int* error) {
    SafeFile out;
    bool ok = safe_open(&out, path) && safe_write(&out, data, size) && safe_commit(&out);
    if (error) *error = ok ? 0 : out.Error;
    return ok;
}
