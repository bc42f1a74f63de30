#include "app/config/automation_target_data.h"

#include "app/config/config_format_error.h"
#include "app/config/config_json_fields.h"
#include "app/core/value_text.h"
#include "app/platform/log.h"

#include <QHashFunctions>

namespace tirva {

namespace {

TreePathElement treePathElementFromJson(const Json& json) {
  using namespace config_json;
  requireObject(json, QStringLiteral("tree path element"));
  return {.controlType = integer(json, "controlType", 0),
          .className = text(json, "className", {}).left(AutomationTargetData::kMaxClassNameLength),
          .index = integer(json, "index", 0)};
}

std::optional<QList<TreePathElement>> treePathFromJson(const Json& nativeTarget) {
  const Json* path = config_json::find(nativeTarget, "treePath");
  if (!path || !path->is_array()) return std::nullopt;
  QList<TreePathElement> elements;
  try {
    for (const Json& element : *path) {
      if (elements.size() == AutomationTargetData::kMaxTreePathLength) break;
      elements << treePathElementFromJson(element);
    }
  } catch (const ConfigFormatError& error) {
    logWarning(QStringLiteral("AutomationTargetData: Error parsing tree path: ") + error.message());
    return std::nullopt;
  }
  return elements;
}

}  // namespace

QString TreePathElement::toString() const {
  return ValueText(QStringLiteral("TreePathElement"))
      .field(u"controlType", controlType)
      .field(u"className", className)
      .field(u"index", index)
      .str();
}

size_t qHash(const TreePathElement& element, size_t seed) {
  return qHashMulti(seed, element.controlType, element.className, element.index);
}

AutomationTargetData AutomationTargetData::fromJson(const QString& id, const Json& entry) {
  using namespace config_json;
  requireObject(entry, QStringLiteral("target"));
  static const Json kNoNativeTarget = Json::object();
  const Json* found = find(entry, "nativeTarget");
  if (found) requireObject(*found, QStringLiteral("nativeTarget"));
  const Json& native = found ? *found : kNoNativeTarget;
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

QString AutomationTargetData::toString() const {
  QStringList path;
  if (treePath)
    for (const TreePathElement& element : *treePath) path << element.toString();
  return ValueText(QStringLiteral("AutomationTargetData"))
      .field(u"id", id)
      .field(u"friendlyName", friendlyName)
      .field(u"type", type)
      .field(u"automationId", automationId)
      .field(u"hwnd", hwnd)
      .field(u"x", x)
      .field(u"y", y)
      .field(u"identificationMethod", identificationMethod)
      .field(u"recordedAt", recordedAt)
      .field(u"status", status)
      .field(u"treePath", treePath ? std::optional(path) : std::nullopt)
      .str();
}

size_t qHash(const AutomationTargetData& target, size_t seed) {
  return qHashMulti(
      seed, target.id, target.friendlyName, target.type, target.automationId, target.hwnd, target.x,
      target.y, target.identificationMethod, target.recordedAt, target.status,
      target.treePath.has_value(),
      target.treePath ? qHashRange(target.treePath->begin(), target.treePath->end()) : size_t(0));
}

}  // namespace tirva
