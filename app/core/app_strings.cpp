/*
 * Looks up user texts by key in a shared sorted table and fills in their placeholders. tr finds
 * the row through rowOf and picks the column with textIn; translateWithParams then passes the text
 * through fillParameters. An AppStrings holds its own copy of the language code, so one made by of
 * does not follow later language changes.
 */
#include "app/core/app_strings.h"

#include "app/core/language_state.h"
#include "app/core/translation_table.h"

#include <QStringView>

#include <algorithm>

namespace tirva {

const TranslationRow* findTranslationRow(const char16_t* key, std::size_t length) {
  const QStringView wanted(key, static_cast<qsizetype>(length));
  const TranslationRow* end = kTranslationRows + kTranslationRowCount;
  // The binary search needs the rows sorted by key in QStringView's order; a row out of place
  // could be missed. It yields the first key not below the wanted one, so equality still has to be
  // checked.
  const TranslationRow* row = std::lower_bound(
      kTranslationRows, end, wanted,
      [](const TranslationRow& r, QStringView k) { return QStringView(r.key) < k; });
  return row != end && QStringView(row->key) == wanted ? row : nullptr;
}

namespace {

const TranslationRow* rowOf(const QString& key) {
  return findTranslationRow(reinterpret_cast<const char16_t*>(key.utf16()),
                            static_cast<std::size_t>(key.size()));
}

const char16_t* textIn(const TranslationRow& row, const QString& language) {
  if (language == QLatin1String("de")) return row.de;
  if (language == QLatin1String("fr")) return row.fr;
  if (language == QLatin1String("en")) return row.en;
  return nullptr;
}

}  // namespace

AppStrings AppStrings::of(const LanguageState* state) {
  return state ? AppStrings(state->language()) : AppStrings();
}

QString AppStrings::tr(const QString& key) const {
  const TranslationRow* row = rowOf(key);
  if (!row) return key;
  // A null cell or an unknown language code leads on to the German column; an empty but non-null
  // text is returned as it is.
  if (const char16_t* text = textIn(*row, language_)) return QString::fromUtf16(text);
  if (row->de) return QString::fromUtf16(row->de);
  return key;
}

bool AppStrings::hasKey(const QString& key) {
  return rowOf(key) != nullptr;
}

QString fillParameters(const QString& text, const QMap<QString, QString>& parameters) {
  QString result;
  result.reserve(text.size());
  qsizetype position = 0;
  while (position < text.size()) {
    const qsizetype open = text.indexOf(u'{', position);
    const qsizetype close = open < 0 ? -1 : text.indexOf(u'}', open + 1);
    if (open < 0 || close < 0) break;
    const QString name = text.mid(open + 1, close - open - 1);
    const auto value = parameters.constFind(name);
    // With name = Ada, "{x{name}}" first yields the unknown name "x{name"; its "{" is kept, the
    // next search finds "{name}", and the result is "{xAda}".
    if (value == parameters.constEnd()) {
      // Not ours: keep the "{" and look for the next placeholder right after it.
      result += text.mid(position, open + 1 - position);
      position = open + 1;
      continue;
    }
    result += text.mid(position, open - position);
    result += *value;
    position = close + 1;
  }
  result += text.mid(position);
  return result;
}

QString translateWithParams(const AppStrings& strings, const QString& key,
                            const QMap<QString, QString>& parameters) {
  return fillParameters(strings.tr(key), parameters);
}

}  // namespace tirva
