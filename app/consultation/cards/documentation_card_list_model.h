#pragma once

#include "app/consultation/cards/documentation_card_state.h"
#include "app/documentation/category_configuration_service.h"
#include "app/ui/screen_state.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class CategoryConfigurationsState;
class ConversationUiNotifier;
class FlushEditsSignal;
class LanguageState;
class RecordingStateNotifier;

// What the card list of one consultation screen watches and writes.
struct DocumentationCardServices {
  DocumentationCardContext card;
  RecordingStateNotifier& session;
  CategoryConfigurationsState& categories;
  ConversationUiNotifier& ui;
  FlushEditsSignal& flushEdits;
  const LanguageState& language;
  // The screen's patient id ("" while it has none).
  std::function<QString()> patientId;
  // Whether the screen acts on the session: the edits (and flushed edits) of a screen that went,
  // is covered or whose patient the form no longer holds are dropped.
  std::function<bool()> actsOnSession;
};

// The card area of the consultation screen: one row per documentation card and per box of
// billing notices, rebuilt from the categories, the form, the screen's state and the session
// whenever one of them changes. A card keeps its state while its category stays listed, and
// rows are inserted and removed one by one, so an open editor survives every rebuild.
class DocumentationCardListModel : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
  Q_PROPERTY(QString loadError READ loadError NOTIFY stateChanged)
  Q_PROPERTY(int count READ count NOTIFY stateChanged)
  Q_PROPERTY(bool showsEmptyState READ showsEmptyState NOTIFY stateChanged)
  Q_PROPERTY(bool listening READ listening NOTIFY stateChanged)
  Q_PROPERTY(QString emptyMessageKey READ emptyMessageKey NOTIFY stateChanged)
  Q_PROPERTY(
      bool reducedAnimations READ reducedAnimations WRITE setReducedAnimations NOTIFY stateChanged)

public:
  enum Role { kindRole = Qt::UserRole + 1, keyRole, cardRole, messagesRole };

  DocumentationCardListModel(DocumentationCardServices services, QObject* parent = nullptr);
  ~DocumentationCardListModel() override;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  // Loads the user's categories (shared with every reader of the holder), then shows them.
  using Self = StateGuard<DocumentationCardListModel>;
  static QCoro::Task<> loadCategories(Self self);

  bool loading() const;
  const QString& loadError() const { return loadError_; }
  int count() const { return static_cast<int>(rows_.size()); }
  // No card at all once the categories and the patient are loaded.
  bool showsEmptyState() const;
  // The empty state while a recording runs.
  bool listening() const;
  QString emptyMessageKey() const;
  bool consentGiven() const { return consentGiven_; }
  void setConsentGiven(bool given);
  void setShowDurationDocumentation(bool show);
  // The categories whose re-run is under way.
  void setRegeneratingCategories(const QSet<QString>& keys);
  bool reducedAnimations() const { return reducedAnimations_; }
  void setReducedAnimations(bool reduced);

  // The card of a category, or none while it is not listed.
  DocumentationCardState* card(const QString& categoryKey) const;
  // The listed cards' keys, in order.
  QStringList cardKeys() const;

signals:
  void stateChanged();

private:
  struct Row {
    QString id;
    QString key;
    bool isCard = true;
    QPointer<DocumentationCardState> card;
    QString noticesText;
    QStringList messages;
  };

  void rebuild();
  void applyRows(QList<Row> next);
  void adoptHolderCategories();
  DocumentationCardInputs cardInputs(const QString& key, const QString& text) const;
  void onChanged(const QString& key, const QString& text);

  DocumentationCardServices services_;
  std::optional<CategoryList> categories_;
  QString loadError_;
  QList<Row> rows_;
  QHash<QString, DocumentationCardState*> cards_;  // by row id; owned as children
  QSet<QString> regenerating_;
  bool consentGiven_ = false;
  bool showDurationDocumentation_ = false;
  bool reducedAnimations_;
};

}  // namespace tirva
