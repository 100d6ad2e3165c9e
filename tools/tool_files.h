// tool_files.h -- whole-file reading and writing for qmtool's commands.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes);
// Writes through a temporary file in the same folder, so a failed write leaves no half file.
bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes);
