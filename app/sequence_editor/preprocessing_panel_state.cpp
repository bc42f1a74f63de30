/*
 * Holds the editable state of one transformation and decides which configuration to report. An
 * edit of the type, the mode or a field stores its value, then runs three steps in fixed order:
 * the content compatibility check, the configuration validation, which stops if the first found an
 * error, and emitConfig, which reads both errors. The result goes into lastReported_ before
 * `reported` is emitted, and `changed` follows for the bindings. A new sample takes the same path,
 * but queued on the event loop. The preview and the field errors are computed from the current
 * fields on each call.
 */
#include "app/sequence_editor/preprocessing_panel_state.h"

#include "app/automation/content_transformer.h"
#include "app/automation/content_validation.h"
#include "app/platform/base/log.h"

#include <exception>
#include <utility>

namespace tirva {
namespace {

const QString kNewline = NewlineReplacementConfig::kType;
const QString kJoin = JoinJsonKeysConfig::kType;

void logPreprocess(const QString& text) {
  logDebug(QStringLiteral("[PREPROCESS] ") + text);
}

QString orNull(const std::optional<QString>& text) {
  return text.value_or(QStringLiteral("null"));
}

// The sample stands for what the action pastes: only its length is logged.
QString sampleForLog(const QString& sample) {
  return QStringLiteral("[redacted, %1 characters]").arg(sample.size());
}

}  // namespace

PreprocessingPanelState::PreprocessingPanelState(std::optional<PreprocessingConfig> configuration,
                                                 QString sampleContent, QObject* parent)
    : QObject(parent), sample_(std::move(sampleContent)) {
  if (!configuration) return;
  enabled_ = true;
  if (const auto* join = std::get_if<JoinJsonKeysConfig>(&*configuration)) {
    type_ = kJoin;
    delimiter_ = join->delimiter;
    prefix_ = join->prefix;
    suffix_ = join->suffix;
    suffixMode_ = join->icdSuffixMode;
  } else {
    type_ = kNewline;
    // Relies on the configuration being one of two kinds: std::get throws if it holds anything
    // else.
    replacementText_ = std::get<NewlineReplacementConfig>(*configuration).replacementText;
  }
}

QString PreprocessingPanelState::icdSuffixMode() const {
  return kIcdSuffixModes.stored(suffixMode_);
}

QString PreprocessingPanelState::typeFieldError() const {
  return enabled_ && type_.isEmpty() ? QStringLiteral("Please select a transformation type")
                                     : QString();
}

QString PreprocessingPanelState::replacementFieldError() const {
  return enabled_ && type_ == kNewline && replacementText_.isEmpty()
             ? QStringLiteral("Replacement text cannot be empty")
             : QString();
}

bool PreprocessingPanelState::fieldsValid() const {
  return typeFieldError().isEmpty() && replacementFieldError().isEmpty();
}

// Goes by the type alone, ignoring enabled_ and the errors; the result is empty just when no type
// is chosen, since chooseType admits no others.
std::optional<PreprocessingConfig> PreprocessingPanelState::buildConfig() const {
  if (type_ == kNewline) return NewlineReplacementConfig{replacementText_};
  if (type_ == kJoin) return JoinJsonKeysConfig{delimiter_, suffixMode_, prefix_, suffix_};
  return std::nullopt;
}

bool PreprocessingPanelState::previewShown() const {
  // No type means no configuration, so a true result from here is what lets previewText
  // dereference buildConfig().
  if (!enabled_ || type_.isEmpty() || sample_.isEmpty() || validationError_ || compatibilityError_)
    return false;
  // Join can be previewed with all its fields empty, newline replacement only with a text.
  return type_ == kJoin || !replacementText_.isEmpty();
}

QString PreprocessingPanelState::previewText() const {
  if (!previewShown()) return {};
  // Right after construction no check has run, so the sample may not fit the type; a thrown error
  // becomes the preview text.
  try {
    return ContentTransformer().apply(sample_, *buildConfig());
  } catch (const std::exception& error) {
    return QStringLiteral("Error: ") + QString::fromUtf8(error.what());
  }
}

void PreprocessingPanelState::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  // Switching off discards the type and its fields, so switching on again starts blank. Switching
  // on reports nothing by itself.
  if (!enabled) {
    type_.clear();
    clearFields();
    compatibilityError_.reset();
    validationError_.reset();
    warning_.reset();
    report(std::nullopt);
  }
  emit changed();
}

void PreprocessingPanelState::chooseType(const QString& type) {
  // An unknown type is ignored without a signal; an empty one passes and clears the choice.
  if (!type.isEmpty() && type != kNewline && type != kJoin) return;
  logPreprocess(QStringLiteral("Transformation type changed to: ") + type);
  logPreprocess(QStringLiteral("Sample content: ") + sampleForLog(sample_));
  type_ = type;
  // Fields are cleared even when the same type is picked again. Newline replacement therefore
  // reports none until a replacement text is entered.
  clearFields();
  compatibilityError_.reset();
  validationError_.reset();
  warning_.reset();
  if (!type_.isEmpty()) {
    logPreprocess(QStringLiteral("Checking content compatibility..."));
    compatibilityError_ = validateContentCompatibility(sample_, type_);
    logPreprocess(QStringLiteral("Content compatibility error: ") + orNull(compatibilityError_));
  }
  validateCurrentConfiguration();
  emitConfig();
  emit changed();
}

void PreprocessingPanelState::chooseIcdSuffixMode(const QString& mode) {
  const auto chosen = kIcdSuffixModes.fromStored(mode);
  if (!chosen) return;
  suffixMode_ = *chosen;
  afterParameterChange();
}

void PreprocessingPanelState::changeField(QString& field, const QString& text) {
  field = text;
  afterParameterChange();
}

void PreprocessingPanelState::afterParameterChange() {
  recheckCompatibility(QStringLiteral("Updated content compatibility error: "));
  validateCurrentConfiguration();
  emitConfig();
  emit changed();
}

void PreprocessingPanelState::setSampleContent(const QString& sample) {
  if (sample == sample_) return;
  // The new sample is stored at once, but the errors still describe the old one until the queued
  // check runs. Several quick changes queue several checks, and each reads the sample current at
  // that time.
  const QString previous = std::exchange(sample_, sample);
  if (type_.isEmpty()) return;
  logPreprocess(QStringLiteral("Sample content changed, scheduling re-validation after frame..."));
  logPreprocess(QStringLiteral("Old content: ") + sampleForLog(previous));
  logPreprocess(QStringLiteral("New content: ") + sampleForLog(sample_));
  QMetaObject::invokeMethod(
      this,
      // The panel is the context: a panel gone by then is not touched.
      [this] {
        // The type may have been cleared since the call was queued.
        if (type_.isEmpty()) return;
        compatibilityError_ = validateContentCompatibility(sample_, type_);
        logPreprocess(QStringLiteral("Updated compatibility error after content change: ") +
                      orNull(compatibilityError_));
        validateCurrentConfiguration();
        emitConfig();
        emit changed();
      },
      Qt::QueuedConnection);
}

void PreprocessingPanelState::clearFields() {
  replacementText_.clear();
  delimiter_.clear();
  prefix_.clear();
  suffix_.clear();
  suffixMode_ = IcdSuffixMode::none;
}

void PreprocessingPanelState::recheckCompatibility(const QString& logPrefix) {
  if (type_.isEmpty()) return;
  logPreprocess(QStringLiteral("Re-checking content compatibility on parameter change..."));
  compatibilityError_ = validateContentCompatibility(sample_, type_);
  logPreprocess(logPrefix + orNull(compatibilityError_));
}

void PreprocessingPanelState::validateCurrentConfiguration() {
  logPreprocess(QStringLiteral("_validateCurrentConfiguration called"));
  // Cleared before the early returns, so no result of an earlier configuration outlives them.
  validationError_.reset();
  warning_.reset();
  if (!enabled_ || type_.isEmpty()) {
    logPreprocess(QStringLiteral("Skipping validation - not enabled or no type selected"));
    return;
  }
  if (compatibilityError_) {
    logPreprocess(QStringLiteral("Skipping validation - content compatibility error exists: ") +
                  *compatibilityError_);
    return;
  }
  const std::optional<PreprocessingConfig> config = buildConfig();
  if (!config) {
    logPreprocess(QStringLiteral("No current config created"));
    return;
  }
  validationError_ = validatePreprocessing(*config);
  logPreprocess(QStringLiteral("Config validation error: ") + orNull(validationError_));
  if (!validationError_) {
    // Only a warning: with a valid sample, a join with an empty delimiter is still reported.
    if (type_ == kJoin && delimiter_.isEmpty())
      warning_ =
          QStringLiteral("Warning: Delimiter is empty. Keys will be joined without separation.");
    logPreprocess(QStringLiteral("Empty parameter warning: ") + orNull(warning_));
  }
  // For a join the sample must also pass the JSON check, even when the configuration itself is
  // fine; a failure here replaces the message of the configuration check.
  if (type_ == kJoin) {
    logPreprocess(QStringLiteral("Running additional JSON validation on sample content"));
    const JsonValidationResult result = validateJsonContent(sample_);
    logPreprocess(QStringLiteral("JSON validation result: isValid=%1, error=%2")
                      .arg(result.isValid ? QStringLiteral("true") : QStringLiteral("false"),
                           orNull(result.error)));
    if (!result.isValid) {
      validationError_ = result.error;
      logPreprocess(QStringLiteral("Setting validation error from JSON validation: ") +
                    orNull(result.error));
    }
  }
}

void PreprocessingPanelState::emitConfig() {
  if (!enabled_ || type_.isEmpty()) return report(std::nullopt);
  const std::optional<PreprocessingConfig> config = buildConfig();
  // Null for a join or a missing configuration, so the empty-text test applies to newline
  // replacement only. A join's empty fields do not hold it back here.
  const auto* newline = config ? std::get_if<NewlineReplacementConfig>(&*config) : nullptr;
  // A type that cannot apply to the content is not attached either.
  if (!config || (newline && newline->replacementText.isEmpty()) || validationError_ ||
      compatibilityError_)
    return report(std::nullopt);
  report(config);
}

void PreprocessingPanelState::report(std::optional<PreprocessingConfig> configuration) {
  // Stored before the signal: `reported` carries no argument, so a directly connected slot reads
  // the value from lastReported().
  lastReported_ = std::move(configuration);
  emit reported();
}

}  // namespace tirva
