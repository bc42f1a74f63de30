// Every bundle shape the builder writes is valid FHIR R4 by an independent validator (the npm
// package "fhir" beside this test, installed by scripts/bootstrap): a conformant server refuses
// an Observation without its code or a Procedure or Condition without its subject.
#include "app/connectors/fhir/fhir_bundle_builder.h"
#include "app/recording/form/code_list_text.h"
#include "app/recording/form/patient_form_data.h"

#include "tests/support/temp_folder.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace tirva::test {
namespace {

// The folder comes from the build as a compile definition; it holds validate.js and the
// node_modules that the script needs.
const QString kValidator = QStringLiteral(TIRVA_FHIR_VALIDATOR);

struct BundleShape {
  const char* name;
  // This is a plain function pointer, so the lambdas in the table below must not capture anything.
  void (*fill)(FhirBundleInput& input, PatientFormData& form);
};

// GoogleTest finds this function by the type of its argument and uses it to print a parameter.
// Without it a failure would show the raw bytes of the two pointers. It must stay in the same
// namespace as BundleShape.
void PrintTo(const BundleShape& shape, std::ostream* out) {
  *out << shape.name;
}

QString codeList(std::initializer_list<BillingCodeEntry> entries) {
  return encodeCodeEntries(QList<BillingCodeEntry>(entries));
}

class FhirBundleValidityTest : public testing::TestWithParam<BundleShape> {};

// The validator's verdict on each file: its exit code and what it printed.
struct Verdict {
  // -1 stands for a run that gave no usable exit code, so it cannot be confused with the 0 of a
  // successful validation.
  int exitCode = -1;
  QString output;
};

// Runs the validator once over all files and waits for it, so one exit code speaks for the whole
// list.
Verdict validate(const QStringList& files) {
  QProcess node;
  // Error output is merged into the normal output, so that a stack trace from node also ends up in
  // the failure message.
  node.setProcessChannelMode(QProcess::MergedChannels);
  node.start(QStandardPaths::findExecutable(QStringLiteral("node")),
             QStringList{kValidator + QStringLiteral("/validate.js")} + files);
  // This also returns false when node could not be started at all. If it is still running after
  // two minutes, the destructor of QProcess kills it.
  if (!node.waitForFinished(120'000)) return {-1, QStringLiteral("the validator did not end")};
  // The exit code means something only after a normal exit, so a crash is turned into -1.
  return {node.exitStatus() == QProcess::NormalExit ? node.exitCode() : -1,
          QString::fromUtf8(node.readAll())};
}

TEST_P(FhirBundleValidityTest, EveryResourceAndTheBundleAreValidR4) {
  // A missing validator or a missing node fails the test instead of skipping it, so the check
  // cannot drop out unnoticed.
  ASSERT_TRUE(QFileInfo::exists(kValidator + QStringLiteral("/node_modules/fhir")))
      << "the FHIR validator is not installed: run scripts/bootstrap";
  ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty());
  // Both billing Kuerzel are set here, since the builder skips a billing list that has none and
  // the billing shape would then come out empty.
  FhirBundleInput input{{},
                        QStringLiteral("EBM"),
                        QStringLiteral("GOÄ"),
                        IcdDescriptionMode::both,
                        QStringLiteral("K-77"),
                        QStringLiteral("p-9")};
  PatientFormData form;
  GetParam().fill(input, form);
  const FhirBundleBuild build = FhirBundleBuilder::build(
      input, form, QDateTime(QDate(2026, 1, 15), QTime(9, 0, 0, 250), QTimeZone(3600)));
  // An empty bundle has no resources to judge, so a shape that stopped producing any would
  // otherwise pass without testing anything.
  ASSERT_GT(build.resourceCount(), 0);

  TempFolder folder;
  QStringList files;
  // Files are named by their position: 0.json is the bundle and 1.json its first resource. The
  // QFile is closed at the end of each call, so the content is on disk before node reads it.
  const auto write = [&](const Json& json) {
    const QString path = folder.filePath(QStringLiteral("%1.json").arg(files.size()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(toJsonBytes(json));
    files.append(path);
  };
  write(build.bundle);
  // Each resource is also written on its own, so that it is judged as a document in its own right
  // and not only as part of the bundle.
  for (const Json& entry : build.bundle.at("entry")) write(entry.at("resource"));

  const Verdict verdict = validate(files);
  EXPECT_EQ(verdict.exitCode, 0) << verdict.output.toStdString() << build.bundle.dump(2);
}

// The last argument makes each shape's name part of the test name, so names must be unique and
// hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Shapes, FhirBundleValidityTest,
    testing::Values(
        BundleShape{"ObservationsOfHistoryAndFindings",
                    [](FhirBundleInput&, PatientFormData& form) {
                      form.history = QStringLiteral("Husten seit 3 Tagen");
                      form.findings = QStringLiteral("Rachen gerötet");
                    }},
        BundleShape{"ProceduresOfTherapyProceduresAndRecommendation",
                    [](FhirBundleInput&, PatientFormData& form) {
                      form.therapy = QStringLiteral("Ibuprofen 400");
                      form.procedures = QStringLiteral("Kontrolle");
                      form.recommendation = QStringLiteral("Schonung");
                    }},
        BundleShape{"FreeTextsWithTheirKuerzel",
                    [](FhirBundleInput&, PatientFormData& form) {
                      form.diagnosis = QStringLiteral("Infekt");
                      form.rezept = QStringLiteral("Ibuprofen");
                      form.allergies = QStringLiteral("keine");
                      form.ultrasound = QStringLiteral("o.B.");
                      form.opIndikation = QStringLiteral("keine");
                      form.roentgen = QStringLiteral("Thorax o.B.");
                      form.vorderabschnitt = QStringLiteral("reizfrei");
                      form.augenhintergrund = QStringLiteral("o.B.");
                    }},
        BundleShape{
            "BillingOfBothKinds",
            [](FhirBundleInput&, PatientFormData& form) {
              form.ebmleistung = codeList({{QStringLiteral("03000"), QStringLiteral("Pauschale")}});
              form.privatleistung = codeList({{QStringLiteral("1"), QStringLiteral("Beratung")}});
            }},
        BundleShape{"ConditionsInEveryDescriptionMode",
                    [](FhirBundleInput& input, PatientFormData& form) {
                      input.icdDescriptionMode = IcdDescriptionMode::displayOnly;
                      // The first entry has a description and two additions to its code, while the
                      // second is a bare code with no description, so both forms of a Condition go
                      // through the validator.
                      form.icd = codeList({{QStringLiteral("J06.9 G R"), QStringLiteral("Infekt")},
                                           {QStringLiteral("I10"), QString()}});
                    }},
        BundleShape{"TheUsersOwnCategories",
                    [](FhirBundleInput& input, PatientFormData& form) {
                      CategoryConfiguration skin;
                      skin.categoryKey = QStringLiteral("befund_haut");
                      skin.displayName = QStringLiteral("Haut");
                      input.categories = {skin};
                      // "notiz" has no CategoryConfiguration in this shape, so a custom field with
                      // a configured name and one without are both validated.
                      form.customFields = Json{{"befund_haut", "Ekzem"}, {"notiz", "Rückruf"}};
                    }}),
    [](const testing::TestParamInfo<BundleShape>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tirva::test
