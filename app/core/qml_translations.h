#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QTranslator>
#include <QVariantMap>

namespace tirva {

class LanguageState;

// Serves the translation table to QML's qsTr("key") and re-evaluates every such binding when
// the language changes, so visible texts switch without rebuilding a window.
class QmlTranslations : public QTranslator {
  Q_OBJECT
public:
  QmlTranslations(QQmlEngine& engine, const LanguageState& languageState);
  ~QmlTranslations() override;

  QString translate(const char* context, const char* sourceText, const char* disambiguation,
                    int n) const override;
  bool isEmpty() const override { return false; }

private:
  const LanguageState& languageState_;
};

// QML helpers for translated texts: I18n.withParams(qsTr("key"), {name: value}).
class I18n : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
public:
  using QObject::QObject;
  Q_INVOKABLE QString withParams(const QString& text, const QVariantMap& parameters) const;
};

}  // namespace tirva
