// texts.cpp -- the game's texts, written in UTF-8 and compiled to code page 932: the only
// source built with that execution character set (escaped once for clang, which has none).
#include "common/texts.h"

// The labels the escape scenes' script jumps to, spelled once for the names and the script.
#define LABEL_KEY_OPENED "鍵開く"
#define LABEL_ABOVE_GROUND "地上へ"

const char kTextWindowTitle[] = "Quellmark-Trial ver 0.91";
const char kTextErrorCaption[] = "ERROR";
const char kTextNoWindow[] = "DirectXデバイス生成失敗";
const char kTextBadGameMode[] = "g_frameNoの値が問題です。";
const char kTextNoJapaneseFont[] =
    "日本語フォントが見つかりません。文字を表示できません。"
    "（fonts-ipafont-gothic と fonts-ipafont-mincho を入れてください）";
const char kTextNoSoundDevice[] = "DirectMusicPerformance8オブジェクトの作成に失敗";
const char kTextNoCurrentDirectory[] = "CurrentDirectoryの取得に失敗";
const char kTextSoundNotLoaded[] = "MIDIファイルのロードに失敗";
const char kTextScenarioNotOpened[] = "Error:Open file [%s]";
const char kTextMissingLabel[] = "ラベル *%s がシナリオにありません。";
const char kTextSaveNotWritten[] = "セーブデータを書き込めませんでした。前のセーブデータはそのまま残っています。";
const char kTextPictureNotLoaded[] = "読み込み失敗";

const char kTextGothicFace[] = "ＭＳ ゴシック";
const char kTextMinchoFace[] = "ＭＳ 明朝";

const char kTextEraseQuestion[] = "セーブデータを消去しますか？　　　左クリック…消去　右クリック…戻る";
const char kTextErased[] = "セーブデータを消去しました。";
const char kTextLastSaveNote[] = "前回の記録は%sの時のものです。";
const char kTextSlotDamaged[] = "読み込めない記録";

const char kTextSkipMark[] = "SKIP";
const char kTextAutoMark[] = "AUTO";
const char kTextBacklogUp[] = "▲";
const char kTextBacklogDown[] = "▼";
const char kTextGoBackHere[] = "ここから読み直す";

const char* const kTextCaptions[3] = {
    "左クリック…木箱から出る",
    "鍵束アイコン…鍵束を選択、マウスを載せると赤くなる鍵…トゥリがここの鍵だと思う鍵、左クリック…決定",
    "左クリック…前へ進む",
};
const char* const kTextFootstepCounts[5] = {"ひとつ", "ふたつ", "みっつ", "よっつ", "いつつ"};
const char kTextNoFootsteps[] = "足音…しない";
const char kTextFootsteps[] = "足音%s…%s";
const char kTextNear[] = "近い";
const char kTextFar[] = "遠い";
const char kTextCorridorCall[] = "ベナ、早くここまで";

// The preferences screen and the buttons that open it and the reading aids (their names stand
// in for a missing picture), the screen's sample line and values, and the escape scenes' assists.
const char kTextPreferencesButton[] = "設定";
const char kTextHistoryButton[] = "履歴";
const char kTextSkipButton[] = "スキップ";
const char kTextAutoButton[] = "オート";
const char kTextPreferencesSample[] = "灯りの揺れる地下倉庫で、ベナは静かに息をひそめた。";
const char kTextSecondsValue[] = "%d.%d秒";
const char kTextKeyRingTimeLeft[] = "残り %d 秒";
const char kTextCorridorDistance[] = "出口まで あと %d 歩";
const char kTextCorridorTimeLeft[] = "残り %d.%d 秒";

// An attempt: two exchanges, then the right key continues the story and any other brings the
// player back to the rings. The backslash joins lines and swallows the space after it.
const char kScriptKeyTried[] =
    "[image 3 layer=base left=0 top=0]\\\n"
    " 【トゥリ】\n"
    "「これよ、たぶん。回してみて」[l][playse 30]\n"
    "[ct]\n"
    "【ベナ】\n"
    "「……静かに、いくよ」[l][playse 30]\n"
    "[ct]\n"
    "[if exp=\"e.1 == 1\"]\\\n"
    "　[playbgm 1][jump 0 target=\"*" LABEL_KEY_OPENED "\"]\n"
    "[endif]\\\n"
    "　【ベナ】\n"
    "「だめだ、びくともしない」[l][playse 30]\n"
    "[ct]\n"
    "【トゥリ】\n"
    "「じゃあ次のを。早く、見張りが戻ってくる」[l][playse 30]\n"
    "[ct]\n"
    "【ベナ】\n"
    "「わかってる。もう一本だけ」[l][playse 30][slgkey]\n"
    "[ct]\n";

// Too slow: the guard finds them and the escape ends.
const char kScriptKeyTimeOut[] =
    "[image 3 layer=base left=0 top=0][playbgm 1]\\\n"
    " 【見張り】\n"
    "「そこで何をしている！」[l][playse 30]\n"
    "[ct]\n"
    "ランプの灯りが、二人の顔を照らし出した。[l][playse 30]\n"
    "[ct]\n"
    "鍵束がベナの手から落ち、石の床で鳴った。[l][playse 30]\n"
    "[ct]\n"
    "地上の夜空は、もう遠かった。[l][playse 30]\n"
    "[ct]\n"
    "[gameover 48]\n"
    "[ct]\n";

// Out into the night air, with the music of the open.
const char kScriptCorridorOut[] =
    "[image 0 layer=base left=0 top=0][playbgm 2]\\\n"
    " [jump 0 target=\"*" LABEL_ABOVE_GROUND "\"]\n"
    "[ct]\n";

const char kLabelStart[] = "スタート";
const char kLabelKeyOpened[] = LABEL_KEY_OPENED;
const char kLabelAboveGround[] = LABEL_ABOVE_GROUND;
const char* const kProgramLabels[3] = {kLabelStart, kLabelKeyOpened, kLabelAboveGround};
const char kEraseWord[] = "消去";

const char kPathTitlePattern[] = ".\\CG\\タイトル%d.tis";
const char kPathLoadingPattern[] = ".\\CG\\ロード%d.tis";
const char kPathBackgroundPattern[] = ".\\CG\\背景%d.tis";
const char kPathCharacterPattern[] = ".\\CG\\立ち絵%d.tis";
const char kPathTextWindow[] = ".\\CG\\テキスト背景.tis";
const char kPathChoice[] = ".\\CG\\選択背景.tis";

const char* const kTextEndingNames[3] = {"星空の丘", "見張りの灯り", "暁の門"};
const char kTextEndingUnknown[] = "？？？";
const char kTextChoiceMark[] = "◇";
const char kTextChoiceMarkHovered[] = "◆";
