#pragma once

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

namespace tirva {

// The mapping rows of a user without usable categories: key and English label.
const QList<QPair<QString, QString>>& builtInDuriaMappingCategories();

// A non-empty stored mapping as it is; an empty one seeded with the default topics that
// `offered` holds (the service's topic ids).
QMap<QString, QString> seededDuriaTopicMapping(const QMap<QString, QString>& stored,
                                               const QMap<QString, QString>& offered);

// The categories mapped to a non-blank topic, by key.
QList<QPair<QString, QString>> mappedDuriaCategories(const QMap<QString, QString>& mapping);

}  // namespace tirva
