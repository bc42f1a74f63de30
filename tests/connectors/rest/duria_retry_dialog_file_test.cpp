#include "app/connectors/rest/duria_retry_state.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QUrl>

#include <gtest/gtest.h>

namespace tirva {
namespace {

// The dialog host opens the retry dialog by its file: it is found in the module's resources and
// compiles with the types it uses.
TEST(DuriaRetryDialogFileTest, DialogFileCompiles) {
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/"));
  QQmlComponent component(&engine, QUrl(DuriaRetryState::kDialogFile));
  EXPECT_TRUE(component.isReady()) << component.errorString().toStdString();
}

}  // namespace
}  // namespace tirva
