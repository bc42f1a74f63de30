#pragma once

#include "app/platform/base/async.h"
#include "app/ui/screen_state.h"

#include <QObject>

#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class HostedClient;

// Whether the signed-in user has any quick template (a row of "user_schnellvorlagen"), for the
// whole run: asked on first use and again after `invalidate` (the letter import does so when
// it takes an import). A failed query counts as none (logged) and is asked again next time.
class QuickTemplatePresence : public QObject {
  Q_OBJECT
public:
  explicit QuickTemplatePresence(HostedClient& client, QObject* parent = nullptr);

  QCoro::Task<bool> value();
  void invalidate();
  // The known answer; none before the first one and after `invalidate`.
  const std::optional<bool>& current() const { return current_; }

signals:
  void changed();

private:
  using Self = StateGuard<QuickTemplatePresence>;
  static QCoro::Task<bool> query(Self self);

  HostedClient& client_;
  SingleFlight<bool> running_;
  std::optional<bool> current_;
  quint64 generation_ = 0;  // grows with every invalidate, so an older answer is not kept
};

}  // namespace tirva
