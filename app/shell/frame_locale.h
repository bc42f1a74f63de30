#pragma once

#include <QLocale>
#include <QObject>
#include <QString>
#include <QTranslator>

namespace tirva {

class LanguageState;

// The frame's language for a language of the language state: the frame supports German and
// French; any other language (English) gets German, the first supported one.
QString frameLanguageFor(const QString& language);

// The locale of the application frame, following the language state: the process's default
// locale (number and date formats) and the toolkit's own translated texts. The window binds
// its locale to `locale`.
class FrameLocale : public QObject {
  Q_OBJECT
  Q_PROPERTY(QLocale locale READ locale NOTIFY localeChanged)

public:
  explicit FrameLocale(const LanguageState& language, QObject* parent = nullptr);
  ~FrameLocale() override;

  QLocale locale() const { return QLocale(code_); }

signals:
  void localeChanged();

private:
  void apply();

  const LanguageState& language_;
  QString code_;
  QTranslator toolkitTexts_;
};

}  // namespace tirva
