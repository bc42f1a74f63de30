#pragma once

#include "app/platform/base/json.h"

#include <QByteArray>
#include <QString>

namespace tirva {

// The installation's catalogue files, relative to its asset folder.
inline constexpr char kIcdCatalogAsset[] = "data/icd10gm_2026_hno.json";
inline constexpr char kEbmRulesAsset[] = "data/ebm_hno_rules.json";
inline constexpr char kGoaeRulesAsset[] = "data/goae_hno_rules.json";

// The "assets" folder beside the executable when it holds the catalogues, else the source
// tree's (development runs and tests).
QString catalogAssetFolder();

// The whole file. Throws StorageError naming the file (never its content) when it cannot be
// read.
QByteArray readCatalogFile(const QString& path);

// The file's JSON. Throws StorageError naming the file when it is not JSON; the parser's own
// message is left out because it quotes the text.
Json parseCatalogJson(const QByteArray& bytes, const QString& fileName);

}  // namespace tirva
