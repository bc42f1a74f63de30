/*
 * Checks which program and argument HelperPrograms would start for a folder or a text file,
 * without starting anything. The fixture hands it a starter that records the call and returns a
 * chosen result. A nullopt answer means success; otherwise the answer is a text saying what went
 * wrong.
 */
#include "app/platform/system/helper_programs.h"

#include "tests/support/temp_folder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace tirva::test {
namespace {

// "program argument" per start.
class HelperProgramsTest : public testing::Test {
protected:
  HelperProgramsTest() {
    // Both places must really exist, because a path that is not there is refused before any start.
    QDir().mkpath(exportFolder);
    QFile file(textFile);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  }
  HelperPrograms programs(std::optional<QString> windowsFolder = QStringLiteral("C:/Windows")) {
    return HelperPrograms(std::move(windowsFolder), [this](QString program, QStringList arguments) {
      started.append(program + u' ' + arguments.join(u'|'));
      // Read at the time of the call, so a test can set it to false to play a failed start.
      return starts;
    });
  }
  // Changes slashes to backslashes on Windows and nothing elsewhere, so the expected texts hold on
  // either.
  static QString native(const QString& path) { return QDir::toNativeSeparators(path); }

  TempFolder folder;
  const QString exportFolder = folder.filePath(QStringLiteral("Export"));
  const QString textFile = folder.filePath(QStringLiteral("GDT_test.gdt"));
  QStringList started;
  bool starts = true;
};

TEST_F(HelperProgramsTest, ExplorerAndNotepadRunFromTheWindowsFolderOnTheExistingPlace) {
  EXPECT_EQ(programs().openFolder(exportFolder), std::nullopt);
  EXPECT_EQ(programs().openTextFile(textFile), std::nullopt);
  EXPECT_EQ(started,
            (QStringList{native("C:/Windows/explorer.exe") + u' ' + native(exportFolder),
                         native("C:/Windows/System32/notepad.exe") + u' ' + native(textFile)}));
}

// A stored setting (a restored backup, a proposal) names the folder: a switch of the program, a
// relative name or a place that is not there starts nothing.
TEST_F(HelperProgramsTest, AnythingButAnExistingPlaceByItsFullPathStartsNothing) {
  // In order: an empty path, a switch, a relative name, a missing folder, and a file where a
  // folder is wanted.
  for (const QString& place :
       {QString(), QStringLiteral("/select,C:\\Windows\\System32\\calc.exe"),
        QStringLiteral("Export"), folder.filePath(QStringLiteral("missing")), textFile}) {
    EXPECT_EQ(programs().openFolder(place), QStringLiteral("no such folder"))
        << place.toStdString();
  }
  // The last entry is the reverse case, an existing folder where a file is wanted.
  for (const QString& file : {QString(), QStringLiteral("GDT_test.gdt"), exportFolder}) {
    EXPECT_EQ(programs().openTextFile(file), QStringLiteral("no such file")) << file.toStdString();
  }
  EXPECT_TRUE(started.isEmpty()) << started.join(u',').toStdString();
}

TEST_F(HelperProgramsTest, WithoutAWindowsFolderOrAStartTheProgramIsNamed) {
  // Without a Windows folder there is no full path to the program, so the starter is not even
  // called; below, it is called and reports failure. Both give the same kind of message.
  EXPECT_EQ(programs(std::nullopt).openFolder(exportFolder),
            QStringLiteral("explorer could not be started"));
  EXPECT_TRUE(started.isEmpty());
  starts = false;
  EXPECT_EQ(programs().openTextFile(textFile), QStringLiteral("notepad could not be started"));
}

}  // namespace
}  // namespace tirva::test
