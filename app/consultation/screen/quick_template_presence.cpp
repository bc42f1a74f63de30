/*
 * Answers whether the user has at least one quick template and caches the answer until it is
 * invalidated. A failed query yields false for that caller but is not cached, so a later call asks
 * again.
 */
#include "app/consultation/screen/quick_template_presence.h"

#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/platform/hosted/hosted_client.h"

#include <QPointer>

#include <chrono>

namespace tirva {

namespace {

constexpr std::chrono::seconds kQueryLimit{10};

}  // namespace

QuickTemplatePresence::QuickTemplatePresence(HostedClient& client, QObject* parent)
    : QObject(parent), client_(client) {}

QCoro::Task<bool> QuickTemplatePresence::value() {
  if (current_) {
    const bool known = *current_;
    co_return known;
  }
  const bool answer = co_await running_.run([this] { return query(this); });
  co_return answer;
}

QCoro::Task<bool> QuickTemplatePresence::query(Self self) {
  // Marks the state this query belongs to. If it starts at generation 3 and invalidate() raises
  // that to 4 meanwhile, the answer is returned but not stored.
  const quint64 generation = self->generation_;
  bool found = false;
  bool answered = false;
  try {
    HostedQuery rows = self->client_.from(QStringLiteral("user_schnellvorlagen"));
    rows.select(QStringLiteral("id")).limit(1);
    const Json answer = co_await rows.execute(kQueryLimit);
    found = answer.is_array() && !answer.empty();
    answered = true;
  } catch (...) {
    logWarning(QStringLiteral("[QUICK_TEMPLATES] Could not ask for quick templates: ") +
               describeError(std::current_exception()));
  }
  if (self && answered && generation == self->generation_ && self->current_ != found) {
    self->current_ = found;
    emit self->changed();
  }
  co_return found;
}

void QuickTemplatePresence::invalidate() {
  // Counted up before the early return, because a query may be under way while nothing is cached
  // yet, and its answer must not be stored either.
  ++generation_;
  if (!current_) return;
  current_.reset();
  emit changed();
}

}  // namespace tirva
