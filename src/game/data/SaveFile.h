// Whole-file reads and atomic, durable replacement of save files: a killed process leaves either the
// old content or the new one, never a torn mix.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Writes `bytes` to a temporary file beside `path`, flushes it to disk, renames it over `path` and
// flushes the folder. False, with `error` set and `path` untouched, when any step fails.
bool WriteFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes, std::string& error);

// The whole content of a file; nothing when it does not exist, or (with `error` set) cannot be read.
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::filesystem::path& path, std::string& error);

// The first of "<base>", "<base>.2", "<base>.3", ... that does not exist, so an earlier copy kept
// aside is never overwritten.
std::filesystem::path FreeNameBeside(const std::filesystem::path& base);
