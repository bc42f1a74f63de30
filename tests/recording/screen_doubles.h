#pragma once

#include "app/ui/screen_navigation.h"
#include "app/ui/toast_sink.h"

#include "tests/support/shown_toast.h"

#include <QStringList>

#include <optional>

namespace tirva::test {

// The shell's toast host, recording each toast with its title, text and duration.
class RecordedToasts final : public ToastSink {
public:
  void showToast(const QString& kind, const QString& title, const QString& text,
                 int durationMs) override {
    shown.append({kind, title, text, durationMs});
  }
  QList<ShownToast> shown;
};

// A navigator that shows one route, or none.
class OneRouteNavigation final : public ScreenNavigation {
public:
  void push(const QString&, const QVariant&) override {}
  void replace(const QString&, const QVariant&) override {}
  bool pop() override { return false; }
  void replaceAll(const QString&, const QVariant&) override {}
  void pushRemovingWhile(const QString&, const QVariant&,
                         const std::function<bool(const Route&)>&) override {}
  const Route* current() const override { return route ? &*route : nullptr; }
  bool hasRoute(quint64) const override { return route.has_value(); }
  std::optional<Route> route;
};

}  // namespace tirva::test
