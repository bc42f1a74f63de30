#pragma once

#include "app/codes/code_catalogs.h"
#include "app/codes/icd_register_cache.h"
#include "app/platform/base/async.h"
#include "app/platform/base/errors.h"

#include "tests/support/temp_folder.h"

#include <QDir>
#include <QFile>
#include <QMap>

#include <memory>

namespace tirva::test {

// The register's outside world in memory: the source answers per user (optionally held back
// until released), the signed-in user, and a cache folder in a temporary folder. The asset
// folder holds a small ICD catalogue whose class titles become the rows' search terms.
class RegisterFixture {
public:
  RegisterFixture() {
    QDir().mkpath(assets.filePath("data"));
    writeAsset("data/icd10gm_2026_hno.json",
               R"({"codes": [
                   {"code": "H66.9", "klassentitel": "Otitis media, nicht näher bezeichnet",
                    "synonyms": ["Mittelohrentzündung"]},
                   {"code": "H93.1", "klassentitel": "Tinnitus aurium"}]})");
  }

  void writeAsset(const QString& name, const QByteArray& bytes) {
    QFile file(assets.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
  }

  // A fresh set of catalogues, as in a new run of the application.
  std::unique_ptr<CodeCatalogs> newRun() {
    return std::make_unique<CodeCatalogs>(assets.path(), dependencies());
  }

  IcdRegisterVocabulary::Dependencies dependencies() {
    return {[this](QString userId) { return answer(this, std::move(userId)); },
            [this]() -> QString {
              if (!hasConfigFolder) throw StorageError("APPDATA environment variable not found");
              return configFolder.path();
            },
            [this] { return signedIn; }};
  }

  // Answers wait for `release()` from now on.
  void holdAnswers() { gate = std::make_shared<Settlement<void>>(); }
  void release() {
    if (gate) gate->setDone();
    gate.reset();
  }

  QString cachePath(const QString& userId) const {
    return configFolder.filePath(icdRegisterCacheFileName(userId));
  }
  void writeCache(const QString& userId, const QByteArray& bytes) const {
    QFile file(cachePath(userId));
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
  }
  QByteArray readCache(const QString& userId) const {
    QFile file(cachePath(userId));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  static IcdRegisterSource rowStrict(const QString& prompt) { return {true, prompt}; }

  TempFolder assets;
  TempFolder configFolder;
  bool hasConfigFolder = true;
  std::optional<QString> signedIn = QStringLiteral("user-a");
  QMap<QString, std::optional<IcdRegisterSource>> answers;  // no entry: the read failed
  int reads = 0;

private:
  static QCoro::Task<std::optional<IcdRegisterSource>> answer(RegisterFixture* fixture,
                                                              QString userId) {
    ++fixture->reads;
    if (const std::shared_ptr<Settlement<void>> gate = fixture->gate) co_await gate->wait();
    const std::optional<IcdRegisterSource> source = fixture->answers.value(userId);
    co_return source;
  }

  std::shared_ptr<Settlement<void>> gate;
};

}  // namespace tirva::test
