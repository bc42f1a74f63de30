#include "app/connectors/word/word_letter_picker_state.h"
#include "app/connectors/word/word_send_guard_state.h"
#include "app/connectors/word/word_template_picker_state.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QUrl>

#include <gtest/gtest.h>

namespace tirva {
namespace {

// The dialog host opens a state's dialog by its file: each file is found in the module's
// resources and compiles with the types it uses.
TEST(WordDialogFilesTest, EveryDialogFileCompiles) {
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/"));
  for (const QString& file : {WordSendGuardState::kDialogFile, WordLetterPickerState::kDialogFile,
                              WordTemplatePickerState::kDialogFile}) {
    QQmlComponent component(&engine, QUrl(file));
    EXPECT_TRUE(component.isReady())
        << file.toStdString() << ": " << component.errorString().toStdString();
  }
}

}  // namespace
}  // namespace tirva
