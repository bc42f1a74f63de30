/*
 * Lets the user tick mapped topics, find a patient by name and write a test text to that patient's
 * casefile. The constructor starts a load that ticks every mapped category; search and send then
 * run as coroutines that reload the stored section first and report through toasts, `lastError_`
 * and `changed()`. Sending takes two steps: `requestSend` checks the inputs and emits the
 * question, `confirmSend` starts the write, which checks them again. The coroutines hold a `Self`
 * guard and test it after a wait before they touch the state, because the card may be gone by
 * then.
 */
#include "app/integrations/duria_test_send_state.h"

#include "app/config/api_integration_configuration.h"
#include "app/connectors/rest/duria_client.h"
#include "app/connectors/rest/duria_lookups.h"
#include "app/connectors/shared/json_member_text.h"
#include "app/integrations/api_integration_services.h"
#include "app/integrations/duria_mapping.h"
#include "app/platform/base/errors.h"
#include "app/recording/form/patient_form_data.h"
#include "app/ui/toast_sink.h"

#include <QPointer>
#include <QVariantMap>

namespace tirva {

namespace {

constexpr int kShortMs = 2000;
constexpr int kErrorMs = 3000;
constexpr int kResultMs = 4000;
constexpr int kMappingMs = 5000;
constexpr int kFailureMs = 6000;

// A member of the hit itself, else of its nested "patient" object.
QString hitText(const Json& object, const char* key) {
  // Trimmed before the test, so a member holding only spaces counts as missing and the nested
  // patient is tried.
  const QString own = jsonMemberText(object, key).trimmed();
  // A hit that is no object has no nested patient to look in, so its own text is final even when
  // empty.
  if (!own.isEmpty() || !object.is_object()) return own;
  const auto nested = object.find("patient");
  return nested != object.end() && nested->is_object() ? jsonMemberText(*nested, key).trimmed()
                                                       : QString();
}

// Mapped custom categories get the text too: real sends write them.
PatientFormData mockForm(const QStringList& keys, const QString& text) {
  PatientFormData form;
  // `withField` answers the changed form, so it has to be assigned back on each pass. The key
  // errorMessage is passed over even when it is mapped and ticked.
  for (const QString& key : keys)
    if (key != QLatin1String("errorMessage")) form = form.withField(key, text);
  return form;
}

}  // namespace

DuriaTestSendState::DuriaTestSendState(const ApiIntegrationDependencies& deps, QObject* parent)
    : ScreenState(deps.navigator, deps.languageState),
      deps_(deps),
      sender_(deps.secureStore, deps.clock) {
  setParent(parent);
  // The guard is a parameter and not a capture: parameters live in the coroutine's frame, while
  // captures would die with this temporary lambda at the first suspension.
  [](Self self) -> QCoro::Task<> {
    const DuriaConfiguration section = co_await loadSection(self);
    if (!self) co_return;
    // Every mapped category starts ticked; the user unticks what should not be sent.
    for (const auto& [key, topic] : mappedDuriaCategories(section.categoryTopicMap))
      self->ticked_.insert(key);
    self->loading_ = false;
    emit self->changed();
  }(this);
}

void DuriaTestSendState::toast(const QString& kind, const QString& text, int durationMs) const {
  deps_.toasts.showToast(kind, text, durationMs);
}

QString DuriaTestSendState::recordError(Self self, std::exception_ptr error) {
  // Worked out before the guard is tested, so the caller gets the text even when the card is gone.
  const QString text = describeError(error);
  if (self) {
    self->lastError_ = text;
    emit self->changed();
  }
  return text;
}

QCoro::Task<DuriaConfiguration> DuriaTestSendState::loadSection(Self self) {
  const std::optional<ApiIntegrationConfiguration> config =
      co_await ApiIntegrationConfiguration::load(self->deps_.preferences);
  // A missing configuration and a missing REST section both read as the default section, so
  // callers need no case of their own for them.
  const DuriaConfiguration section =
      config && config->duria ? *config->duria : DuriaConfiguration{};
  // `settings_` feeds the topic rows and `sendableKeys`, and is refreshed only while the card
  // exists. The section is returned either way, so a caller must test its own guard after this
  // wait.
  if (self) {
    self->settings_ = section;
    emit self->changed();
  }
  co_return section;
}

QVariantList DuriaTestSendState::topicRows() const {
  QVariantList rows;
  for (const auto& [key, topic] : mappedDuriaCategories(settings_.categoryTopicMap))
    rows.append(QVariantMap{{QStringLiteral("key"), key},
                            {QStringLiteral("label"), key + QStringLiteral("  \u2192  ") + topic},
                            {QStringLiteral("checked"), ticked_.contains(key)}});
  return rows;
}

bool DuriaTestSendState::allTicked() const {
  return ticked_.size() >= mappedDuriaCategories(settings_.categoryTopicMap).size();
}

void DuriaTestSendState::toggleTopic(const QString& key, bool checked) {
  if (checked)
    ticked_.insert(key);
  else
    ticked_.remove(key);
  emit changed();
}

void DuriaTestSendState::toggleAll() {
  // Must be read before the clear, because `allTicked` looks at `ticked_`. With three mapped
  // categories and two ticked, 2 >= 3 is false, so all three get ticked; the next call finds 3 >=
  // 3 and leaves the set empty.
  const bool clear = allTicked();
  ticked_.clear();
  if (!clear)
    for (const auto& [key, topic] : mappedDuriaCategories(settings_.categoryTopicMap))
      ticked_.insert(key);
  emit changed();
}

QVariantList DuriaTestSendState::hits() const {
  QVariantList rows;
  for (const Hit& hit : hits_) {
    QStringList names;
    // Empty parts are left out, so no stray comma appears: "Muster" and "Eva" give "Muster, Eva",
    // "Muster" alone stays "Muster", and two empty names give "(unnamed)".
    for (const QString& name : {hit.lastName, hit.firstName})
      if (!name.isEmpty()) names.append(name);
    rows.append(
        QVariantMap{{QStringLiteral("name"), names.isEmpty() ? QStringLiteral("(unnamed)")
                                                             : names.join(QStringLiteral(", "))},
                    {QStringLiteral("subtitle"),
                     QStringLiteral("DOB ") +
                         (hit.birthDate.isEmpty() ? QStringLiteral("\u2014") : hit.birthDate) +
                         QStringLiteral(" \u00b7 patient_id ") + hit.patientId},
                    {QStringLiteral("patientId"), hit.patientId}});
  }
  return rows;
}

void DuriaTestSendState::search() {
  // The coroutine sets `searching_` before its first wait, so a second press during a running
  // search does nothing.
  if (!searching_) searchPatients(this);
}

QCoro::Task<> DuriaTestSendState::searchPatients(Self self) {
  // Taken from the guard before any wait, since the client below is built from it even if the card
  // has gone meanwhile. The dependencies must therefore outlive a running search.
  const ApiIntegrationDependencies& deps = self->deps_;
  QMap<QString, QString> query;
  if (!self->lastName_.trimmed().isEmpty())
    query.insert(QStringLiteral("last_name"), self->lastName_.trimmed());
  if (!self->firstName_.trimmed().isEmpty())
    query.insert(QStringLiteral("first_name"), self->firstName_.trimmed());
  // Refuses a search without any name. It returns before `searching_` is set and the hits are
  // cleared, so the earlier hits stay on show and no flag needs a reset.
  if (query.isEmpty()) {
    self->toast(QStringLiteral("error"),
                QStringLiteral("Enter a last and/or first name to search."), kErrorMs);
    co_return;
  }
  self->searching_ = true;
  // Cleared before the request, so a failed search does not leave the previous patients on offer.
  self->hits_.clear();
  emit self->changed();
  try {
    // The client is built from the section as stored now, not from the copy read when the card
    // opened.
    const DuriaConfiguration section = co_await loadSection(self);
    DuriaClient client(DuriaClientSettings::of(section), deps.secureStore, deps.clock);
    const QList<Json> found = co_await tirva::searchPatients(client, query);
    if (self) {
      for (const Json& object : found)
        self->hits_.append({hitText(object, "patient_id"), hitText(object, "first_name"),
                            hitText(object, "last_name"), hitText(object, "birth_date")});
      self->lastError_.clear();
      self->toast(QStringLiteral("info"),
                  QStringLiteral("Found %1 patient(s).").arg(self->hits_.size()), kShortMs);
    }
  } catch (...) {
    const QString text = recordError(self, std::current_exception());
    if (self)
      self->toast(QStringLiteral("error"), QStringLiteral("Patient search failed: ") + text,
                  kFailureMs);
  }
  // Success and failure both arrive here. Without the reset below, `search` would refuse every
  // later call.
  if (!self) co_return;
  self->searching_ = false;
  emit self->changed();
}

std::optional<QStringList> DuriaTestSendState::sendableKeys() {
  const auto mapped = mappedDuriaCategories(settings_.categoryTopicMap);
  // Having no mapping at all and having nothing ticked get separate messages, since the user must
  // act in different places. A list that is returned is never empty.
  if (mapped.isEmpty()) {
    toast(QStringLiteral("error"),
          QStringLiteral("No category is mapped to a topic. Configure the mapping above (and "
                         "\"Fetch Topics\") first."),
          kMappingMs);
    return std::nullopt;
  }
  // Walks the mapping rather than `ticked_`, so the order is that of the mapping and a tick whose
  // category is no longer mapped is left out.
  QStringList keys;
  for (const auto& [key, topic] : mapped)
    if (ticked_.contains(key)) keys.append(key);
  if (keys.isEmpty()) {
    toast(QStringLiteral("error"), QStringLiteral("Check off at least one topic to send."),
          kErrorMs);
    return std::nullopt;
  }
  return keys;
}

void DuriaTestSendState::requestSend() {
  if (sending_) return;
  if (patientId_.trimmed().isEmpty()) {
    toast(QStringLiteral("error"), QStringLiteral("Enter (or search + select) a patient_id first."),
          kErrorMs);
    return;
  }
  if (text_.trimmed().isEmpty()) {
    toast(QStringLiteral("error"), QStringLiteral("Enter some test text to send."), kErrorMs);
    return;
  }
  // `sendableKeys` has already shown its own toast when it answers nothing, so returning is
  // enough.
  const std::optional<QStringList> keys = sendableKeys();
  if (!keys) return;
  QStringList topics;
  for (const QString& key : *keys) topics.append(settings_.categoryTopicMap.value(key).trimmed());
  // Both values go into one `arg` call, which replaces the markers in a single pass; a "%2" inside
  // the patient id would not be taken for the topic marker.
  emit confirmRequested(QStringLiteral("This writes real casefile entries for patient %1 into "
                                       "the topics %2. Send now?")
                            .arg(patientId_.trimmed(), topics.join(QStringLiteral(", "))));
}

void DuriaTestSendState::confirmSend() {
  if (!sending_) testSend(this);
}

QCoro::Task<> DuriaTestSendState::testSend(Self self) {
  // The card may be renewed or closed while the entries are written: the send is its own.
  DuriaCasefileSender sender = self->sender_;
  // Copied before the first wait, so typing in the fields while the section loads does not change
  // the patient or the text of this send.
  const QString patientId = self->patientId_.trimmed();
  const QString text = self->text_.trimmed();
  if (patientId.isEmpty() || text.isEmpty()) co_return;
  // Must come before `sendableKeys`, which reads the `settings_` refreshed here. A category
  // unmapped since the question was asked thus drops out of the send.
  const DuriaConfiguration section = co_await loadSection(self);
  if (!self) co_return;
  const std::optional<QStringList> keys = self->sendableKeys();
  if (!keys) co_return;
  self->sending_ = true;
  // Dropped before the send, so a send that throws does not leave the result of an earlier one on
  // show.
  self->result_.reset();
  emit self->changed();
  try {
    const DuriaSendResult result = co_await sender.send(mockForm(*keys, text), patientId, section);
    // The entries are written whether or not the card still exists; only the report needs it.
    if (self) {
      self->result_ = result;
      // With failed topics an earlier error text stays; the failures themselves are listed by
      // `resultFailures`.
      if (result.failures.isEmpty()) self->lastError_.clear();
      // Two topics written out of three attempted read "Sent 2/3 topic(s)". The patient id is
      // filled in last, so a marker inside it is not replaced by a later `arg`.
      const QString message =
          result.attempted > 0 ? QStringLiteral("Sent %1/%2 topic(s) to patient %3.")
                                     .arg(result.writtenCount())
                                     .arg(result.attempted)
                                     .arg(patientId)
                               : QStringLiteral("Nothing to send (no mapped, non-empty category).");
      self->toast(result.isFullSuccess() ? QStringLiteral("success") : QStringLiteral("warning"),
                  message, kResultMs);
    }
  } catch (...) {
    const QString message = recordError(self, std::current_exception());
    if (self)
      self->toast(QStringLiteral("error"), QStringLiteral("Test send failed: ") + message,
                  kFailureMs);
  }
  if (!self) co_return;
  self->sending_ = false;
  emit self->changed();
}

QString DuriaTestSendState::resultKind() const {
  if (!result_) return {};
  // Tested before `isFullSuccess`, so a send that attempted nothing is reported as neither success
  // nor partial.
  if (result_->attempted == 0) return QStringLiteral("none");
  return result_->isFullSuccess() ? QStringLiteral("success") : QStringLiteral("partial");
}

QString DuriaTestSendState::resultHeadline() const {
  if (!result_) return {};
  if (result_->attempted == 0) return QStringLiteral("Nothing to send");
  return QStringLiteral("%1/%2 topic(s) written")
      .arg(result_->writtenCount())
      .arg(result_->attempted);
}

QString DuriaTestSendState::resultOk() const {
  if (!result_ || result_->written.isEmpty()) return {};
  return QStringLiteral("OK: ") + result_->written.join(QStringLiteral(", "));
}

QStringList DuriaTestSendState::resultFailures() const {
  QStringList lines;
  // A failure holds the error first and the topic second; the line turns them round to "FAILED
  // topic: error".
  if (result_)
    for (const auto& [error, topic] : result_->failures)
      lines.append(QStringLiteral("FAILED ") + topic + QStringLiteral(": ") + error);
  return lines;
}

}  // namespace tirva
