#pragma once

#include <QMap>
#include <QString>

namespace tirva {

class LanguageState;

// The user-facing texts in one language. Cheap to copy; all texts come from the shared table.
class AppStrings {
public:
  explicit AppStrings(QString language = QStringLiteral("de")) : language_(std::move(language)) {}

  // The strings of the current language of `state`; German when there is no state.
  static AppStrings of(const LanguageState* state);

  const QString& language() const { return language_; }

  // The text of `key` in this language, else the German text, else the key itself.
  QString tr(const QString& key) const;

  static bool hasKey(const QString& key);

private:
  QString language_;
};

// Replaces every "{name}" in `text` whose name is in `parameters`, in one pass: a value that
// itself contains "{...}" is never substituted again. Unknown placeholders stay as they are.
QString fillParameters(const QString& text, const QMap<QString, QString>& parameters);

QString translateWithParams(const AppStrings& strings, const QString& key,
                            const QMap<QString, QString>& parameters);

}  // namespace tirva
