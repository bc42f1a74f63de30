#pragma once

#include "app/ui/screen_navigation.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <vector>

namespace tirva {

// The one navigator of the app shell. QML follows its signals to show pages. Arguments that
// come from QML arrive as script values; every route keeps them as plain values (maps, lists,
// texts), so C++ readers never see a script value.
class Navigator : public QObject, public ScreenNavigation {
  Q_OBJECT
  Q_PROPERTY(QString currentRoute READ currentRouteName NOTIFY changed)
  Q_PROPERTY(int depth READ depth NOTIFY changed)

public:
  explicit Navigator(QObject* parent = nullptr);

  void addObserver(NavigatorObserver* observer);
  // An observer that goes away removes itself first.
  void removeObserver(NavigatorObserver* observer);

  Q_INVOKABLE void push(const QString& name, const QVariant& arguments = {}) override;
  Q_INVOKABLE void replace(const QString& name, const QVariant& arguments = {}) override;
  Q_INVOKABLE bool pop() override;
  Q_INVOKABLE void replaceAll(const QString& name, const QVariant& arguments = {}) override;
  void pushRemovingWhile(const QString& name, const QVariant& arguments,
                         const std::function<bool(const Route&)>& remove) override;

  // The screen that `name` shows with `arguments` (see the route table).
  Q_INVOKABLE QString screenFor(const QString& name, const QVariant& arguments = {}) const;
  // That screen's QML file; empty for a page the shell makes in code.
  Q_INVOKABLE QString pageFor(const QString& name, const QVariant& arguments = {}) const;

  const Route* current() const override { return stack_.empty() ? nullptr : &stack_.back(); }
  QString currentRouteName() const { return stack_.empty() ? QString() : stack_.back().name; }
  int depth() const { return static_cast<int>(stack_.size()); }
  bool hasRoute(quint64 id) const override;

signals:
  // The QML shell follows these to show pages.
  void pushed(const QString& name, const QVariant& arguments);
  void replacedTop(const QString& name, const QVariant& arguments);
  void poppedTop();
  void replacedAll(const QString& name, const QVariant& arguments);
  // The top `count` routes went and `name` took their place.
  void replacedRoutes(int count, const QString& name, const QVariant& arguments);
  void changed();

private:
  Route makeRoute(const QString& name, const QVariant& arguments);

  std::vector<Route> stack_;
  std::vector<NavigatorObserver*> observers_;
  quint64 nextId_ = 1;
};

}  // namespace tirva
