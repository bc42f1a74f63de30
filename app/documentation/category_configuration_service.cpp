/*
 * Loads the signed-in user's documentation categories and keeps the last good result in one
 * process-wide cache. A load first asks for the user's own rows; if there are none, it reads the
 * specialty from the profile and takes that specialty's templates, then the default specialty's.
 * Signing out clears the cache, and verifying the second factor forces a fresh load. Loads may
 * overlap, so each takes a number at its start, and that number decides whether its result may
 * still be stored. Failures are logged and reach the callers as an empty list.
 */
#include "app/documentation/category_configuration_service.h"

#include "app/documentation/hosted_user.h"
#include "app/platform/base/log.h"
#include "app/platform/hosted/hosted_client.h"

namespace tirva {

namespace {

const QString kCategoriesTag = QStringLiteral("[CategoryConfigurationService] ");

// The three optionals are set together by a load and reset together by a clearing, so a present
// list implies a present user and template flag.
struct CategoryCache {
  std::optional<CategoryList> categories;
  std::optional<QString> userId;
  std::optional<bool> fromTemplates;
  // Grows with every load that queries and with every clearing.
  quint64 generation = 0;
  // The number of the load whose result is stored, or of the last clearing: only a load
  // started after it may store, so the newest successful load wins whatever order they end in.
  quint64 storedGeneration = 0;
};

CategoryCache& cache() {
  // Created on first use and shared by all service objects, so a load through one is visible to
  // the others.
  static CategoryCache instance;
  return instance;
}

void logCategories(const QString& line) {
  logInfo(kCategoriesTag + line);
}

QString boolText(bool value) {
  return value ? QStringLiteral("true") : QStringLiteral("false");
}

CategoryList convertRows(const Json& rows) {
  CategoryList list;
  // One malformed row throws and discards the whole list; loadCategories then reports it as an
  // error and returns an empty list.
  for (const Json& row : rows) list.append(CategoryConfiguration::fromJson(row));
  return list;
}

// Before the second factor the row-level security hides the user's rows: the profile row is
// not missing, only not readable yet.
bool isProfileNotReadableYet(const HostedClient& client, const std::exception_ptr& error) {
  // An exception_ptr reveals its type only by being rethrown. At level aal2 the same error code
  // means a real failure, so the answer is false and the caller passes the error on.
  try {
    std::rethrow_exception(error);
  } catch (const DatabaseError& databaseError) {
    return databaseError.code() == QLatin1String("PGRST116") &&
           client.auth().assuranceLevel().currentLevel != QLatin1String("aal2");
  } catch (...) {
    return false;
  }
}

}  // namespace

CategoryConfigurationService::CategoryConfigurationService(HostedClient& client, QObject* parent)
    : QObject(parent), client_(client) {
  // With this object as context, the connection ends when the service is destroyed.
  connect(&client_.auth(), &HostedAuth::authStateChanged, this, [this](AuthChangeEvent event) {
    if (event == AuthChangeEvent::signedOut) clearCache();
    // The second factor makes the user's rows readable: the load of the sign-in comes now.
    if (event == AuthChangeEvent::mfaVerified) loadCategories(true);
  });
}

QCoro::Task<CategoryList> CategoryConfigurationService::loadCategories(bool forceRefresh) {
  const std::optional<QString> userId = signedInUserId(client_);
  if (!userId) {
    logCategories(QStringLiteral("No user logged in"));
    co_return CategoryList{};
  }
  CategoryCache& state = cache();
  // The user is compared as well, so a list stored for one account is not handed to another. A
  // stored empty list also counts as a hit.
  if (!forceRefresh && state.categories && state.userId == userId) {
    logCategories(QStringLiteral("Returning cached categories (templates: %1) for user: %2")
            .arg(boolText(*state.fromTemplates), *userId));
    const CategoryList cached = *state.categories;
    co_return cached;
  }
  // Taken before the first suspension, so the numbers follow the order in which loads start.
  // Example: loads 1 and 2 overlap and 2 ends first, setting storedGeneration to 2; when 1 ends, 1
  // > 2 is false and its older list is not stored. Had 1 ended first, 2 would simply replace it.
  const quint64 generation = ++state.generation;
  try {
    const std::optional<Loaded> loaded = co_await query(*userId);
    if (!loaded) {
      logCategories(
          QStringLiteral("Categories are not readable before the second factor; they load once "
                         "it is verified"));
      co_return CategoryList{};
    }
    // A newer successful load, a clearing (sign-out) or another user's sign-in since this one
    // started makes the result stale: its caller gets it, the cache does not.
    if (generation > state.storedGeneration && signedInUserId(client_) == userId) {
      state.categories = loaded->categories;
      state.userId = userId;
      state.fromTemplates = loaded->fromTemplates;
      state.storedGeneration = generation;
    }
    const CategoryList result = loaded->categories;
    co_return result;
  } catch (...) {
    // The cache is left as it was, so a failed refresh does not cost the list stored earlier.
    logCategories(QStringLiteral("Error loading categories: ") + describeError(std::current_exception()));
    co_return CategoryList{};
  }
}

// Takes the user id by value, because the coroutine still needs it after its suspensions. An empty
// optional means "not readable yet" and is kept apart from an empty list, which would be cached.
QCoro::Task<std::optional<CategoryConfigurationService::Loaded>>
CategoryConfigurationService::query(QString userId) {
  logCategories(QStringLiteral("Loading categories for user: ") + userId);
  HostedQuery ownQuery = client_.from(QStringLiteral("user_report_categories"));
  ownQuery.select(QStringLiteral("category_key, display_name, enabled, display_order, is_json"))
      .eq(QStringLiteral("user_id"), userId)
      .order(QStringLiteral("display_order"));
  const Json ownRows = co_await ownQuery.execute(kQueryLimit);
  // Disabled rows count too: a user who has switched off every category keeps those rows and does
  // not get the templates.
  if (!ownRows.empty()) {
    logCategories(QStringLiteral("Found %1 user-specific categories").arg(ownRows.size()));
    co_return Loaded{convertRows(ownRows), false};
  }
  logCategories(QStringLiteral("No user-specific categories, loading templates"));
  logCategories(QStringLiteral("loadCategories - Querying users table with user_id: ") + userId);
  Json userRow;
  try {
    userRow = co_await readProfileRow(client_, userId, QStringLiteral("specialty"));
  } catch (...) {
    // Ends the load without an error and without storing anything; the mfaVerified handler starts
    // the next one.
    if (isProfileNotReadableYet(client_, std::current_exception())) co_return std::nullopt;
    logCategories(QStringLiteral("loadCategories - ERROR querying users table: ") +
        describeError(std::current_exception()));
    throw;
  }
  logCategories(QStringLiteral("loadCategories - Users query successful: ") +
      QString::fromUtf8(toJsonBytes(userRow)));
  // Points into userRow, which lives as long as this coroutine. A missing column and a null are
  // treated alike: both lead to the default specialty.
  const Json* stored = userRow.contains("specialty") && !userRow.at("specialty").is_null()
                           ? &userRow.at("specialty")
                           : nullptr;
  if (stored && !stored->is_string())
    throw DatabaseError(QString(), QStringLiteral("users.specialty is not a text"));
  const QString specialty = stored ? stored->get<QString>() : kDefaultSpecialty;
  logCategories(QStringLiteral("Using specialty: ") + specialty);
  CategoryList result = co_await queryTemplates(specialty);
  if (result.isEmpty()) {
    logCategories(QStringLiteral("WARNING: No templates found for specialty: ") + specialty);
    // Without this check an empty default specialty would be queried a second time with the same
    // outcome. If the fallback finds nothing either, the empty list is still returned as a
    // template result.
    if (specialty != kDefaultSpecialty) {
      logCategories(QStringLiteral("Falling back to hno_praxis templates"));
      result = co_await queryTemplates(kDefaultSpecialty);
    }
  } else {
    logCategories(QStringLiteral("Found %1 template categories").arg(result.size()));
  }
  QStringList keys;
  for (const CategoryConfiguration& category : result) keys << category.categoryKey;
  logCategories(QStringLiteral("Loaded template categories: ") + keys.join(QStringLiteral(", ")));
  co_return Loaded{result, true};
}

QCoro::Task<CategoryList> CategoryConfigurationService::queryTemplates(QString specialty) {
  HostedQuery templateQuery = client_.from(QStringLiteral("report_category_templates"));
  templateQuery.select(QStringLiteral("category_key, display_name, display_order, is_json"))
      .eq(QStringLiteral("specialty"), specialty)
      .order(QStringLiteral("display_order"));
  const Json rows = co_await templateQuery.execute(kQueryLimit);
  co_return convertRows(rows);
}

// True only when the profile row exists and has a non-null specialty. False also covers a
// signed-out user and a failed query, so it does not prove that the profile is incomplete.
QCoro::Task<bool> CategoryConfigurationService::isProfileSetUp() {
  const std::optional<QString> userId = signedInUserId(client_);
  if (!userId) co_return false;
  try {
    const std::optional<Json> row =
        co_await readProfileRowIfAny(client_, *userId, QStringLiteral("specialty"));
    co_return row && row->contains("specialty") && !row->at("specialty").is_null();
  } catch (...) {
    logCategories(QStringLiteral("Error checking profile setup: ") + describeError(std::current_exception()));
    co_return false;
  }
}

void CategoryConfigurationService::clearCache() {
  logCategories(QStringLiteral("Clearing category cache"));
  CategoryCache& state = cache();
  state.categories.reset();
  state.userId.reset();
  state.fromTemplates.reset();
  // Clearing takes a number of its own, which shuts out loads still under way. Example: load 5 is
  // running when the clearing takes 6; load 5 then fails the check 5 > 6, while the next load gets
  // 7 and may store.
  state.storedGeneration = ++state.generation;
}

// Reads the cache without starting a load: nullopt before the first stored load and after a
// clearing, an empty list when a load found no categories.
std::optional<CategoryList> CategoryConfigurationService::cachedCategories() {
  return cache().categories;
}

std::optional<bool> CategoryConfigurationService::fromTemplates() {
  return cache().fromTemplates;
}

}  // namespace tirva
