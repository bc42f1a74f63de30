#pragma once

#include "app/core/value_record.h"

#include <QObject>
#include <QString>

#include <optional>

namespace tirva {

// The patient's insurance: statutory (the default) or private.
enum class PatientType { gkv, privat };
// Which text the sidebar shows: the live transcript as spoken, or its German translation.
enum class TranscriptView { original, german };

// "PatientType.gkv", "TranscriptView.original" and so on.
QString patientTypeText(PatientType type);
QString transcriptViewText(TranscriptView view);
// The type of an insurance text read from the practice system: exactly "Privat" is private.
PatientType patientTypeFromInsurance(const QString& insurance);

// What the consultation screen's header, sidebar and insurance switch show. Immutable: every
// change makes a copy.
struct ConversationUiState {
  static constexpr double kMinPanelWidth = 250.0;
  static constexpr double kMaxPanelWidth = 700.0;

  bool isLoading = true;
  double panelWidth = 450.0;
  bool sidebarCollapsed = true;
  QString patientName;
  QString nameError;
  PatientType patientType = PatientType::gkv;
  std::optional<QString> patientGender;  // "m" or "f" once known
  bool useTestAudio = false;
  bool translationArmed = false;
  TranscriptView transcriptView = TranscriptView::original;

  // An omitted change keeps the field; for the gender a given none clears it.
  struct Changes {
    std::optional<bool> isLoading = {};
    std::optional<double> panelWidth = {};
    std::optional<bool> sidebarCollapsed = {};
    std::optional<QString> patientName = {};
    std::optional<QString> nameError = {};
    std::optional<PatientType> patientType = {};
    std::optional<std::optional<QString>> patientGender = {};
    std::optional<bool> useTestAudio = {};
    std::optional<bool> translationArmed = {};
    std::optional<TranscriptView> transcriptView = {};
  };
  ConversationUiState copyWith(const Changes& changes) const;

  auto fields() const {
    return std::tuple(field(u"isLoading", isLoading), field(u"panelWidth", panelWidth),
                      field(u"sidebarCollapsed", sidebarCollapsed),
                      field(u"patientName", patientName,
                            [](const QString& name) {
                              return name.isEmpty() ? QString() : QStringLiteral("[redacted]");
                            }),
                      field(u"nameError", nameError),
                      field(u"patientType", patientType, patientTypeText),
                      field(u"patientGender", patientGender), field(u"useTestAudio", useTestAudio),
                      field(u"translationArmed", translationArmed),
                      field(u"transcriptView", transcriptView, transcriptViewText));
  }
  friend size_t qHash(const ConversationUiState& record, size_t seed = 0) {
    return recordHash(record, seed);
  }
  QString toString() const { return recordText(u"ConversationUiState", *this); }
  bool operator==(const ConversationUiState&) const = default;
};

// Holds the ConversationUiState of one consultation screen; every operation replaces the
// state with a copy and tells its listeners, unless nothing changed.
class ConversationUiNotifier : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
  Q_PROPERTY(double panelWidth READ panelWidth NOTIFY changed)
  Q_PROPERTY(bool sidebarCollapsed READ sidebarCollapsed NOTIFY changed)
  Q_PROPERTY(QString patientName READ patientName NOTIFY changed)
  Q_PROPERTY(QString nameError READ nameError NOTIFY changed)
  Q_PROPERTY(bool isPrivate READ isPrivate NOTIFY changed)
  Q_PROPERTY(QString patientGender READ patientGenderText NOTIFY changed)
  Q_PROPERTY(bool useTestAudio READ useTestAudio NOTIFY changed)
  Q_PROPERTY(bool translationArmed READ translationArmed NOTIFY changed)
  Q_PROPERTY(bool showsTranslation READ showsTranslation NOTIFY changed)

public:
  using QObject::QObject;

  const ConversationUiState& state() const { return state_; }
  bool isLoading() const { return state_.isLoading; }
  double panelWidth() const { return state_.panelWidth; }
  bool sidebarCollapsed() const { return state_.sidebarCollapsed; }
  const QString& patientName() const { return state_.patientName; }
  const QString& nameError() const { return state_.nameError; }
  bool isPrivate() const { return state_.patientType == PatientType::privat; }
  // "" while the gender is not known.
  QString patientGenderText() const { return state_.patientGender.value_or(QString()); }
  bool useTestAudio() const { return state_.useTestAudio; }
  bool translationArmed() const { return state_.translationArmed; }
  bool showsTranslation() const { return state_.transcriptView == TranscriptView::german; }

  void setLoading(bool loading);
  void setPatientName(const QString& name);
  void setNameError(const QString& error);
  void clearNameError() { setNameError(QString()); }
  void setPatientType(PatientType type);
  void setPatientGender(const std::optional<QString>& gender);
  void setUseTestAudio(bool use);
  void setTranscriptView(TranscriptView view);
  // Expands a collapsed sidebar; an expanded one stays.
  void expandSidebar();
  Q_INVOKABLE void toggleSidebar();
  // Kept between kMinPanelWidth and kMaxPanelWidth.
  Q_INVOKABLE void setPanelWidth(double width);
  Q_INVOKABLE void toggleTranslationArmed();
  // A new patient: gender unknown, translation not armed, the original transcript shown.
  void resetPatientView();

signals:
  void changed();

private:
  void apply(const ConversationUiState::Changes& changes);

  ConversationUiState state_;
};

}  // namespace tirva
