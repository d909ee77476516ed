// Crash test of the store's file writes, driven by scripts/store-kill-loop.sh.
//
//   store_stress write <file> <tag>        sets "<tag>-<n>" and saves, n = 0, 1, ... until killed;
//                                           prints each key once its save has completed
//   store_stress verify <file> <log> <tag> checks that <file> parses and holds every key that
//                                           <log> (the output of a killed `write`) names
//
// Both use the application's own store code, so a kill at any moment tests the real writer.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "core/store/store.h"
#include "core/store/store_files.h"
#include "core/store/store_format.h"

namespace {

using glyphery::StoreValue;

// What "<tag>-<n>" holds: big enough (a few hundred bytes of non-ASCII text) that a write takes
// several system calls, and checkable without the writer.
StoreValue value_for(const std::string& tag, long n) {
  std::string text;
  for (int i = 0; i < 24; ++i) text += "表情😀✨";
  return StoreValue{{"tag", tag}, {"n", n}, {"text", text}, {"list", StoreValue::array({n, n * 2, "1F44B"})}};
}

int write_loop(const std::string& file, const std::string& tag) {
  glyphery::Store store(file, glyphery::real_file_system());
  for (long n = 0;; ++n) {
    const std::string key = tag + "-" + std::to_string(n);
    store.set(key, value_for(tag, n));
    if (auto error = store.save()) {
      std::cerr << "save failed: " << *error << '\n';
      return 1;
    }
    std::printf("%s\n", key.c_str());
    std::fflush(stdout);
  }
}

int verify(const std::string& file, const std::string& log_path, const std::string& tag) {
  auto read = glyphery::real_file_system()->read(file);
  std::ifstream log(log_path);
  std::string all((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());

  // Only whole lines count: a line is printed after its save completed.
  long confirmed = 0;
  std::optional<StoreValue> contents;
  if (read.kind == glyphery::FileRead::Kind::content) contents = glyphery::parse_store(read.bytes);
  size_t start = 0;
  for (size_t end; (end = all.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string key = all.substr(start, end - start);
    const std::string prefix = tag + "-";
    if (key.rfind(prefix, 0) != 0) {
      std::cerr << "verify: unexpected line \"" << key << "\"\n";
      return 1;
    }
    const long n = std::stol(key.substr(prefix.size()));
    if (!contents) {
      std::cerr << "verify: " << key << " was saved but the file "
                << (read.kind == glyphery::FileRead::Kind::missing ? "is missing" : "does not parse") << '\n';
      return 1;
    }
    auto it = contents->find(key);
    if (it == contents->end() || *it != value_for(tag, n)) {
      std::cerr << "verify: " << key << " was saved but the file does not hold it\n";
      return 1;
    }
    ++confirmed;
  }
  if (read.kind == glyphery::FileRead::Kind::content && !contents) {
    std::cerr << "verify: the file does not parse\n";
    return 1;
  }
  std::printf("%ld\n", confirmed);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "write" && argc == 4) return write_loop(argv[2], argv[3]);
  if (mode == "verify" && argc == 5) return verify(argv[2], argv[3], argv[4]);
  std::cerr << "usage: store_stress write <file> <tag>\n"
               "       store_stress verify <file> <log> <tag>\n";
  return 2;
}
