/*
 * Pins down how renameFile treats a free name, a taken name and a missing source in its two modes.
 * A taken name is an ordinary outcome to return, while a missing source throws.
 */
#include "app/platform/base/errors.h"
#include "app/platform/storage/file_publish.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace tirva;

namespace {

using test::readFile;
using test::writeFile;

class FilePublishTest : public ::testing::Test {
protected:
  // Must stay declared before the two paths, whose initializers call it.
  test::TempFolder folder;
  const QString from = folder.filePath(QStringLiteral(".new.tmp"));
  const QString to = folder.filePath(QStringLiteral("TIRVA.gdt"));
};

TEST_F(FilePublishTest, KeepingAnExistingFileLeavesBothFilesAsTheyWere) {
  writeFile(from, "new");
  writeFile(to, "existing");
  EXPECT_EQ(renameFile(from, to, RenameMode::keepExisting), RenameOutcome::targetExists);
  EXPECT_EQ(readFile(to), "existing");
  EXPECT_EQ(readFile(from), "new");
}

TEST_F(FilePublishTest, RenamesToAFreeNameOrReplacesWhenAsked) {
  writeFile(from, "first");
  EXPECT_EQ(renameFile(from, to, RenameMode::keepExisting), RenameOutcome::renamed);
  EXPECT_FALSE(QFile::exists(from));
  // The first rename used up the source, so it is written anew; the target still holds "first",
  // which gives the replacing mode something to overwrite.
  writeFile(from, "second");
  EXPECT_EQ(renameFile(from, to, RenameMode::replaceExisting), RenameOutcome::renamed);
  EXPECT_EQ(readFile(to), "second");
  EXPECT_FALSE(QFile::exists(from));
}

TEST_F(FilePublishTest, AMissingSourceFails) {
  EXPECT_THROW(renameFile(from, to, RenameMode::keepExisting), StorageError);
  EXPECT_THROW(renameFile(from, to, RenameMode::replaceExisting), StorageError);
}

}  // namespace
