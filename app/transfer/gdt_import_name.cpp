/*
 * Decides by its name alone whether a file is one to import, and gives the reason as a text for
 * either answer.
 */
#include "app/transfer/gdt_import_name.h"

namespace tirva {

GdtImportNameMatch matchGdtImportName(const QString& fileName, const QString& prefix,
                                      const QString& extension) {
  // Only the comparison ignores case; the messages show the name as it is.
  const QString name = fileName.toLower();
  if (!name.startsWith(prefix.toLower()))
    return {false, QStringLiteral("Ignoring file (prefix mismatch): expected \"%1\", got \"%2\"")
                       .arg(prefix, fileName)};
  if (!extension.isEmpty()) {
    if (!name.endsWith(extension.toLower()))
      return {false,
              QStringLiteral("Ignoring file (extension mismatch): expected \"%1\", file is \"%2\"")
                  .arg(extension, fileName)};
    return {true, QStringLiteral("File matches (extension \"%1\")").arg(extension)};
  }
  // Dots within the prefix do not count. With the prefix "gdt_", "gdt_1" matches, while
  // "gdt_1.GDT" leaves "1.GDT" and is ignored.
  const QString rest = fileName.mid(prefix.size());
  if (rest.contains(QLatin1Char('.')))
    return {false, QStringLiteral("Ignoring file (has extension \"%1\", but none expected): %2")
                       .arg(rest, fileName)};
  return {true, QStringLiteral("File matches (no extension expected, no extension found)")};
}

}  // namespace tirva
