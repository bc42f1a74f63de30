#pragma once

#include "app/codes/billing_rule_catalog.h"
#include "app/codes/icd_catalog.h"
#include "app/codes/icd_register_vocabulary.h"

#include <QString>

namespace tirva {

class HostedClient;

// The process's code catalogues (ICD, EBM, GOÄ), each read from its asset file on first use,
// and the signed-in user's ICD register.
class CodeCatalogs {
public:
  CodeCatalogs(const QString& assetFolder,
               IcdRegisterVocabulary::Dependencies registerDependencies);

  IcdCatalog& icd() { return icd_; }
  BillingRuleCatalog& ebm() { return ebm_; }
  BillingRuleCatalog& goae() { return goae_; }
  IcdRegisterVocabulary& icdRegister() { return register_; }

  // "icd": the register while it is active, else the ICD catalogue; "ebmleistung" and
  // "privatleistung": the billing catalogues; none for every other key (compared exactly).
  // The answer for "icd" follows the register: ask again whenever the catalogue is needed.
  CodeCatalog* codeCatalogForCategory(const QString& categoryKey);

private:
  IcdCatalog icd_;
  BillingRuleCatalog ebm_;
  BillingRuleCatalog goae_;
  IcdRegisterVocabulary register_;
};

// The register's dependencies in the application: the hosted database of `client`, the
// configuration folder and the client's signed-in user.
IcdRegisterVocabulary::Dependencies hostedRegisterDependencies(HostedClient& client);

// Keeps the register with the signed-in user of `client`: a sign-out or another user's
// sign-in drops the previous user's register at once, and a session at the second factor's
// level (which the tables require) loads the user's own.
void followSignIn(IcdRegisterVocabulary& vocabulary, HostedClient& client);

}  // namespace tirva
