/*
 * Drives two text areas through a real window and checks what their controllers do to caret, text
 * and drawing. One area holds placeholders in double brackets, which behave as one unit when the
 * caret enters them or a key deletes at their edge; the other holds emphasis markers. The tests
 * change the QML properties or send key and input method events, let the event loop run and then
 * read the properties back. Highlighting is read from the document's layout rather than from its
 * text, because it must never alter the text. Caret positions in the tests count characters of the
 * texts given in SetUp, so changing those texts shifts the numbers.
 */
#include "app/ui/placeholder_text_controller.h"

#include "tests/support/qml_window.h"
#include "tests/support/run_task.h"

#include <QInputMethodEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickTextDocument>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <memory>

namespace tirva {
namespace {

// A window with two text areas as the editors use them: one placeholder-aware, one that
// draws emphasis markers.
class TextFieldControllersTest : public ::testing::Test {
protected:
  void SetUp() override {
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(R"(
      import QtQuick
      import QtQuick.Controls
      import Tirva.Ui
      ApplicationWindow {
          width: 520; height: 220; visible: true
          Column {
              anchors.fill: parent; anchors.margins: 12; spacing: 12
              TextArea {
                  id: gaps; objectName: "gaps"; width: parent.width
                  text: "Trommelfell [[=reizlos]] und [[Befund]] links"
                  PlaceholderTextController { objectName: "gapsController"; target: gaps }
              }
              TextArea {
                  id: styled; objectName: "styled"; width: parent.width
                  text: "**Anamnese:** seit *drei* Tagen"
                  StyledTextController { target: styled }
              }
          }
      })",
                      QUrl(QStringLiteral("qrc:/test/Controllers.qml")));
    // The cast yields null for a failed creation or another root type, and the assertion ends the
    // set-up before the lookups below could use it.
    window.reset(qobject_cast<QQuickWindow*>(component.create()));
    ASSERT_TRUE(window) << component.errorString().toStdString();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    gaps = test::findItem(window.get(), QStringLiteral("gaps"));
    styled = test::findItem(window.get(), QStringLiteral("styled"));
    // Key events are sent to the window, which passes them to the item with focus. Without this
    // line the typing and deleting tests would not reach the placeholder area.
    gaps->forceActiveFocus();
    QCoreApplication::processEvents();
  }

  std::string text(QQuickItem* area) const {
    return area->property("text").toString().toStdString();
  }
  int caret() const { return gaps->property("cursorPosition").toInt(); }
  std::pair<int, int> selection() const {
    return {gaps->property("selectionStart").toInt(), gaps->property("selectionEnd").toInt()};
  }
  // Setting the property stands for a click or an arrow key. The events are processed before
  // returning, so a correction the controller puts off to the next turn is done when the test
  // reads the selection.
  void placeCaret(int position) {
    gaps->setProperty("cursorPosition", position);
    QCoreApplication::processEvents();
  }
  void key(Qt::Key key) {
    QTest::keyClick(window.get(), key);
    QCoreApplication::processEvents();
  }
  // The formats the highlighter laid over the document, as (text, format) pairs.
  QList<std::pair<QString, QTextCharFormat>> drawnFormats(QQuickItem* area) {
    QCoreApplication::processEvents();  // a restyle across lines runs on the next turn
    QTextDocument* document =
        area->property("textDocument").value<QQuickTextDocument*>()->textDocument();
    QList<std::pair<QString, QTextCharFormat>> drawn;
    // A range's start counts from the beginning of its own block, so the text is cut from the
    // block and not from the whole document. A format that runs over a line break therefore
    // arrives as one pair for each line.
    for (QTextBlock block = document->firstBlock(); block.isValid(); block = block.next()) {
      for (const QTextLayout::FormatRange& range : block.layout()->formats())
        drawn.append({block.text().mid(range.start, range.length), range.format});
    }
    return drawn;
  }

  // Declared before the window so that it is destroyed after it.
  QQmlEngine engine;
  std::unique_ptr<QQuickWindow> window;
  // Both areas belong to the window and are valid only as long as it lives.
  QQuickItem* gaps = nullptr;
  QQuickItem* styled = nullptr;
};

TEST_F(TextFieldControllersTest, ACaretInsideAPlaceholderSelectsItWhole) {
  placeCaret(33);  // inside "[[Befund]]", which spans 29..39
  // The first word and its space take 0..12, "[[=reizlos]]" 12..24 and " und " 24..29, so the ten
  // characters of "[[Befund]]" end at 39.
  EXPECT_EQ(selection(), std::make_pair(29, 39));
  placeCaret(29);  // right before "[[": stays a caret
  EXPECT_EQ(selection(), std::make_pair(29, 29));
  EXPECT_EQ(caret(), 29);
}

TEST_F(TextFieldControllersTest, DeletingAtAPlaceholdersEdgeDeletesItWhole) {
  placeCaret(39);  // right after "]]"
  key(Qt::Key_Backspace);
  // Ten characters go with one key press. The spaces on both sides stay, which leaves two in a
  // row, and the caret lands where the placeholder began.
  EXPECT_EQ(text(gaps), std::string("Trommelfell [[=reizlos]] und  links"));
  EXPECT_EQ(caret(), 29);

  placeCaret(12);  // right before "[[=reizlos]]"
  key(Qt::Key_Delete);
  EXPECT_EQ(text(gaps), std::string("Trommelfell  und  links"));
  EXPECT_EQ(caret(), 12);
}

TEST_F(TextFieldControllersTest, TypingOverASnappedPlaceholderReplacesIt) {
  placeCaret(33);
  // Position 33 has already selected 29..39, so the first letter replaces the selection and the
  // other five follow it. The caret ends at 29 + 6 = 35.
  for (const char c : std::string("rechts")) QTest::keyClick(window.get(), c);
  QCoreApplication::processEvents();
  EXPECT_EQ(text(gaps), std::string("Trommelfell [[=reizlos]] und rechts links"));
  EXPECT_EQ(caret(), 35);
}

TEST_F(TextFieldControllersTest, NothingIsCorrectedWhileAnInputMethodComposes) {
  // Right after the closing brackets the caret is not snapped, so the composition starts without a
  // selection.
  placeCaret(39);
  QInputMethodEvent preedit(QStringLiteral("k"), {});
  QCoreApplication::sendEvent(gaps, &preedit);
  ASSERT_TRUE(gaps->property("inputMethodComposing").toBool());
  // An edit inside the placeholder while composing stays as it is...
  QMetaObject::invokeMethod(gaps, "insert", Q_ARG(int, 33), Q_ARG(QString, QStringLiteral("z")));
  QCoreApplication::processEvents();
  EXPECT_EQ(text(gaps), std::string("Trommelfell [[=reizlos]] und [[Bezfund]] links"));

  // An empty commit ends the composition without adding anything: the composed "k" was only
  // preedit and never became part of the text.
  QInputMethodEvent commit;
  commit.setCommitString(QString());
  QCoreApplication::sendEvent(gaps, &commit);
  ASSERT_FALSE(gaps->property("inputMethodComposing").toBool());
  // ...and the rules apply again to the next one.
  QMetaObject::invokeMethod(gaps, "insert", Q_ARG(int, 33), Q_ARG(QString, QStringLiteral("y")));
  QCoreApplication::processEvents();
  // Position 33 is still inside the placeholder, now "[[Bezfund]]". With the rules back in force
  // the inserted "y" takes the place of the whole placeholder instead of splitting it.
  EXPECT_EQ(text(gaps), std::string("Trommelfell [[=reizlos]] und y links"));
}

TEST_F(TextFieldControllersTest, ANewTextFromOutsideIsTakenAsItIs) {
  // A filled gap arriving as a whole new text is no edit of the open placeholder.
  gaps->setProperty("text", QStringLiteral("Trommelfell [[=reizlos]] und [[=gerötet]] links"));
  QCoreApplication::processEvents();
  EXPECT_EQ(text(gaps), std::string("Trommelfell [[=reizlos]] und [[=gerötet]] links"));
}

TEST_F(TextFieldControllersTest, PlaceholdersAndEmphasisAreDrawnWithoutChangingTheText) {
  const auto gapFormats = drawnFormats(gaps);
  test::saveScreenshot(window.get(), QStringLiteral("text_field_controllers"));
  // Only the placeholders carry a format, the words between them none. The filled one with "=" and
  // the open one differ in colour.
  ASSERT_EQ(gapFormats.size(), 2);
  EXPECT_EQ(gapFormats[0].first, QStringLiteral("[[=reizlos]]"));
  EXPECT_EQ(gapFormats[0].second.foreground().color(), QColor(0x0F, 0x6E, 0x56));
  EXPECT_EQ(gapFormats[1].first, QStringLiteral("[[Befund]]"));
  EXPECT_EQ(gapFormats[1].second.foreground().color(), QColor(0x8A, 0x5A, 0x00));

  // Closing a placeholder on another line restyles the lines before it too.
  gaps->setProperty("text", QStringLiteral("[[offen\nbis hier"));
  // Without closing brackets there is no placeholder yet, so nothing is formatted.
  EXPECT_TRUE(drawnFormats(gaps).isEmpty());
  // The text has 7 + 1 + 8 = 16 characters including the line break, so the brackets go in at its
  // very end, on the second line.
  QMetaObject::invokeMethod(gaps, "insert", Q_ARG(int, 16), Q_ARG(QString, QStringLiteral("]]")));
  const auto spanning = drawnFormats(gaps);
  ASSERT_EQ(spanning.size(), 2);
  EXPECT_EQ(spanning[0].first, QStringLiteral("[[offen"));
  EXPECT_EQ(spanning[1].first, QStringLiteral("bis hier]]"));

  const auto styledFormats = drawnFormats(styled);
  QStringList bold;
  for (const auto& [part, format] : styledFormats) {
    // Double and single asterisks both come out bold, and the asterisks themselves do not belong
    // to the bold parts.
    if (format.fontWeight() == QFont::Bold) bold.append(part);
  }
  EXPECT_EQ(bold, (QStringList{QStringLiteral("Anamnese:"), QStringLiteral("drei")}));
  EXPECT_EQ(text(styled), std::string("**Anamnese:** seit *drei* Tagen"));
}

TEST_F(TextFieldControllersTest, WithHiddenMarkupTheReaderSeesNoBrackets) {
  QObject* controller = window->findChild<QObject*>(QStringLiteral("gapsController"));
  ASSERT_TRUE(controller);
  controller->setProperty("markupHidden", true);
  // Every character of the markup is drawn hidden, every other one as before.
  const auto formats = drawnFormats(gaps);
  test::saveScreenshot(window.get(), QStringLiteral("text_field_controllers_hidden_markup"));
  QString visible = QString::fromStdString(text(gaps));
  for (const auto& [part, format] : formats) {
    // Hidden means drawn with a fully transparent colour. The replacement removes every occurrence
    // of the part, which works here because the brackets and the "=" appear in this text as markup
    // alone.
    if (format.foreground().color().alpha() == 0) visible.replace(part, QString());
  }
  EXPECT_EQ(visible, QStringLiteral("Trommelfell reizlos und Befund links"));
  // The text and the placeholders' editing stay as they were.
  EXPECT_EQ(text(gaps), std::string("Trommelfell [[=reizlos]] und [[Befund]] links"));
  // Hiding changes the drawing only, so positions still count the brackets and the same caret
  // selects the same range as before.
  placeCaret(33);
  EXPECT_EQ(selection(), std::make_pair(29, 39));

  controller->setProperty("markupHidden", false);
  EXPECT_EQ(drawnFormats(gaps).size(), 2);
}

}  // namespace
}  // namespace tirva
