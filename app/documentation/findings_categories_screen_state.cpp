/*
 * Runs the profile page: it loads the user's name and specialty, tracks what differs from the
 * stored values, and writes back only the changed columns. Each asynchronous step is a static
 * coroutine holding a guard on the page, which is tested after every await because the page can be
 * closed meanwhile. A stored change also invalidates the shared categories, and a new specialty
 * the findings templates too, so other screens load again. The writing style goes through the
 * shared notifier and is independent of the save button.
 */
#include "app/documentation/findings_categories_screen_state.h"

#include "app/config/config_json_fields.h"
#include "app/documentation/category_configuration_service.h"
#include "app/documentation/documentation_services.h"
#include "app/documentation/findings_templates_section.h"
#include "app/documentation/hosted_user.h"
#include "app/documentation/message_bar_state.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"

namespace tirva {

namespace {

const QString kTag = QStringLiteral("[FindingsCategoriesScreen] ");

void log(const QString& line) {
  logInfo(kTag + line);
}

// The user's name stays out of log lines.
QString loggable(Json values) {
  // The values arrive as a copy, so the redaction changes only the logged text and not the row or
  // the update being sent.
  if (values.contains("username")) values["username"] = "[redacted]";
  return QString::fromUtf8(toJsonBytes(values));
}

}  // namespace

FindingsCategoriesScreenState::FindingsCategoriesScreenState(DocumentationServices& services)
    : ScreenState(services.navigator(), services.languageState()),
      services_(services),
      findings_(new FindingsTemplatesSection(services, *this, this)),
      messageBar_(new MessageBarState(services.clock(), this)) {
  // Three independent loads start here; none waits for another, so the parts of the page can
  // become ready in any order.
  loadUserData();
  loadOutputModeIfNeeded();
  services_.findingsTemplates().ensureLoaded();
}

FindingsCategoriesScreenState::~FindingsCategoriesScreenState() = default;

QObject* FindingsCategoriesScreenState::outputModeObject() const {
  return &services_.outputMode();
}

QObject* FindingsCategoriesScreenState::findingsObject() const {
  return findings_;
}

QObject* FindingsCategoriesScreenState::messageBarObject() const {
  return messageBar_;
}

void FindingsCategoriesScreenState::setUsername(const QString& text) {
  if (username_ == text) return;
  username_ = text;
  // Compared without outer blanks, as the save trims too: with "abc" stored, typing "abc " is no
  // change, while "abcd" is. Before a row was loaded, the stored name counts as empty.
  hasNameChanges_ = text.trimmed() != storedUsername_.value_or(QString());
  emit changed();
}

void FindingsCategoriesScreenState::setSelectedSpecialty(const QString& specialty) {
  if (selectedSpecialty_ == specialty) return;
  selectedSpecialty_ = specialty;
  emit changed();
}

QStringList FindingsCategoriesScreenState::specialties() const {
  QStringList list = kSpecialties;
  // Works on the current selection: a profile holding a key outside the six fixed ones gets a list
  // of seven, so the drop-down can show it. Once another key is picked, the extra entry is gone
  // from the list.
  const QString current = selectedSpecialty();
  if (!current.isEmpty() && !list.contains(current)) list.append(current);
  return list;
}

bool FindingsCategoriesScreenState::specialtyChanged() const {
  // Compares the optionals themselves: before the first load both are none, which counts as
  // unchanged and keeps canSave() false.
  return selectedSpecialty_ != storedSpecialty_;
}

bool FindingsCategoriesScreenState::canSave() const {
  return (hasNameChanges_ || specialtyChanged()) && !isSaving_;
}

void FindingsCategoriesScreenState::loadUserData() {
  const std::optional<QString> userId = signedInUserId(services_.client());
  if (!userId) {
    log(QStringLiteral("No current user found"));
    return;
  }
  // Remembered for the save, which does nothing while no id is known.
  userId_ = userId;
  runLoadUserData(this, *userId);
}

QCoro::Task<> FindingsCategoriesScreenState::runLoadUserData(Self self, QString userId) {
  log(QStringLiteral("_loadUserData - Querying users table with user_id: ") + userId);
  try {
    const Json row = co_await readProfileRow(self->services_.client(), userId,
                                             QStringLiteral("username, specialty"));
    log(QStringLiteral("_loadUserData - Users query successful: ") + loggable(row));
    const QString username = config_json::text(row, "username", QString());
    const std::optional<QString> specialty = config_json::optionalText(row, "specialty");
    // Logging and parsing above use only locals, so they may run after the page is gone; from here
    // on members are written.
    if (!self) co_return;
    self->storedUsername_ = username;
    self->username_ = username;
    self->hasNameChanges_ = false;
    // A row with a null specialty shows the default key. Stored and selected value are set alike,
    // so this substitution alone does not enable saving.
    self->storedSpecialty_ = specialty.value_or(CategoryConfigurationService::kDefaultSpecialty);
    self->selectedSpecialty_ = self->storedSpecialty_;
    self->isLoading_ = false;
    emit self->changed();
  } catch (...) {
    const QString error = describeError(std::current_exception());
    log(QStringLiteral("_loadUserData - ERROR querying users table: ") + error);
    log(QStringLiteral("_loadUserData - Failed to load user data: ") + error);
    if (!self) co_return;
    // A failed load leaves name and specialty as they were and only ends the loading state, before
    // the toast with the reason appears.
    self->isLoading_ = false;
    emit self->changed();
    self->services_.showToast(QStringLiteral("error"),
                              self->strings().tr(QStringLiteral("profile.errorLoadingUser")),
                              error);
  }
}

void FindingsCategoriesScreenState::saveUserInfo() {
  if (!canSave() || !userId_) return;
  // Set before the coroutine starts: canSave() is false from here on, so a second click cannot
  // send the same update twice.
  isSaving_ = true;
  emit changed();
  runSaveUserInfo(this, *userId_, hasNameChanges_, specialtyChanged());
}

QCoro::Task<> FindingsCategoriesScreenState::runSaveUserInfo(Self self, QString userId,
                                                             bool nameChanged,
                                                             bool specialtyChanged) {
  // Taken while the page is known to exist; the reference is used after the await, when self may
  // already be empty.
  DocumentationServices& services = self->services_;
  const QString name = self->username_.trimmed();
  const QString specialty = self->selectedSpecialty();
  Json updates = Json::object();
  // Only changed columns are sent. A new name with the same specialty gives an object with
  // "username" alone, and the stored specialty is not written again.
  if (nameChanged) updates["username"] = name;
  if (specialtyChanged) updates["specialty"] = specialty;
  log(QStringLiteral("_saveUserInfo - Updating users table with user_id: ") + userId);
  log(QStringLiteral("_saveUserInfo - Updates: ") + loggable(updates));
  try {
    co_await updateProfileRow(services.client(), userId, updates);
    log(QStringLiteral("_saveUserInfo - Update successful"));
  } catch (...) {
    const QString error = describeError(std::current_exception());
    log(QStringLiteral("_saveUserInfo - ERROR updating users table: ") + error);
    if (!self) co_return;
    self->isSaving_ = false;
    emit self->changed();
    services.showToast(QStringLiteral("error"),
                       self->strings().tr(QStringLiteral("profile.errorUpdatingProfile")), error);
    co_return;
  }
  // Stored: whatever depends on the profile loads again, whether or not the page is still open.
  services.refreshCategories();
  // A change of name alone leaves the templates and any edits in their card untouched. Dropping
  // the edits needs the open page, the reload of the shared templates does not.
  if (specialtyChanged) {
    if (self) self->findings_->dropAllEdits();
    services.findingsTemplates().invalidate();
  }
  if (!self) co_return;
  self->storedUsername_ = name;
  self->storedSpecialty_ = specialty;
  self->hasNameChanges_ = false;
  self->isSaving_ = false;
  emit self->changed();
  services.showToast(QStringLiteral("success"),
                     self->strings().tr(QStringLiteral("profile.profileUpdated")));
}

void FindingsCategoriesScreenState::loadOutputModeIfNeeded() {
  OutputModeNotifier& outputMode = services_.outputMode();
  // The notifier is shared, so an earlier page may have loaded the style already or still be
  // loading it.
  if (!outputMode.hasLoaded() && !outputMode.isLoadRunning()) outputMode.load();
}

void FindingsCategoriesScreenState::chooseStyle(const QString& section, const QString& style) {
  if (services_.outputMode().isSaving()) return;
  runChooseStyle(this,
                 section == QLatin1String("empfehlung") ? OutputModeSection::empfehlung
                                                        : OutputModeSection::anamnese,
                 style);
}

QCoro::Task<> FindingsCategoriesScreenState::runChooseStyle(Self self, OutputModeSection section,
                                                            QString style) {
  try {
    co_await self->services_.outputMode().setMode(section, style);
  } catch (...) {
    // Success shows no message here. After a failure, the message bar belongs to the page, so
    // nothing is shown once that is closed.
    if (!self) co_return;
    self->messageBar_->show(self->strings().tr(QStringLiteral("outputMode.saveError")), true,
                            std::chrono::milliseconds(kStyleErrorDurationMs));
  }
}

}  // namespace tirva
