/*
 * Checks that a file transfer configuration counts as valid for export only with a listed encoding
 * and its three folders set.
 */
#include "app/config/file_transfer_configuration.h"

#include <gtest/gtest.h>

using namespace tirva;

namespace {

TEST(FileTransferValidityTest, AnExportNeedsAKnownEncodingAndAllThreeFolders) {
  FileTransferConfiguration config;
  config.importFolder = QStringLiteral("/practice/in");
  config.exportFolder = QStringLiteral("/practice/out");
  config.archiveFolder = QStringLiteral("/practice/archive");
  EXPECT_TRUE(config.isValidForExport());
  for (const QString& encoding : FileTransferConfiguration::encodings()) {
    config.encoding = encoding;
    EXPECT_TRUE(config.isValidForExport()) << encoding.toStdString();
  }
  // Clears one member on a copy, so each check lacks exactly one value while the rest stays valid.
  const auto without = [&](QString FileTransferConfiguration::*member) {
    FileTransferConfiguration changed = config;
    changed.*member = QString();
    return changed.isValidForExport();
  };
  EXPECT_FALSE(without(&FileTransferConfiguration::importFolder));
  EXPECT_FALSE(without(&FileTransferConfiguration::exportFolder));
  EXPECT_FALSE(without(&FileTransferConfiguration::archiveFolder));
  EXPECT_FALSE(without(&FileTransferConfiguration::encoding));
  // Not empty, yet refused: the encoding must be one of encodings().
  config.encoding = QStringLiteral("iso-8859-15");
  EXPECT_FALSE(config.isValidForExport());
}

}  // namespace
