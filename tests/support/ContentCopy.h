// Content folders for tests, made from the generated one without copying its megabytes: each file is
// a hard link (a copy where the two folders lie on different file systems), so it is a file of the
// new folder as the program requires; a symbolic link leading out of a content folder is refused.
#pragma once

#include <filesystem>
#include <functional>

namespace testing_support {

// Puts the file `from` at `to`, creating the folders on the way.
inline void LinkFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code ec;
  std::filesystem::create_directories(to.parent_path(), ec);
  std::filesystem::create_hard_link(from, to, ec);
  if (ec) std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}

// Puts every file under the folder `from` at the same place under `to`, except those `skip` names
// (by their path relative to `from`).
inline void LinkTree(const std::filesystem::path& from, const std::filesystem::path& to,
                     const std::function<bool(const std::filesystem::path& relative)>& skip = nullptr) {
  std::filesystem::create_directories(to);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(from)) {
    const std::filesystem::path relative = std::filesystem::relative(entry.path(), from);
    if (skip && skip(relative)) continue;
    if (entry.is_directory()) std::filesystem::create_directories(to / relative);
    else LinkFile(entry.path(), to / relative);
  }
}

// `from` at `to`, as a file or a whole folder.
inline void LinkEntry(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (std::filesystem::is_directory(from)) LinkTree(from, to);
  else LinkFile(from, to);
}

}  // namespace testing_support
