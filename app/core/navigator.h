#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <vector>

namespace tirva {

// One entry of the navigator's stack. `id` tells two openings of the same route apart.
struct Route {
  QString name;
  QVariant arguments;
  quint64 id = 0;
};

// Watches the navigator; called after each change, in the order observers were added.
class NavigatorObserver {
public:
  virtual ~NavigatorObserver() = default;
  virtual void didPush(const Route& /*route*/, const Route* /*previous*/) {}
  virtual void didReplace(const Route& /*route*/, const Route& /*old*/) {}
  virtual void didPop(const Route& /*route*/, const Route* /*previous*/) {}
};

// The one navigator of the app shell: a stack of named routes. Screens open other screens by
// route name through it, never by including them.
class Navigator : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString currentRoute READ currentRouteName NOTIFY changed)
  Q_PROPERTY(int depth READ depth NOTIFY changed)

public:
  explicit Navigator(QObject* parent = nullptr);

  void addObserver(NavigatorObserver* observer);

  Q_INVOKABLE void push(const QString& name, const QVariant& arguments = {});
  // The current route is removed and the new one takes its place.
  Q_INVOKABLE void replace(const QString& name, const QVariant& arguments = {});
  // Removes the current route; the first route is never popped.
  Q_INVOKABLE bool pop();
  // Empties the stack and shows `name` alone; observers see it as a replacement of the top.
  Q_INVOKABLE void replaceAll(const QString& name, const QVariant& arguments = {});

  // The screen that `name` shows with `arguments` (see the route table).
  Q_INVOKABLE QString screenFor(const QString& name, const QVariant& arguments = {}) const;

  const Route* current() const { return stack_.empty() ? nullptr : &stack_.back(); }
  QString currentRouteName() const { return stack_.empty() ? QString() : stack_.back().name; }
  int depth() const { return static_cast<int>(stack_.size()); }
  // Whether the route opened with `id` is still on the stack (its screen is still shown).
  bool hasRoute(quint64 id) const;

signals:
  // The QML shell follows these to show pages.
  void pushed(const QString& name, const QVariant& arguments);
  void replacedTop(const QString& name, const QVariant& arguments);
  void poppedTop();
  void replacedAll(const QString& name, const QVariant& arguments);
  void changed();

private:
  Route makeRoute(const QString& name, const QVariant& arguments);

  std::vector<Route> stack_;
  std::vector<NavigatorObserver*> observers_;
  quint64 nextId_ = 1;
};

}  // namespace tirva
