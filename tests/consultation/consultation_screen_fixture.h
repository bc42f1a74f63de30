#pragma once

#include "tests/consultation/consultation_fixture.h"

#include "app/consultation/cards/documentation_card_list_model.h"
#include "app/core/qml_translations.h"
#include "app/templates/template_services.h"
#include "devstack/backend/template_fill_endpoint.h"

#include "tests/auth/screen_glyphs.h"
#include "tests/support/qml_window.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

namespace tirva::test {

// The consultation screen in the shell's window over the consultation fixture, with the
// quick-template panel's services as the application composes them and the means to find its
// items and to click, hover and type as a doctor would. Any QML warning fails the test. The
// consultation fixture is a virtual base, so that a fixture can put the window over another
// fixture of the consultation (the send flow's) with `setUpScreen` and `tearDownScreen`.
class ConsultationScreenFixture : public virtual ConsultationFixture {
protected:
  void SetUp() override {
    ConsultationFixture::SetUp();
    setUpScreen();
  }
  void TearDown() override {
    tearDownScreen();
    ConsultationFixture::TearDown();
  }
  void setUpScreen() {
    services.addStateFactories(patients.screenStates());
    services.addStateFactories(consultation.screenStates());
    services.addStateFactories(templateScreenStates(templates));
    QObject::connect(&engine, &QQmlEngine::warnings, [this](const QList<QQmlError>& warnings) {
      for (const QQmlError& warning : warnings) qmlWarnings << warning.toString();
    });
  }
  void tearDownScreen() {
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(qmlWarnings.isEmpty()) << qmlWarnings.join(QLatin1Char('\n')).toStdString();
  }

  void showHome() {
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Tirva/Shell/AppWindow.qml")));
    window.reset(qobject_cast<QQuickWindow*>(component.createWithInitialProperties(
        {{"navigator", QVariant::fromValue(&navigator)},
         {"services", QVariant::fromValue<QObject*>(&services)}})));
    ASSERT_TRUE(window) << component.errorString().toStdString();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));  // pointer events need it
    navigator.push(QStringLiteral("/home"));
    ASSERT_TRUE(waitForRoute("/home"));
  }
  // The home screen, then the consultation of the patient with `patientId`, opened and loaded.
  void showConsultation(const QString& patientId) {
    showHome();
    openConsultation(patientId);
  }
  QQuickItem* page() const {
    QQuickItem* stack = findItem(window.get(), QStringLiteral("routeStack"));
    return stack ? stack->property("currentItem").value<QQuickItem*>() : nullptr;
  }
  ConversationPageState* state() const {
    return page() ? qobject_cast<ConversationPageState*>(
                        page()->property("screenState").value<QObject*>())
                  : nullptr;
  }
  // The route's page on top and its slide-in over: a moving page takes no pointer input.
  bool waitForRoute(const QString& route) {
    return waitUntil([&] {
      QQuickItem* stack = findItem(window.get(), QStringLiteral("routeStack"));
      return page() && page()->objectName() == "page:" + route && !stack->property("busy").toBool();
    });
  }
  // On the current page first (the pages below carry the same names), then in the popups.
  QQuickItem* find(const QString& name) const {
    QQuickItem* found = findVisualItem(page(), name);
    return found ? found : findWindowItem(window.get(), name);
  }
  QQuickItem* item(const QString& name) const {
    QQuickItem* found = find(name);
    EXPECT_TRUE(found) << name.toStdString();
    return found;
  }
  QObject* popup(const QString& name) const {
    QObject* found = page() ? page()->findChild<QObject*>(name) : nullptr;
    EXPECT_TRUE(found) << name.toStdString();
    return found;
  }
  // A control of one of the page's dialogs (they all name their message and buttons alike).
  QQuickItem* inDialog(const QString& dialog, const QString& name) const {
    QObject* holder = popup(dialog);
    QQuickItem* found = holder ? holder->findChild<QQuickItem*>(name) : nullptr;
    EXPECT_TRUE(found) << dialog.toStdString() << '/' << name.toStdString();
    return found;
  }
  void clickInDialog(const QString& dialog, const QString& name) {
    QMetaObject::invokeMethod(inDialog(dialog, name), "clicked");
  }
  QString text(const QString& name) const {
    QQuickItem* found = item(name);
    return found ? found->property("text").toString() : QString();
  }
  void click(const QString& name) { QMetaObject::invokeMethod(item(name), "clicked"); }
  // The record button, once it takes presses again after its last change, as the doctor would.
  void pressRecordButton() {
    ASSERT_TRUE(runUntil([&] { return item(QStringLiteral("recordButton"))->isEnabled(); }));
    click(QStringLiteral("recordButton"));
  }
  // The page's own message bar (the embedded quick-template panel has one of its own).
  QString pageMessage() const {
    QQuickItem* bar = item(QStringLiteral("pageMessageBar"));
    QQuickItem* shown = bar ? findItem(bar, QStringLiteral("messageBarText")) : nullptr;
    EXPECT_TRUE(shown);
    return shown ? shown->property("text").toString() : QString();
  }

  // The pointer at the middle of `target` (or `offset` from its top left), as the doctor's.
  QPoint scenePoint(QQuickItem* target, std::optional<QPointF> offset = std::nullopt) const {
    const QPointF local = offset.value_or(QPointF(target->width() / 2, target->height() / 2));
    return target->mapToScene(local).toPoint();
  }
  void hover(QQuickItem* target) {
    QTest::mouseMove(window.get(), scenePoint(target));
    QCoreApplication::processEvents();
  }
  // A point outside a clipping parent takes no pointer input: a group that still grows into
  // view is clicked once the point is inside it.
  static bool insideClips(QQuickItem* target, QPointF scene) {
    for (QQuickItem* parent = target->parentItem(); parent; parent = parent->parentItem()) {
      if (parent->clip() && !parent->contains(parent->mapFromScene(scene))) return false;
    }
    return true;
  }
  void clickOn(QQuickItem* target, std::optional<QPointF> offset = std::nullopt) {
    EXPECT_TRUE(waitUntilPlaced([&]() -> std::optional<QPointF> {
      const QPointF point = scenePoint(target, offset);
      if (target->width() <= 0 || !insideClips(target, point)) return std::nullopt;
      return point;
    }));
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, scenePoint(target, offset));
    QCoreApplication::processEvents();
  }
  // Key by key into the focused item; the window overloads of QTest take no whole text.
  void typeText(const QString& typed) {
    for (const QChar character : typed)
      QTest::sendKeyEvent(QTest::Click, window.get(), Qt::Key_unknown, QString(character), {});
    QCoreApplication::processEvents();
  }
  QString fieldText(const QString& key) const {
    DocumentationCardState* card = state()->cards().card(key);
    return card ? card->currentText() : QString();
  }
  // The transcript panel's text as the doctor reads it: its rows in order, a line feed after
  // each paragraph's last row but the final one.
  QString shownTranscript() const {
    QStringList rows;
    QQuickItem* view = item(QStringLiteral("transcriptText"));
    for (QQuickItem* row : view ? view->childItems() : QList<QQuickItem*>{}) {
      if (!row->property("paragraphEnd").isValid()) continue;  // the repeater
      QString text;
      QMetaObject::invokeMethod(row, "getText", Q_RETURN_ARG(QString, text), Q_ARG(int, 0),
                                Q_ARG(int, row->property("length").toInt()));
      rows << text + (row->property("paragraphEnd").toBool() ? QStringLiteral("\n") : QString());
    }
    const QString shown = rows.join(QString());
    return shown.endsWith(u'\n') ? shown.chopped(1) : shown;
  }
  // "/conversation" for a patient of the list, shown once its row has loaded.
  void openConsultation(const QString& patientId) {
    navigator.push(QStringLiteral("/conversation"),
                   QVariantMap{{"patientId", patientId}, {"patientName", ""}});
    ASSERT_TRUE(waitForRoute("/conversation"));
    ASSERT_TRUE(waitUntil([&] { return state() && state()->isInitialized(); }));
  }
  QStringList fieldKeys() const { return state()->cards().cardKeys(); }

  // What the window draws from outside the icon set, popups included, the pages below aside.
  QStringList glyphs() { return currentPageGlyphProblems(window.get(), page()); }

  devstack::TemplateFillEndpoint fills{backend, clock,
                                       [](const QString& token) { return !token.isEmpty(); }};
  TemplateServices templates{
      {navigator,
       *language,
       clock,
       account.client,
       categories,
       {clock, [this] { return auth.getValidToken(); }, [this] { return httpBase(); }},
       [this] {
         return OpenConsultation{recording.patientForm(), recording.recording()};
       }}};
  QQmlEngine engine;
  QmlTranslations translations{engine, *language};
  std::unique_ptr<QQuickWindow> window;
  QStringList qmlWarnings;
};

}  // namespace tirva::test
