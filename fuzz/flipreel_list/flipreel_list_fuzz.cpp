// Any bytes as flipreel's list file, read in a directory that holds the palette and a
// few GIF pictures. flipreel either writes ANIM.TEX and prints nothing, or prints one
// line, ends with code 1 and leaves the ANIM.TEX that was there as it was; it never
// leaves a file behind that was not there before.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

// The program itself, with its main renamed so that the harness can call it.
#define main flipreel_main
#include "flipreel.cpp"

#include "../common/files.h"
#undef main

namespace {

std::jmp_buf ExitJump;
bool ExitArmed = false;
int OutputFd = -1; // where the program's standard output goes
int HomeFd = -1;   // the fuzzer's own directory; each run happens in Stage
std::string Stage;
std::set<std::string> Expected;
const char OldTexture[] = "the texture that was there before";

std::set<std::string> listing() {
    std::set<std::string> names;
    DIR* d = opendir(".");
    while (dirent* e = readdir(d)) names.insert(e->d_name);
    closedir(d);
    return names;
}

} // namespace

// exit() of the program (and of anything else) comes here; inside a run it returns to
// the harness with the exit code.
extern "C" void __real_exit(int code);
extern "C" void __wrap_exit(int code) {
    if (!ExitArmed) __real_exit(code);
    ExitArmed = false;
    std::longjmp(ExitJump, code + 1);
}

// The jump out of exit() skips the destructors of the program's locals, which the leak
// checker would report; the real program ends there. So leaks are not looked for here.
extern "C" const char* __lsan_default_options() {
    return "detect_leaks=0";
}
static std::vector<char*> Arguments;
static char NoLeaks[] = "-detect_leaks=0";

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Arguments.assign(*argv, *argv + *argc);
    Arguments.insert(Arguments.begin() + 1, NoLeaks);
    Arguments.push_back(nullptr);
    *argc += 1;
    *argv = Arguments.data();
    // Saving flushes every file to disk: a file system in memory keeps the runs fast.
    std::string place = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::vector<char> pattern(place.begin(), place.end());
    for (char c : std::string("/flipreel_fuzz.XXXXXX")) pattern.push_back(c);
    pattern.push_back(0);
    HomeFd = open(".", O_RDONLY | O_DIRECTORY);
    if (HomeFd < 0 || !mkdtemp(pattern.data()) || chdir(pattern.data()) != 0) std::abort();
    Stage = pattern.data();
    std::vector<uint8_t> palette(PALETTE_BYTES);
    for (size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<uint8_t>((i * 5) & 63);
    write_all("PALETTE.PAL", palette.data(), palette.size());
    for (const char* gif : {"clear.gif", "interlaced.gif", "rose16.gif", "two.gif"}) {
        std::vector<uint8_t> bytes = read_all((std::string(FUZZ_GIF_DIR "/") + gif).c_str());
        if (bytes.empty()) std::abort();
        write_all(gif, bytes.data(), bytes.size());
    }
    OutputFd = open("stdout.txt", O_RDWR | O_CREAT | O_TRUNC, 0644);
    if (OutputFd < 0 || dup2(OutputFd, 1) < 0) std::abort();
    write_all("ANIM.TEX", OldTexture, sizeof OldTexture);
    Expected = listing();
    Expected.insert("ANIM.LST");
    std::atexit([] {
        for (const std::string& name : Expected)
            if (name != "." && name != "..") unlink((Stage + "/" + name).c_str());
        rmdir(Stage.c_str());
    });
    if (fchdir(HomeFd) != 0) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (chdir(Stage.c_str()) != 0) std::abort();
    write_all("ANIM.LST", data, size);
    write_all("ANIM.TEX", OldTexture, sizeof OldTexture);
    if (ftruncate(OutputFd, 0) != 0 || lseek(OutputFd, 0, SEEK_SET) != 0) std::abort();

    char program[] = "flipreel", list[] = "anim.lst";
    char* argv[] = {program, list, nullptr};
    int code = setjmp(ExitJump);
    if (code == 0) {
        ExitArmed = true;
        code = flipreel_main(2, argv) + 1;
    }
    ExitArmed = false;
    std::fflush(stdout);
    // What a failed run leaves behind in the program's own state (a run that succeeds
    // has freed its buffers itself).
    if (code != 1) std::free(SrcBMP), std::free(DestBMP);
    SrcBMP = DestBMP = nullptr;
    List = nullptr; // fail() has closed it

    std::vector<uint8_t> said = read_all("stdout.txt");
    std::vector<uint8_t> texture = read_all("ANIM.TEX");
    if (code == 1) {
        // Success: a texture with its header and no word on standard output.
        if (!said.empty() || texture.size() < 64 || std::memcmp(texture.data(), "TX3", 4) != 0)
            __builtin_trap();
    } else {
        // Failure: exit code 1, one line, the old texture untouched.
        size_t lines = 0;
        for (uint8_t c : said) lines += c == '\n';
        if (code != 2 || said.empty() || lines > 1) __builtin_trap();
        if (texture.size() != sizeof OldTexture ||
            std::memcmp(texture.data(), OldTexture, sizeof OldTexture) != 0)
            __builtin_trap();
    }
    if (listing() != Expected) __builtin_trap();
    if (fchdir(HomeFd) != 0) std::abort();
    return 0;
}
