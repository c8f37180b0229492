// The program's file reads and writes: what a bounded read refuses (and that it never waits on a
// FIFO), links that lead out of their folder, and whole-file replacement on a disk that fills up.
#include "engine/platform/Files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "engine/core/Log.h"
#include "engine/platform/TempDir.h"
#include "support/FullDisk.h"

namespace {

namespace fs = std::filesystem;
using engine::ReadStatus;

// The tests set up real files, links and a FIFO in a temporary folder and check what the file
// functions return and what is then on disk. The fixture makes a folder, inside, that reads and
// writes are confined to, and beside it outside.json, which no link may give access to. ReadAll
// fetches the bytes through a plain stream, apart from the functions under test, and gives an
// empty string for a file that cannot be opened.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folders come first because a stream does not create missing parents.
    fs::create_directories(dir / "inside" / "sub");
    // Exactly 8 bytes long, which the cases with caps of 8 and 7 rely on. The temporary stream
    // closes at the end of the statement, so the content is on file before a test reads it.
    std::ofstream(dir / "inside" / "plain.json") << "{\"a\": 1}";
    std::ofstream(dir / "outside.json") << "secret";
  }
  testutil::TempDir dir;
};

TEST_F(FilesTest, ABoundedReadTakesPlainFilesOnlyAndSaysWhyOtherwise) {
  const fs::path inside = dir / "inside";
  // Opening a FIFO for reading normally blocks until a writer comes, so a read that did not look
  // at the file type first would hang the test here.
  ASSERT_EQ(mkfifo((inside / "fifo").c_str(), 0644), 0);
  fs::create_symlink(dir / "outside.json", inside / "to-outside.json");
  fs::create_symlink("plain.json", inside / "to-plain.json");
  // A relative target is resolved from the link's own folder: two steps up from inside/sub is the
  // folder that holds outside.json.
  fs::create_symlink("../../outside.json", inside / "sub" / "climbs-out.json");
  // The target does not exist, yet the expected answer is Refused and not Missing: where a link
  // leads counts before whether anything is there.
  fs::create_symlink(dir / "not-there.json", inside / "dangling-out.json");
  std::ofstream(inside / "sparse.bin") << "x";
  // Growing the file this way writes no data, so a gigabyte in size costs next to no disk space on
  // file systems with sparse files.
  fs::resize_file(inside / "sparse.bin", size_t(1) << 30);
  struct Case {
    const char* name;
    fs::path path;
    size_t cap;
    // Left empty, no folder limits the read.
    fs::path within;
    ReadStatus status;
    const char* why;  // a fragment; the bytes when read
  };
  // The /proc file reports size 0 but has content, so its size cannot settle the cap; the bytes
  // actually read must. It reads under 1 MiB and is refused at 16 bytes.
  const Case cases[] = {
      {"a plain file", inside / "plain.json", 100, {}, ReadStatus::Read, "{\"a\": 1}"},
      {"a file exactly at the cap", inside / "plain.json", 8, inside, ReadStatus::Read, "{\"a\": 1}"},
      {"a link that stays inside", inside / "to-plain.json", 100, inside, ReadStatus::Read, "{\"a\": 1}"},
      {"the kernel's file of size 0 with content", "/proc/self/status", 1 << 20, {}, ReadStatus::Read, "Name:"},
      {"a missing file", inside / "absent.json", 100, inside, ReadStatus::Missing, "not found"},
      {"a FIFO without a writer", inside / "fifo", 100, inside, ReadStatus::Refused, "is a FIFO, not a regular file"},
      {"a folder", inside / "sub", 100, {}, ReadStatus::Refused, "is a folder, not a regular file"},
      {"a device", "/dev/zero", 100, {}, ReadStatus::Refused, "is a character device, not a regular file"},
      {"a file past the cap", inside / "plain.json", 7, {}, ReadStatus::Refused, "is larger than 7 bytes"},
      {"a sparse gigabyte", inside / "sparse.bin", 8 << 20, {}, ReadStatus::Refused, "is larger than 8 MiB"},
      {"the kernel's file past the cap", "/proc/self/status", 16, {}, ReadStatus::Refused, "is larger than 16 bytes"},
      {"a link to outside", inside / "to-outside.json", 100, inside, ReadStatus::Refused, "leads outside"},
      {"a link that climbs out", inside / "sub" / "climbs-out.json", 100, inside, ReadStatus::Refused, "leads outside"},
      {"a dangling link to outside", inside / "dangling-out.json", 100, inside, ReadStatus::Refused, "leads outside"},
      {"a path through ..", inside / ".." / "outside.json", 100, inside, ReadStatus::Refused, "leads outside"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const engine::FileRead read = engine::ReadFileBounded(c.path, c.cap, c.within);
    EXPECT_EQ(read.status, c.status) << read.error;
    if (c.status == ReadStatus::Read) {
      // A fragment is looked for rather than the whole text, because the content of
      // /proc/self/status differs from run to run.
      EXPECT_NE(read.bytes.find(c.why), std::string::npos) << read.bytes.substr(0, 80);
      continue;
    }
    // A refused read hands back nothing, not even the part that fitted under the cap.
    EXPECT_TRUE(read.bytes.empty());
    EXPECT_NE(read.why.find(c.why), std::string::npos) << read.why;
    EXPECT_EQ(read.error, c.path.string() + ": " + read.why) << "the line names the file";
  }
}

TEST_F(FilesTest, LinksAreFollowedWhereverTheyLeadBeforeTheFolderIsJudged) {
  const fs::path inside = dir / "inside";
  // This link leads to the parent of inside, so a path through it leaves the folder and may come
  // back in.
  fs::create_directory_symlink(dir.path(), inside / "up");
  fs::create_symlink("loop-b", inside / "loop-a");
  fs::create_symlink("loop-a", inside / "loop-b");
  EXPECT_EQ(engine::LeavesFolder(inside / "sub" / "new-file", inside), "") << "a file not made yet";
  EXPECT_EQ(engine::LeavesFolder(inside / "up" / "inside" / "plain.json", inside), "") << "out and back in";
  // The message gives the path as asked for and, in brackets, the place it really leads to.
  EXPECT_EQ(engine::LeavesFolder(inside / "up" / "outside.json", inside),
            (inside / "up" / "outside.json").string() + ": leads outside " + inside.string() + " (to " +
                (dir / "outside.json").string() + ")");
  EXPECT_NE(engine::LeavesFolder(inside / "loop-a", inside).find("loop"), std::string::npos);
  // Comparing the paths as plain text would let this one pass, since it begins with the folder's
  // full name.
  EXPECT_NE(engine::LeavesFolder(dir / "inside-not", inside), "") << "a sibling whose name starts alike";
  // A folder reached through a link is judged where it really is.
  fs::create_directory_symlink(inside, dir / "alias");
  EXPECT_EQ(engine::LeavesFolder(inside / "plain.json", dir / "alias"), "");
  // Where the folder is, is asked again each time: the link led elsewhere since.
  fs::create_directory(dir / "other");
  // Removes the link itself; the folder it leads to stays.
  fs::remove(dir / "alias");
  fs::create_directory_symlink(dir / "other", dir / "alias");
  // The same file was inside a moment ago, so an answer remembered for alias would be wrong now.
  EXPECT_EQ(engine::LeavesFolder(inside / "plain.json", dir / "alias"),
            (inside / "plain.json").string() + ": leads outside " + (dir / "alias").string());
  EXPECT_EQ(engine::LeavesFolder(dir / "alias" / "new-file", dir / "alias"), "");
}

TEST_F(FilesTest, AReplacementThatCannotBeWrittenLeavesTheOldFileAndNoTemporary) {
  const fs::path file = dir / "inside" / "store.json";
  std::string error;
  ASSERT_TRUE(engine::ReplaceFile(file, "first content", error)) << error;
  // The new content is shorter than the old, so writing over the file without cutting it would
  // leave a tail behind.
  ASSERT_TRUE(engine::ReplaceFile(file, "second", error)) << error;
  EXPECT_EQ(ReadAll(file), "second");

  // The disk fills up half-way through the new content.
  const std::string larger(4096, 'n');
  {
    // The limit of 1000 bytes is below the 4096 to be written, and it lasts only for this block,
    // so the write after it can succeed.
    testing_support::FileSizeLimit full(1000);
    EXPECT_FALSE(engine::ReplaceFile(file, larger, error, {.durable = false}));
    EXPECT_FALSE(engine::ReplaceFile(file, larger, error, {.durable = true}));
  }
  EXPECT_NE(error.find(file.string() + ": cannot be written"), std::string::npos) << error;
  EXPECT_EQ(ReadAll(file), "second");
  // Checked after both failures, with and without durable, so neither way may leave its temporary
  // behind.
  EXPECT_FALSE(fs::exists(dir / "inside" / "store.json.tmp"));
  EXPECT_TRUE(engine::ReplaceFile(file, larger, error)) << error;
  EXPECT_EQ(ReadAll(file), larger);
}

TEST_F(FilesTest, AReplacementNeverWritesThroughALinkToOutside) {
  const fs::path inside = dir / "inside";
  std::string error;
  // A link planted where the temporary goes is removed, not written through.
  fs::create_symlink(dir / "outside.json", inside / "store.json.tmp");
  EXPECT_TRUE(engine::ReplaceFile(inside / "store.json", "mine", error, {.within = inside})) << error;
  EXPECT_EQ(ReadAll(inside / "store.json"), "mine");
  // The file itself a link to outside: refused, and what it leads to is untouched.
  fs::create_symlink(dir / "outside.json", inside / "linked.json");
  EXPECT_FALSE(engine::ReplaceFile(inside / "linked.json", "mine", error, {.within = inside}));
  EXPECT_NE(error.find("leads outside"), std::string::npos) << error;
  // Both links in this test lead to this file, so the one check covers the planted temporary as
  // well as the refused write.
  EXPECT_EQ(ReadAll(dir / "outside.json"), "secret");
  // The refusal must also leave the link in place, not swap it for a regular file.
  EXPECT_TRUE(fs::is_symlink(inside / "linked.json"));
}

TEST(WriteFailureNoticeTest, SaysAFailingRunOnceAndItsEndOnce) {
  engine::LogCapture log;
  engine::WriteFailureNotice notice;
  // A success with no failure before it says nothing. Then three failures give one warning, two
  // successes one info line, and the last failure starts a new run with a second warning, which
  // leaves the notice failing.
  notice.Succeeded("written again");
  for (int i = 0; i < 3; ++i) notice.Failed("cannot write x");
  notice.Succeeded("written again");
  notice.Succeeded("written again");
  notice.Failed("cannot write x");
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 2);
  EXPECT_EQ(log.Count(engine::LogLevel::Info), 1);
  EXPECT_TRUE(notice.failing());
}

TEST(FreeNameBesideTest, NeverNamesAnExistingEntryADanglingLinkIncluded) {
  testutil::TempDir dir;
  const fs::path base = dir / "x.damaged";
  EXPECT_EQ(engine::FreeNameBeside(base), base);
  std::ofstream(base) << "1";
  // An existence check that follows links would call this name free, as its target is missing. The
  // entry itself has to be looked at, so the answer moves on to .3.
  fs::create_symlink(dir / "nowhere", dir / "x.damaged.2");
  EXPECT_EQ(engine::FreeNameBeside(base), dir / "x.damaged.3");
}

}  // namespace
