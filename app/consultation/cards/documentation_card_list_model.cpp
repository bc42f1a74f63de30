/*
 * Keeps the rows of the card area in step with the form, the screen state, the session, the
 * language and the categories. Each change signal ends in rebuild, which asks
 * buildDocumentationList for the wanted entries, reuses or creates the card objects and hands the
 * result to applyRows for the smallest row changes it can make. Edits run the other way: a card
 * calls the onChanged callback, which writes to the form and the session. Nothing is listed until
 * loadCategories has delivered a first category list.
 */
#include "app/consultation/cards/documentation_card_list_model.h"

#include "app/consultation/cards/billing_notices.h"
#include "app/consultation/cards/documentation_card_list.h"
#include "app/consultation/cards/flush_edits_signal.h"
#include "app/consultation/screen/conversation_ui_state.h"
#include "app/consultation/screen/record_button.h"
#include "app/core/app_strings.h"
#include "app/core/language_state.h"
#include "app/documentation/category_configurations_state.h"
#include "app/platform/base/errors.h"
#include "app/platform/desktop/reduced_motion.h"
#include "app/recording/form/patient_form_service.h"
#include "app/recording/session/recording_state_notifier.h"

#include <QPointer>

namespace tirva {

DocumentationCardListModel::DocumentationCardListModel(DocumentationCardServices services,
                                                       QObject* parent)
    : QAbstractListModel(parent),
      services_(std::move(services)),
      reducedAnimations_(systemPrefersReducedMotion()) {
  // Set before the first card can exist, because each card is constructed with a reference to this
  // same services_.card and reports its text through the callback.
  services_.card.onChanged = [this](const QString& key, const QString& text) {
    onChanged(key, text);
  };
  connect(&services_.card.form, &PatientFormService::formChanged, this,
          &DocumentationCardListModel::rebuild);
  connect(&services_.ui, &ConversationUiNotifier::changed, this,
          &DocumentationCardListModel::rebuild);
  connect(&services_.session, &RecordingStateNotifier::stateChanged, this,
          &DocumentationCardListModel::rebuild);
  connect(&services_.language, &LanguageState::languageChanged, this,
          &DocumentationCardListModel::rebuild);
  connect(&services_.categories, &CategoryConfigurationsState::changed, this,
          &DocumentationCardListModel::adoptHolderCategories);
  connect(&services_.flushEdits, &FlushEditsSignal::valueChanged, this, [this] {
    // Rows of billing notices hold no card, so their pointer is null and they are skipped.
    for (const Row& row : rows_) {
      if (row.card) row.card->flushPendingEdits();
    }
  });
}

// The cards go first: they work with the services this model holds.
DocumentationCardListModel::~DocumentationCardListModel() {
  // QObject would delete its children only in its base destructor, after services_ is already
  // gone. Cards waiting for deleteLater are still children and go here too.
  qDeleteAll(findChildren<DocumentationCardState*>(Qt::FindDirectChildrenOnly));
}

int DocumentationCardListModel::rowCount(const QModelIndex& parent) const {
  // The list is flat: a valid parent is a row, and rows have no children.
  return parent.isValid() ? 0 : count();
}

QVariant DocumentationCardListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= count()) return {};
  const Row& row = rows_.at(index.row());
  switch (role) {
    case kindRole:
      return row.isCard ? QStringLiteral("card") : QStringLiteral("notices");
    case keyRole:
      return row.key;
    case cardRole:
      // Null for a notices row; there the messages role carries the content.
      return QVariant::fromValue<QObject*>(row.card.data());
    case messagesRole:
      return row.messages;
    default:
      return {};
  }
}

QHash<int, QByteArray> DocumentationCardListModel::roleNames() const {
  return {{kindRole, "kind"}, {keyRole, "key"}, {cardRole, "card"}, {messagesRole, "messages"}};
}

// Static and guarded because the model may be destroyed while the load is awaited. After each
// resumption the guard is tested before any member is touched. A failed load sets only the error
// text, so categories loaded earlier stay listed.
QCoro::Task<> DocumentationCardListModel::loadCategories(Self self) {
  try {
    CategoryList categories = co_await self->services_.categories.value();
    if (!self) co_return;
    self->categories_ = std::move(categories);
    self->loadError_.clear();
  } catch (...) {
    if (!self) co_return;
    self->loadError_ = describeError(std::current_exception());
  }
  self->rebuild();
}

bool DocumentationCardListModel::loading() const {
  // A failed first load counts as finished: the error text is then set, although there are still
  // no categories.
  return !categories_ && loadError_.isEmpty();
}

bool DocumentationCardListModel::showsEmptyState() const {
  return categories_ && rows_.isEmpty() && !services_.ui.isLoading();
}

bool DocumentationCardListModel::listening() const {
  return services_.session.state().state != RecordingState::idle;
}

QString DocumentationCardListModel::emptyMessageKey() const {
  return services_.card.form.form().transcript.isEmpty()
             ? QStringLiteral("conversation.noDataMessage")
             : QStringLiteral("conversation.recordingRunningMessage");
}

void DocumentationCardListModel::setConsentGiven(bool given) {
  if (given == consentGiven_) return;
  consentGiven_ = given;
  rebuild();
}

void DocumentationCardListModel::setShowDurationDocumentation(bool show) {
  if (show == showDurationDocumentation_) return;
  showDurationDocumentation_ = show;
  rebuild();
}

void DocumentationCardListModel::setRegeneratingCategories(const QSet<QString>& keys) {
  if (keys == regenerating_) return;
  regenerating_ = keys;
  rebuild();
}

void DocumentationCardListModel::setReducedAnimations(bool reduced) {
  if (reduced == reducedAnimations_) return;
  reducedAnimations_ = reduced;
  emit stateChanged();
}

DocumentationCardState* DocumentationCardListModel::card(const QString& categoryKey) const {
  for (const Row& row : rows_) {
    if (row.card && row.card->categoryKey() == categoryKey) return row.card;
  }
  return nullptr;
}

QStringList DocumentationCardListModel::cardKeys() const {
  QStringList keys;
  for (const Row& row : rows_) {
    if (row.card) keys.append(row.card->categoryKey());
  }
  return keys;
}

void DocumentationCardListModel::rebuild() {
  if (!categories_) {
    // Without categories there are no rows to build, but values such as loading, loadError and
    // listening may have changed and are still announced.
    emit stateChanged();
    return;
  }
  QHash<QString, const Row*> shown;
  // These pointers lead into rows_, so they hold only until applyRows changes that list; the loop
  // below is their last use.
  for (const Row& row : rows_) shown.insert(row.id, &row);
  QList<Row> next;
  QSet<QString> listed;
  const PatientFormData& form = services_.card.form.form();
  for (const DocumentationListEntry& entry :
       buildDocumentationList(*categories_, form, services_.ui.state().patientType)) {
    Row row;
    row.key = entry.key;
    row.isCard = entry.kind == DocumentationListEntry::Kind::card;
    // The kind keeps a billing card and its notices apart although they share a key. The title is
    // part of the id because a card receives it only at construction: a renamed category gets a
    // new id, hence a new card, and the old one is dropped below.
    row.id = (row.isCard ? QStringLiteral("card\n") + entry.title + u'\n'
                         : QStringLiteral("notices\n")) +
             entry.key;
    if (listed.contains(row.id)) continue;  // a category listed twice gets one card
    listed.insert(row.id);
    if (row.isCard) {
      // Looked up by id, so a card that stays listed keeps its object, with its open editor, and
      // only receives new inputs.
      DocumentationCardState* card = cards_.value(row.id);
      if (card) {
        card->setInputs(cardInputs(entry.key, entry.text));
      } else {
        card = new DocumentationCardState(services_.card, entry.key, entry.title,
                                          cardInputs(entry.key, entry.text), this);
        cards_.insert(row.id, card);
      }
      row.card = card;
    } else {
      row.noticesText = entry.text;
      const Row* before = shown.value(row.id);
      // Parsed once per stored text: a text that is no JSON is logged once, not per change.
      row.messages = before && before->noticesText == entry.text ? before->messages
                                                                 : parseBillingMessages(entry.text);
    }
    next.append(row);
  }
  // The rows change before the unlisted cards are released, so the view lets go of a row while its
  // card still exists.
  applyRows(std::move(next));
  for (auto it = cards_.begin(); it != cards_.end();) {
    if (listed.contains(it.key())) {
      ++it;
      continue;
    }
    it.value()->deleteLater();  // it may be the card whose edit caused this rebuild
    it = cards_.erase(it);
  }
  emit stateChanged();
}

// Changes the shown rows into `next` row by row; only a new order replaces them all.
void DocumentationCardListModel::applyRows(QList<Row> next) {
  QSet<QString> nextIds;
  for (const Row& row : next) nextIds.insert(row.id);
  // Runs from the end so that a removal does not shift the indexes still to be visited.
  for (qsizetype i = rows_.size() - 1; i >= 0; --i) {
    if (nextIds.contains(rows_.at(i).id)) continue;
    beginRemoveRows({}, int(i), int(i));
    rows_.removeAt(i);
    endRemoveRows();
  }
  QSet<QString> keptIds;
  QStringList kept;
  for (const Row& row : rows_) {
    kept.append(row.id);
    keptIds.insert(row.id);
  }
  QStringList wanted;
  for (const Row& row : next) {
    if (keptIds.contains(row.id)) wanted.append(row.id);
  }
  // Compares the surviving rows with the same rows in their new order. Shown A, B, C and wanted A,
  // D, C: B is removed, both lists read A, C, and D is inserted at 1. Wanted C, A instead gives A,
  // C against C, A, and the model is reset.
  if (kept != wanted) {
    beginResetModel();
    rows_ = std::move(next);
    endResetModel();
    return;
  }
  for (qsizetype i = 0; i < next.size(); ++i) {
    // Up to i both lists already agree. As the surviving rows are in the wanted order, a mismatch
    // here can only be a new row, which is inserted at i.
    if (i < rows_.size() && rows_.at(i).id == next.at(i).id) {
      const bool messagesChanged = rows_.at(i).messages != next.at(i).messages;
      rows_[i] = next.at(i);
      // The id fixes kind and key, and an id keeps its card object while listed, so messages are
      // the only role that can differ. Changes to a card's text are announced by the card itself.
      if (messagesChanged) emit dataChanged(index(int(i)), index(int(i)), {messagesRole});
      continue;
    }
    beginInsertRows({}, int(i), int(i));
    rows_.insert(i, next.at(i));
    endInsertRows();
  }
}

void DocumentationCardListModel::adoptHolderCategories() {
  const std::optional<CategoryList>& current = services_.categories.current();
  // Before the first load this does nothing, as loadCategories brings the first list. A holder
  // that is still loading or has an equal list causes no rebuild.
  if (!categories_ || !current || services_.categories.loading() || *current == *categories_)
    return;
  categories_ = *current;
  rebuild();
}

DocumentationCardInputs DocumentationCardListModel::cardInputs(const QString& key,
                                                               const QString& text) const {
  const AppStrings strings = AppStrings::of(&services_.language);
  const PatientFormData& form = services_.card.form.form();
  const RecordingStateData& session = services_.session.state();
  DocumentationCardInputs inputs;
  inputs.text = text;
  if (key == QLatin1String("history")) {
    inputs.showConsent = consentGiven_;
    inputs.consentText = strings.tr(QStringLiteral("conversation.patientConsentText"));
  }
  if (key == QLatin1String("recommendation")) {
    inputs.showDuration = showDurationDocumentation_;
    if (showDurationDocumentation_) {
      inputs.durationText =
          translateWithParams(strings, QStringLiteral("conversation.durationText"),
                              {{QStringLiteral("duration"), formatDuration(session.elapsed)}});
    }
  }
  inputs.isRecategorizing = regenerating_.contains(key);
  // A retry needs a patient, a saved or temporary transcript, an idle session and no re-run of
  // this category under way. The card itself adds the check for a redo by voice.
  inputs.canRetry = !services_.patientId().isEmpty() &&
                    !(form.transcript.isEmpty() && form.temporaryTranscript.isEmpty()) &&
                    session.state == RecordingState::idle && !inputs.isRecategorizing;
  const std::optional<QString>& gender = services_.ui.state().patientGender;
  // A missing gender and a text that patientGenderFromText cannot place both leave the input
  // without a value.
  inputs.gender = gender ? patientGenderFromText(*gender) : std::nullopt;
  inputs.privatePatient = services_.ui.state().patientType == PatientType::privat;
  return inputs;
}

void DocumentationCardListModel::onChanged(const QString& key, const QString& text) {
  // Tested first, so a dropped edit reaches neither the form nor the session. What a card reports
  // from a filled gap or a cleared field also comes through here and counts as doctorTyping.
  if (!services_.actsOnSession()) return;
  services_.card.form.updateField(key, text, FieldUpdateSource::doctorTyping);
  services_.session.sendTemplateFieldUpdated(key, text);
}

}  // namespace tirva
