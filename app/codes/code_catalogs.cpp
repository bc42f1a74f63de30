/*
 * Holds the catalogues built from one asset folder, picks the one that answers for a category, and
 * ties the ICD register to a hosted client. The client reaches the register in two ways: through
 * callbacks that read it on demand, and through its sign-in signal.
 */
#include "app/codes/code_catalogs.h"

#include "app/codes/catalog_assets.h"
#include "app/config/automation_config_path.h"
#include "app/platform/hosted/hosted_client.h"

namespace tirva {

namespace {

QString assetPath(const QString& folder, const char* asset) {
  return folder + u'/' + QLatin1String(asset);
}

std::optional<QString> signedInUser(const HostedClient& client) {
  const std::optional<HostedUser> user = client.auth().currentUser();
  return user ? std::optional(user->id) : std::nullopt;
}

}  // namespace

// Members are constructed in declaration order, so icd_ exists before register_ receives it and is
// destroyed after it.
CodeCatalogs::CodeCatalogs(const QString& assetFolder,
                           IcdRegisterVocabulary::Dependencies registerDependencies)
    : icd_(assetPath(assetFolder, kIcdCatalogAsset)),
      ebm_(assetPath(assetFolder, kEbmRulesAsset)),
      goae_(assetPath(assetFolder, kGoaeRulesAsset)),
      register_(icd_, std::move(registerDependencies)) {}

// The returned pointer refers to a member of this object and must not outlive it.
CodeCatalog* CodeCatalogs::codeCatalogForCategory(const QString& categoryKey) {
  if (categoryKey == QLatin1String("icd"))
    return register_.isActive() ? static_cast<CodeCatalog*>(&register_) : &icd_;
  if (categoryKey == QLatin1String("ebmleistung")) return &ebm_;
  if (categoryKey == QLatin1String("privatleistung")) return &goae_;
  return nullptr;
}

// The callbacks hold the client by reference, so it must outlive whoever keeps these dependencies.
IcdRegisterVocabulary::Dependencies hostedRegisterDependencies(HostedClient& client) {
  return {[&client](QString userId) { return readIcdRegisterSource(client, std::move(userId)); },
          [] { return configFolder(); }, [&client] { return signedInUser(client); }};
}

void followSignIn(IcdRegisterVocabulary& vocabulary, HostedClient& client) {
  // The user is followed first, so that the cache load that may come next concerns the current
  // user.
  const auto follow = [&vocabulary, &client] {
    vocabulary.followSignedInUser();
    if (client.auth().assuranceLevel().currentLevel == QLatin1String("aal2"))
      vocabulary.ensureDiskCacheLoaded();
  };
  QObject::connect(&client.auth(), &HostedAuth::authStateChanged, &vocabulary,
                   [follow](AuthChangeEvent) { follow(); });
  // A session that exists before the connection is made is picked up by this direct call.
  follow();
}

}  // namespace tirva
