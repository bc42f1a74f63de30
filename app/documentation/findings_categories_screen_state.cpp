#include "app/documentation/findings_categories_screen_state.h"

#include "app/config/config_json_fields.h"
#include "app/documentation/category_configuration_service.h"
#include "app/documentation/documentation_services.h"
#include "app/documentation/findings_templates_section.h"
#include "app/documentation/hosted_user.h"
#include "app/documentation/message_bar_state.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"

#include <QPointer>

namespace tirva {

namespace {

const QString kTag = QStringLiteral("[FindingsCategoriesScreen] ");

void log(const QString& line) {
  logInfo(kTag + line);
}

// The user's name stays out of log lines.
QString loggable(Json values) {
  if (values.contains("username")) values["username"] = "[redacted]";
  return QString::fromUtf8(toJsonBytes(values));
}

}  // namespace

FindingsCategoriesScreenState::FindingsCategoriesScreenState(DocumentationServices& services)
    : ScreenState(services.navigator(), services.languageState()),
      services_(services),
      findings_(new FindingsTemplatesSection(services, *this, this)),
      messageBar_(new MessageBarState(services.clock(), this)) {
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
  const QString current = selectedSpecialty();
  if (!current.isEmpty() && !list.contains(current)) list.append(current);
  return list;
}

bool FindingsCategoriesScreenState::specialtyChanged() const {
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
  userId_ = userId;
  runLoadUserData(*userId);
}

QCoro::Task<> FindingsCategoriesScreenState::runLoadUserData(QString userId) {
  QPointer<FindingsCategoriesScreenState> self(this);
  log(QStringLiteral("_loadUserData - Querying users table with user_id: ") + userId);
  try {
    const Json row =
        co_await readProfileRow(services_.client(), userId, QStringLiteral("username, specialty"));
    log(QStringLiteral("_loadUserData - Users query successful: ") + loggable(row));
    const QString username = config_json::text(row, "username", QString());
    const std::optional<QString> specialty = config_json::optionalText(row, "specialty");
    if (!shown(self)) co_return;
    storedUsername_ = username;
    username_ = username;
    hasNameChanges_ = false;
    storedSpecialty_ = specialty.value_or(CategoryConfigurationService::kDefaultSpecialty);
    selectedSpecialty_ = storedSpecialty_;
    isLoading_ = false;
    emit changed();
  } catch (...) {
    const QString error = describeError(std::current_exception());
    log(QStringLiteral("_loadUserData - ERROR querying users table: ") + error);
    log(QStringLiteral("_loadUserData - Failed to load user data: ") + error);
    if (!shown(self)) co_return;
    isLoading_ = false;
    emit changed();
    services_.showToast(QStringLiteral("error"),
                        strings().tr(QStringLiteral("profile.errorLoadingUser")), error);
  }
}

void FindingsCategoriesScreenState::saveUserInfo() {
  if (!canSave() || !userId_) return;
  isSaving_ = true;
  emit changed();
  runSaveUserInfo(*userId_, hasNameChanges_, specialtyChanged());
}

QCoro::Task<> FindingsCategoriesScreenState::runSaveUserInfo(QString userId, bool nameChanged,
                                                             bool specialtyChanged) {
  QPointer<FindingsCategoriesScreenState> self(this);
  DocumentationServices& services = services_;
  const QString name = username_.trimmed();
  const QString specialty = selectedSpecialty();
  Json updates = Json::object();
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
    if (!shown(self)) co_return;
    isSaving_ = false;
    emit changed();
    services.showToast(QStringLiteral("error"),
                       strings().tr(QStringLiteral("profile.errorUpdatingProfile")), error);
    co_return;
  }
  // Stored: whatever depends on the profile loads again, whether or not the page is still open.
  services.refreshCategories();
  if (specialtyChanged) {
    if (self) findings_->dropAllEdits();
    services.findingsTemplates().invalidate();
  }
  if (!shown(self)) co_return;
  storedUsername_ = name;
  storedSpecialty_ = specialty;
  hasNameChanges_ = false;
  isSaving_ = false;
  emit changed();
  services.showToast(QStringLiteral("success"),
                     strings().tr(QStringLiteral("profile.profileUpdated")));
}

void FindingsCategoriesScreenState::loadOutputModeIfNeeded() {
  OutputModeNotifier& outputMode = services_.outputMode();
  if (!outputMode.hasLoaded() && !outputMode.isLoadRunning()) outputMode.load();
}

void FindingsCategoriesScreenState::chooseStyle(const QString& section, const QString& style) {
  if (services_.outputMode().isSaving()) return;
  runChooseStyle(section == QLatin1String("empfehlung") ? OutputModeSection::empfehlung
                                                        : OutputModeSection::anamnese,
                 style);
}

QCoro::Task<> FindingsCategoriesScreenState::runChooseStyle(OutputModeSection section,
                                                            QString style) {
  QPointer<FindingsCategoriesScreenState> self(this);
  try {
    co_await services_.outputMode().setMode(section, style);
  } catch (...) {
    if (!shown(self)) co_return;
    messageBar_->show(strings().tr(QStringLiteral("outputMode.saveError")), true,
                      std::chrono::milliseconds(kStyleErrorDurationMs));
  }
}

}  // namespace tirva
