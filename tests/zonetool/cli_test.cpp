// The zonetool program as users run it: commands, messages, exit codes and files.
#include "fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace {

// Runs the zonetool program through the shell, in a directory made afresh for each test, and
// compares its exit code, its two output streams and the files it leaves. SetUp fills the
// directory by way of make_files, write adds inputs to it, run starts a command there and returns
// what came back, and TearDown deletes the directory. Within a test the order of steps matters,
// since later commands read files that earlier ones built, moved or kept from being overwritten.
struct Result {
    int Code;
    std::string Out, Err;
};

// Binary mode keeps zero bytes and line ends as they are, which the byte comparisons of zone files
// need. A file that cannot be opened gives an empty string, the same as an empty file.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class Cli : public ::testing::Test {
  protected:
    void SetUp() override {
        // The test name goes into the directory name, and make_files adds the process id, so tests
        // running at the same time do not delete each other's files.
        Dir = make_files(std::string("cli-") +
                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override { std::filesystem::remove_all(Dir); }

    // The arguments go into the shell text unquoted, so a test can pass several words or a whole
    // pipeline. Dir and the program path stand in single quotes and so must not contain one.
    Result run(const std::string& args) {
        std::string out = Dir + "/.out", err = Dir + "/.err";
        // The parentheses make the redirections cover a whole pipeline; without them they would
        // apply to its last command alone. Input from /dev/null means a command that reads
        // standard input meets its end at once instead of waiting on a terminal.
        std::string command = std::string("cd '") + Dir + "' && ('" + ZONETOOL_PROGRAM + "' " +
                              args + ") >'" + out + "' 2>'" + err + "' </dev/null";
        int status = std::system(command.c_str());
        // The value of std::system is a wait status, and WEXITSTATUS has a meaning just when
        // WIFEXITED holds. Otherwise Code becomes -1, which matches no expected code. Both streams
        // must be read here, before the files are removed.
        Result r = {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(out), slurp(err)};
        std::filesystem::remove(out);
        std::filesystem::remove(err);
        return r;
    }
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the next run. An existing file is replaced, and a directory inside the name must already
    // exist.
    void write(const std::string& name, const std::string& text) {
        std::ofstream(Dir + "/" + name, std::ios::binary) << text;
    }
    std::string Dir;
};

// Counts line ends, not lines of text: an unfinished last line is not counted. Expecting 1 for a
// single message therefore also checks that it ends with a newline.
int lines(const std::string& s) {
    return int(std::count(s.begin(), s.end(), '\n'));
}

TEST_F(Cli, HelpVersionAndBadCommands) {
    Result help = run("--help");
    EXPECT_EQ(help.Code, 0);
    EXPECT_NE(help.Out.find("Usage: zonetool COMMAND"), std::string::npos);
    EXPECT_NE(help.Out.find("check FILE [--dir DIR]"), std::string::npos);
    // Help is given even where the rest of the command would fail: build has no source here, and
    // KORVANE.ZON does not exist in the directory.
    for (const char* asked : {"build --help", "check KORVANE.ZON --help", "dump --help"}) {
        Result again = run(asked);
        EXPECT_EQ(again.Code, 0) << asked;
        EXPECT_EQ(again.Out, help.Out) << asked;
    }
    Result version = run("--version");
    EXPECT_EQ(version.Code, 0);
    // Searching backwards from position 0 can match at the very start and nowhere else, so this is
    // a prefix test.
    EXPECT_EQ(version.Out.rfind("zonetool ", 0), 0u);
    Result none = run("");
    EXPECT_EQ(none.Code, 1);
    EXPECT_NE(none.Err.find("Usage"), std::string::npos);
    Result bad = run("frobnicate");
    EXPECT_EQ(bad.Code, 1);
    EXPECT_EQ(bad.Err, "zonetool: unknown command \"frobnicate\"; try zonetool --help\n");
    EXPECT_EQ(run("build only.zsrc").Code, 1);
    EXPECT_EQ(run("check").Code, 1);
}

TEST_F(Cli, UnknownOptionsAndMissingDirectoriesAreNamed) {
    // An empty source builds without error, so a failure below comes from the options and not from
    // the input.
    write("ok.zsrc", "");
    struct Case {
        const char* Args;
        const char* Err;
    } cases[] = {
        {"build ok.zsrc -o OUT.ZON --force",
         "zonetool: unknown option '--force' for build; try zonetool --help\n"},
        {"build -x ok.zsrc -o OUT.ZON",
         "zonetool: unknown option '-x' for build; try zonetool --help\n"},
        {"check ok.zsrc --bogus",
         "zonetool: unknown option '--bogus' for check; try zonetool --help\n"},
        {"dump --all", "zonetool: unknown option '--all' for dump; try zonetool --help\n"},
        {"check ok.zsrc --dir no/such", "zonetool: --dir no/such: no such directory\n"},
        {"check ok.zsrc --dir ok.zsrc", "zonetool: --dir ok.zsrc: not a directory\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Args);
        Result r = run(c.Args);
        EXPECT_EQ(r.Code, 1);
        EXPECT_EQ(r.Out, "");
        EXPECT_EQ(r.Err, c.Err);
        EXPECT_FALSE(std::filesystem::exists(Dir + "/OUT.ZON"));
    }
}

TEST_F(Cli, ControlBytesInMessagesAreShownNotSent) {
    // A zero in a word used to end the message there, without its line end.
    write("bin.zsrc", std::string("\xFF\x01\0\x1B[2J\n", 8));
    // The source was written with its length of 8 because a plain C string would have ended at the
    // zero, after two bytes.
    Result r = run("build bin.zsrc -o OUT.ZON");
    EXPECT_EQ(r.Code, 1);
    EXPECT_EQ(lines(r.Err), 1) << r.Err;
    // Bytes 01, 00 and 1B must come out as a backslash, an x and two hex digits, while FF passes
    // through unchanged.
    EXPECT_EQ(r.Err.rfind("bin.zsrc:1:1: unknown record kind \"\xFF\\x01\\x00\\x1B[2J\"", 0), 0u)
        << r.Err;
    EXPECT_EQ(r.Err.find('\0'), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(Dir + "/OUT.ZON"));
    // A name in a zone file, as check quotes it.
    write("esc.zsrc", "texture t Name=\"A\\x1BB.TEX\"\n");
    ASSERT_EQ(run("build esc.zsrc -o ESC.ZON").Code, 0);
    Result check = run("check ESC.ZON");
    EXPECT_EQ(check.Code, 1);
    EXPECT_NE(check.Out.find("texture 0 \"A\\x1BB.TEX\""), std::string::npos) << check.Out;
    EXPECT_EQ(check.Out.find('\x1B'), std::string::npos);
}

TEST_F(Cli, BuildDumpBuildGivesTheSameBytes) {
    write("room.zsrc", "player X=64 Y=64 Height=48\n"
                       "texture stone Name=STONE.TEX\ntexture floor Name=FLOOR.TEX\n"
                       "texture lamp Name=LAMP.TEX\ntexture sky Name=SKY.TEX\n"
                       "point a X=0 Y=0\npoint b X=0 Y=256\npoint c X=256 Y=256\n"
                       "point d X=256 Y=0\n"
                       "effect sky Flags=Fading Fading=4,4,4,0\n"
                       "floor ground Height=0 Texture=floor\nfloor roof Height=128 Texture=floor\n"
                       "wall Flags=Visible|TopEdge|BotEdge Point1=a Point2=b Texture=stone "
                       "TopFloor=roof BotFloor=ground\n"
                       "wall Flags=Visible|TopEdge|BotEdge Point1=b Point2=c Texture=stone "
                       "TopFloor=roof BotFloor=ground\n"
                       "wall Flags=Visible|TopEdge|BotEdge Point1=c Point2=d Texture=stone "
                       "TopFloor=roof BotFloor=ground\n"
                       "wall Flags=Visible|TopEdge|BotEdge Point1=d Point2=a Texture=stone "
                       "TopFloor=roof BotFloor=ground\n"
                       "object Point=a Texture=lamp\n");
    Result build = run("build room.zsrc -o ROOM.ZON");
    ASSERT_EQ(build.Code, 0) << build.Err;
    EXPECT_EQ(build.Out + build.Err, "");
    std::string first = slurp(Dir + "/ROOM.ZON");
    // A fixed 28 bytes, then six lists, each taking 4 bytes plus its records: four textures of 16,
    // four points of 4, one effect of 44, two floors of 8, four walls of 22 and one object of 10.
    // That makes 290.
    EXPECT_EQ(first.size(), 2u + 26 + 4 + 64 + 4 + 16 + 4 + 44 + 4 + 16 + 4 + 88 + 4 + 10);
    Result dump = run("dump ROOM.ZON");
    ASSERT_EQ(dump.Code, 0) << dump.Err;
    EXPECT_NE(dump.Out.find("texture stone Name=STONE.TEX"), std::string::npos) << dump.Out;
    write("back.zsrc", dump.Out);
    ASSERT_EQ(run("build back.zsrc -o BACK.ZON").Code, 0);
    EXPECT_EQ(slurp(Dir + "/BACK.ZON"), first);
    // The same through a pipe.
    Result piped =
        run("dump ROOM.ZON | '" + std::string(ZONETOOL_PROGRAM) + "' build - -o PIPE.ZON");
    // The shell returns the exit code of the last command in a pipeline, here build; a failing
    // dump would show in the messages or in the bytes compared next.
    EXPECT_EQ(piped.Code, 0) << piped.Err;
    EXPECT_EQ(slurp(Dir + "/PIPE.ZON"), first);
    // Nothing to say about it, as a file or as its source.
    Result check = run("check ROOM.ZON");
    EXPECT_EQ(check.Code, 0) << check.Out;
    EXPECT_EQ(check.Out, "");
    EXPECT_EQ(run("check room.zsrc").Code, 0);
    // From another directory, textures are looked for beside the zone, or in --dir.
    std::filesystem::create_directory(Dir + "/sub");
    // Moving the zone leaves the palette and textures in the working directory, so the next check
    // proves that they are not looked for there by default.
    std::filesystem::rename(Dir + "/ROOM.ZON", Dir + "/sub/ROOM.ZON");
    Result elsewhere = run("check sub/ROOM.ZON");
    EXPECT_EQ(elsewhere.Code, 1);
    EXPECT_EQ(lines(elsewhere.Out), 5) << elsewhere.Out; // palette and four textures
    EXPECT_EQ(elsewhere.Out.rfind("sub/ROOM.ZON: player: the palette file \"PALETTE.PAL\" is not "
                                  "in directory \"sub\"",
                                  0),
              0u)
        << elsewhere.Out;
    EXPECT_EQ(run("check sub/ROOM.ZON --dir .").Code, 0);
}

TEST_F(Cli, SourceMistakesAreReportedAndNothingIsWritten) {
    write("OLD.ZON", "old contents");
    write("bad.zsrc", "point a X=0 Y=0\npoint a X=70000 Y=0\nwall Point1=a Point2=zz\n");
    Result r = run("build bad.zsrc -o OLD.ZON");
    EXPECT_EQ(r.Code, 1);
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(r.Err, "bad.zsrc:2:7: a point named \"a\" is already given on line 1\n"
                     "bad.zsrc:2:11: value 70000 is out of the 16-bit range (-32768 to 32767)\n"
                     "bad.zsrc:3:22: no point is named \"zz\" (did you mean a?)\n");
    EXPECT_EQ(slurp(Dir + "/OLD.ZON"), "old contents");
    // Every mistake of the text, one line each.
    write("bad2.zsrc", "point X=0\npoint Y=0\n");
    Result two = run("build bad2.zsrc -o NEW.ZON");
    // A missing field has no place of its own, so the message points at the start of its record.
    EXPECT_EQ(two.Err, "bad2.zsrc:1:1: a point needs Y\nbad2.zsrc:2:1: a point needs X\n");
    EXPECT_FALSE(std::filesystem::exists(Dir + "/NEW.ZON"));
    // check on a source reports the same mistakes.
    Result check = run("check bad2.zsrc");
    EXPECT_EQ(check.Code, 1);
    // Mistakes in a source go to the error stream under check too, unlike findings about a zone,
    // which go to standard output.
    EXPECT_EQ(check.Err, two.Err);
}

TEST_F(Cli, UnreadableInputAndFailedWrites) {
    Result missing = run("dump NOPE.ZON");
    EXPECT_EQ(missing.Code, 1);
    EXPECT_EQ(missing.Err, "zonetool: cannot read NOPE.ZON: No such file or directory\n");
    write("TEXT.ZON", "hello");
    Result text = run("dump TEXT.ZON");
    EXPECT_EQ(text.Code, 1);
    EXPECT_EQ(lines(text.Err), 1);
    EXPECT_NE(text.Err.find("TEXT.ZON: not a zone file"), std::string::npos);
    Result check = run("check TEXT.ZON");
    EXPECT_EQ(check.Code, 1);
    EXPECT_EQ(lines(check.Err), 1);
    EXPECT_NE(check.Err.find("\"Bad zone file format!\""), std::string::npos);
    Result dir = run("dump .");
    EXPECT_EQ(dir.Code, 1);
    EXPECT_EQ(lines(dir.Err), 1);

    // The output cannot replace what is there (a directory): it stays, no temporary is left.
    write("ok.zsrc", "");
    // A file cannot be renamed over a directory, so this makes the last step of writing fail; the
    // file inside shows whether the old contents survive.
    std::filesystem::create_directory(Dir + "/OUT.ZON");
    write("OUT.ZON/keep", "x");
    Result over = run("build ok.zsrc -o OUT.ZON");
    EXPECT_EQ(over.Code, 1);
    EXPECT_EQ(lines(over.Err), 1);
    EXPECT_EQ(over.Err.rfind("zonetool: cannot write OUT.ZON: ", 0), 0u) << over.Err;
    EXPECT_EQ(slurp(Dir + "/OUT.ZON/keep"), "x");
    int entries = 0;
    // The dot after OUT.ZON keeps the directory itself out of the count, leaving just names that
    // extend it.
    for (const auto& e : std::filesystem::directory_iterator(Dir))
        if (e.path().filename().string().rfind("OUT.ZON.", 0) == 0) entries++;
    EXPECT_EQ(entries, 0);
    Result nodir = run("build ok.zsrc -o no/such/dir/X.ZON");
    EXPECT_EQ(nodir.Code, 1);
    EXPECT_EQ(lines(nodir.Err), 1);
    // A good build replaces an old file whole.
    write("OLD.ZON", std::string(200, 'x'));
    ASSERT_EQ(run("build ok.zsrc -o OLD.ZON").Code, 0);
    // An empty zone is the fixed 28 bytes plus six empty lists of 4, so 52. The old file is longer
    // on purpose: leftover bytes would keep the size at 200.
    EXPECT_EQ(slurp(Dir + "/OLD.ZON").size(), 52u);
}

TEST_F(Cli, CheckReportsOneLinePerFindingWithTheRecord) {
    Zone z = good_zone();
    // Wall 2 keeps its Visible flag from good_zone, so removing the texture makes a contradiction.
    // Point 9 is out of range because the four points are numbered 0 to 3.
    z.Walls[2].Texture = -1;
    z.Objects[0].Point = 9;
    // The zone is written straight from the structure, without going through source text and
    // build. It lies beside the files from make_files, so no missing texture adds a finding.
    write_bytes(Dir + "/BAD.ZON", zone_bytes(z));
    Result r = run("check BAD.ZON");
    EXPECT_EQ(r.Code, 1);
    EXPECT_EQ(r.Err, "");
    EXPECT_EQ(r.Out, "BAD.ZON: wall 2: it is Visible but its Texture is none; the engine rejects "
                     "the zone (\"Bad zone file format!\")\n"
                     "BAD.ZON: object 0: Point 9 is not a point of this zone (it has 4); the "
                     "engine rejects the zone (\"Bad zone file format!\") and the editor refuses "
                     "the file\n");
    write("named.zsrc", "texture stone Name=STONE.TEX\neffect\n"
                        "object lamp Point=a\n"
                        "point a X=0 Y=0\npoint b X=10 Y=0\n"
                        "wall door Flags=Masked Point1=a Point2=b Texture=stone\n");
    Result named = run("check named.zsrc");
    EXPECT_EQ(named.Code, 1);
    // In the order of the lines, with the names of the records.
    EXPECT_EQ(named.Out, "named.zsrc:3: object 0 \"lamp\": its Texture is none; the engine "
                         "rejects the zone (\"Bad zone file format!\")\n"
                         "named.zsrc:6: wall 0 \"door\": Masked has no effect without Visible: "
                         "the engine draws no face for the wall\n");
}

} // namespace
