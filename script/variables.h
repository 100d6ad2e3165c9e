// variables.h -- the script's two tables of integers and the [eval] and [if] tags.
// Shared with the mini-games (s.0, e.0, e.1), the menu (s.2) and the save file. Both start
// at zero; a new game and a load clear the e-variables, the script never does.
#pragma once

#include <cstdint>

constexpr int kEVariableCount = 50;
constexpr int kSVariableCount = 10;

extern int32_t EVariables[kEVariableCount];  // e.0 to e.49; zeroed by ResetStoryState
extern int32_t SVariables[kSVariableCount];  // s.0 to s.9; s.0 names the running mini-game

// [eval exp="e.N = a op b ..."]: operators + - * / applied strictly left to right. A bad
// target, variable number or operator, a missing operand or a division by zero leaves the
// target unchanged.
void EvalTag(int32_t length);
// [if exp="a op b cmp c op d"]: true cuts the tag and runs the block; false cuts the block
// through the first [endif] (no nesting). A condition that cannot be evaluated is false.
void IfTag(int32_t length);
