// Fake programs on a private PATH, for commands that start other programs.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace glyphery::testing {

// Makes a fresh folder the whole PATH for the life of the object.
class PrivatePath {
 public:
  PrivatePath() {
    if (const char* old = std::getenv("PATH")) saved_ = old;
    setenv("PATH", folder_.path().c_str(), 1);
  }
  ~PrivatePath() {
    if (saved_) {
      setenv("PATH", saved_->c_str(), 1);
    } else {
      unsetenv("PATH");
    }
  }
  PrivatePath(const PrivatePath&) = delete;
  PrivatePath& operator=(const PrivatePath&) = delete;

  const std::filesystem::path& folder() const { return folder_.path(); }

  // A shell script named `name` that writes each argument on its own line into `record` and
  // exits with `exit_status`.
  void add_recorder(const std::string& name, const std::filesystem::path& record, int exit_status) {
    const std::filesystem::path script = folder_.path() / name;
    std::ofstream out(script);
    out << "#!/bin/sh\n"
        << "for argument in \"$@\"; do printf '%s\\n' \"$argument\" >> '" << record.string() << "'; done\n"
        << "printf 'count=%s\\n' \"$#\" >> '" << record.string() << "'\n"
        << "exit " << exit_status << "\n";
    out.close();
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  }

 private:
  TempDir folder_;
  std::optional<std::string> saved_;
};

inline std::vector<std::string> read_lines(const std::filesystem::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace glyphery::testing
