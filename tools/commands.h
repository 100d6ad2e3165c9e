// commands.h -- the sub-commands of qmtool, one file each.
#pragma once

// Each takes the arguments after the command name and returns the process exit status.
int CmdPackImage(int argc, char** argv);
int CmdPlaytest(int argc, char** argv);
int CmdPackScenario(int argc, char** argv);
int CmdUnpackScenario(int argc, char** argv);
int CmdSynth(int argc, char** argv);
int CmdLint(int argc, char** argv);
