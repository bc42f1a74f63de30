#pragma once

#include "app/config/automation_config_path.h"
#include "app/platform/base/json.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace tirva::test {

// Writes `document` as the automation configuration, where the application looks for it.
inline void writeAutomationConfig(const Json& document) {
  const QString path = automationConfigPath();
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(toJsonBytes(document));
}

}  // namespace tirva::test
