#pragma once

#include "app/config/t2med_configuration.h"
#include "app/documentation/category_configuration_service.h"
#include "app/platform/base/json.h"

#include <QDateTime>
#include <QMap>
#include <QString>

namespace tirva {

struct PatientFormData;

// What the practice system's FHIR API is told: addresses of its profiles and identifiers.
struct T2medCanonical {
  static inline const QString kRoot = QStringLiteral("https://fhir.t2med.example");
  static QString profile(const QString& name);  // "<root>/StructureDefinition/<name>|1.0.0"
  static QString kuerzelExtension();
  static QString contextSystem();
};

// A transaction bundle for one consultation and what it holds.
struct FhirBundleBuild {
  Json bundle;
  int skippedBillingCount = 0;  // billing categories left out for want of a Kuerzel
  QMap<QString, int> resourceCounts;

  int resourceCount() const;
};

// Turns the documentation of one consultation into one resource per category (a Condition per
// ICD code), each tied to the practice system's context `kontextId`. Reads only the clock.
struct FhirBundleInput {
  CategoryList categories;  // for the labels of custom categories
  QString ebmKuerzel;
  QString privatKuerzel;
  IcdDescriptionMode icdDescriptionMode = IcdDescriptionMode::both;
  QString kontextId;
  QString patientId;  // the id of the context's FHIR Patient, every resource's subject
};
struct FhirBundleBuilder {
  static FhirBundleBuild build(const FhirBundleInput& input, const PatientFormData& form,
                               const QDateTime& buildTime);
};

// ISO 8601 with milliseconds and the local offset ("+01:00"), or "Z" for a UTC time.
QString fhirDateTime(const QDateTime& time);

}  // namespace tirva
