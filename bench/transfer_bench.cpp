// One consultation's file export: the GDT text alone, and the whole export (text, encoding,
// the off-thread write under a temporary name, the rename) into a local folder.
// Run: build/bench/transfer_bench (a release build for the figures in docs/architecture.md)
#include "bench/goal_label.h"

#include "app/config/file_transfer_configuration.h"
#include "app/platform/base/clock.h"
#include "app/recording/form/patient_form_data.h"
#include "app/transfer/documentation_export_service.h"
#include "app/transfer/export_text_encoding.h"
#include "app/transfer/gdt_export_strategy.h"

#include <QFile>
#include <QTemporaryDir>

#include <chrono>

#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

using namespace tirva;

namespace {

// Where one export to the folder stands (0.8 ms on a quiet machine's local disk; most of it is
// the sync to the disk, so a slower disk misses it).
constexpr double kExportGoalMs = 1.0;

QString repeated(const QString& sentence, int times) {
  QStringList lines;
  for (int index = 0; index < times; ++index) lines.append(sentence);
  return lines.join(u'\n');
}

// A long consultation: every exported category filled, several hundred words in all.
PatientFormData consultation() {
  PatientFormData form;
  form.history =
      repeated(QStringLiteral("Seit drei Tagen zunehmende Halsschmerzen, Schluckbeschwerden "
                              "und Fieber bis 38,5 °C; keine Atemnot, keine Übelkeit."),
               12);
  form.findings = repeated(QStringLiteral("Rachenring gerötet, Tonsillen beidseits vergrößert mit "
                                          "Stippchen, Lymphknoten zervikal druckdolent."),
                           10);
  form.recommendation = repeated(QStringLiteral("Viel trinken, Schonung, Wiedervorstellung bei "
                                                "Verschlechterung."),
                                 4);
  form.icd = QStringLiteral(
      R"([{"code":"J03.9 G","description":"Akute Tonsillitis, nicht näher bezeichnet"},)"
      R"({"code":"R50.9 G","description":"Fieber, nicht näher bezeichnet"},)"
      R"({"code":"M17.1 R V","description":"Gonarthrose, rechts"}])");
  form.ebmleistung = QStringLiteral(
      R"([{"code":"03000","description":"Versichertenpauschale"},{"code":"03230","description":"Gespräch"}])");
  return form;
}

FileTransferConfiguration configuration(const QString& folder) {
  FileTransferConfiguration config;
  config.exportFolder = folder;
  config.encoding = QStringLiteral("ibm850");
  config.formatSettings = {{"icdExportMode", "full_bdt_split"}, {"includeBefunddatum", true}};
  return config;
}

const ExportPatientIdentity kPatient{QStringLiteral("Müller"), QStringLiteral("Jürgen"),
                                     QStringLiteral("01.02.1980"), QStringLiteral("4711")};

void BM_GdtText(benchmark::State& state) {
  QtClock clock;
  const GDTExportStrategy strategy(clock);
  const PatientFormData form = consultation();
  const Json settings = exportStrategySettings(configuration({}).formatSettings, kPatient);
  for (auto _ : state) {
    const QString text =
        strategy.exportContent(QStringLiteral("ibm850"), settings, form, kPatient.patientId);
    benchmark::DoNotOptimize(encodeExportText(text, QStringLiteral("ibm850")));
  }
}
BENCHMARK(BM_GdtText);

void BM_ExportToFile(benchmark::State& state) {
  QtClock clock;
  DocumentationExportService service(clock);
  QTemporaryDir folder;
  const FileTransferConfiguration config = configuration(folder.path());
  const PatientFormData form = consultation();
  std::chrono::duration<double, std::milli> exporting{0};
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const ExportResult result = QCoro::waitFor(service.exportToFile(form, config, kPatient));
    exporting += std::chrono::steady_clock::now() - start;
    state.PauseTiming();
    QFile::remove(*result.path);  // the practice system picks it up
    state.ResumeTiming();
  }
  bench::labelWithGoal(state, QStringLiteral("one export"),
                       exporting.count() / static_cast<double>(state.iterations()), kExportGoalMs,
                       true, QStringLiteral("ms"));
}
BENCHMARK(BM_ExportToFile)->Unit(benchmark::kMillisecond);

}  // namespace
