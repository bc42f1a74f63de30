/*
 * Converts one recorded target between its JSON entry and AutomationTargetData, and makes ids for
 * new targets. The general fields sit in the entry itself, while the handle, the position and the
 * tree path sit in its "nativeTarget" object. The id is not part of the JSON that toJson writes:
 * fromJson gets it from the caller, so whoever stores an entry must keep the id beside it.
 */
#include "app/config/automation_target_data.h"

#include "app/config/config_format_error.h"
#include "app/config/config_json_fields.h"
#include "app/platform/base/log.h"

#include <QHashFunctions>
#include <QRegularExpression>

namespace tirva {

namespace {

TreePathElement treePathElementFromJson(const Json& json) {
  using namespace config_json;
  requireObject(json, QStringLiteral("tree path element"));
  // A longer class name is cut to the limit, not rejected.
  return {.controlType = integer(json, "controlType", 0),
          .className = text(json, "className", {}).left(AutomationTargetData::kMaxClassNameLength),
          .index = integer(json, "index", 0)};
}

std::optional<QList<TreePathElement>> treePathFromJson(const Json& nativeTarget) {
  const Json* path = config_json::find(nativeTarget, "treePath");
  // A missing path and one that is no array both read as no path; the target itself still loads.
  if (!path || !path->is_array()) return std::nullopt;
  QList<TreePathElement> elements;
  try {
    for (const Json& element : *path) {
      // Elements past the limit are not even parsed, so a malformed one there does no harm.
      if (elements.size() == AutomationTargetData::kMaxTreePathLength) break;
      elements << treePathElementFromJson(element);
    }
  } catch (const ConfigFormatError& error) {
    logWarning(QStringLiteral("AutomationTargetData: Error parsing tree path: ") + error.message());
    // One bad element discards the whole path, including the levels already read, so a path with a
    // gap is not handed on.
    return std::nullopt;
  }
  return elements;
}

}  // namespace

Json TreePathElement::toJson() const {
  return {{"controlType", controlType}, {"className", className}, {"index", index}};
}

AutomationTargetData AutomationTargetData::fromJson(const QString& id, const Json& entry) {
  using namespace config_json;
  requireObject(entry, QStringLiteral("target"));
  // Static, so that the reference below can bind to it without a copy. With no "nativeTarget" the
  // lookups run on this empty object and take their fallbacks.
  static const Json kNoNativeTarget = Json::object();
  const Json* found = find(entry, "nativeTarget");
  if (found) requireObject(*found, QStringLiteral("nativeTarget"));
  const Json& native = found ? *found : kNoNativeTarget;
  // Supplies the struct's own initial values as fallbacks for type and status, so they are written
  // down in one place.
  const AutomationTargetData defaults;
  return {.id = id,
          .friendlyName = text(entry, "friendlyName", id),
          .type = text(entry, "type", defaults.type),
          .automationId = text(native, "automationId", {}),
          .hwnd = integer(native, "hwnd", 0),
          .x = integer(native, "x", 0),
          .y = integer(native, "y", 0),
          .identificationMethod = integer(native, "identificationMethod", 0),
          .recordedAt = text(entry, "recordedAt", {}),
          .status = text(entry, "status", defaults.status),
          .treePath = treePathFromJson(native)};
}

Json AutomationTargetData::toJson() const {
  Json native = {{"automationId", automationId},
                 {"hwnd", hwnd},
                 {"x", x},
                 {"y", y},
                 {"identificationMethod", identificationMethod}};
  // An empty path is left out like a missing one, so it reads back as nullopt and not as an empty
  // list.
  if (treePath && !treePath->isEmpty()) {
    Json levels = Json::array();
    for (const TreePathElement& level : *treePath) levels.push_back(level.toJson());
    native["treePath"] = std::move(levels);
  }
  return {{"friendlyName", friendlyName},
          {"type", type},
          {"recordedAt", recordedAt},
          {"status", status},
          {"nativeTarget", std::move(native)}};
}

// Builds a lower-case id from ASCII letters, digits and underscores, then makes it unique. "Größe
// (cm)" loses ö, ß and the brackets, its two spaces become "__", and the result is "gre_cm". An
// underscore typed in the name is dropped, because only white space turns into one.
QString targetIdFromName(const QString& name, const QList<QString>& existingIds) {
  // Ids the detection reads by name: a generic target never takes them.
  static const QList<QString> kReserved = {QStringLiteral("patient_name"),
                                           QStringLiteral("insurance_type"),
                                           QStringLiteral("window_title")};
  QString kept;
  for (const QChar c : name.toLower()) {
    const char16_t unit = c.unicode();
    if ((unit >= u'a' && unit <= u'z') || (unit >= u'0' && unit <= u'9'))
      kept += c;
    else if (c.isSpace())
      kept += u'_';
  }
  static const QRegularExpression kUnderscoreRun(QStringLiteral("_+"));
  kept.replace(kUnderscoreRun, QStringLiteral("_"));
  // Runs are already collapsed, so at most one underscore is left at each end and removing one is
  // enough.
  if (kept.startsWith(u'_')) kept.remove(0, 1);
  if (kept.endsWith(u'_')) kept.chop(1);
  const QString base = kept.isEmpty() ? QStringLiteral("target") : kept;
  const auto taken = [&](const QString& id) {
    return existingIds.contains(id) || kReserved.contains(id);
  };
  if (!taken(base)) return base;
  // Ends because the taken ids are finite. "Patient name" gives the reserved "patient_name" and so
  // becomes "patient_name_1", or "patient_name_2" when that exists too.
  for (int suffix = 1;; ++suffix) {
    const QString candidate = base + u'_' + QString::number(suffix);
    if (!taken(candidate)) return candidate;
  }
}

}  // namespace tirva
