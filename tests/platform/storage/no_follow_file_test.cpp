/*
 * Puts different kinds of file under a name in a folder and checks how the read, move and append
 * functions that follow no links react. The fixture's plant() makes the entry and also a bystander
 * file, "elsewhere", holding "kept". A test then calls the function and reads the bystander to see
 * that nothing reached it through a link or second name. The last test repeats the move across two
 * file systems.
 */
#include "app/platform/storage/no_follow_file.h"
#include "app/platform/base/errors.h"
#include "tests/support/temp_folder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace tirva {
namespace {

// What another program may leave under a name of a shared folder.
enum class Planted { regularFile, symbolicLink, secondName, pipe, nothing };

class NoFollowFileTest : public ::testing::Test {
protected:
  QString write(const QString& name, const QByteArray& bytes) { return folder.write(name, bytes); }
  QByteArray read(const QString& path) {
    QFile file(path);
    // The marker keeps a file that cannot be opened apart from one that is empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
  }
  // Plants `kind` under "planted"; the file a link or second name leads to is "elsewhere".
  QString plant(Planted kind) {
    const QString path = folder.filePath("planted");
    // Written for every kind, even those that do not lead to it, so a caller can expect "kept" in
    // each case.
    const QByteArray from = QFile::encodeName(write("elsewhere", "kept"));
    const QByteArray to = QFile::encodeName(path);
    switch (kind) {
      case Planted::regularFile:
        write("planted", "record");
        break;
      case Planted::symbolicLink:
        EXPECT_EQ(::symlink(from.constData(), to.constData()), 0);
        break;
      case Planted::secondName:
        EXPECT_EQ(::link(from.constData(), to.constData()), 0);
        break;
      case Planted::pipe:
        // Opening a pipe for reading normally blocks until a writer comes, so code that opened it
        // carelessly would hang here instead of failing.
        EXPECT_EQ(::mkfifo(to.constData(), 0600), 0);
        break;
      case Planted::nothing:
        break;
    }
    return path;
  }

  test::TempFolder folder;
};

TEST_F(NoFollowFileTest, MovesOnlyARegularFileWithOneNameAndTouchesNothingElse) {
  const struct {
    Planted planted;
    NoFollowMove::Status status;
    NoFollowRead::Status read;
  } cases[] = {
      {Planted::regularFile, NoFollowMove::Status::moved, NoFollowRead::Status::read},
      {Planted::symbolicLink, NoFollowMove::Status::link, NoFollowRead::Status::link},
      {Planted::secondName, NoFollowMove::Status::hardLinked, NoFollowRead::Status::hardLinked},
      {Planted::pipe, NoFollowMove::Status::notRegular, NoFollowRead::Status::notRegular},
      {Planted::nothing, NoFollowMove::Status::missing, NoFollowRead::Status::missing},
  };
  for (const auto& each : cases) {
    const int kind = static_cast<int>(each.planted);
    const QString path = plant(each.planted);
    // The read comes before the move, since a successful move takes the planted name away.
    EXPECT_EQ(readWithoutFollowingLinks(path, 100).status, each.read) << kind;
    const QString target = folder.filePath("archived");
    EXPECT_EQ(moveWithoutFollowingLinks(path, target).status, each.status) << kind;
    EXPECT_EQ(read(folder.filePath("elsewhere")), "kept") << kind;
    if (each.status == NoFollowMove::Status::moved) {
      EXPECT_EQ(read(target), "record");
      EXPECT_FALSE(QFileInfo::exists(path));
    } else {
      // A refused move must leave no target behind, not even an empty or partial one.
      EXPECT_FALSE(QFileInfo::exists(target)) << kind;
    }
    // Each name is cleared for the next round, because symlink, link and mkfifo fail on a name
    // that exists. Removing a symbolic link removes the link and not the file it leads to.
    QFile::remove(path);
    QFile::remove(target);
    QFile::remove(folder.filePath("elsewhere"));
  }
}

TEST_F(NoFollowFileTest, AMoveNeverReplacesAFileAndAppendNeverWritesThroughASecondName) {
  const QString path = write("planted", "record");
  const QString target = write("archived", "earlier");
  EXPECT_EQ(moveWithoutFollowingLinks(path, target).status, NoFollowMove::Status::targetExists);
  EXPECT_EQ(read(path), "record");
  EXPECT_EQ(read(target), "earlier");

  // The refused move left the record in place, and link() needs the name to be free.
  QFile::remove(path);
  const QString log = plant(Planted::secondName);
  // A try block is used instead of EXPECT_THROW so that the end of the message can be checked too.
  try {
    appendWithoutFollowingLinks(log, "entry\n");
    ADD_FAILURE() << "appended";
  } catch (const StorageError& error) {
    EXPECT_TRUE(error.message().endsWith("more than one name (a hard link), not written"))
        << error.message().toStdString();
  }
  EXPECT_EQ(read(folder.filePath("elsewhere")), "kept");
}

// Across file systems the move copies from the checked file and removes its name.
TEST_F(NoFollowFileTest, AMoveToAnotherFileSystemCopiesTheCheckedFile) {
  QTemporaryDir other(QStringLiteral("/dev/shm/tirva-XXXXXX"));
  struct stat here {};
  struct stat there {};
  // Different st_dev values prove that the two folders lie on different file systems; with equal
  // ones a plain rename would do and the copy would go untested.
  if (!other.isValid() || ::stat(QFile::encodeName(folder.path()).constData(), &here) != 0 ||
      ::stat(QFile::encodeName(other.path()).constData(), &there) != 0 ||
      here.st_dev == there.st_dev)
    GTEST_SKIP() << "no second file system here";
  const QString path = write("planted", "record");
  const QString target = other.filePath("archived");
  EXPECT_EQ(moveWithoutFollowingLinks(path, target).status, NoFollowMove::Status::moved);
  EXPECT_EQ(read(target), "record");
  EXPECT_FALSE(QFileInfo::exists(path));

  // The name is free again because the move above removed it; the link must be refused on this
  // path as well.
  const QString link = plant(Planted::symbolicLink);
  EXPECT_EQ(moveWithoutFollowingLinks(link, other.filePath("linked")).status,
            NoFollowMove::Status::link);
  EXPECT_FALSE(QFileInfo::exists(other.filePath("linked")));
}

}  // namespace
}  // namespace tirva
