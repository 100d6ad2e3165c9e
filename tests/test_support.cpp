// test_support.cpp -- small fixtures shared by the tests.
#include "tests/test_support.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {
namespace fs = std::filesystem;

// The folders MakeTempFolder made, removed at exit: each test runs in a process of its own.
std::vector<std::string>& MadeFolders() {
    // Function-local static, built on first use; MakeTempFolder touches it before registering the
    // exit handler, so the vector still exists when that handler runs.
    static std::vector<std::string> folders;
    return folders;
}

void RemoveMadeFolders() {
    for (const std::string& f : MadeFolders()) RemoveFolder(f);
}
}  // namespace

std::string MakeTempFolder() {
    const char* tmp = std::getenv("TMPDIR");
    // TMPDIR counts only when it is set and non-empty. When it is unset the pattern is
    // "/tmp/quellmark-test-XXXXXX", and mkdtemp replaces the six X's in place in pattern's own
    // buffer and returns that buffer.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/quellmark-test-XXXXXX";
    const char* made = mkdtemp(pattern.data());
    if (!made) {
        ADD_FAILURE() << "cannot make a temporary folder";
        return "/nonexistent";
    }
    // Registered once, at the first folder made. The empty() call constructs the static vector
    // before atexit is called, which keeps it alive while the handler removes each recorded
    // folder.
    if (MadeFolders().empty()) std::atexit(RemoveMadeFolders);
    MadeFolders().push_back(made);
    return made;
}

void RemoveFolder(const std::string& path) {
    std::error_code ec;
    // Tests make folders read-only on purpose: give them back first. symlink_status, so a link
    // to the built game is never followed.
    if (fs::symlink_status(path, ec).type() != fs::file_type::directory) return;
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
    // Each subfolder gets owner rights when the walk reaches it, before increment descends into
    // it. The first error ends the walk, and remove_all then does what it can.
    for (fs::recursive_directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
        if (it->symlink_status(ec).type() == fs::file_type::directory)
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path, ec);
}

void AsOrdinaryUser(const std::string& folder, const std::function<void()>& body) {
    if (geteuid() != 0) {
        body();
        return;
    }
    const passwd* pw = getpwnam("nobody");
    ASSERT_NE(pw, nullptr) << "no user 'nobody' to run as";
    const uid_t uid = pw->pw_uid;
    const gid_t gid = pw->pw_gid;
    // The folder becomes the user's own, as a player's files are; links are not followed.
    std::error_code ec;
    // lchown changes the owner of each link itself, so a link into the built game leaves the
    // game's files untouched.
    ASSERT_EQ(lchown(folder.c_str(), uid, gid), 0) << folder;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        ASSERT_EQ(lchown(it->path().c_str(), uid, gid), 0) << it->path();
    ASSERT_FALSE(ec) << ec.message();
    // Flushed before fork so that text still in a buffer is not written twice, once by each
    // process.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Order matters: setgroups and setgid need root, so they go before setuid gives it up. The
        // geteuid check confirms the effective user is no longer root. Exit status 2 marks a
        // failed switch.
        if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0 || geteuid() == 0) {
            std::fprintf(stderr, "cannot become nobody\n");
            std::fflush(stderr);
            _exit(2);
        }
        body();
        std::fflush(stdout);
        // _exit skips atexit handlers, so the child never runs RemoveMadeFolders on the parent's
        // folders. The exit status carries the child's own test failures as 1.
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // Passes only on a normal exit with status 0; a child killed by a signal is reported with the
    // signal's number.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "as nobody: " << (WIFEXITED(status) ? "exit status " : "signal ")
        << (WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status));
}

void WriteTestFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<uint8_t> ReadTestFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

namespace {
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
}  // namespace

// The pixels start at 14 + 108 = 122 bytes; for a 2x1 picture dataSize is 8 and the file is 130
// bytes. argb is written as given, so it must hold width*height pixels.
std::vector<uint8_t> MakeBmp(int width, int height, const std::vector<uint32_t>& argb) {
    // BITMAPV4 header with bit fields, so the alpha channel is kept.
    const uint32_t headerSize = 108, dataOffset = 14 + headerSize;
    const uint32_t dataSize = uint32_t(width * height * 4);
    std::vector<uint8_t> b;
    b.push_back('B');
    b.push_back('M');
    Put32(b, dataOffset + dataSize);
    Put32(b, 0);
    Put32(b, dataOffset);
    Put32(b, headerSize);
    Put32(b, uint32_t(width));
    Put32(b, uint32_t(-height));  // top-down rows
    Put16(b, 1);
    Put16(b, 32);
    Put32(b, 3);  // BI_BITFIELDS
    Put32(b, dataSize);
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, 0);
    Put32(b, 0);
    // Red, green, blue and alpha masks: a pixel 0xAARRGGBB, stored little-endian, lies in the file
    // as BB GG RR AA.
    Put32(b, 0x00FF0000);
    Put32(b, 0x0000FF00);
    Put32(b, 0x000000FF);
    Put32(b, 0xFF000000);
    Put32(b, 0x73524742);  // 'sRGB'
    for (int i = 0; i < 48; ++i) b.push_back(0);
    for (uint32_t p : argb) Put32(b, p);
    return b;
}

#include <cstring>

#include "platform/platform.h"

std::string Sjis(const char* utf8) {
    char out[4096];
    // A negative result, for text that cannot be converted or does not fit in 4096 bytes, gives an
    // empty string that callers can test for.
    int n = PlatUtf8ToSjis(utf8, std::strlen(utf8), out, sizeof out);
    return n < 0 ? std::string() : std::string(out, size_t(n));
}

TempGameFolder::TempGameFolder(Kind kind) {
    char old[4096];
    if (!getcwd(old, sizeof old)) ADD_FAILURE() << "no working directory";
    oldDir_ = old;
    dir_ = MakeTempFolder();
    if (kind == kEmpty) {
        // kEmpty makes only CG; kBuilt links three folders of QM_GAME_DIR in, so reads reach the
        // built game without copying it.
        mkdir((dir_ + "/CG").c_str(), 0755);
    } else {
        for (const char* sub : {"CG", "Sound", "Scenario"})
            if (symlink((std::string(QM_GAME_DIR) + "/" + sub).c_str(), (dir_ + "/" + sub).c_str()) != 0)
                ADD_FAILURE() << "cannot link the built " << sub;
    }
    // Once the folder is entered, a test's relative paths such as "CG/p.tis" land inside it.
    if (chdir(dir_.c_str()) != 0) ADD_FAILURE() << "cannot enter " << dir_;
}

TempGameFolder::~TempGameFolder() {
    if (chdir(oldDir_.c_str()) != 0) ADD_FAILURE() << "cannot go back to " << oldDir_;
    RemoveFolder(dir_);
}

void InTempConfigHome::SetUp() {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // Unset and empty are kept apart so TearDown can restore exactly the state it found.
    hadOld_ = old != nullptr;
    if (old) old_ = old;
    root_ = MakeTempFolder();
    setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
    folder_ = root_ + "/quellmark";
    file_ = folder_ + "/settings.ini";
}

void InTempConfigHome::TearDown() {
    if (hadOld_) setenv("XDG_CONFIG_HOME", old_.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
}

void InTempConfigHome::Write(const std::string& text) {
    mkdir(folder_.c_str(), 0700);
    WriteTestFile(file_, std::vector<uint8_t>(text.begin(), text.end()));
}

std::string InTempConfigHome::Read() {
    const std::vector<uint8_t> b = ReadTestFile(file_);
    return std::string(b.begin(), b.end());
}
