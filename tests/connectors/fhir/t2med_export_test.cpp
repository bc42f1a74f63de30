#include "app/connectors/fhir/fhir_client.h"
#include "app/connectors/fhir/fhir_export_status.h"
#include "app/connectors/fhir/fhir_secrets.h"
#include "app/connectors/fhir/t2med_context.h"
#include "app/connectors/fhir/t2med_export.h"
#include "app/platform/base/manual_clock.h"
#include "app/platform/storage/secure_store.h"
#include "app/recording/form/patient_form_data.h"
#include "devstack/practice/fhir_service.h"

#include "tests/support/run_task.h"

#include <gtest/gtest.h>

namespace tirva::test {
namespace {

const QString kExportApiKey = QStringLiteral("api-key-praxis");
const QString kPatient = QStringLiteral("4711");

class T2medExportTest : public testing::Test {
public:  // the refusal table arranges its cases on the fixture
  T2medExportTest() {
    runTask(FhirSecrets::saveApiKey(secrets,
                                    QStringLiteral(" ") + kExportApiKey + QStringLiteral(" ")));
    runTask(FhirSecrets::saveTrustedHost(secrets, service.baseAddress()));
    form.history = QStringLiteral("Husten");
    form.ebmleistung = QStringLiteral("03000");
  }
  // Stamps the context with the clock's present time, so a test has to call this before it
  // advances the clock if the context is to age.
  void receiveContext() {
    contexts.put({QStringLiteral("K-77"), service.baseAddress(), {}, clock.now()}, kPatient);
  }
  ExportResult exportNow() {
    return runTask(exportToT2med({secrets, contexts, client, status, clock}, form, kPatient,
                                 T2medExportOptions{}));
  }

  // The clock and the secrets come first because members below are constructed from them, and
  // members are initialised in the order of declaration.
  ManualClock clock;
  MemorySecureStore secrets;
  T2medContextStore contexts{clock};
  FhirExportStatusNotifier status{clock};
  devstack::FhirService service{clock, kExportApiKey};
  FhirClient client{clock, secrets};
  PatientFormData form;
};

TEST_F(T2medExportTest, SendsTheBundleAndNamesWhatWasSkipped) {
  receiveContext();
  // One minute short of the four hours at which the ContextExpired row expects a refusal, so the
  // two tests hold the limit from both sides.
  clock.advance(std::chrono::hours(3) + std::chrono::minutes(59));

  const ExportResult result = exportNow();

  EXPECT_TRUE(result.success);
  EXPECT_EQ(result.messageKey, QStringLiteral("export.fhir.successSkipped"));
  // Of the two filled form fields the history is the one resource sent and the billing code is the
  // one skipped; the OnlySkippedBilling row clears the history and is left with nothing to export.
  EXPECT_EQ(result.messageParams,
            (QList<QPair<QString, QString>>{{QStringLiteral("count"), QStringLiteral("1")},
                                            {QStringLiteral("skipped"), QStringLiteral("1")}}));
  ASSERT_EQ(service.bundles().size(), 1U);
  ASSERT_TRUE(status.status());
  EXPECT_TRUE(status.status()->success);
  EXPECT_EQ(status.status()->resourceCount, 1);
}

struct RefusalCase {
  const char* name;
  // Runs after the fixture's constructor, so a row starts with a valid key and address but without
  // a context.
  std::function<void(T2medExportTest&)> arrange;
  const char* error;
  const char* key;
};

class T2medExportRefusalTest : public T2medExportTest,
                               public testing::WithParamInterface<RefusalCase> {};

TEST_P(T2medExportRefusalTest, RefusesWithoutSendingAndRecordsTheFailure) {
  GetParam().arrange(*this);

  const ExportResult result = exportNow();

  EXPECT_FALSE(result.success);
  EXPECT_EQ(result.error, QString::fromUtf8(GetParam().error));
  EXPECT_EQ(result.messageKey, QString::fromUtf8(GetParam().key));
  EXPECT_TRUE(service.bundles().empty());
  ASSERT_TRUE(status.status());
  EXPECT_FALSE(status.status()->success);
  EXPECT_EQ(status.status()->message, QString::fromUtf8(GetParam().error));
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, T2medExportRefusalTest,
    testing::Values(
        RefusalCase{"NoApiKey",
                    [](T2medExportTest& t) {
                      t.receiveContext();
                      runTask(t.secrets.remove(FhirSecrets::kApiKey));
                    },
                    "FHIR API key missing.", "export.fhir.apiKeyMissing"},
        RefusalCase{"NoContext", [](T2medExportTest&) {}, "No T2Med context for this patient.",
                    "export.fhir.contextMissing"},
        RefusalCase{"ContextExpired",
                    [](T2medExportTest& t) {
                      t.receiveContext();
                      // Exactly four hours already counts as expired.
                      t.clock.advance(std::chrono::hours(4));
                    },
                    "T2Med context expired.", "export.fhir.contextExpired"},
        RefusalCase{"OnlySkippedBilling",
                    [](T2medExportTest& t) {
                      t.receiveContext();
                      t.form.history.clear();
                    },
                    "No FHIR resources to export.", "export.fhir.noResources"},
        RefusalCase{"WrongApiKey",
                    [](T2medExportTest& t) {
                      t.receiveContext();
                      runTask(FhirSecrets::saveApiKey(t.secrets, QStringLiteral("alt")));
                    },
                    "FHIR request failed (403): FHIR API key missing or invalid. (error: security)",
                    "export.fhir.sendFailed"}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// Both contexts belong to the same patient and carry the same time, so the second put must win by
// order and not by a newer stamp.
TEST(T2medContextStoreTest, ANewerContextReplacesTheOldAndSignOutEmptiesTheStore) {
  ManualClock clock;
  T2medContextStore store{clock};
  store.put({QStringLiteral("K-1"), {}, {}, clock.now()}, kPatient);
  store.put({QStringLiteral("K-2"), {}, {}, clock.now()}, kPatient);
  ASSERT_TRUE(store.getValid(kPatient));
  EXPECT_EQ(store.getValid(kPatient)->kontextId, QStringLiteral("K-2"));
  EXPECT_FALSE(store.getExpired(kPatient));
  store.clear();
  EXPECT_FALSE(store.getValid(kPatient));
  EXPECT_FALSE(store.latestValid());
}

}  // namespace
}  // namespace tirva::test
