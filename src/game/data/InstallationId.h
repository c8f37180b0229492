// A stable identifier of this installation, made once and kept in the data folder: the scramble key
// when the device reports no identifier of its own.
#pragma once

#include <filesystem>
#include <string>

// The identifier kept in `<data_folder>/installation-id`, made (32 hex digits) and stored when missing
// or unreadable. When it cannot be stored, logs an error and returns a new one for this run only.
std::string LoadOrCreateInstallationId(const std::filesystem::path& data_folder);
