/*
 * Builds the JSON stored for a chosen window and the rows in which recorded targets are listed.
 * emrWindowRecord and windowTitleTarget describe the same window and share windowNativeTarget for
 * their native part. targetRow goes the other way: it reads stored JSON leniently, so missing or
 * oddly typed values give defaults instead of exceptions.
 */
#include "app/automation_setup/emr_window_record.h"

#include "app/core/local_time_text.h"

namespace tirva {

namespace {

// A window is known by its handle alone, so the automation id is empty and the point and method
// are 0.
Json windowNativeTarget(const WindowInfo& window) {
  return {
      {"automationId", ""}, {"hwnd", window.hwnd}, {"x", 0}, {"y", 0}, {"identificationMethod", 0}};
}

struct TypeLook {
  const char* type;
  const char* label;
  const char* icon;
};

constexpr TypeLook kTypeLooks[] = {{"window_title", "Window Title", "web_asset"},
                                   {"patient_name", "Patient Data", "person"},
                                   {"insurance_type", "Insurance Data", "credit_card"}};
constexpr TypeLook kOtherType{"", "UI Element", "touch_app"};

// The returned reference points to a constant with static lifetime, so callers may keep it. A
// missing, non-text or unlisted type gives kOtherType.
const TypeLook& lookOf(const Json& target) {
  const auto type = target.find("type");
  if (type != target.end() && type->is_string()) {
    for (const TypeLook& look : kTypeLooks)
      if (type->get<std::string>() == look.type) return look;
  }
  return kOtherType;
}

// Strings come back without quotes and other values as their JSON text, so a number 3 gives "3"; a
// missing key or null gives an empty text.
QString textOf(const Json& object, const char* key) {
  const auto value = object.find(key);
  if (value == object.end() || value->is_null()) return {};
  if (value->is_string()) return QString::fromStdString(value->get<std::string>());
  return QString::fromStdString(value->dump());
}

}  // namespace

Json emrWindowRecord(const QString& query, const WindowInfo& window, const QDateTime& recordedAt) {
  return {{"id", "emr_window"},
          {"friendlyName", "EMR Application"},
          {"searchCriteria", query.toStdString()},
          {"windowTitle", window.title.toStdString()},
          {"processName", window.process.toStdString()},
          {"hwnd", window.hwnd},
          {"nativeTarget", windowNativeTarget(window)},
          {"recordedAt", localIsoTime(recordedAt).toStdString()},
          {"status", "valid"}};
}

Json windowTitleTarget(const WindowInfo& window, const QDateTime& recordedAt) {
  return {{"id", kWindowTitleTargetId.toStdString()},
          {"friendlyName", "Window Title"},
          {"type", "window_title"},
          {"nativeTarget", windowNativeTarget(window)},
          {"recordedAt", localIsoTime(recordedAt).toStdString()},
          {"status", "valid"}};
}

QVariantMap targetRow(const QString& id, const Json& target) {
  // The checks run from left to right: contains must hold before the const operator[] is used,
  // because that operator must not be called with a missing key.
  const Json native =
      target.is_object() && target.contains("nativeTarget") && target["nativeTarget"].is_object()
          ? target["nativeTarget"]
          : Json::object();
  // A target that is not an object is treated as an empty one. The conditional yields a temporary,
  // whose life the const reference extends to the end of the function.
  const Json& entry = target.is_object() ? target : Json::object();
  const QString name = textOf(entry, "friendlyName");
  const QString method = textOf(native, "identificationMethod");
  const TypeLook& look = lookOf(entry);
  // Fallbacks fill the gaps: the id stands in for an empty name and "0" for a missing method. A
  // target {} stored under "a1" is listed as "a1", "UI Element", method "0", and is not editable.
  return {{QStringLiteral("id"), id},
          {QStringLiteral("name"), name.isEmpty() ? id : name},
          {QStringLiteral("typeLabel"), QString::fromLatin1(look.label)},
          {QStringLiteral("icon"), QString::fromLatin1(look.icon)},
          {QStringLiteral("method"), method.isEmpty() ? QStringLiteral("0") : method},
          {QStringLiteral("automationId"), textOf(native, "automationId")},
          {QStringLiteral("hwnd"), textOf(native, "hwnd")},
          {QStringLiteral("recordedAt"), textOf(entry, "recordedAt")},
          {QStringLiteral("editable"), entry.contains("nativeTarget")}};
}

}  // namespace tirva
