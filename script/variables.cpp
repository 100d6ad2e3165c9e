// variables.cpp -- e- and s-variables, expressions evaluated left to right, [eval] and [if].
#include "script/variables.h"

#include <cstring>

#include "script/scenario.h"
#include "script/tags.h"

int32_t EVariables[kEVariableCount];
int32_t SVariables[kSVariableCount];
void (*g_endingReached)();

bool AnyEndingReached() {
    for (int i = 0; i < kVarEndingCount; ++i)
        if (EVariables[kVarEndingFirst + i]) return true;
    return false;
}

namespace {

// A 255-byte tag holds fewer tokens than this.
constexpr int kMaxTokens = 128;
constexpr int32_t kIfScanMax = 2048;

enum Operator { OpAdd, OpSub, OpMul, OpDiv, OpGreater, OpLess, OpGreaterEq, OpLessEq, OpEqual, OpNone };

Operator ReadOperator(const char* token) {
    static const char* const kNames[] = {"+", "-", "*", "/", ">", "<", ">=", "<=", "=="};
    for (int i = 0; i < 9; ++i)
        if (std::strcmp(token, kNames[i]) == 0) return Operator(i);
    return OpNone;
}

bool IsComparison(Operator op) { return op >= OpGreater && op <= OpEqual; }

// "e.N" or "s.N" split at the first '.' or LF; null for anything else or a number outside
// the tables.
int32_t* VariableOf(const char* token) {
    if (!token) return nullptr;
    const char* dot = std::strpbrk(token, ".\n");
    if (!dot || dot - token != 1) return nullptr;
    const int32_t index = ReadNumber(dot + 1);
    if (token[0] == 'e') return index >= 0 && index < kEVariableCount ? &EVariables[index] : nullptr;
    if (token[0] == 's') return index >= 0 && index < kSVariableCount ? &SVariables[index] : nullptr;
    return nullptr;
}

// A variable when the token has a dot, else the number it starts with. [eval] reads a
// dotted token that names no variable as a number; [if] refuses it.
bool ReadOperand(const char* token, bool dottedNumbers, int32_t* value) {
    const char* dot = std::strpbrk(token, ".\n");
    const bool named = dot && dot - token == 1 && (token[0] == 'e' || token[0] == 's');
    if (named || (dot && !dottedNumbers)) {
        const int32_t* variable = VariableOf(token);
        if (!variable) return false;
        *value = *variable;
        return true;
    }
    *value = ReadNumber(token);
    return true;
}

// 32-bit arithmetic that wraps as the machine does instead of overflowing; false for a
// division by zero or an operator that is not arithmetic.
bool Combine(int32_t a, Operator op, int32_t b, int32_t* out) {
    const uint32_t ua = uint32_t(a), ub = uint32_t(b);
    switch (op) {
        case OpAdd: *out = int32_t(ua + ub); return true;
        case OpSub: *out = int32_t(ua - ub); return true;
        case OpMul: *out = int32_t(ua * ub); return true;
        case OpDiv:
            if (b == 0) return false;
            *out = (a == INT32_MIN && b == -1) ? INT32_MIN : a / b;
            return true;
        default: return false;
    }
}

// Operands and operators alternate, starting and ending with an operand.
struct Expression {
    int32_t values[kMaxTokens];
    Operator ops[kMaxTokens];
    int valueCount;
};

bool ReadExpression(TagText* tag, bool dottedNumbers, Expression* e) {
    e->valueCount = 0;
    int tokens = 0;
    for (const char* t; (t = NextToken(tag, QuotedDelimiters)) != nullptr; ++tokens) {
        if (tokens / 2 >= kMaxTokens) return false;
        if (tokens % 2 == 0) {
            if (!ReadOperand(t, dottedNumbers, &e->values[tokens / 2])) return false;
            ++e->valueCount;
        } else {
            e->ops[tokens / 2] = ReadOperator(t);
            if (e->ops[tokens / 2] == OpNone) return false;
        }
    }
    return tokens % 2 == 1;  // empty, or ending in an operator, is refused
}

// values[first..last] combined strictly left to right by the operators between them.
bool Fold(const Expression& e, int first, int last, int32_t* out) {
    int32_t v = e.values[first];
    for (int i = first; i < last; ++i)
        if (!Combine(v, e.ops[i], e.values[i + 1], &v)) return false;
    *out = v;
    return true;
}

bool Condition(const Expression& e) {
    int compare = -1;
    for (int i = 0; i + 1 < e.valueCount; ++i)
        if (IsComparison(e.ops[i])) compare = i;
    if (compare < 0) return false;
    // Any other comparison would have to be folded as arithmetic: Fold refuses it.
    int32_t left, right;
    if (!Fold(e, 0, compare, &left) || !Fold(e, compare + 1, e.valueCount - 1, &right)) return false;
    switch (e.ops[compare]) {
        case OpGreater: return left > right;
        case OpLess: return left < right;
        case OpGreaterEq: return left >= right;
        case OpLessEq: return left <= right;
        default: return left == right;
    }
}

// Whether the tag at page position i is named name; *close gets its ']'.
bool TagNamed(int32_t i, int32_t end, const char* name, int32_t* close) {
    const size_t n = std::strlen(name);
    int32_t j = i + 1;
    while (j < end && TextPage[j] != ' ' && TextPage[j] != ']') ++j;
    if (size_t(j - i - 1) != n || std::memcmp(TextPage + i + 1, name, n) != 0) return false;
    while (j < end && TextPage[j] != ']') ++j;
    *close = j;
    return true;
}

// Drops a false block: everything from the [if] through the first [endif], inner [if]s not
// counted. A block left open runs to the page's [ct], which stays, or to the page's end.
void SkipBlock(int32_t length) {
    const int32_t ifStart = PageIndex - length;
    int32_t end = PageIndex + kIfScanMax;
    if (end > g_pageLength) end = g_pageLength;
    int32_t cutEnd = end;
    for (int32_t i = PageIndex; i < end; ++i) {
        if (TextPage[i] >= 0x80) {
            ++i;
            continue;
        }
        if (TextPage[i] != '[') continue;
        int32_t close;
        if (TagNamed(i, end, "endif", &close)) {
            cutEnd = close < end ? close + 1 : end;
            break;
        }
        if (TagNamed(i, end, "ct", &close)) {
            cutEnd = i;
            break;
        }
    }
    if (cutEnd > g_pageLength) cutEnd = g_pageLength;
    PageIndex = cutEnd;
    CutFromPage(cutEnd - ifStart);
}

}  // namespace

void TagEval(int32_t length) {
    TagText tag;
    CopyTagText(&tag, length);
    NextToken(&tag, TagDelimiters);                            // [eval
    NextToken(&tag, QuotedDelimiters);                         // exp=
    int32_t* target = VariableOf(NextToken(&tag, QuotedDelimiters));
    if (!target) return;
    NextToken(&tag, QuotedDelimiters);                         // =, whatever is written
    Expression e;
    if (!ReadExpression(&tag, true, &e)) return;
    for (int i = 0; i + 1 < e.valueCount; ++i)
        if (IsComparison(e.ops[i])) return;
    int32_t value;
    if (!Fold(e, 0, e.valueCount - 1, &value)) return;
    *target = value;
    const bool ending = target >= &EVariables[kVarEndingFirst] && target < &EVariables[kVarEndingFirst + kVarEndingCount];
    if (ending && value != 0 && g_endingReached) g_endingReached();
}

void TagIf(int32_t length) {
    TagText tag;
    CopyTagText(&tag, length);
    NextToken(&tag, TagDelimiters);     // [if
    NextToken(&tag, QuotedDelimiters);  // exp=
    Expression e;
    if (ReadExpression(&tag, false, &e) && Condition(e)) {
        CutFromPage(length);
        return;
    }
    SkipBlock(length);
}
