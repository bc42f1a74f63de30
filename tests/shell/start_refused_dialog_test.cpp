// A start that cannot take the link channel ends with a window that says why and what to do,
// never without a word.
#include "app/shell/start_refused_dialog.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QTimer>

#include <gtest/gtest.h>

namespace tirva::test {
namespace {

const QString kReason = QStringLiteral("/run/user/1000/tirva-1000 belongs to user 1001");

TEST(StartRefusedDialogTest, SaysWhyAndWhatToDoInTheUsersLanguage) {
  const StartRefusedTexts german = startRefusedTexts(AppStrings(QStringLiteral("de")), kReason);
  EXPECT_EQ(german.title, QStringLiteral("Tirva kann nicht starten"));
  EXPECT_TRUE(german.text.contains(kReason)) << german.text.toStdString();
  EXPECT_TRUE(german.text.contains(QStringLiteral("Melden Sie sich ab und wieder an")));
  EXPECT_EQ(german.close, QStringLiteral("Schließen"));
  EXPECT_TRUE(startRefusedTexts(AppStrings(QStringLiteral("en")), kReason).text.contains(kReason));
}

TEST(StartRefusedDialogTest, ShowsItsWindowUntilTheUserClosesIt) {
  QString shown;
  // Once the dialog's loop runs, the user reads the window and closes it.
  QTimer::singleShot(0, [&shown] {
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
      if (!window->isVisible()) continue;
      shown = window->title();
      window->close();
    }
  });
  showStartRefusedDialog(kReason);
  EXPECT_FALSE(shown.isEmpty());
}

}  // namespace
}  // namespace tirva::test
