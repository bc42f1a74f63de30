#pragma once

#include "app/config/file_transfer_configuration.h"
#include "app/recording/form/patient_form_data.h"
#include "app/transfer/export_patient_identity.h"

#include <QString>

// The consultations of the golden export files in fixtures/, one per format.
namespace tirva::test {

struct GoldenExport {
  const char* fixture;
  FileTransferFormat format;
  const char* encoding;
  Json formatSettings;
  ExportPatientIdentity identity;
  PatientFormData form;
};

inline PatientFormData goldenForm(
    std::initializer_list<std::pair<const char*, const char*>> fields) {
  PatientFormData form;
  for (const auto& [key, value] : fields) {
    form = form.withField(QString::fromLatin1(key), QString::fromUtf8(value));
  }
  return form;
}

// Default settings, UTF-8: the header, text lines, ICD codes only, billing codes.
inline GoldenExport gdtGolden() {
  return {"gdt_utf8.gdt",
          FileTransferFormat::gdt,
          "utf-8",
          Json::object(),
          {QStringLiteral("Müller"), QStringLiteral("Jürgen"), QStringLiteral("01.02.1980"),
           QStringLiteral("4711")},
          goldenForm({{"history", "Seit 3 Tagen Halsschmerzen.\nKein Fieber."},
                      {"findings", "Rachen gerötet."},
                      {"recommendation", "Viel trinken."},
                      {"icd", R"([{"code":"J02.9 G","description":"Akute Pharyngitis"}])"},
                      {"ebmleistung", R"([{"code":"03000","description":"Versichertenpauschale"},)"
                                      R"({"code":"03230","description":"Gespräch"}])"},
                      {"procedures", "Abstrich"}})};
}

// Code page 850: device field (8402 reserved), findings date, ICD in BDT fields, texts joined.
inline GoldenExport isynetGolden() {
  return {"isynet_dachau_ibm850.gdt",
          FileTransferFormat::isynetDachau,
          "ibm850",
          {{"receiverGdtId", "ISYNET"},
           {"senderGdtId", "TIRVA1"},
           {"deviceKennfeld", "TIRVA"},
           {"includeBefunddatum", true},
           {"icdExportMode", "full_bdt_split"},
           {"multilineMode", "join_with_double_space"},
           {"fieldMappings",
            {{"history", "6330"},
             {"findings", {{"gdtField", 6220}, {"enabled", true}}},
             {"recommendation", "8402"},
             {"icd", {{"gdtField", "6331"}}},
             {"ebmleistung", {{"gdtField", "6332"}, {"enabled", false}}},
             {"therapy", {{"gdtField", "6343"}, {"enabled", true}}}}}},
          {QStringLiteral("Weiß"), QStringLiteral("Jörg"), QStringLiteral("0102198000"),
           QStringLiteral("12345")},
          goldenForm(
              {{"history", "Schwindel seit gestern.\n\nÜbelkeit am Morgen."},
               {"findings", "Nystagmus nach links."},
               {"recommendation", "Ruhe."},
               {"icd",
                R"([{"code":"H81.1 G R","description":"Benigner paroxysmaler Schwindel, rechts"},)"
                R"({"code":"R42V","description":"Schwindel"}])"},
               {"ebmleistung", R"([{"code":"03000"}])"},
               {"therapy", "Betahistin 24 mg 3× täglich\nZuzahlung 5 €"}})};
}

// ISO-8859-1: wrapped text lines, ICD codes and texts apart, a billing separator of its own.
inline GoldenExport tomedoGolden() {
  return {
      "tomedo_iso8859_1.gdt",
      FileTransferFormat::tomedo,
      "iso-8859-1",
      {{"receiverGdtId", "TOMEDO"},
       {"senderGdtId", "TIRVA"},
       {"maxLineLength", 20},
       {"icdExportMode", "simple_split"},
       {"codeSeparator", ";"},
       {"fieldMappings",
        {{"history", "6330"}, {"icd", "6331"}, {"privatleistung", {{"gdtField", "6333"}}}}}},
      {QStringLiteral("Lefèvre"), QStringLiteral("Anaïs"), QStringLiteral("03.04.1990"),
       QStringLiteral("77")},
      goldenForm(
          {{"history",
            "Stechende Schmerzen im rechten Ohr seit zwei Tagen, nachts schlimmer.\n"
            "Keine Vorerkrankungen."},
           {"findings", "Trommelfell gerötet."},
           {"icd", R"([{"code":"H66.9+R","description":"Otitis media, nicht näher bezeichnet"},)"
                   R"({"code":"","description":"Verdacht auf Tubenkatarrh"}])"},
           {"privatleistung", R"([{"code":"1","description":"Beratung"},)"
                              R"({"code":"5","description":"Untersuchung"}])"}})};
}

// Default settings, UTF-8: each diagnosis split into four fields, billing codes one per line,
// billing prose left out.
inline GoldenExport dbiGolden() {
  return {"dbi_utf8.bdt",
          FileTransferFormat::dbi,
          "utf-8",
          Json::object(),
          {QStringLiteral("Schäfer"), QStringLiteral("Anna"), QStringLiteral("03.04.1975"),
           QStringLiteral("1001")},
          goldenForm({{"history", "Husten seit einer Woche.\nNachts Atemnot."},
                      {"findings", "Giemen beidseits."},
                      {"recommendation", "Inhalation."},
                      {"icd", R"([{"code":"J45.9 G","description":"Asthma bronchiale, nicht näher )"
                              R"(bezeichnet"},{"code":"H66.9+R V","description":"Otitis media"}])"},
                      {"ebmleistung", R"([{"code":"03000"},{"code":" 03230 "}])"},
                      {"privatleistung", "Beratung nach GOÄ"}})};
}

// ISO-8859-1: texts joined, no identifier line, one mapping switched off and one moved,
// diagnoses as "description (code)", billing codes joined with "-".
inline GoldenExport interarztGolden() {
  return {
      "interarzt_iso8859_1.bdt",
      FileTransferFormat::interarzt,
      "iso-8859-1",
      {{"senderGdtId", "TIRVA01"},
       {"includeTirvaIdentifier", false},
       {"multilineMode", "join_with_double_space"},
       {"fieldMappings",
        {{"findings", {{"gdtField", "6220"}, {"enabled", false}}},
         {"recommendation", {{"gdtField", "6205"}}}}}},
      {QStringLiteral("Lefèvre"), QStringLiteral("Zoé"), QStringLiteral("1204198500"),
       QStringLiteral("77")},
      goldenForm({{"history", "Schluckbeschwerden.\n\n  Fieber bis 39 °C."},
                  {"findings", "Tonsillen vergrößert."},
                  {"recommendation", "Bettruhe."},
                  {"icd", R"([{"code":"J03.9+G","description":"Akute Tonsillitis, nicht näher )"
                          R"(bezeichnet"},{"code":"R50.9","description":""},)"
                          R"({"code":"","description":"Verdacht auf Mononukleose"}])"},
                  {"ebmleistung", R"([{"code":"03000"},{"code":"03230"},{"code":"02400"}])"},
                  {"privatleistung", R"([{"code":"1","description":"Beratung"},{"code":"5"}])"}})};
}

// Code page 850: its own record type and receiver, ICD and billing moved to other fields,
// diagnoses as "description{base/certainty}" ("G" when none), an entry without base code left out.
inline GoldenExport s3Golden() {
  return {"s3_ibm850.bdt",
          FileTransferFormat::s3,
          "ibm850",
          {{"satzart", "6311"},
           {"receiverGdtId", "S3PRAX"},
           {"fieldMappings",
            {{"icdCode", {{"gdtField", "6000"}}},
             {"ebmleistung", {{"gdtField", "5002"}, {"enabled", true}}}}}},
          {QStringLiteral("Weiß"), QStringLiteral("Jörg"), QStringLiteral("05.06.1960"),
           QStringLiteral("4711")},
          goldenForm({{"history", "Ohrgeräusche links."},
                      {"icd", R"([{"code":"J45.9+G","description":"Asthma"},)"
                              R"({"code":"H93.1 L","description":"Tinnitus, links"},)"
                              R"({"code":"+","description":"leer"}])"},
                      {"ebmleistung", R"([{"code":"03000"},{"code":""},{"code":"03230"}])"}})};
}

// Default settings, UTF-8: diagnoses first, texts joined with two spaces and their
// typography folded, values escaped, an empty billing list left out.
inline GoldenExport medisoftwareGolden() {
  return {"medisoftware_utf8.xml",
          FileTransferFormat::medisoftware,
          "utf-8",
          Json::object(),
          {QStringLiteral("Müller"), QStringLiteral("Jürgen"), QStringLiteral("01.02.1980"),
           QStringLiteral("4711")},
          goldenForm({{"icd", R"([{"code":"J45.9+G","description":"Asthma"},)"
                              R"({"code":"J30.1","description":"Rhinitis <allergisch> & )"
                              R"(\"saisonal\""}])"},
                      {"history", "Seit Jahren Heuschnupfen.\nJetzt – nachts – Atemnot."},
                      {"findings", "Giemen, Rötung der Schleimhaut."},
                      {"ebmleistung", R"([{"code":"03000"},{"code":"03230"}])"},
                      {"privatleistung", "[]"}})};
}

// Default settings, UTF-8: the patient number, then a section line per category with its
// content lines; an empty ICD list keeps its section line alone.
inline GoldenExport pegamedGolden() {
  return {"pegamed_utf8.gdt",
          FileTransferFormat::pegamed,
          "utf-8",
          Json::object(),
          {QStringLiteral("Muster"), QStringLiteral("Max"), QStringLiteral("01.02.1980"),
           QStringLiteral("0815")},
          goldenForm({{"history", "Heiserkeit seit 2 Wochen.\r\nRaucher."},
                      {"findings", "Stimmlippen gerötet."},
                      {"recommendation", "Stimmruhe."},
                      {"icd", "[]"},
                      {"ebmleistung", R"([{"code":"03000"},{"code":"03230"}])"},
                      {"privatleistung", R"([{"code":"1"}])"}})};
}

}  // namespace tirva::test
