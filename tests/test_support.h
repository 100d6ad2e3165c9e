// test_support.h -- small fixtures shared by the tests: temporary folders and pictures.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A fresh empty folder under $TMPDIR (else /tmp), removed when the test program ends.
std::string MakeTempFolder();
// Removes a folder and all it holds, read-only parts included; links are removed, never followed.
void RemoveFolder(const std::string& path);
void WriteTestFile(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadTestFile(const std::string& path);
// Runs the body as an ordinary user, for what root is never refused: in place when the tests
// run as one; as root (CI), in a child process that has become "nobody" and owns the folder
// given. The child's failures are reported as they happen and fail the test.
void AsOrdinaryUser(const std::string& folder, const std::function<void()>& body);
// An uncompressed 32-bit BMP of the given ARGB pixels, rows top to bottom.
std::vector<uint8_t> MakeBmp(int width, int height, const std::vector<uint32_t>& argb);
// The code-page-932 bytes of a UTF-8 text, as the game's own strings hold them.
std::string Sjis(const char* utf8);

// A fresh temporary game folder, entered while the object lives; afterwards the previous
// working directory is entered again and the folder removed.
class TempGameFolder {
public:
    enum Kind {
        kEmpty,  // an empty CG folder
        kBuilt,  // the built game's CG, Sound and Scenario linked in
    };
    explicit TempGameFolder(Kind kind = kEmpty);
    ~TempGameFolder();
    TempGameFolder(const TempGameFolder&) = delete;
    TempGameFolder& operator=(const TempGameFolder&) = delete;
    const std::string& dir() const { return dir_; }

private:
    std::string dir_, oldDir_;
};

// Runs each test in a fresh temporary game folder (an empty CG folder, or the built game
// linked in), left and removed after TearDown.
class InTempGameFolder : public ::testing::Test {
protected:
    explicit InTempGameFolder(TempGameFolder::Kind kind = TempGameFolder::kEmpty) : folder_(kind) {}
    TempGameFolder folder_;
    const std::string dir_ = folder_.dir();
};

class InBuiltGameFolder : public InTempGameFolder {
protected:
    InBuiltGameFolder() : InTempGameFolder(TempGameFolder::kBuilt) {}
};

// XDG_CONFIG_HOME pointed at a fresh folder for each test and put back afterwards: the game's
// settings.ini is file_, in folder_ under root_.
class InTempConfigHome : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    void Write(const std::string& text);  // the folder made as needed
    std::string Read();
    bool hadOld_ = false;
    std::string old_, root_, folder_, file_;
};
