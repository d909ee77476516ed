#include "core/store/store_files.h"

#include <gtest/gtest.h>

#include "store_test_support.h"

namespace glyphery {
namespace {

using testing::FaultyFileSystem;
using testing::read_bytes;
using testing::TempFolder;
using testing::write_bytes;
using Fault = FaultyFileSystem::Fault;

TEST(ReplaceFileAtomically, WritesAndCreatesMissingFolders) {
  TempFolder folder;
  auto fs = real_file_system();
  const auto file = folder / "a/b/glyphery-store.json";
  EXPECT_EQ(replace_file_atomically(*fs, file, "{\n  \"x\": 1\n}"), std::nullopt);
  EXPECT_EQ(read_bytes(file), "{\n  \"x\": 1\n}");
  EXPECT_EQ(replace_file_atomically(*fs, file, "{}"), std::nullopt);
  EXPECT_EQ(read_bytes(file), "{}");
  EXPECT_EQ(folder.names(), std::vector<std::string>{"a"});
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "a/b"), {}), 1) << "no temporary file left";
}

TEST(ReplaceFileAtomically, AFailureAtAnyStepLeavesTheOldFileAndNoTemporaryFile) {
  for (Fault fault : {Fault::create_temp, Fault::write_midway, Fault::sync, Fault::close, Fault::rename}) {
    SCOPED_TRACE(static_cast<int>(fault));
    TempFolder folder;
    const auto file = folder / "glyphery-store.json";
    const std::string old_text = "{\n  \"favorites\": [\n    \"1F44B\"\n  ]\n}";
    write_bytes(file, old_text);

    FaultyFileSystem fs;
    fs.fault = fault;
    const std::string new_text(64 * 1024, 'x');
    EXPECT_NE(replace_file_atomically(fs, file, new_text), std::nullopt);
    EXPECT_EQ(read_bytes(file), old_text);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"glyphery-store.json"});
  }
}

TEST(ReplaceFileAtomically, KeepsTheOldFileAsideWhenAsked) {
  TempFolder folder;
  auto fs = real_file_system();
  const auto file = folder / "s.json";
  write_bytes(file, "not json");
  EXPECT_EQ(replace_file_atomically(*fs, file, "{}", folder / "s.json.bad"), std::nullopt);
  EXPECT_EQ(read_bytes(file), "{}");
  EXPECT_EQ(read_bytes(folder / "s.json.bad"), "not json");
}

TEST(ReplaceFileAtomically, AFailedFinalRenamePutsTheKeptFileBack) {
  TempFolder folder;
  FaultyFileSystem fs;
  fs.fault = Fault::rename;
  const auto file = folder / "s.json";
  write_bytes(file, "not json");
  EXPECT_NE(replace_file_atomically(fs, file, "{}", folder / "s.json.bad"), std::nullopt);
  EXPECT_EQ(read_bytes(file), "not json");
  EXPECT_EQ(folder.names(), std::vector<std::string>{"s.json"});
}

TEST(StoreFileSystem, RemovesOnlyItsOwnStaleTemporaryFiles) {
  TempFolder folder;
  auto fs = real_file_system();
  const auto file = folder / "s.json";
  const auto stale = std::filesystem::file_time_type::clock::now() - kStaleTempAge - std::chrono::seconds(1);
  for (const char* name : {".s.json.tmp-Ab3xYz", ".other.json.tmp-Ab3xYz", ".s.json.tmp-long-name"}) {
    write_bytes(folder / name, "torn");
    std::filesystem::last_write_time(folder / name, stale);
  }
  write_bytes(folder / ".s.json.tmp-Fresh1", "another copy is saving");
  write_bytes(folder / "s.json", "{}");
  fs->remove_leftover_temps(file);
  EXPECT_EQ(folder.names(), (std::vector<std::string>{".other.json.tmp-Ab3xYz", ".s.json.tmp-Fresh1",
                                                      ".s.json.tmp-long-name", "s.json"}));
}

TEST(StoreFileSystem, ReadTellsMissingFromUnreadable) {
  TempFolder folder;
  auto fs = real_file_system();
  EXPECT_EQ(fs->read(folder / "none.json").kind, FileRead::Kind::missing);
  std::filesystem::create_directory(folder / "dir.json");
  EXPECT_EQ(fs->read(folder / "dir.json").kind, FileRead::Kind::failed);
  write_bytes(folder / "ok.json", "{}");
  auto read = fs->read(folder / "ok.json");
  EXPECT_EQ(read.kind, FileRead::Kind::content);
  EXPECT_EQ(read.bytes, "{}");
}

}  // namespace
}  // namespace glyphery
