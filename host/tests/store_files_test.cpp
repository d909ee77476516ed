/*
 * Exercises the file layer under the store: atomic replacement, setting a bad file aside, retried
 * reads and the clearing of stale temporary files. The tests work in a fresh TempFolder and hand
 * the file system in, the real one for plain behaviour and a FaultyFileSystem where a step has to
 * fail. Writes, renames and keep_aside report through an optional, with std::nullopt for success,
 * while reads return a FileRead whose kind tells content, missing and failed apart. Results are
 * then checked on disk, by bytes and by the names left in the folder.
 */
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
  // The list holds just the top entry although "a/b" lies below it, so the next check has to count
  // the inner folder itself.
  EXPECT_EQ(folder.names(), std::vector<std::string>{"a"});
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "a/b"), {}), 1) << "no temporary file left";
}

TEST(ReplaceFileAtomically, AFailureAtAnyStepLeavesTheOldFileAndNoTemporaryFile) {
  for (Fault fault : {Fault::create_temp, Fault::write_midway, Fault::sync, Fault::close, Fault::rename}) {
    SCOPED_TRACE(static_cast<int>(fault));
    // Made anew for each fault, so a file left over from one failure cannot hide or cause the
    // next.
    TempFolder folder;
    const auto file = folder / "glyphery-store.json";
    const std::string old_text = "{\n  \"favorites\": [\n    \"1F44B\"\n  ]\n}";
    write_bytes(file, old_text);

    FaultyFileSystem fs;
    fs.fault = fault;
    // 65536 bytes of 'x' share nothing with the short old text, so even a partly written target
    // would differ from it.
    const std::string new_text(64 * 1024, 'x');
    EXPECT_NE(replace_file_atomically(fs, file, new_text), std::nullopt);
    EXPECT_EQ(read_bytes(file), old_text);
    // A leftover temporary file would add a second name here, which reading the target alone would
    // not reveal.
    EXPECT_EQ(folder.names(), std::vector<std::string>{"glyphery-store.json"});
  }
}

TEST(ReplaceFileAtomically, KeepsTheOldFileAsideWhenAsked) {
  TempFolder folder;
  auto fs = real_file_system();
  const auto file = folder / "s.json";
  write_bytes(file, "not json");
  std::filesystem::path kept;
  EXPECT_EQ(replace_file_atomically(*fs, file, "{}", &kept), std::nullopt);
  EXPECT_EQ(read_bytes(file), "{}");
  EXPECT_EQ(kept.parent_path(), folder.path());
  EXPECT_TRUE(kept.filename().string().starts_with("s.json.bad-")) << kept;
  EXPECT_EQ(read_bytes(kept), "not json");

  // `kept` still holds the path from the first call. With no file to move, the second call has to
  // clear it, or the caller would take the earlier path for a new one.
  std::filesystem::remove(file);
  EXPECT_EQ(replace_file_atomically(*fs, file, "{}", &kept), std::nullopt);
  EXPECT_TRUE(kept.empty()) << "no file, nothing kept aside";
}

TEST(ReplaceFileAtomically, AFailedFinalRenamePutsTheKeptFileBack) {
  TempFolder folder;
  FaultyFileSystem fs;
  fs.fault = Fault::rename;
  const auto file = folder / "s.json";
  write_bytes(file, "not json");
  std::filesystem::path kept;
  EXPECT_NE(replace_file_atomically(fs, file, "{}", &kept), std::nullopt);
  EXPECT_EQ(read_bytes(file), "not json");
  // The bytes alone would not show a copy still lying under a ".bad-" name; the single name does.
  EXPECT_EQ(folder.names(), std::vector<std::string>{"s.json"});
}

TEST(KeepAside, NeverReplacesAnEarlierKeptFile) {
  TempFolder folder;
  auto fs = real_file_system();
  const auto file = folder / "s.json";
  using namespace std::chrono;
  // The stamp is UTC cut to whole seconds: 22:05:09.700 on 4 December becomes 20261204T220509Z, so
  // two files kept within one second ask for the same name.
  const auto when = sys_days{2026y / December / 4} + 22h + 5min + 9s + 700ms;
  EXPECT_EQ(kept_aside_name(file, when), folder / "s.json.bad-20261204T220509Z");
  EXPECT_EQ(kept_aside_name(file, when, 3), folder / "s.json.bad-20261204T220509Z-3");

  std::vector<std::filesystem::path> kept(3);
  // The three rounds pass the same `when` and so compete for one name: the first gets it bare, the
  // next two get "-2" and "-3". The file is written again in each round because keep_aside moves
  // it away.
  for (int i = 0; i < 3; ++i) {
    write_bytes(file, "bad " + std::to_string(i));
    ASSERT_EQ(keep_aside(*fs, file, when, kept[i]), std::nullopt);
  }
  EXPECT_EQ(kept, (std::vector<std::filesystem::path>{kept_aside_name(file, when), kept_aside_name(file, when, 2),
                                                      kept_aside_name(file, when, 3)}));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(read_bytes(kept[i]), "bad " + std::to_string(i));
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(StoreFileSystem, RenameNoReplaceLeavesAnExistingTargetAlone) {
  TempFolder folder;
  auto fs = real_file_system();
  write_bytes(folder / "from", "new");
  write_bytes(folder / "to", "old");
  bool to_exists = false;
  EXPECT_NE(fs->rename_no_replace(folder / "from", folder / "to", to_exists), std::nullopt);
  EXPECT_TRUE(to_exists);
  EXPECT_EQ(read_bytes(folder / "to"), "old");
  EXPECT_EQ(read_bytes(folder / "from"), "new");

  // `to_exists` is still true from the call before, so a successful rename has to set it back to
  // false.
  EXPECT_EQ(fs->rename_no_replace(folder / "from", folder / "free", to_exists), std::nullopt);
  EXPECT_FALSE(to_exists);
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"free", "to"}));
  // This fails for want of a source, not because the target is taken. The flag stays false so that
  // a caller looking for a free name can tell the two failures apart.
  EXPECT_NE(fs->rename_no_replace(folder / "missing", folder / "other", to_exists), std::nullopt);
  EXPECT_FALSE(to_exists);
}

TEST(StoreFileSystem, ReadRetryingTriesAFailingReadAgainButNotAMissingFile) {
  TempFolder folder;
  FaultyFileSystem fs;
  std::vector<std::chrono::milliseconds> pauses;
  // Records the wait instead of sleeping, so the retries cost no time and can be counted.
  auto pause = [&](std::chrono::milliseconds wait) { pauses.push_back(wait); };
  write_bytes(folder / "s.json", "{}");

  // Two reads fail and the third succeeds: three reads, with a pause after each of the two
  // failures.
  fs.failing_reads = 2;
  FileRead read = read_retrying(fs, folder / "s.json", pause);
  EXPECT_EQ(read.kind, FileRead::Kind::content);
  EXPECT_EQ(fs.reads, 3);
  EXPECT_EQ(pauses.size(), 2u);

  fs.reads = 0;
  // Now the reads keep failing, so the retries must end: one first attempt plus one for each entry
  // of kReadRetryPauses.
  fs.fault = Fault::read;
  read = read_retrying(fs, folder / "s.json", pause);
  EXPECT_EQ(read.kind, FileRead::Kind::failed);
  EXPECT_EQ(fs.reads, 1 + static_cast<int>(std::size(kReadRetryPauses)));

  // A missing file is a definite answer rather than a passing failure, so one read settles it.
  fs.reads = 0;
  fs.fault = Fault::none;
  EXPECT_EQ(read_retrying(fs, folder / "none.json", pause).kind, FileRead::Kind::missing);
  EXPECT_EQ(fs.reads, 1);
}

TEST(StoreFileSystem, RemovesOnlyItsOwnStaleTemporaryFiles) {
  TempFolder folder;
  auto fs = real_file_system();
  const auto file = folder / "s.json";
  const auto stale = std::filesystem::file_time_type::clock::now() - kStaleTempAge - std::chrono::seconds(1);
  // All three are old enough to go, but just the first fits: a dot, this file's name, ".tmp-" and
  // a short ending like "Ab3xYz". The second belongs to another store, and the third ends in a
  // different form.
  for (const char* name : {".s.json.tmp-Ab3xYz", ".other.json.tmp-Ab3xYz", ".s.json.tmp-long-name"}) {
    write_bytes(folder / name, "torn");
    std::filesystem::last_write_time(folder / name, stale);
  }
  // The name fits but the file is new. Deleting it could break a save that another process has
  // written but not yet renamed.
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
  // A folder exists but cannot be read as a file. Reporting it as missing would make it look like
  // a store that was never saved.
  std::filesystem::create_directory(folder / "dir.json");
  EXPECT_EQ(fs->read(folder / "dir.json").kind, FileRead::Kind::failed);
  write_bytes(folder / "ok.json", "{}");
  auto read = fs->read(folder / "ok.json");
  EXPECT_EQ(read.kind, FileRead::Kind::content);
  EXPECT_EQ(read.bytes, "{}");
}

}  // namespace
}  // namespace glyphery
