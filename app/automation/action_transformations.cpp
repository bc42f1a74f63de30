/*
 * Rewrites the text parameters of one automation step. The work is done on a copy, so the caller's
 * action keeps its texts, and without a preprocessing config that copy goes back unchanged. Each
 * parameter has its own try block, so an exception costs only that parameter its transformation
 * while the loop goes on to the next.
 */
#include "app/automation/action_transformations.h"

#include "app/automation/content_transformer.h"
#include "app/automation/error_stack.h"
#include "app/platform/base/clock.h"
#include "app/platform/base/errors.h"

namespace tirva {

namespace {

// Compared by a strict greater-than on whole milliseconds: a measured 1 is not reported, a
// measured 2 is.
constexpr qint64 kSlowTransformationMs = 1;

}  // namespace

SequenceAction applyTransformations(const SequenceAction& action, int index, ActionLogSink& log,
                                    const Clock& clock) {
  if (!action.preprocessingConfig) return action;
  const PreprocessingConfig& config = *action.preprocessingConfig;
  const QString kind = preprocessingType(config);
  const ContentTransformer transformer;
  SequenceAction transformed = action;
  // The items are references into the copy, so assigning to value changes transformed itself.
  // Numbers, booleans and nested objects or arrays are passed over.
  for (auto& [key, value] : transformed.parameters.items()) {
    if (!value.is_string()) continue;
    const QString where = QStringLiteral("Action[") + QString::number(index) +
                          QStringLiteral("] ") + action.type + u'.' + QString::fromStdString(key);
    const QString original = value.get<QString>();
    const qint64 started = clock.elapsedMs();
    try {
      // If apply throws, this assignment never happens: value still holds the original text, and
      // the catch block has nothing to restore.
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
              QStringLiteral(" characters], Error: ") + ownErrorText(error),
          -1, 0);
      log.logAction(QStringLiteral("TRANSFORMATION_ERROR_STACK: ") + errorStackText(error), -1, 0);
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
