/*
 * Keeps the chosen writing styles and moves them through loading and saving by replacing the whole
 * state in setState, which stays silent when nothing differs. load and setMode remember the
 * generation before their await, and reset raises it, so answers for an earlier user are dropped.
 */
#include "app/documentation/output_mode_notifier.h"

#include "app/documentation/output_mode_service.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"

#include <QPointer>

namespace tirva {

OutputModeNotifier::OutputModeNotifier(OutputModeService& service, QObject* parent)
    : QObject(parent), service_(service) {}

void OutputModeNotifier::setState(const OutputModeState& state) {
  if (state == state_) return;
  state_ = state;
  emit changed();
}

QCoro::Task<> OutputModeNotifier::load() {
  QPointer<OutputModeNotifier> self(this);
  const quint64 generation = generation_;
  loadRunning_ = true;
  OutputModeState loading = state_;
  loading.isLoading = true;
  setState(loading);
  const auto [outputMode, recommendation] = co_await service_.load();
  if (!self || generation != generation_) co_return;
  // Starts from the present state, not from the copy made before the await, so a saving mark set
  // meanwhile survives.
  OutputModeState loaded = state_;
  loaded.outputMode = outputMode;
  loaded.recommendation = recommendation;
  loaded.isLoading = false;
  // Set before setState, so listeners to changed() already see the load as completed.
  loaded_ = true;
  loadRunning_ = false;
  setState(loaded);
}

QCoro::Task<> OutputModeNotifier::setMode(OutputModeSection section, QString style) {
  const QString normalized = normalizeOutputMode(style);
  const QString previous = state_.style(section);
  if (normalized == previous) co_return;
  QPointer<OutputModeNotifier> self(this);
  const quint64 generation = generation_;
  OutputModeState saving = state_.withStyle(section, normalized);
  saving.isSaving = true;
  setState(saving);
  try {
    co_await service_.saveMode(section, normalized);
  } catch (...) {
    logWarning(QStringLiteral("[OutputModeNotifier] saving ") + outputModeSectionText(section) +
               QStringLiteral(" failed: ") + describeError(std::current_exception()));
    // Only this section goes back, leaving the other one's style as it is now. After a reset
    // nothing is reverted, yet the caller still gets the error.
    if (self && generation == generation_) {
      OutputModeState reverted = state_.withStyle(section, previous);
      reverted.isSaving = false;
      setState(reverted);
    }
    throw;
  }
  if (!self || generation != generation_) co_return;
  OutputModeState saved = state_;
  saved.isSaving = false;
  setState(saved);
}

void OutputModeNotifier::reset() {
  ++generation_;
  loaded_ = false;
  loadRunning_ = false;
  setState(OutputModeState{});
}

}  // namespace tirva
