// Where the game finds its data and where Data.sav goes: a build or copied folder keeps both
// together; an installed game reads share/quellmark and saves into the player's data folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/test_support.h"

namespace {

using std::string;

class GameFolders : public InTempGameFolder {
protected:
    void SetUp() override {
        for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
            const char* v = std::getenv(name);
            saved_.push_back({name, v ? v : "", v != nullptr});
        }
        setenv("HOME", (dir_ + "/home").c_str(), 1);
        unsetenv("XDG_DATA_HOME");
    }
    void TearDown() override {
        PlatChooseGameFolders(nullptr);
        for (const Saved& s : saved_) {
            if (s.set)
                setenv(s.name, s.value.c_str(), 1);
            else
                unsetenv(s.name);
        }
    }
    // Makes each folder of a path under the test's root.
    string Folder(const string& relative) {
        std::filesystem::create_directories(dir_ + "/" + relative);
        return dir_ + "/" + relative;
    }
    static mode_t Mode(const string& path) {
        struct stat st;
        return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    }
    struct Saved {
        const char* name;
        string value;
        bool set;
    };
    std::vector<Saved> saved_;
};

TEST_F(GameFolders, DataFolderIsTheProgramsOwnElseTheInstalledShare) {
    struct Case {
        const char* what;
        std::vector<const char*> folders;  // made under the root
        const char* file;                  // a plain file made under the root, or null
        const char* exe;
        const char* data;                  // "" = none: the game cannot start
        bool playerSaves;
    };
    const Case cases[] = {
        {"a build or a copied game folder", {"game/Scenario", "game/CG"}, nullptr, "game/quellmark", "game", false},
        {"a folder copied from a case-insensitive disk", {"game/SCENARIO"}, nullptr, "game/quellmark", "game", false},
        {"installed", {"usr/bin", "usr/share/quellmark/Scenario"}, nullptr, "usr/bin/quellmark", "usr/share/quellmark",
         true},
        {"own folder first", {"p/bin/Scenario", "p/share/quellmark/Scenario"}, nullptr, "p/bin/quellmark", "p/bin",
         false},
        {"nothing beside it", {"lone"}, nullptr, "lone/quellmark", "", false},
        {"a share folder without a scenario", {"q/bin", "q/share/quellmark/CG"}, nullptr, "q/bin/quellmark", "", false},
        {"Scenario as a file, not a folder", {"f"}, "f/Scenario", "f/quellmark", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* f : c.folders) Folder(f);
        if (c.file) WriteTestFile(dir_ + "/" + c.file, {1});
        const bool found = PlatChooseGameFolders((dir_ + "/" + c.exe).c_str());
        EXPECT_EQ(found, c.data[0] != 0);
        EXPECT_EQ(PlatDataFolder(), c.data[0] ? dir_ + "/" + c.data : string());
        EXPECT_EQ(PlatSaveFolder(), c.playerSaves ? dir_ + "/home/.local/share/quellmark" : string());
    }
}

TEST_F(GameFolders, PlayerSaveFolderFollowsXdgDataHome) {
    Folder("usr/bin");
    Folder("usr/share/quellmark/Scenario");
    const string exe = dir_ + "/usr/bin/quellmark";
    struct Case {
        const char* xdg;  // null = unset
        const char* home;
        string saves;
    };
    const Case cases[] = {
        {"/srv/data", "/h", "/srv/data/quellmark"},
        {nullptr, "/h", "/h/.local/share/quellmark"},
        {"", "/h", "/h/.local/share/quellmark"},
        {"relative/data", "/h", "/h/.local/share/quellmark"},  // only absolute paths count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xdg ? c.xdg : "(unset)");
        if (c.xdg)
            setenv("XDG_DATA_HOME", c.xdg, 1);
        else
            unsetenv("XDG_DATA_HOME");
        setenv("HOME", c.home, 1);
        ASSERT_TRUE(PlatChooseGameFolders(exe.c_str()));
        EXPECT_EQ(PlatSaveFolder(), c.saves);
    }
}

TEST_F(GameFolders, InstalledGameSavesIntoAPrivateFolderAndNeverIntoTheShare) {
    Folder("usr/bin");
    Folder("usr/share/quellmark/Scenario");
    setenv("XDG_DATA_HOME", (dir_ + "/home/data").c_str(), 1);
    ASSERT_TRUE(PlatChooseGameFolders((dir_ + "/usr/bin/quellmark").c_str()));
    ASSERT_EQ(chdir(PlatDataFolder()), 0);

    EXPECT_EQ(PlatOpenSaveFile("Data.sav"), nullptr);  // nothing yet: the reset file applies
    // A save the game's folder holds is read while the player's folder has none.
    WriteTestFile(dir_ + "/usr/share/quellmark/Data.sav", std::vector<uint8_t>(896, 5));
    FILE* left = PlatOpenSaveFile("Data.sav");
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(std::fgetc(left), 5);
    std::fclose(left);
    std::remove((dir_ + "/usr/share/quellmark/Data.sav").c_str());

    const std::vector<uint8_t> bytes(896, 7);
    ASSERT_TRUE(PlatWriteSaveFile("Data.sav", bytes.data(), bytes.size()));
    const string saves = dir_ + "/home/data/quellmark";
    EXPECT_EQ(ReadTestFile(saves + "/Data.sav"), bytes);
    // The folder and the parent it needed are the player's alone.
    EXPECT_EQ(Mode(saves), mode_t(0700));
    EXPECT_EQ(Mode(dir_ + "/home/data"), mode_t(0700));
    EXPECT_NE(access((dir_ + "/usr/share/quellmark/Data.sav").c_str(), F_OK), 0);
    EXPECT_NE(access((saves + "/Data.sav.tmp").c_str(), F_OK), 0);

    FILE* f = PlatOpenSaveFile("Data.sav");
    ASSERT_NE(f, nullptr);
    std::vector<uint8_t> back(896);
    EXPECT_EQ(std::fread(back.data(), 1, back.size(), f), back.size());
    std::fclose(f);
    EXPECT_EQ(back, bytes);

    // A folder that already exists keeps the mode the player gave it.
    chmod(saves.c_str(), 0750);
    ASSERT_TRUE(PlatWriteSaveFile("Data.sav", bytes.data(), bytes.size()));
    EXPECT_EQ(Mode(saves), mode_t(0750));
}

TEST_F(GameFolders, PlayerFolderThatCannotBeMadeFailsTheSave) {
    Folder("usr/bin");
    Folder("usr/share/quellmark/Scenario");
    WriteTestFile(dir_ + "/blocker", {1});
    setenv("XDG_DATA_HOME", (dir_ + "/blocker/data").c_str(), 1);
    ASSERT_TRUE(PlatChooseGameFolders((dir_ + "/usr/bin/quellmark").c_str()));
    const std::vector<uint8_t> bytes(896, 7);
    EXPECT_FALSE(PlatWriteSaveFile("Data.sav", bytes.data(), bytes.size()));
    EXPECT_EQ(ReadTestFile(dir_ + "/blocker"), std::vector<uint8_t>{1});
}

TEST_F(GameFolders, PortableFolderKeepsItsSaveBesideTheGame) {
    Folder("game/Scenario");
    const string game = dir_ + "/game";
    ASSERT_TRUE(PlatChooseGameFolders((game + "/quellmark").c_str()));
    ASSERT_EQ(chdir(game.c_str()), 0);
    const std::vector<uint8_t> bytes(896, 9);
    ASSERT_TRUE(PlatWriteSaveFile("Data.sav", bytes.data(), bytes.size()));
    EXPECT_EQ(ReadTestFile(game + "/Data.sav"), bytes);
    EXPECT_NE(access((dir_ + "/home").c_str(), F_OK), 0);  // nothing in the player's home
}

// A copied game folder that cannot be written to: saves go to the player's folder, and the
// saves the folder already holds are still read until the first save there.
TEST_F(GameFolders, ReadOnlyGameFolderSavesIntoThePlayersFolder) {
    Folder("game/Scenario");
    const string game = dir_ + "/game";
    const std::vector<uint8_t> old(896, 3), fresh(896, 4);
    WriteTestFile(game + "/Data.sav", old);
    ASSERT_EQ(chmod(game.c_str(), 0555), 0);
    // Root may write into any folder: the player here is an ordinary user.
    AsOrdinaryUser(dir_, [&] {
        ASSERT_TRUE(PlatChooseGameFolders((game + "/quellmark").c_str()));
        EXPECT_EQ(PlatSaveFolder(), dir_ + "/home/.local/share/quellmark");
        ASSERT_EQ(chdir(game.c_str()), 0);
        FILE* f = PlatOpenSaveFile("Data.sav");
        ASSERT_NE(f, nullptr);
        std::vector<uint8_t> back(896);
        EXPECT_EQ(std::fread(back.data(), 1, back.size(), f), back.size());
        std::fclose(f);
        EXPECT_EQ(back, old);
        ASSERT_TRUE(PlatWriteSaveFile("Data.sav", fresh.data(), fresh.size()));
        EXPECT_EQ(ReadTestFile(dir_ + "/home/.local/share/quellmark/Data.sav"), fresh);
        EXPECT_EQ(ReadTestFile(game + "/Data.sav"), old);
    });
    chmod(game.c_str(), 0755);
}

}  // namespace
