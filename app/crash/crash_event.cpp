/*
 * Serialises crash events to the JSON the service reads and describes caught exceptions in the
 * same terms. `CrashEvent::toJson` calls the `toJson` of its exceptions and breadcrumbs, and an
 * exception does so for its frames; optional parts that are absent get no key. In the other
 * direction, `describeException` takes an exception pointer and yields the type, message and
 * frames that such an event carries.
 */
#include "app/crash/crash_event.h"

#include "app/crash/stack_frames.h"
#include "app/platform/base/errors.h"

#include <QUuid>

#include <cxxabi.h>

namespace tirva {

namespace {

// Seconds since the epoch with milliseconds, as the service reads timestamps.
double epochSeconds(const QDateTime& time) {
  // Dividing as `double` keeps the fraction: 1500 ms becomes 1.5, where integer division would
  // give 1.
  return double(time.toMSecsSinceEpoch()) / 1000.0;
}

void putIfNotEmpty(Json& json, const char* key, const QString& value) {
  if (!value.isEmpty()) json[key] = value;
}

}  // namespace

Json CrashBreadcrumb::toJson() const {
  Json json = {{"timestamp", epochSeconds(timestamp)}, {"type", type}};
  putIfNotEmpty(json, "category", category);
  json["level"] = level;
  putIfNotEmpty(json, "message", message);
  if (data.is_object()) json["data"] = data;
  return json;
}

Json CrashStackFrame::toJson() const {
  // Starts as an object because a default `Json` is null; a frame with nothing set thus becomes an
  // empty object.
  Json json = Json::object();
  putIfNotEmpty(json, "package", package);
  putIfNotEmpty(json, "abs_path", absPath);
  putIfNotEmpty(json, "filename", fileName);
  putIfNotEmpty(json, "function", function);
  if (instructionAddress) {
    // Base 16 with a prefix: address 4096 is sent as the string "0x1000".
    json["instruction_addr"] = QStringLiteral("0x%1").arg(*instructionAddress, 0, 16);
  }
  return json;
}

Json CrashException::toJson() const {
  Json json = {{"type", type}, {"value", value}};
  if (!frames.empty()) {
    Json list = Json::array();
    for (const CrashStackFrame& frame : frames) list.push_back(frame.toJson());
    json["stacktrace"] = {{"frames", list}};
  }
  return json;
}

Json CrashEvent::toJson() const {
  Json json = {{"event_id", eventId},  {"timestamp", epochSeconds(timestamp)},
               {"platform", "native"}, {"level", level},
               {"release", release},   {"environment", environment}};
  // Tests presence, not content: a message that is set but empty is still sent.
  if (message) json["message"] = {{"formatted", *message}};
  if (!exceptions.empty()) {
    Json values = Json::array();
    for (const CrashException& exception : exceptions) values.push_back(exception.toJson());
    json["exception"] = {{"values", values}};
  }
  if (!breadcrumbs.empty()) {
    Json values = Json::array();
    for (const CrashBreadcrumb& breadcrumb : breadcrumbs) values.push_back(breadcrumb.toJson());
    json["breadcrumbs"] = {{"values", values}};
  }
  if (userId) json["user"] = {{"id", *userId}};
  return json;
}

namespace {

// The demangled name of the exception being handled.
QString currentExceptionTypeName() {
  // Answers only while an exception is being handled, so call this from inside a catch block, as
  // `describeException` does.
  const std::type_info* type = abi::__cxa_current_exception_type();
  if (type == nullptr) return QStringLiteral("unknown exception");
  QString text = demangledName(type->name());
  // Drops the seven characters of the namespace, so "tirva::SocketError" becomes "SocketError",
  // the form `isClosedSocketNoise` compares with.
  if (text.startsWith(u"tirva::")) text = text.mid(7);
  return text;
}

}  // namespace

// An exception pointer can't be inspected directly, so it is rethrown and sorted by the handlers.
// `error` must not be null.
CrashException describeException(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const TirvaError& e) {
    return {currentExceptionTypeName(), e.message(), framesOf(e.stack())};
  } catch (const std::exception& e) {
    // Raised where no stack was kept: the place that reports it is the best trace there is.
    return {currentExceptionTypeName(), QString::fromUtf8(e.what()), framesOf(captureStack())};
  } catch (...) {
    return {currentExceptionTypeName(), QString(), framesOf(captureStack())};
  }
}

QString newCrashEventId() {
  // `Id128` leaves out the braces and hyphens of the usual UUID form.
  return QUuid::createUuid().toString(QUuid::Id128);
}

}  // namespace tirva
