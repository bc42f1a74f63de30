/*
 * Declares the state behind the profile page as properties and invokable methods for QML. Every
 * changeable property shares the one changed() signal, so a single emit makes QML read them all
 * again, including derived ones such as canSave. The three object properties are constant because
 * the objects behind them stay the same for the life of the page; their content reports its own
 * changes.
 */
#pragma once

#include "app/documentation/output_mode.h"
#include "app/ui/screen_state.h"

#include <QString>
#include <QStringList>

#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class DocumentationServices;
class FindingsTemplatesSection;
class MessageBarState;

// The profile page ("/profile"): the user's name and specialty with their save, the writing
// style of new documentation, and the findings-templates card.
class FindingsCategoriesScreenState : public ScreenState {
  Q_OBJECT
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
  Q_PROPERTY(bool isSaving READ isSaving NOTIFY changed)
  Q_PROPERTY(bool hasNameChanges READ hasNameChanges NOTIFY changed)
  Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY changed)
  Q_PROPERTY(
      QString selectedSpecialty READ selectedSpecialty WRITE setSelectedSpecialty NOTIFY changed)
  // The specialty keys the drop-down offers, a stored unknown one last.
  Q_PROPERTY(QStringList specialties READ specialties NOTIFY changed)
  Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
  Q_PROPERTY(QObject* outputMode READ outputModeObject CONSTANT)
  Q_PROPERTY(QObject* findings READ findingsObject CONSTANT)
  Q_PROPERTY(QObject* messageBar READ messageBarObject CONSTANT)

public:
  // These keys are written to the profile's specialty column as they stand, so renaming one would
  // no longer match profiles already stored.
  static inline const QStringList kSpecialties{QStringLiteral("augenheilkunde"),
                                               QStringLiteral("gyn_praxis"),
                                               QStringLiteral("hno"),
                                               QStringLiteral("hno_praxis"),
                                               QStringLiteral("neurochirurgie"),
                                               QStringLiteral("osteopathie")};
  static constexpr int kStyleErrorDurationMs = 4000;

  explicit FindingsCategoriesScreenState(DocumentationServices& services);
  ~FindingsCategoriesScreenState() override;

  bool isLoading() const { return isLoading_; }
  bool isSaving() const { return isSaving_; }
  bool hasNameChanges() const { return hasNameChanges_; }
  const QString& username() const { return username_; }
  void setUsername(const QString& text);
  // QML gets an empty text while nothing is selected; internally none and empty stay different,
  // which matters to specialtyChanged().
  QString selectedSpecialty() const { return selectedSpecialty_.value_or(QString()); }
  void setSelectedSpecialty(const QString& specialty);
  QStringList specialties() const;
  bool canSave() const;

  // Also callable from QML after a failure. A successful run replaces whatever is in the name
  // field and the selection with the stored values, so unsaved input is lost.
  Q_INVOKABLE void loadUserData();
  Q_INVOKABLE void saveUserInfo();
  Q_INVOKABLE void loadOutputModeIfNeeded();
  // `section` is "anamnese" or "empfehlung"; ignored while a style is being stored.
  Q_INVOKABLE void chooseStyle(const QString& section, const QString& style);

signals:
  void changed();

private:
  QObject* outputModeObject() const;
  QObject* findingsObject() const;
  QObject* messageBarObject() const;
  bool specialtyChanged() const;
  using Self = StateGuard<FindingsCategoriesScreenState>;
  // Static with the guard as a parameter: the coroutine frame then keeps no plain this pointer,
  // and each use of the page after an await has to go through a guard that can be tested.
  static QCoro::Task<> runLoadUserData(Self self, QString userId);
  static QCoro::Task<> runSaveUserInfo(Self self, QString userId, bool nameChanged,
                                       bool specialtyChanged);
  static QCoro::Task<> runChooseStyle(Self self, OutputModeSection section, QString style);

  DocumentationServices& services_;
  // Both objects are created in the constructor with this page as their parent, so Qt deletes them
  // with it.
  FindingsTemplatesSection* findings_;
  MessageBarState* messageBar_;
  // Starts true because the constructor begins the first load.
  bool isLoading_ = true;
  bool isSaving_ = false;
  bool hasNameChanges_ = false;
  std::optional<QString> userId_;
  // The name as last read from or written to the profile; setUsername() measures changes against
  // it.
  std::optional<QString> storedUsername_;
  std::optional<QString> selectedSpecialty_;
  // What the profile holds, with the default key standing in for null; the selection is compared
  // with it to decide whether to save.
  std::optional<QString> storedSpecialty_;
  QString username_;
};

}  // namespace tirva
