#pragma once

#include "app/automation/preprocessing_config.h"
#include "app/platform/base/errors.h"

#include <QString>

namespace tirva {

// A value handed to a transformation (or a repetition rule) that it cannot work with; the
// screens show it as "Invalid argument(s): " and the message.
class AutomationArgumentError : public TirvaError {
public:
  using TirvaError::TirvaError;
};

// A well-formed skip condition whose evaluation failed.
class SkipConditionError : public TirvaError {
public:
  SkipConditionError(const QString& expression, const QString& error);
};

// A transformation that failed while a sequence was built for saving.
class TransformationBuildError : public TirvaError {
public:
  TransformationBuildError(QString actionType, QString parameterName, QString untransformedContent,
                           PreprocessingConfig config, QString errorMessage);

  const QString& actionType() const { return actionType_; }
  const QString& parameterName() const { return parameterName_; }
  const QString& untransformedContent() const { return untransformedContent_; }
  const PreprocessingConfig& config() const { return config_; }
  const QString& errorMessage() const { return errorMessage_; }

private:
  QString actionType_;
  QString parameterName_;
  QString untransformedContent_;
  PreprocessingConfig config_;
  QString errorMessage_;
};

}  // namespace tirva
