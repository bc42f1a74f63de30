#pragma once

#include "app/platform/base/json.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

namespace tirva {

class PatientFormService;
struct CategoryConfiguration;

// The texts of a template that go into a form, keyed as the form's database map keys them
// ("op_indikation"): every non-empty text of `templateMap` (a form's database map) except the
// transcripts, and every non-empty custom field under its own key. In the map's order.
Json templateSourceTexts(const Json& templateMap);

// `templateMap` without the standard fields the user has no category for; unchanged when the
// user has no categories at all. Custom fields always stay.
Json dropFieldsWithoutCategory(Json templateMap, const QSet<QString>& categoryKeys);

QSet<QString> categoryKeysOf(const QList<CategoryConfiguration>& categories);

// The text a form holds under `key` of a template's texts: the database map's column, else the
// custom field of that key as text; empty when neither exists.
QString presentText(const Json& databaseMap, const QString& key);

// Writes a template's texts into the form: custom-field keys of the template into the custom
// fields, the rest as columns; `keysToClear` (the fields only the previous template filled)
// emptied. One merge through the form service, or none when nothing changes.
void splitTemplateFieldUpdates(const Json& currentCustomFields, const Json& texts,
                               const QStringList& keysToClear, PatientFormService& formService,
                               const QSet<QString>& templateCustomKeys);

}  // namespace tirva
