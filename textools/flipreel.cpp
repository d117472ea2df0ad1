// flipreel: builds one texture file with several animation frames, from a list file or
// from an animated GIF.
//
// The list holds whitespace-separated tokens: the frame count A, a multiplier B, the
// rate in frames per second, then the pictures (GIF or PNG) of the A x B frames in order.
//   flipreel anim.lst            reads ANIM.LST, writes ANIM.TEX next to it.
//   flipreel fire.gif            an animated GIF (told by its contents): every frame as a
//                                viewer shows it, writes FIRE.TEX.
//   flipreel fire.gif OUT.TEX    either kind, writing the texture under the name given.
// The options of picbake (--dither, --match oklab, --preview FILE.png) work here too.
#include <malloc.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "animation.h"
#include "common/printable.h"
#include "common/safe_file.h"
#include "convert.h"
#include "dosname.h"
#include "kelgif.h"
#include "palette.h"
#include "preview.h"
#include "texture.h"

// The picture as decoded, row after row, and the texture frame, column by column.
static uint8_t* SrcBMP = nullptr;
static uint8_t* DestBMP = nullptr;

static FILE* List = nullptr;
static std::string ListName;
static SafeFile Out;
static ToolOptions Options;
static std::vector<std::string> PicturesRead; // their paths, which the preview must spare
static PreviewTexture Preview;
// The colour matching of every frame, which keeps what one frame needed for the next.
static std::unique_ptr<PictureMapper> Mapper;
static uint8_t Palette[PALETTE_BYTES];

static const char* const Help =
    "\nUsage:\n"
    "        FLIPREEL [options] listfile|file.GIF [file.TEX]\n"
    "\n"
    "Makes LISTFILE.TEX of the pictures of a list file, or of the frames of an animated\n"
    "GIF, its colours matched to PALETTE.PAL. A second name is the texture to write.\n"
    "  --dither          spread each pixel's colour error over its neighbours\n"
    "                    (serpentine Floyd-Steinberg)\n"
    "  --match oklab     choose the nearest colour in OKLab (the default is rgb)\n"
    "  --preview FILE    also write FILE, a PNG picture of the frames through the\n"
    "                    palette at shade levels 0, 5, 10 and 15\n"
    "  --help            this text\n"
    "  --version         the version\n"
    "See TEXTURES.TXT for details.\n";

// The next whitespace-separated token of the list; false at its end.
static bool next_token(std::string* token) {
    int c;
    do c = std::getc(List);
    while (c != EOF && std::isspace(c));
    if (c == EOF) return false;
    token->clear();
    while (c != EOF && !std::isspace(c)) {
        token->push_back(static_cast<char>(c));
        c = std::getc(List);
    }
    return true;
}

// A decimal integer with an optional sign that fills the whole token and fits 32 bits.
static bool parse_number(const std::string& token, int32_t* value) {
    const char* text = token.c_str();
    const char* digits = (*text == '+' || *text == '-') ? text + 1 : text;
    if (!std::isdigit(static_cast<unsigned char>(*digits))) return false;
    char* end = nullptr;
    errno = 0;
    long number = std::strtol(text, &end, 10);
    if (*end != '\0' || errno == ERANGE || number < INT32_MIN || number > INT32_MAX) return false;
    *value = static_cast<int32_t>(number);
    return true;
}

class FrameMaker;
static FrameMaker* Makers = nullptr; // the threads making a list's frames, while they run
static void stop_makers();

[[noreturn]] static void fail() {
    stop_makers();
    safe_abandon(&Out);
    if (List) std::fclose(List);
    std::exit(1);
}

static int32_t read_number(const char* what) {
    std::string token;
    int32_t value = 0;
    if (!next_token(&token)) {
        std::printf("Missing %s in list file %s!\n", what, ListName.c_str());
        fail();
    }
    if (!parse_number(token, &value)) {
        // The token as a terminal can show it: a picture's bytes taken for a list, say.
        std::printf("Bad %s \"%s\" in list file %s!\n", what, printable(token).c_str(),
                    ListName.c_str());
        fail();
    }
    return value;
}

static void write_or_fail(const void* data, size_t size) {
    if (!safe_write(&Out, data, size)) {
        std::printf("Cannot save to TEX file %s !\n", Out.Path.c_str());
        fail();
    }
}

static void write_frame(const uint8_t* frame, size_t frame_bytes) {
    write_or_fail(frame, frame_bytes);
    if (!Options.Preview.empty())
        Preview.Pixels.insert(Preview.Pixels.end(), frame, frame + frame_bytes);
}

// Commits the texture and writes the preview; the exit code.
static int finish() {
    if (List) std::fclose(List);
    List = nullptr;
    if (!safe_commit(&Out)) {
        std::printf("Cannot save to TEX file %s !\n", Out.Path.c_str());
        return 1;
    }
    std::free(DestBMP);
    std::free(SrcBMP);
    if (Options.Preview.empty()) return 0;
    for (const std::string& path : PicturesRead)
        if (same_file(Options.Preview, path)) {
            std::printf("Cannot save to PNG file %s: it is one of the pictures!\n",
                        Options.Preview.c_str());
            return 1;
        }
    std::vector<uint8_t> palette_file;
    read_palette_file("PALETTE.PAL", &palette_file);
    return write_preview(Options.Preview, {Preview}, palette_file) ? 0 : 1;
}

// ---- a list's pictures, made into frames on several threads ---------------------------

// One picture of the list on its way to a frame: found, decoded and mapped by whichever
// thread takes it, then written by the main thread in list order, which alone prints.
struct ListedPicture {
    std::string Name; // as the list gives it
    std::string Path; // the file found for it
    int Columns = 0, Rows = 0;
    const char* Kind = "GIF";
    bool Ok = false;
    std::string Message;        // why it cannot be used, when !Ok
    std::vector<uint8_t> Frame; // column by column, when Ok
    enum { Waiting, Taken, Done, Deferred } State = Waiting;
};

// What one thread needs to make frames: its own picture buffer and colour matching.
struct FrameWorkshop {
    std::unique_ptr<uint8_t[]> Src{new uint8_t[PICTURE_BYTES]};
    SourcePicture Picture;
    PictureMapper Mapper{Palette, Options.Map};

    // Finds, decodes and maps the picture. A thread other than the main one leaves a
    // picture that is not a plain file (false).
    bool make(ListedPicture* listed, bool plain_only = false) {
        struct stat info;
        if (plain_only && stat(dos_find(listed->Name).c_str(), &info) == 0 &&
            !S_ISREG(info.st_mode))
            return false;
        listed->Ok = decode_listed_picture(listed->Name, &listed->Path, Src.get(), &Picture,
                                           &listed->Message);
        listed->Columns = Picture.Columns;
        listed->Rows = Picture.Rows;
        listed->Kind = Picture.Kind;
        if (!listed->Ok) return true;
        listed->Frame.resize(static_cast<size_t>(Picture.Columns) * Picture.Rows);
        Mapper.map(Src.get(), Picture, listed->Frame.data());
        return true;
    }
};

// The threads that make a list's frames. FLIPREEL_THREADS, a number from 1 up, sets
// their number for any list; 1 makes every frame in order on the main thread, as the
// program always did. Without it, a list of large pictures gets up to 4 threads, one per
// processor; smaller pictures are made on the main thread alone, since starting a thread
// costs more than such a picture (docs/textures.md, "How fast flipreel is"). The
// processors are counted only for large pictures: that reads a file of the system.
constexpr size_t THREADED_PIXELS = 128 * 128; // the smallest picture that gets threads

static int frame_threads(size_t pixels) {
    if (const char* text = std::getenv("FLIPREEL_THREADS")) {
        char* end = nullptr;
        long n = std::strtol(text, &end, 10);
        if (end != text && *end == '\0' && n >= 1) return n > 64 ? 64 : static_cast<int>(n);
    }
    if (pixels < THREADED_PIXELS) return 1;
    unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : n > 4 ? 4 : static_cast<int>(n);
}

// Hands out the pictures in list order to its threads and to the main thread, which
// takes each finished picture in turn (take) and, while it waits for one, makes the next
// that nobody has taken. A picture is taken at most Window pictures ahead of the one being
// written, which bounds the memory of a long list. Pictures that are not plain files (a
// pipe that might wait forever, a device) are left for the main thread to read when their
// turn comes, as a single thread would. The threads end when every picture is taken.
class FrameMaker {
  public:
    explicit FrameMaker(std::vector<ListedPicture>* pictures) : Pictures(*pictures) {}

    // Threads besides the main one, up to one for each picture not yet taken.
    void add_threads(int count) {
        if (count <= 0) return;
        std::lock_guard<std::mutex> lock(Lock);
        size_t left = Pictures.size() - Next;
        if (static_cast<size_t>(count) > left) count = static_cast<int>(left);
        Window = std::max<size_t>(16, 4 * (Threads.size() + count + 1));
        for (int t = 0; t < count; ++t) Threads.emplace_back([this] { work(); });
    }
    ~FrameMaker() { stop(); }

    // Picture k, made; k goes up by one from 0.
    ListedPicture& take(size_t k) {
        ListedPicture& p = Pictures[k];
        std::unique_lock<std::mutex> lock(Lock);
        if (Written != k) {
            Written = k; // the pictures before k are written and no longer needed
            if (Sleeping > 0) Wake.notify_all();
        }
        for (;;) {
            if (p.State == ListedPicture::Done) return p;
            if (p.State != ListedPicture::Taken) { // not yet taken, or left to this thread
                if (p.State == ListedPicture::Waiting && Next == k) ++Next;
                p.State = ListedPicture::Taken;
                lock.unlock();
                Own.make(&p);
                return p;
            }
            if (ListedPicture* q = next_picture()) {
                lock.unlock();
                bool plain = Own.make(q, true);
                lock.lock();
                q->State = plain ? ListedPicture::Done : ListedPicture::Deferred;
                continue;
            }
            MainWaits = true;
            Finished.wait(lock);
            MainWaits = false;
        }
    }

    // Lets the threads end their pictures and waits for them.
    void stop() {
        {
            std::lock_guard<std::mutex> lock(Lock);
            Stopping = true;
        }
        Wake.notify_all();
        for (std::thread& t : Threads) t.join();
        Threads.clear();
    }

  private:
    // The next picture that nobody has taken, within the window, now taken; null when
    // there is none. Called with the lock held.
    ListedPicture* next_picture() {
        while (Next < Pictures.size() && Next < Written + Window) {
            ListedPicture& p = Pictures[Next++];
            if (p.State == ListedPicture::Waiting) {
                p.State = ListedPicture::Taken;
                return &p;
            }
        }
        return nullptr;
    }

    void work() {
        FrameWorkshop workshop;
        std::unique_lock<std::mutex> lock(Lock);
        for (;;) {
            if (Stopping || Next >= Pictures.size()) return;
            ListedPicture* p = next_picture();
            if (!p) {
                ++Sleeping;
                Wake.wait(lock);
                --Sleeping;
                continue;
            }
            lock.unlock();
            bool plain = workshop.make(p, true);
            lock.lock();
            p->State = plain ? ListedPicture::Done : ListedPicture::Deferred;
            if (MainWaits) Finished.notify_one();
        }
    }

    std::vector<ListedPicture>& Pictures;
    size_t Window = 16;
    FrameWorkshop Own; // the main thread's
    std::mutex Lock;
    std::condition_variable Wake;     // for the threads: the window has moved, or the end
    std::condition_variable Finished; // for the main thread: a picture made
    size_t Next = 0;                  // the first picture nobody has looked at
    size_t Written = 0;               // the picture the main thread is at
    int Sleeping = 0;                 // threads waiting for the window to move
    bool MainWaits = false;
    bool Stopping = false;
    std::vector<std::thread> Threads;
};

static void stop_makers() {
    if (Makers) Makers->stop();
    Makers = nullptr;
}

// The frames of an animated GIF (path is the file found for ListName).
static int build_from_gif(const std::string& path) {
    static KelGifMovie movie;
    PicturesRead.push_back(path);
    static SourcePicture picture;
    picture.Kind = "GIF";
    if (!kel_gif_movie(path.c_str(), PICTURE_BYTES, 255, &movie)) {
        std::string reason = kel_gif_reason(KelGifError);
        if (KelGifError == KELGIF_TOO_MANY_IMAGES) {
            reason = "more than 255 frames";
        } else if (KelGifError == KELGIF_TOO_LARGE) {
            const KelGifImage& image = movie.Images.back();
            reason = "frame " + std::to_string(movie.Images.size()) + " is " +
                     std::to_string(image.Width) + " x " + std::to_string(image.Height) +
                     ", more than " + std::to_string(PICTURE_BYTES) + " pixels";
        } else if (!movie.Images.empty()) {
            reason = "frame " + std::to_string(movie.Images.size()) + ": " + reason;
        }
        report_picture(picture, ListName, reason);
        fail();
    }
    int columns = 0, rows = 0;
    animation_size(movie, &columns, &rows);
    size_t pixels = static_cast<size_t>(columns) * static_cast<size_t>(rows);
    std::string size = std::to_string(columns) + " x " + std::to_string(rows);
    if (pixels == 0 || pixels > PICTURE_BYTES || columns > INT16_MAX || rows > INT16_MAX) {
        report_picture(picture, ListName,
                       pixels == 0 ? "picture is empty"
                       : pixels > PICTURE_BYTES
                           ? size + " is more than " + std::to_string(PICTURE_BYTES) + " pixels"
                           : size + " has a side of more than " + std::to_string(INT16_MAX) +
                                 " pixels");
        fail();
    }
    int frames = static_cast<int>(movie.Images.size());
    int rate = animation_rate(movie.Images.front().Delay);
    TextureHeader header;
    fill_texture_header(&header, columns, rows, static_cast<uint8_t>(frames),
                        static_cast<uint8_t>(rate));
    uint8_t header_bytes[TEXTURE_HEADER_SIZE];
    encode_texture_header(header, header_bytes);
    write_or_fail(header_bytes, sizeof(header_bytes));
    Preview = {columns, rows, frames, {}};

    picture.Columns = columns;
    picture.Rows = rows;
    picture.TrueColour = true;
    Mapper = std::make_unique<PictureMapper>(Palette, Options.Map);
    GifComposer composer(movie, columns, rows);
    for (int frame = 0; frame < frames; ++frame) {
        composer.next(&picture.Rgba);
        Mapper->map(SrcBMP, picture, DestBMP);
        write_frame(DestBMP, pixels);
    }
    return finish();
}

int main(int argc, char** argv) {
    // The decoder's buffers of one picture are freed before the next one takes them
    // again: kept, rather than given back to the system and faulted in anew each time.
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    mallopt(M_MMAP_THRESHOLD, 16 << 20);
    Options = ToolOptions();
    Makers = nullptr;
    PicturesRead.clear();
    Preview = PreviewTexture();
    if (!parse_tool_options(argc, argv, &Options)) return 1;
    if (Options.Version) {
        std::printf("flipreel %s\n", KORVANE_VERSION);
        return 0;
    }
    if (Options.Help) {
        std::printf("%s", Help);
        return 0;
    }
    if (Options.Names.empty() || Options.Names.size() > 2) {
        print_usage("        FLIPREEL listfile\n\n");
        return 1;
    }
    const std::string& input = Options.Names[0];
    const bool named_output = Options.Names.size() == 2;
    if (!read_palette(Palette, "PALETTE.PAL")) {
        std::printf("Cannot open PAL file %s!\n", "PALETTE.PAL");
        return 1;
    }
    SrcBMP = static_cast<uint8_t*>(std::malloc(PICTURE_BYTES));
    if (!SrcBMP) {
        std::printf("Can't get memory for SrcBMP!");
        return 1;
    }
    DestBMP = static_cast<uint8_t*>(std::malloc(PICTURE_BYTES));
    if (!DestBMP) {
        std::printf("Can't get memory for DestBMP!");
        return 1;
    }

    // The list file's own name, upper-cased (the directory part keeps its case).
    std::string dir, base;
    dos_split(input, &dir, &base);
    for (char& c : base) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    ListName = dir + base;
    std::string path = dos_find(ListName);
    List = std::fopen(path.c_str(), "r");
    if (!List) {
        std::printf("Cannot open list file!\n");
        return 1;
    }
    char head[3] = {0, 0, 0};
    bool animated = std::fread(head, 1, 3, List) == 3 && std::memcmp(head, "GIF", 3) == 0;
    std::rewind(List);
    const char* kind = animated ? "GIF" : "list";
    std::string texture_name = named_output ? Options.Names[1] : dos_with_extension(input, ".TEX");
    if (named_output ? same_file(texture_name, path) : dos_ends_with(ListName, ".TEX")) {
        std::printf("Cannot use %s file %s: its texture would overwrite it!\n", kind,
                    ListName.c_str());
        fail();
    }
    // The preview replaces neither the texture nor the list it is made from.
    if (!Options.Preview.empty() &&
        (same_path(Options.Preview, texture_name) || same_path(Options.Preview, path))) {
        std::printf("Cannot save to PNG file %s: it is %s!\n", Options.Preview.c_str(),
                    same_path(Options.Preview, path)
                        ? (animated ? "one of the pictures" : "the list file")
                        : "the texture");
        fail();
    }
    if (!safe_open(&Out, write_target(texture_name))) {
        std::printf("Cannot open TEX file!\n");
        fail();
    }
    if (animated) {
        std::fclose(List);
        List = nullptr;
        return build_from_gif(path);
    }

    int32_t count = read_number("frame count");
    int32_t multiplier = read_number("multiplier");
    int32_t rate = read_number("rate");
    // The frame total is the 16-bit product; anything up to 1 still makes one frame.
    uint32_t product = static_cast<uint32_t>(count) * static_cast<uint32_t>(multiplier);
    int16_t total = static_cast<int16_t>(static_cast<uint16_t>(product & 0xFFFF));
    // The file must hold at least the frames its header shows (the low byte of the count):
    // a multiplier of 0, a negative number or a product beyond 16 bits would leave the
    // header promising frames that are not there.
    const int written = total > 1 ? total : 1;
    if (written < (count & 0xFF)) {
        if (int64_t(count) * multiplier > INT16_MAX)
            std::printf("List file %s: %d x %d frames are more than %d!\n", ListName.c_str(), count,
                        multiplier, INT16_MAX);
        else
            std::printf("List file %s: %d x %d frames are fewer than the %d shown!\n",
                        ListName.c_str(), count, multiplier, count & 0xFF);
        fail();
    }

    // Every picture the list names for the frames; when it ends early, its last picture
    // is repeated. Reading them all first changes nothing: the list is only read.
    std::vector<ListedPicture> pictures(1);
    if (!next_token(&pictures[0].Name)) {
        std::printf("List file %s names no picture!\n", ListName.c_str());
        fail();
    }
    std::string name;
    while (static_cast<int>(pictures.size()) < total && next_token(&name)) {
        pictures.emplace_back();
        pictures.back().Name = name;
    }
    FrameMaker maker(&pictures);
    Makers = &maker;
    size_t frame_bytes = 0;
    std::vector<uint8_t> last; // the frame of the last picture
    for (size_t k = 0; k < pictures.size(); ++k) {
        ListedPicture& picture = maker.take(k);
        PicturesRead.push_back(picture.Path);
        if (!picture.Ok) {
            std::fputs(picture.Message.c_str(), stdout);
            fail();
        }
        if (k == 0) {
            TextureHeader header;
            fill_texture_header(&header, picture.Columns, picture.Rows,
                                static_cast<uint8_t>(count & 0xFF),
                                static_cast<uint8_t>(rate & 0xFF));
            uint8_t header_bytes[TEXTURE_HEADER_SIZE];
            encode_texture_header(header, header_bytes);
            frame_bytes = static_cast<size_t>(picture.Columns) * picture.Rows;
            write_or_fail(header_bytes, sizeof(header_bytes));
            Preview = {picture.Columns, picture.Rows, count & 0xFF, {}};
            maker.add_threads(frame_threads(frame_bytes) - 1);
        } else if (picture.Columns != pictures[0].Columns || picture.Rows != pictures[0].Rows) {
            SourcePicture kind;
            kind.Kind = picture.Kind;
            report_picture(kind, picture.Name,
                           std::to_string(picture.Columns) + " x " + std::to_string(picture.Rows) +
                               ", not " + std::to_string(pictures[0].Columns) + " x " +
                               std::to_string(pictures[0].Rows) + " like the first picture");
            fail();
        }
        write_frame(picture.Frame.data(), frame_bytes);
        last.swap(picture.Frame);
        std::vector<uint8_t>().swap(picture.Frame);
    }
    stop_makers();
    for (int frame = static_cast<int>(pictures.size()); frame < total; ++frame)
        write_frame(last.data(), frame_bytes);
    return finish();
}
