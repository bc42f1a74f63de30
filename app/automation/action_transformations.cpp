#include "app/automation/action_transformations.h"

#include "app/automation/content_transformer.h"
#include "app/platform/clock.h"
#include "app/platform/errors.h"

#include <execinfo.h>

#include <cstdlib>
#include <memory>

namespace tirva {

namespace {

constexpr qint64 kSlowTransformationMs = 1;

// The symbolised frames of a stack, innermost first.
QString stackText(const StackAddresses& stack) {
  if (stack.empty()) return QStringLiteral("(no stack)");
  const std::unique_ptr<char*, decltype(&std::free)> symbols(
      ::backtrace_symbols(stack.data(), static_cast<int>(stack.size())), std::free);
  if (!symbols) return QStringLiteral("(no stack)");
  QStringList frames;
  for (size_t i = 0; i < stack.size(); ++i) frames.append(QString::fromLocal8Bit(symbols.get()[i]));
  return frames.join(QStringLiteral(" | "));
}

// The stack our own errors kept where they were raised; for others, the handler's.
StackAddresses stackOf(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const TirvaError& ours) {
    return ours.stack();
  } catch (...) {
    return captureStack();
  }
}

}  // namespace

SequenceAction applyTransformations(const SequenceAction& action, int index, ActionLogSink& log,
                                    const Clock& clock) {
  if (!action.preprocessingConfig) return action;
  const PreprocessingConfig& config = *action.preprocessingConfig;
  const QString kind = preprocessingType(config);
  const ContentTransformer transformer;
  SequenceAction transformed = action;
  for (auto& [key, value] : transformed.parameters.items()) {
    if (!value.is_string()) continue;
    const QString where = QStringLiteral("Action[") + QString::number(index) +
                          QStringLiteral("] ") + action.type + u'.' + QString::fromStdString(key);
    const QString original = value.get<QString>();
    const qint64 started = clock.elapsedMs();
    try {
      value = transformer.apply(original, config);
      const qint64 took = clock.elapsedMs() - started;
      if (took > kSlowTransformationMs) {
        log.logAction(QStringLiteral("TRANSFORMATION_PERFORMANCE_WARNING: ") + where +
                          QStringLiteral(" - Type: ") + kind + QStringLiteral(" took ") +
                          QString::number(took) + QStringLiteral("ms (>1ms threshold)"),
                      0, took);
      }
    } catch (...) {
      const std::exception_ptr error = std::current_exception();
      log.logAction(
          QStringLiteral("TRANSFORMATION_ERROR: ") + where + QStringLiteral(" - Type: ") + kind +
              QStringLiteral(", Params: ") + toJsonText(preprocessingConfigToJson(config)) +
              QStringLiteral(", Content: [redacted, ") + QString::number(original.size()) +
              QStringLiteral(" characters], Error: ") + describeError(error),
          -1, 0);
      log.logAction(QStringLiteral("TRANSFORMATION_ERROR_STACK: ") + stackText(stackOf(error)), -1,
                    0);
      log.logAction(QStringLiteral("TRANSFORMATION_FALLBACK: Using original content for ") +
                        action.type + u'.' + QString::fromStdString(key),
                    0, 0);
      log.logAction(QStringLiteral("TRANSFORMATION_RECOVERY: Successfully recovered from "
                                   "transformation error for ") +
                        where + QStringLiteral(" using original content"),
                    0, 0);
    }
  }
  return transformed;
}

}  // namespace tirva
