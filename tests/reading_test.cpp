// The reading aids below the playtests: the settings file, the history's ring, where skipping
// stops, and what the crate's caption says with the sound off.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "audio/sound.h"
#include "common/preferences.h"
#include "gfx/input_state.h"
#include "minigames/crate.h"
#include "platform/platform.h"
#include "screens/story_start.h"
#include "script/backlog.h"
#include "script/layers.h"
#include "script/read_record.h"
#include "script/reading.h"
#include "tests/script_fixture.h"

namespace {

using Settings = InTempConfigHome;

TEST_F(Settings, ReadsOnlyWhatIsWhole) {
    const struct {
        const char* text;
        int expected;
    } cases[] = {
        {"auto = 1\n", 1},
        {"  auto=0  \r\n", 0},
        {"# auto = 1\n", 7},
        {"auto = 1\nauto = 2\n", 2},  // the last one counts
        {"auto = 1x\n", 7},
        {"auto = 99999999999\n", 7},
        {"auto\n= 1\n", 7},
        {"autox = 1\nAUTO = 1\n", 7},
        {"", 7},
    };
    for (const auto& c : cases) {
        Write(c.text);
        EXPECT_EQ(PlatSettingInt("auto", 7), c.expected) << c.text;
    }
    // A zero byte in the file, a file too big to be settings, a folder in its place: defaults.
    Write(std::string("auto = 1\n\0", 10));
    EXPECT_EQ(PlatSettingInt("auto", 7), 7);
    Write("auto = 1\n" + std::string(70000, '#'));
    EXPECT_EQ(PlatSettingInt("auto", 7), 7);
    unlink(file_.c_str());
    mkdir(file_.c_str(), 0700);
    EXPECT_EQ(PlatSettingInt("auto", 7), 7);
    EXPECT_FALSE(PlatSetSettingInt("auto", 1));
}

TEST_F(Settings, WritingMakesTheFolderAndKeepsEveryOtherLine) {
    EXPECT_EQ(PlatSettingInt("auto", 3), 3);
    ASSERT_TRUE(PlatSetSettingInt("auto", 1));
    EXPECT_EQ(Read(), "auto = 1\n");
    struct stat st;
    ASSERT_EQ(stat(folder_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    Write("# mine\nfullscreen = 1\nauto = 1\nodd line\nauto = 5\nwidth=1600");
    ASSERT_TRUE(PlatSetSettingInt("auto", 0));
    EXPECT_EQ(Read(), "# mine\nfullscreen = 1\nauto = 0\nodd line\nwidth=1600\n");
    ASSERT_TRUE(PlatSetSettingInt("height", -2));
    EXPECT_EQ(PlatSettingInt("height", 0), -2);
    EXPECT_EQ(PlatSettingInt("fullscreen", 0), 1);
    EXPECT_NE(access((file_ + ".tmp").c_str(), F_OK), 0) << "the temporary file stays behind";
}

TEST_F(Settings, KeysThatCouldBreakTheFileAndPlacesThatAreNotOursAreRefused) {
    for (const char* key : {"", "a b", "a=b", "a\nb", "a#"}) {
        EXPECT_FALSE(PlatSetSettingInt(key, 1)) << key;
        EXPECT_EQ(PlatSettingInt(key, 4), 4) << key;
    }
    // A relative XDG_CONFIG_HOME does not count: HOME's .config is used instead.
    const std::string home = MakeTempFolder();
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome ? oldHome : "";
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", "relative/config", 1);
    EXPECT_TRUE(PlatSetSettingInt("auto", 1));
    EXPECT_EQ(access((home + "/.config/quellmark/settings.ini").c_str(), F_OK), 0);
    if (oldHome) setenv("HOME", savedHome.c_str(), 1);
    else unsetenv("HOME");
}

TEST_F(Settings, AFileThatCannotBeReadIsNotOverwritten) {
    // Files nobody can use, root included: one holding a zero byte, one bigger than settings.
    const std::string kept = "auto = 1\nmine = 2\n";
    for (const std::string& text : {kept + std::string(1, '\0'), kept + std::string(70000, '#')}) {
        Write(text);
        EXPECT_EQ(PlatSettingInt("auto", 7), 7) << text.size();
        EXPECT_FALSE(PlatSetSettingInt("auto", 0)) << text.size();
        EXPECT_TRUE(Read() == text) << "the file of " << text.size() << " bytes was rewritten";
    }
    // One its owner may not read.
    Write(kept);
    chmod(file_.c_str(), 0);
    AsOrdinaryUser(root_, [] {
        EXPECT_EQ(PlatSettingInt("auto", 7), 7);
        EXPECT_FALSE(PlatSetSettingInt("auto", 0));
    });
    chmod(file_.c_str(), 0600);
    EXPECT_EQ(Read(), kept);
}

// ---- the history ----------------------------------------------------------------------------

// Leaves one page per text given, as [ct] does.
void ReadPages(int n) {
    for (int i = 0; i < n; ++i) {
        StartText(Sjis((std::string(u8"ページ") + std::to_string(1000 + i) + u8"[ct]").c_str()));
        for (int k = 0; k < 40 && ScriptRunning; ++k) {
            const uint32_t fills = g_pageFills;
            StepScript();
            if (g_pageFills != fills) break;
        }
    }
}

TEST(History, KeepsTheLastFiftyPagesNewestFirstWithoutTheirTags) {
    ClearBacklog();
    ReadPages(60);
    EXPECT_EQ(g_backlog.count, kBacklogPages);
    // Digits are single-byte and never shown: the pages differ by their ページ only in the
    // count, so tell them apart by length instead of text.
    StartText(Sjis(u8"いま[l]"));
    for (int i = 0; i < 4; ++i) StepScript();
    OpenBacklog();
    EXPECT_EQ(g_backlog.entries, kBacklogPages + 1);
    ASSERT_EQ(g_backlog.lineCount, kBacklogLines);
    const BacklogLine& last = g_backlog.lines[kBacklogLines - 1];
    EXPECT_EQ(last.entry, 0);
    EXPECT_EQ(std::string(g_backlog.view + g_backlog.viewLength - 4, 4), Sjis(u8"いま"));
    // Every kept page shows its characters only: no [ct], no zero bytes.
    // ('[' itself may be the second byte of a character.)
    EXPECT_EQ(std::string(g_backlog.view, size_t(g_backlog.viewLength)).find("ct]"), std::string::npos);
    EXPECT_EQ(std::string(g_backlog.view, size_t(g_backlog.viewLength)).find('\0'), std::string::npos);
    EXPECT_EQ(g_backlog.olderAbove, 1);
    CloseBacklog();
    ClearBacklog();
    EXPECT_EQ(g_backlog.count, 0);
}

TEST(History, TheChoiceTakenIsMarkedOnItsLine) {
    StartText(Sjis(u8"どっち？\n[link target=*a]えー[endlink]\n[link target=*b]びー[endlink][s]\n*a\nえーだ[l]\n*b\nびーだ[l]"));
    ClearBacklog();
    for (int i = 0; i < 60 && !ScriptWaiting; ++i) StepScript();
    ASSERT_TRUE(ChoicesPresent);
    // The second choice sits on window line 2.
    EXPECT_FLOAT_EQ(ChoiceRecords[1].highlight.v[0].y + 0.5f, float(kMessageTop + 2 * kLineHeight));
    NoteChosenLine(2);
    ClearChoices();
    FillPage();  // what continuing at the label does first
    ASSERT_EQ(g_backlog.count, 1);
    EXPECT_EQ(g_backlog.pages[g_backlog.newest].chosenLine, 2);
    OpenBacklog();
    int marked = 0;
    for (int i = 0; i < g_backlog.lineCount; ++i) {
        const BacklogLine& l = g_backlog.lines[i];
        if (!l.chosen) continue;
        ++marked;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(g_backlog.pages[g_backlog.newest].text) + l.start,
                              size_t(l.length)),
                  Sjis(u8"びー"));
    }
    EXPECT_EQ(marked, 1);
    CloseBacklog();
}

// ---- skipping ------------------------------------------------------------------------------

// One story frame with Ctrl held (or not), as the frame driver runs it.
void SkipKeyFrame(bool ctrl) {
    g_input.keys[kKeyLeftCtrl] = ctrl ? 0x80 : 0;
    g_reading.skipping = 0;
    if (SkipWanted()) SkipFrame();
    else ScriptFrame();
}

// Pages skip passes whether read or not, for the cases about where it stops.
struct SkipUnread {
    SkipUnread() { g_preferences.skipUnread = 1; }
    ~SkipUnread() {
        g_preferences.skipUnread = 0;
        g_input.keys[kKeyLeftCtrl] = 0;
        g_frameNo = ModeStory;
    }
};

TEST(Skip, StopsWhereThePlayerMustActOrTheStoryLeaves) {
    SkipUnread all;
    const struct {
        const char* script;
        int frames;        // skipping frames after the first page's
        uint8_t mode;      // where the story is after them
        bool choice;       // stopped at a choice
        bool held;         // stopped at a missing label
        const char* shown; // the page on screen
    } cases[] = {
        // a page whole, its first click wait passed, and the story waiting at its last
        {u8"いち[l][ct]に[l]まだ[l][ct]さん[l][ct]", 1, ModeStory, false, false, u8"にまだ"},
        {u8"いち[l][ct]どっち[l]\n[link target=*a]えー[endlink][s][ct]\n*a\nえ[l]", 1, ModeStory, true, false,
         u8"どっち\nえー"},
        // the page before a slot screen is shown whole, then the story goes there
        {u8"いち[l][ct]まえ[l][save][ct]あと[l]", 2, ModeSave, false, false, u8"まえ"},
        {u8"いち[l][ct]まえ[l][gameover 0][ct]あと[l]", 2, ModeGameOver, false, false, u8"まえ"},
        {u8"いち[l][ct][jump 0 target=\"*none\"]あと[l]", 1, ModeStory, false, true, u8""},
    };
    for (const auto& c : cases) {
        StartText(Sjis(c.script));
        SkipKeyFrame(true);  // the first page, shown whole
        EXPECT_EQ(Shown(), Sjis(u8"いち")) << c.script;
        EXPECT_EQ(ScriptRunning, 0) << c.script;
        for (int i = 0; i < c.frames; ++i) SkipKeyFrame(true);
        EXPECT_EQ(g_frameNo, c.mode) << c.script;
        EXPECT_EQ(ChoicesPresent != 0, c.choice) << c.script;
        EXPECT_EQ(g_scriptHeld != 0, c.held) << c.script;
        EXPECT_EQ(Shown(), Sjis(c.shown)) << c.script;
        if (!c.choice && !c.held) continue;
        // Ctrl still held: the story stays where the player must act.
        SkipKeyFrame(true);
        EXPECT_EQ(Shown(), Sjis(c.shown)) << c.script;
        EXPECT_EQ(g_reading.skipping, 0) << c.script;
    }
}

TEST(Skip, StopsAtAPageToBeReadAsItComes) {
    // Pages 1 and 2 read before, page 3 not; then a page that starts a scene, and a page whose
    // save point comes before one (a page with a save point and no scene after it is passed).
    const struct {
        const char* script;
        bool unreadToo;     // skip_unread: every page counts as read
        int frames;         // skipping frames after the first page's, the last reaching the halt
        const char* paced;  // the halted page three frames on
    } cases[] = {
        {u8"いち[l][ct]に[l][ct]さん[l][ct]", false, 2, u8"さん"},
        {u8"いち[l][ct]まえ[l][slgtim][ct]あと[l]", true, 1, u8"まえ"},
        {u8"いち[l][ct][eval exp=\"e.1 = 1\"]\\\r\n*a|A\r\nふつう[l][ct][eval exp=\"e.1 = 2\"]\\\r\n*b|B\r\n"
         u8"けいこく[l][ct]\r\n[slgtim]あと[l]",
         true, 2, u8"け"},
    };
    for (const auto& c : cases) {
        SkipUnread restore;
        g_preferences.skipUnread = c.unreadToo ? 1 : 0;
        CloseReadRecord();
        StartText(Sjis(c.script));
        // The first reading, clicked through: what it finishes is read.
        for (int i = 0; i < 30 && g_frameNo == ModeStory && Shown() != Sjis(u8"さん"); ++i) Steps(1);
        PageIndex = 0;  // left unfinished: not read
        StartText(Sjis(c.script));
        SkipKeyFrame(true);
        EXPECT_EQ(Shown(), Sjis(u8"いち")) << c.script;
        for (int i = 0; i < c.frames; ++i) {
            EXPECT_FALSE(PageHaltsSkip()) << c.script << " frame " << i;
            SkipKeyFrame(true);
        }
        // Stopped at the page's start: nothing of it shows yet, and it goes at the reading pace.
        EXPECT_TRUE(PageHaltsSkip()) << c.script;
        EXPECT_EQ(Shown(), "") << c.script;
        EXPECT_EQ(g_frameNo, ModeStory) << c.script;
        for (int i = 0; i < 3; ++i) SkipKeyFrame(true);
        EXPECT_EQ(g_reading.skipping, 0) << c.script;
        EXPECT_EQ(Shown(), Sjis(c.paced)) << c.script;
    }
    CloseReadRecord();
}

TEST(Skip, FadesAndSlidesEndAtOnce) {
    SkipUnread all;
    StartText(Sjis(u8"[trans time=5000][move time=5000 x=-40 y=0]あ[l][ct]"));
    ClearStoryState();
    SkipKeyFrame(true);
    EXPECT_EQ(g_transitionActive, 0);
    EXPECT_EQ(g_moveActive, 0);
    EXPECT_EQ(ForePage().quad.v[0].x, -40.5f);
    EXPECT_EQ(Shown(), Sjis(u8"あ"));
}

// ---- the crate without sound ------------------------------------------------------------------

TEST(CrateHearing, NamesTheFootstepsAndHowNearTheLoudestIs) {
    const struct {
        int states[kFootstepVoices];
        int32_t volumes[kFootstepVoices];
        const char* line;
    } cases[] = {
        {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, u8"足音…しない"},
        {{1, 0, 0, 0, 0}, {-1798, 0, 0, 0, 0}, u8"足音ひとつ…遠い"},
        {{2, 0, 0, 0, 0}, {-900, 0, 0, 0, 0}, u8"足音ひとつ…近い"},
        {{1, 0, 2, 0, 0}, {-1500, 0, -901, 0, 0}, u8"足音ふたつ…遠い"},
        {{1, 1, 1, 1, 1}, {-1800, -1800, -1800, -1800, 1}, u8"足音いつつ…近い"},
    };
    for (const auto& c : cases) {
        for (int i = 0; i < kFootstepVoices; ++i) {
            FootstepVoices[i].state = c.states[i];
            g_pathVolume[i] = c.volumes[i];
        }
        EXPECT_EQ(std::string(CrateHearingText(HearCrateNow())), Sjis(c.line)) << c.line;
    }
    for (FootstepVoice& v : FootstepVoices) v.state = 0;
}

TEST(CrateHearing, ChangesShowOnceTheyLastButTheFirstAndLastFootstepAtOnce) {
    PrepareCrate();
    const auto hear = [](int sounding, int32_t volume) {
        for (int i = 0; i < kFootstepVoices; ++i) {
            FootstepVoices[i].state = i < sounding ? 1 : 0;
            g_pathVolume[i] = volume;
        }
    };
    uint32_t now = 4294967000u;  // across the clock's wrap
    const auto frame = [&](int sounding, int32_t volume) {
        hear(sounding, volume);
        FollowCrateHearing(now);
        now += 17;
        return std::string(CrateHearingText(g_crateHeard));
    };
    EXPECT_EQ(frame(0, 0), Sjis(u8"足音…しない"));
    EXPECT_EQ(frame(1, -1500), Sjis(u8"足音ひとつ…遠い")) << "the first footstep at once";
    // Flickering between counts and distances: the line stands still.
    for (int i = 0; i < 60; ++i)
        EXPECT_EQ(frame(1 + i % 3, i % 2 ? -100 : -1500), Sjis(u8"足音ひとつ…遠い")) << i;
    // A change that lasts shows after the settling time, not before.
    int frames = 0;
    while (frame(2, -100) != Sjis(u8"足音ふたつ…近い") && frames < 100) ++frames;
    EXPECT_GE(frames * 17, int(kCrateHearingSettleMs) - 17);
    EXPECT_LE(frames * 17, int(kCrateHearingSettleMs) + 17);
    EXPECT_EQ(frame(0, 0), Sjis(u8"足音…しない")) << "the last footstep's end at once";
    for (FootstepVoice& v : FootstepVoices) v.state = 0;
}

}  // namespace
