// tags.h -- reading a bracket tag off the page and running it through the command table.
#pragma once

#include <cstdint>

// Attribute separators: space, '=', '|', ']', comma, LF and the capitals E, O and F, so a
// value can hold none of them.
extern const char TagDelimiters[];
// Separators of a quoted value (a jump target, an expression).
extern const char QuotedDelimiters[];

constexpr int32_t kTagTextMax = 255;  // bytes of a tag a handler reads; the rest is ignored

// A tag's own text, copied off the page for a handler to split: the bytes from '[' up to
// (not including) the closing ']' that ends just before PageIndex.
struct TagText {
    char text[kTagTextMax + 1];
    char* cursor;  // where the next token starts
};

// Copies the tag that ends just before PageIndex and is length bytes long.
void CopyTagText(TagText* tag, int32_t length);
// The next token split by the given separators (runs of them count as one), or null.
const char* NextToken(TagText* tag, const char* separators);
// The one tokenizer, shared with the save file: skips separators, cuts the next token in place
// (its end becomes a zero) and moves the cursor past it; null at the end of the text.
const char* CutToken(char** cursor, const char* separators);
// The rest of the text after the last token, for readers that split it differently.
char* RestOfTag(TagText* tag);
// Decimal digits at the start of a token after an optional sign; 0 when there are none.
// Wraps at 32 bits instead of overflowing.
int32_t ReadNumber(const char* token);
// The common attribute reader's first step: copies the tag and drops its name.
void OpenTag(TagText* tag, int32_t length);
// The number written as a tag's first argument ([stopse 3], [gameover 48]).
int32_t ReadTagNumber(int32_t length);

// Whether the scenario language has a tag of this name.
bool IsKnownTag(const char* name);

// Reads the tag at PageIndex, moves PageIndex past its ']' and runs it. An unknown tag stays
// on the page and is shown.
void StepTag();
// Runs the named tag of the given length (PageIndex just past it); false when no command
// has that name.
bool DispatchTag(const char* name, int32_t length);
