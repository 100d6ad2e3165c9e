// Going back, as a property of random play through the shipped story: a player who clicks on,
// takes random choices and now and then goes back to a random page of the history. Every time
// the story goes back, the page begins again exactly as it began the first time; and the story
// read from the last go-back on (each page as it begins) is the one a fresh game reads when it
// takes the same choices.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/frame.h"
#include "app/input.h"
#include "audio/sound.h"
#include "common/game_state.h"
#include "common/random.h"
#include "minigames/key_ring.h"
#include "platform/harness.h"
#include "platform/platform.h"
#include "screens/save_file.h"
#include "screens/title.h"
#include "script/backlog.h"
#include "script/message_window.h"
#include "script/rollback.h"
#include "script/scenario.h"
#include "tests/test_support.h"
#include "tools/playtest_probe.h"

namespace {

// The story at the moment a page begins, read from the game's own state (not from the
// snapshot it keeps), as text so that a difference reads plainly. The persistent variables are
// the player's from game to game and stay as they are when the story goes back.
struct PageRecord {
    uint32_t serial;
    std::string story;
    uint32_t seed;  // the fresh game has its own: compared only within one play
};

void Append(std::string* out, const char* name, long value) {
    char text[64];
    std::snprintf(text, sizeof text, " %s=%ld", name, value);
    *out += text;
}

void AppendQuad(std::string* out, const char* name, const Quad& q) {
    *out += std::string(" ") + name + "(";
    for (const ScreenVertex& v : q.v) {
        char text[96];
        std::snprintf(text, sizeof text, "%.2f,%.2f,%08x;", double(v.x), double(v.y), v.diffuse);
        *out += text;
    }
    *out += ")";
}

PageRecord Record() {
    PageRecord r{g_rollback.serial, std::string(), g_randomSeed};
    std::string& s = r.story;
    Append(&s, "offset", long(ScenarioPos - ScenarioText));
    s += " page=" + std::string(reinterpret_cast<const char*>(TextPage), size_t(g_pageLength));
    Append(&s, "scenario", ScenarioNumber);
    Append(&s, "running", ScriptRunning);
    Append(&s, "waiting", ScriptWaiting);
    Append(&s, "held", g_scriptHeld);
    for (int i = 0; i < 2; ++i) {
        Append(&s, "bg", BackgroundPages[i].imageNumber);
        AppendQuad(&s, "bgq", BackgroundPages[i].quad);
    }
    for (const CharacterLayer& l : CharacterLayers) {
        Append(&s, "layer", l.visible ? l.imageNumber : -1);
        if (l.visible) AppendQuad(&s, "lq", l.quad);
    }
    Append(&s, "trans", g_transitionActive);
    Append(&s, "transTime", g_transitionTime);
    Append(&s, "move", g_moveActive);
    Append(&s, "moveTime", g_move.time);
    Append(&s, "moveX", long(g_move.x));
    Append(&s, "moveY", long(g_move.y));
    Append(&s, "window", MessageLayerVisible);
    Append(&s, "choices", g_choiceCount);
    Append(&s, "present", ChoicesPresent);
    Append(&s, "link", LinkMode);
    for (int i = 0; i < kEVariableCount; ++i)
        if (!IsPersistentVariable(i) && EVariables[i]) s += " e." + std::to_string(i) + "=" + std::to_string(EVariables[i]);
    for (int i = 0; i < kSVariableCount; ++i)
        if (SVariables[i]) s += " s." + std::to_string(i) + "=" + std::to_string(SVariables[i]);
    s += std::string(" savepoint=") + SavePointLabel;
    Append(&s, "thumb", SavePoint.pictureNumber);
    Append(&s, "saved_layers", SavePoint.layerCount);
    Append(&s, "saved_music", SavePoint.musicNumber);
    Append(&s, "bgm", g_bgmNo);
    Append(&s, "music", CurrentMusic());
    return r;
}

// A page's story as UTF-8 where it can be, for failure messages.
std::string Readable(const std::string& story) {
    std::string out(story.size() * 2 + 16, '\0');
    const int n = PlatSjisToUtf8(story.data(), story.size(), &out[0], out.size());
    return n < 0 ? story : out.substr(0, size_t(n));
}

struct Choice {
    uint32_t pageSerial;
    int index;
};

// One play, recording every page as it begins.
class Play {
public:
    // A random player going back now and then, or (plan given) a fresh game taking the plan's
    // choices in order and never going back.
    Play(uint32_t seed, const std::vector<Choice>* plan) : rng_(seed), plan_(plan) {}

    void Run(long maxFrames) {
        s_play = this;
        g_pageBegunHook = [] { s_play->PageBegun(); };
        for (frame_ = 0; frame_ < maxFrames && !over_; ++frame_) {
            Decide();
            // One clock for every play, as one run of the game has.
            PlatSetScriptedClock(10000u + uint32_t(s_clockFrames * 1000 / 60));
            PlatSetScriptedInput(x_, y_, left_, false, keys_);
            PlatSetScriptedWheel(wheel_);
            RunFrame();
            ++s_clockFrames;
            // A press is read as a click in the frame after it.
            if (expectBack_ && --backFrames_ < 0) {
                ADD_FAILURE() << "the click on a page of the history went nowhere (frame " << frame_ << ")";
                expectBack_ = 0;
            }
        }
        g_pageBegunHook = nullptr;
        s_play = nullptr;
    }

    std::vector<PageRecord> pages;  // the pages as they stand after every go-back
    std::vector<Choice> choices;    // the choices taken on them
    int goBacks = 0;
    int scenes = 0;                 // the escape scenes played: 1 the crate, 2 the keys, 4 the corridor
    bool endedAtTitle = false;      // an ending's [reset] brought the title back

private:
    uint32_t Next(uint32_t n) {
        rng_ = rng_ * 1103515245u + 12345u;
        return (rng_ >> 8) % n;
    }

    void Click(int x, int y) {
        x_ = x, y_ = y;
        left_ = !left_;  // a press, then let go the next frame
    }

    void Decide() {
        const bool wasLeft = left_;
        left_ = false;
        wheel_ = 0;
        if (wasLeft) return;  // let go first
        switch (g_frameNo) {
            case ModeTitle:
                if (started_) {
                    over_ = endedAtTitle = true;
                } else if (TitleState == TitleMain) {
                    StartNewGame();
                    started_ = true;
                }
                return;
            case ModeGameOver: over_ = true; return;
            case ModeSave: Click(636, 64); return;  // back to the story without saving
            case ModeMiniGame1:
                scenes |= 1;
                // Out of the crate once every footstep has died away.
                if (++sceneFrames_ > 3 && EVariables[0] == 0) Click(400, 300);
                return;
            case ModeMiniGame2: {
                scenes |= 2;
                int rx, ry, kx, ky;
                if (!ProbeRightKey(&rx, &ry, &kx, &ky)) return;
                if (rx >= 0) Click(rx, ry);
                else Click(kx, ky);
                return;
            }
            case ModeMiniGame3:
                scenes |= 4;
                Click(400, 300);
                return;
            case ModeStory: break;
            default: return;
        }
        sceneFrames_ = 0;
        if (g_backlog.open) {
            ChooseInHistory();
            return;
        }
        const bool atChoice = ChoicesPresent && ScriptWaiting;
        const bool atWait = !ScriptRunning;
        // Now and then back into the history: mostly where the story waits, seldom mid-page.
        if (!plan_ && goBacks < kGoBacksMax && ((atChoice || atWait) ? Next(20) == 0 : Next(800) == 0)) {
            wheel_ = 1;
            scrolls_ = int(Next(4)) == 0 ? int(Next(6)) : 0;
            return;
        }
        if (atChoice) {
            int index = 0;
            if (plan_) {
                if (planAt_ >= plan_->size()) {
                    ADD_FAILURE() << "the fresh game meets more choices than were taken";
                    over_ = true;
                    return;
                }
                index = (*plan_)[planAt_++].index;
            } else {
                // Any choice, the last more often: the first of the shipped story's later
                // choices ends the game.
                int active = 0;
                for (const ChoiceRecord& c : ChoiceRecords) active += c.active;
                index = Next(2) == 0 ? active - 1 : int(Next(uint32_t(active)));
            }
            int cx, cy;
            if (!ProbeChoiceCentre(index, &cx, &cy)) {
                ADD_FAILURE() << "no choice " << index;
                over_ = true;
                return;
            }
            choices.push_back(Choice{g_rollback.current.serial, index});
            Click(cx, cy);
        } else if (atWait) {
            Click(400, 150);
        }
    }

    // A random page offered, maybe after scrolling up to older ones; none offered closes it.
    void ChooseInHistory() {
        if (scrolls_ > 0) {
            --scrolls_;
            wheel_ = 1;
            return;
        }
        std::vector<int> offered;
        for (int i = 0; i < g_backlog.lineCount; ++i) {
            const PageSnapshot* s = EntrySnapshot(g_backlog.lines[i].entry);
            if (s && s->offered) offered.push_back(i);
        }
        if (offered.empty()) {
            wheel_ = -(g_backlog.bottom + 1);  // down past the newest page
            return;
        }
        const int line = offered[Next(uint32_t(offered.size()))];
        expectBack_ = EntrySnapshot(g_backlog.lines[line].entry)->serial;
        backFrames_ = 2;
        Click(kBacklogTextLeft + 40, kBacklogTextBottom - 32 * g_backlog.lineCount + 32 * line + 16);
    }

    void PageBegun() {
        if (!started_) return;
        PageRecord r = Record();
        if (expectBack_) {
            const uint32_t target = expectBack_;
            expectBack_ = 0;
            size_t at = 0;
            while (at < pages.size() && pages[at].serial != target) ++at;
            if (at == pages.size()) {
                ADD_FAILURE() << "went back to page " << target << ", which this play never began";
            } else {
                EXPECT_EQ(Readable(r.story), Readable(pages[at].story)) << "the page gone back to, go-back " << goBacks;
                EXPECT_EQ(r.seed, pages[at].seed) << "the random generator, go-back " << goBacks;
                pages.resize(at);
            }
            while (!choices.empty() && choices.back().pageSerial >= target) choices.pop_back();
            ++goBacks;
        }
        pages.push_back(r);
    }

    static constexpr int kGoBacksMax = 60;
    static Play* s_play;
    static long s_clockFrames;
    uint32_t rng_;
    const std::vector<Choice>* plan_;
    size_t planAt_ = 0;
    long frame_ = 0;
    int x_ = 400, y_ = 300;
    bool left_ = false;
    int wheel_ = 0;
    uint8_t keys_[256] = {};
    bool started_ = false, over_ = false;
    int sceneFrames_ = 0;
    int scrolls_ = 0;
    uint32_t expectBack_ = 0;  // the page a click in the history goes back to
    int backFrames_ = 0;
};
Play* Play::s_play;
long Play::s_clockFrames;

class GoingBack : public InBuiltGameFolder {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(PlatInit(true));
        ASSERT_TRUE(PlatCreateWindow("going back test", 800, 600));
    }
    static void TearDownTestSuite() { PlatShutdown(); }
    void SetUp() override {
        PlatSetScripted(true);
        PlatSetRenderFrame(false);
        PlatSetQuietMessageBoxes(true);
        CreateKeyboard();
        CreateMouse();
    }
    void TearDown() override { PlatSetQuietMessageBoxes(false); }
};

TEST_F(GoingBack, RandomPlayWithRandomGoBacksReadsAsAFreshGameTakingTheSameChoices) {
    int totalGoBacks = 0, endings = 0, allScenes = 0;
    for (uint32_t seed : {7u, 2024u, 31337u, 99u, 5150u, 424242u}) {
        g_frameNo = ModeTitleInit;
        Play play(seed, nullptr);
        play.Run(120000);
        totalGoBacks += play.goBacks;
        endings += play.endedAtTitle;
        allScenes += play.scenes == 7;
        ASSERT_FALSE(play.pages.empty()) << "seed " << seed;

        // The fresh game: from the title, the same choices, no going back.
        g_frameNo = ModeTitleInit;
        Play fresh(seed + 1, &play.choices);
        fresh.Run(120000);
        ASSERT_EQ(fresh.pages.size(), play.pages.size()) << "seed " << seed;
        for (size_t i = 0; i < play.pages.size(); ++i)
            ASSERT_EQ(Readable(fresh.pages[i].story), Readable(play.pages[i].story)) << "seed " << seed << ", page " << i;
    }
    // The plays went back often, and through every escape scene to an ending.
    EXPECT_GE(totalGoBacks, 60);
    EXPECT_GE(allScenes, 1);
    EXPECT_GE(endings, 1);
}

}  // namespace
