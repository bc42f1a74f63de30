#pragma once

#include "app/platform/base/manual_clock.h"
#include "app/transfer/gdt_file_processor.h"
#include "tests/support/held_calls.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"
#include "tests/transfer/in_place_gdt_import_folder.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

namespace tirva::test {

// The import and archive folders of one test, a manual clock, the imports asked for (which the
// test can hold open) and the error toasts shown.
class GdtImportFixture : public ::testing::Test {
protected:
  struct ImportCall {
    QString identity;
    std::optional<QString> insuranceType;
  };

  GdtImportFixture() {
    QDir().mkpath(importFolder());
    config.importFolder = importFolder();
    config.archiveFolder = folder.filePath("archive");
  }

  QString importFolder() const { return folder.filePath("import"); }
  QString archiveFolder() const { return folder.filePath("archive"); }
  QString quarantineFolder() const { return folder.filePath("archive/errors"); }

  QString writeFile(const QString& name, const QByteArray& bytes) {
    const QString path = QDir(importFolder()).filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    return path;
  }

  void appendToFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Append));
    file.write(bytes);
  }

  static QStringList filesIn(const QString& path) {
    return QDir(path).entryList(QDir::Files, QDir::Name);
  }

  GdtImportPatient importPatient() {
    return [this](QString identity,
                  std::optional<QString> insuranceType) -> QCoro::Task<PatientImportResult> {
      imports.append({identity, insuranceType});
      co_await heldImports.pass();
      co_return importSucceeds
          ? PatientImportResult::succeeded(QStringLiteral("p-1"))
          : PatientImportResult::failed(QStringLiteral("Navigation context not available"));
    };
  }

  // Runs `task` and sets `*done` at its end (a coroutine of its own: its parameters live in
  // its frame).
  static QCoro::Task<> markDone(QCoro::Task<> task, bool* done) {
    co_await std::move(task);
    *done = true;
  }

  GdtShowError showError() {
    return [this](const QString& text) { toasts.append(text); };
  }
  // The key with its parameters, "key(name=value)".
  static GdtTranslate translate() {
    return [](const QString& key, const QMap<QString, QString>& parameters) {
      QStringList filled;
      for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
        filled.append(it.key() + u'=' + it.value());
      return key + u'(' + filled.join(u',') + u')';
    };
  }

  // Runs `task` to its end, moving the clock on in small steps for its waits (at most 100 s of
  // the manual clock).
  void runOnClock(QCoro::Task<> task) {
    bool done = false;
    auto runner = markDone(std::move(task), &done);
    for (int step = 0; !done && step < 2000; ++step) clock.advance(std::chrono::milliseconds(50));
    ASSERT_TRUE(done);
  }

  void advanceInSteps(std::chrono::milliseconds span) {
    for (auto passed = std::chrono::milliseconds(0); passed < span;
         passed += std::chrono::milliseconds(50))
      clock.advance(std::chrono::milliseconds(50));
  }

  TempFolder folder;
  ManualClock clock;
  InPlaceGdtImportFolder files{clock};
  LogCapture log;
  FileTransferConfiguration config;
  QList<ImportCall> imports;
  QStringList toasts;
  bool importSucceeds = true;
  // Held: an import that was asked for (in `imports`) does not end until released.
  test::HeldCalls heldImports;
};

}  // namespace tirva::test
