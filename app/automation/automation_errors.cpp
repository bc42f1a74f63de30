/*
 * Composes the message texts of the automation errors once, at construction, and keeps the parts
 * of a build failure for its accessors.
 */
#include "app/automation/automation_errors.h"

namespace tirva {

namespace {

// The untransformed content is not a parameter here, so the message does not quote it; it can be
// had only through the accessor.
QString buildErrorText(const QString& actionType, const QString& parameterName,
                       const PreprocessingConfig& config, const QString& errorMessage) {
  return QStringLiteral("TransformationBuildError: Failed to apply ") + preprocessingType(config) +
         QStringLiteral(" transformation to parameter \"") + parameterName +
         QStringLiteral("\" in action \"") + actionType + QStringLiteral("\": ") + errorMessage;
}

}  // namespace

SkipConditionError::SkipConditionError(const QString& expression, const QString& error)
    : TirvaError(QStringLiteral("Runtime error evaluating skip condition \"") + expression +
                 QStringLiteral("\": ") + error) {}

// The base class is initialised before the members, so the message is built while the arguments
// are still intact; only afterwards are they moved into the fields.
TransformationBuildError::TransformationBuildError(QString actionType, QString parameterName,
                                                   QString untransformedContent,
                                                   PreprocessingConfig config, QString errorMessage)
    : TirvaError(buildErrorText(actionType, parameterName, config, errorMessage)),
      actionType_(std::move(actionType)),
      parameterName_(std::move(parameterName)),
      untransformedContent_(std::move(untransformedContent)),
      config_(std::move(config)),
      errorMessage_(std::move(errorMessage)) {}

}  // namespace tirva
