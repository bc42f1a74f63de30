/*
 * Locates the folder of the catalogue files, reads a file whole and parses its text as JSON,
 * turning a failed open or unparsable text into a StorageError.
 */
#include "app/codes/catalog_assets.h"

#include "app/platform/base/errors.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace tirva {

QString catalogAssetFolder() {
  const QString besideExecutable =
      QCoreApplication::applicationDirPath() + QStringLiteral("/assets");
  // Only the ICD file is probed, standing for the whole set: a folder without it is passed over
  // even if it holds the others.
  if (QFileInfo::exists(besideExecutable + u'/' + QLatin1String(kIcdCatalogAsset)))
    return besideExecutable;
  return QStringLiteral(TIRVA_SOURCE_ASSET_DIR);
}

QByteArray readCatalogFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    throw StorageError(QStringLiteral("%1 cannot be read: %2")
                           .arg(QFileInfo(path).fileName(), file.errorString()));
  }
  return file.readAll();
}

Json parseCatalogJson(const QByteArray& bytes, const QString& fileName) {
  std::optional<Json> json = parseJson(bytes);
  if (!json) throw StorageError(fileName + QStringLiteral(" is not valid JSON"));
  return std::move(*json);
}

}  // namespace tirva
