/*
 * Supplies the category list and turns category-to-topic maps into usable ones, without touching
 * any store. The default topics are keyed by the same category keys as the built-in list, so
 * renaming a key in one place means renaming it in the other. A mapping runs from category key to
 * topic id, while the offered topics are keyed by topic id.
 */
#include "app/integrations/duria_mapping.h"

namespace tirva {

const QList<QPair<QString, QString>>& builtInDuriaMappingCategories() {
  static const QList<QPair<QString, QString>> categories{{"history", "History"},
                                                         {"findings", "Findings"},
                                                         {"procedures", "Procedures"},
                                                         {"recommendation", "Recommendation"},
                                                         {"diagnosis", "Diagnosis"},
                                                         {"rezept", "Prescription"},
                                                         {"icd", "ICD Codes"},
                                                         {"ebmleistung", "EBM Services"},
                                                         {"privatleistung", "Private Services"},
                                                         {"therapy", "Therapy"},
                                                         {"ultrasound", "Ultrasound"},
                                                         {"opIndikation", "OP Indication"},
                                                         {"roentgen", "X-Ray"},
                                                         {"allergies", "Allergies"},
                                                         {"vorderabschnitt", "Anterior Segment"},
                                                         {"augenhintergrund", "Fundus"}};
  return categories;
}

QMap<QString, QString> seededDuriaTopicMapping(const QMap<QString, QString>& stored,
                                               const QMap<QString, QString>& offered) {
  // Only an entirely empty map is seeded. A stored map with one blank entry counts as the user's
  // own and comes back without being checked against `offered`.
  if (!stored.isEmpty()) return stored;
  static const QList<QPair<QString, QString>> defaults{
      {"history", "A"},          {"findings", "B"},         {"therapy", "T"},
      {"recommendation", "PRO"}, {"allergies", "ALL"},      {"roentgen", "ROE"},
      {"ultrasound", "SONO"},    {"vorderabschnitt", "VA"}, {"augenhintergrund", "FD"}};
  QMap<QString, QString> seeded;
  // A default whose topic the service lacks is left out. If `offered` holds only "A" and "T", the
  // result is history to "A" and therapy to "T"; categories without a default, such as "icd", stay
  // unmapped.
  for (const auto& [category, topic] : defaults)
    if (offered.contains(topic)) seeded.insert(category, topic);
  return seeded;
}

QList<QPair<QString, QString>> mappedDuriaCategories(const QMap<QString, QString>& mapping) {
  QList<QPair<QString, QString>> mapped;
  // `QMap` iterates in ascending key order, so "allergies" comes before "history", unlike in the
  // built-in list. A topic " A " is returned as "A", and one of spaces alone is dropped.
  for (auto it = mapping.cbegin(); it != mapping.cend(); ++it)
    if (!it.value().trimmed().isEmpty()) mapped.append({it.key(), it.value().trimmed()});
  return mapped;
}

}  // namespace tirva
