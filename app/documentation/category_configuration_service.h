#pragma once

#include "app/documentation/category_configuration.h"
#include "app/documentation/hosted_user.h"

#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class HostedClient;

using CategoryList = QList<CategoryConfiguration>;

// Loads the signed-in user's documentation categories: the user's own list, else the default
// list of the user's specialty ("hno_praxis" when none, and as the fallback of a specialty
// without defaults). The cache is process-wide and shared by every instance.
//
// The cache belongs to one user: a sign-out clears it, and of overlapping loads the newest one
// that succeeds fills it, and only while its user is still the signed-in one. Before the second
// factor the user's rows are not readable: a load then answers an empty list and caches
// nothing, and the verification of the factor starts a forced load.
class CategoryConfigurationService : public QObject {
  Q_OBJECT
public:
  static inline const QString kDefaultSpecialty = QStringLiteral("hno_praxis");
  static constexpr std::chrono::milliseconds kQueryLimit = kDocumentationQueryLimit;

  explicit CategoryConfigurationService(HostedClient& client, QObject* parent = nullptr);

  // Never fails: every failure ends in an empty list, and the cache keeps what it held.
  QCoro::Task<CategoryList> loadCategories(bool forceRefresh = false);
  // Whether the user's profile row has a specialty (an empty text counts). Never fails.
  QCoro::Task<bool> isProfileSetUp();

  static void clearCache();
  // The cached list; reading it never starts a load.
  static std::optional<CategoryList> cachedCategories();
  // True when the cached list came from the specialty defaults; none without a cache.
  static std::optional<bool> fromTemplates();

private:
  struct Loaded {
    CategoryList categories;
    bool fromTemplates = false;
  };
  // Nothing while the session is below aal2 and the profile row is not readable yet.
  QCoro::Task<std::optional<Loaded>> query(QString userId);
  QCoro::Task<CategoryList> queryTemplates(QString specialty);

  HostedClient& client_;
};

}  // namespace tirva
