#pragma once

#include "app/core/value_record.h"
#include "app/platform/base/json.h"

#include <QList>
#include <QString>

#include <optional>

namespace tirva {

// One step of the path from a window down to a recorded UI element.
struct TreePathElement {
  qint64 controlType = 0;
  QString className;
  qint64 index = 0;

  // {"controlType", "className", "index"}, the stored form of one level.
  Json toJson() const;

  bool operator==(const TreePathElement&) const = default;
  auto fields() const {
    return std::tuple(field(u"controlType", controlType), field(u"className", className),
                      field(u"index", index));
  }
  friend size_t qHash(const TreePathElement& record, size_t seed = 0) {
    return recordHash(record, seed);
  }
  QString toString() const { return recordText(u"TreePathElement", *this); }
};

// One recorded UI element: an entry of the "targets" section of the automation configuration,
// keyed by its id. Where it sits is kept under "nativeTarget".
struct AutomationTargetData {
  // What the UI automation library reads of a tree path: 20 elements, class names of at most
  // 63 characters.
  static constexpr int kMaxTreePathLength = 20;
  static constexpr int kMaxClassNameLength = 63;

  QString id;
  QString friendlyName;
  QString type = QStringLiteral("unknown");
  QString automationId;
  qint64 hwnd = 0;
  qint64 x = 0;
  qint64 y = 0;
  qint64 identificationMethod = 0;
  QString recordedAt;
  QString status = QStringLiteral("unknown");
  std::optional<QList<TreePathElement>> treePath;

  // Missing or null keys take their defaults (the friendly name the id). A present key of the
  // wrong type throws ConfigFormatError for the whole entry, except inside the tree path: a
  // tree path that is no list, or one with a malformed element, is absent (the latter logged).
  static AutomationTargetData fromJson(const QString& id, const Json& entry);

  // The stored entry without its id: "friendlyName", "type", "recordedAt", "status" and
  // "nativeTarget" (the tree path only when it has a level; no "pathLength").
  Json toJson() const;

  // Usable for automation and detection: status exactly "valid".
  bool isValid() const { return status == QLatin1String("valid"); }

  bool operator==(const AutomationTargetData&) const = default;
  auto fields() const {
    return std::tuple(field(u"id", id), field(u"friendlyName", friendlyName), field(u"type", type),
                      field(u"automationId", automationId), field(u"hwnd", hwnd), field(u"x", x),
                      field(u"y", y), field(u"identificationMethod", identificationMethod),
                      field(u"recordedAt", recordedAt), field(u"status", status),
                      field(u"treePath", treePath));
  }
  friend size_t qHash(const AutomationTargetData& record, size_t seed = 0) {
    return recordHash(record, seed);
  }
  QString toString() const { return recordText(u"AutomationTargetData", *this); }
};

// The id a target of this friendly name gets: lower-cased, only a-z, 0-9 and white space kept,
// white space and underscores run together into one "_", one "_" taken off each end; "target"
// when nothing is left. A base that an existing target (or a reserved id: "patient_name",
// "insurance_type", "window_title") already has gets the first free "_1", "_2", ...
QString targetIdFromName(const QString& name, const QList<QString>& existingIds);

}  // namespace tirva
