/*
 * Loads QML source into a real window on an engine with the German translations and lets tests
 * read, click and type into its items by name. load() has to succeed before the item helpers are
 * used, since there is no window until then. Warnings gather from construction on and are judged
 * once, in the destructor.
 */
#pragma once

#include "app/core/language_state.h"
#include "app/core/qml_translations.h"

#include "tests/auth/screen_glyphs.h"
#include "tests/support/qml_window.h"
#include "tests/support/run_task.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlError>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace tirva::test {

// A QML window of its own over a German-speaking engine; every QML warning fails the test.
class QmlWindow {
public:
  // The initialisers rely on the member order: the engine and the language state exist before
  // translations_ is built on them.
  explicit QmlWindow(PreferencesStore& preferences)
      : language_(LanguageState::create(preferences, "de")), translations_(engine_, *language_) {
    engine_.addImportPath(QStringLiteral("qrc:/"));
    QObject::connect(&engine_, &QQmlEngine::warnings, [this](const QList<QQmlError>& warnings) {
      for (const QQmlError& warning : warnings) warnings_ << warning.toString();
    });
  }
  ~QmlWindow() { EXPECT_TRUE(warnings_.isEmpty()) << warnings_.join(u'\n').toStdString(); }

  // A failed ASSERT leaves load() only; the calling test runs on after it.
  void load(const QByteArray& qml, const QVariantMap& properties) {
    QQmlComponent component(&engine_);
    component.setData(qml, QUrl(QStringLiteral("qrc:/test/Window.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    // Required properties must be set during creation, so they go in here and not through
    // setProperty afterwards. A root that is no QQuickWindow casts to null and fails the next
    // check.
    window_.reset(qobject_cast<QQuickWindow*>(component.createWithInitialProperties(properties)));
    ASSERT_TRUE(window_) << component.errorString().toStdString();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    // Focus goes only to items of the active window.
    window_->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  }

  QQuickWindow* window() const { return window_.get(); }
  const LanguageState& language() const { return *language_; }
  // Anywhere in the window, the items of open dialogs included.
  QQuickItem* item(const QString& name) const {
    QQuickItem* found = findWindowItem(window_.get(), name);
    EXPECT_TRUE(found) << name.toStdString();
    return found;
  }
  bool has(const QString& name) const { return findWindowItem(window_.get(), name) != nullptr; }
  // The item must exist, as its pointer is used at once; has() is the check for one that may be
  // missing.
  QString text(const QString& name) const { return item(name)->property("text").toString(); }
  bool enabled(const QString& name) const { return item(name)->isEnabled(); }
  bool visible(const QString& name) const { return item(name)->isVisible(); }
  // Emits the signal directly, without pointer or hit test, so it reaches even a covered or
  // disabled item.
  void click(const QString& name) {
    QMetaObject::invokeMethod(item(name), "clicked");
    QCoreApplication::processEvents();
  }
  void type(const QString& name, const QString& value) {
    typeInto(item(name), value);
    QCoreApplication::processEvents();
  }
  void screenshot(const QString& name) {
    QCoreApplication::processEvents();
    saveScreenshot(window_.get(), name);
  }
  // Every text of the window (open popups included) drawn from anything but the icon set.
  QStringList glyphs() const { return glyphProblems(window_.get(), window_->contentItem()); }

private:
  // Members go in reverse order: the window first and the engine last, so no item outlives its
  // engine.
  QQmlEngine engine_;
  std::unique_ptr<LanguageState> language_;
  QmlTranslations translations_;
  QStringList warnings_;
  std::unique_ptr<QQuickWindow> window_;
};

}  // namespace tirva::test
