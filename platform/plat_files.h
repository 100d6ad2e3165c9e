// plat_files.h -- the file helpers the platform's own files share, needing nothing but the C
// library (the browser's platform has them too); never included by game code.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// Opens a file only when it is a plain one. Reading never waits on a pipe or device left in
// a file's place; null with errno set (EISDIR for anything but a plain file).
FILE* PlatOpenPlainFile(const char* path, const char* mode);
// Replaces the file with the bytes: a new private file beside it, made exclusively so that no
// link left there can redirect the write, flushed to the disk and renamed over the old one.
bool PlatReplaceFile(const char* path, const void* data, size_t length);
// The path with each component missing as written replaced by the folder's entry that differs
// from it only in letter case; false when some component has none.
bool PlatFindIgnoringCase(const std::string& path, std::string* found);
// A game path written in code page 932 (".\\CG\\x.tis") as a UTF-8 path with its separators
// turned round (only after converting: 0x5C can be the second byte of a two-byte character);
// false when it does not convert.
bool PlatGamePathToUtf8(const char* sjisPath, std::string* out);
