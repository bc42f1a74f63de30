#pragma once

#include "app/core/value_record.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <optional>

namespace tirva {

// The live translation of the conversation: final and partial text, its language, and whether
// the translation provider is unavailable.
struct TranslationState {
  bool active = false;
  QString finalText;
  QString partialText;
  std::optional<QString> language;
  bool unavailable = false;

  auto fields() const {
    return std::tuple(field(u"active", active), field(u"finalText", finalText),
                      field(u"partialText", partialText), field(u"language", language),
                      field(u"unavailable", unavailable));
  }
  friend size_t qHash(const TranslationState& record, size_t seed = 0) {
    return recordHash(record, seed);
  }
  QString toString() const { return recordText(u"TranslationState", *this); }
  bool operator==(const TranslationState&) const = default;
};

// The observable translation; publishes nothing when a new value equals the current one.
class TranslationNotifier : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool active READ active NOTIFY stateChanged)
  Q_PROPERTY(QString finalText READ finalText NOTIFY stateChanged)
  Q_PROPERTY(QString partialText READ partialText NOTIFY stateChanged)
  Q_PROPERTY(QString language READ language NOTIFY stateChanged)
  Q_PROPERTY(bool unavailable READ unavailable NOTIFY stateChanged)

public:
  using QObject::QObject;

  const TranslationState& state() const { return state_; }
  bool active() const { return state_.active; }
  QString finalText() const { return state_.finalText; }
  QString partialText() const { return state_.partialText; }
  QString language() const { return state_.language.value_or(QString()); }
  bool unavailable() const { return state_.unavailable; }

  void startSession();
  void reset();
  // Both texts replace the old ones (empty texts too); a missing language keeps the old one.
  void update(const QString& finalText, std::optional<QString> language,
              const QString& partialText);
  void setUnavailable(bool unavailable);

signals:
  void stateChanged();

private:
  void replace(const TranslationState& next);

  TranslationState state_;
};

}  // namespace tirva
