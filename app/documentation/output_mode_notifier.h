#pragma once

#include "app/documentation/output_mode.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

namespace tirva {

class OutputModeService;

// The writing style of new documentation for the whole run: the profile page changes it, the
// recording start reads it. A chosen style shows at once and goes back when storing it fails.
class OutputModeNotifier : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString outputMode READ outputMode NOTIFY changed)
  Q_PROPERTY(QString recommendation READ recommendation NOTIFY changed)
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
  Q_PROPERTY(bool isSaving READ isSaving NOTIFY changed)

public:
  explicit OutputModeNotifier(OutputModeService& service, QObject* parent = nullptr);

  const OutputModeState& state() const { return state_; }
  QString outputMode() const { return state_.outputMode; }
  QString recommendation() const { return state_.recommendation; }
  bool isLoading() const { return state_.isLoading; }
  bool isSaving() const { return state_.isSaving; }
  // Whether a load has completed, and whether one is running.
  bool hasLoaded() const { return loaded_; }
  bool isLoadRunning() const { return loadRunning_; }

  QCoro::Task<> load();
  // Stores one section's style; a style equal to the current one writes nothing. On failure
  // the previous style is back and the error is thrown on.
  QCoro::Task<> setMode(OutputModeSection section, QString style);
  // Back to the defaults, not loaded (sign-out: the next user's styles are loaded anew).
  void reset();

signals:
  void changed();

private:
  void setState(const OutputModeState& state);

  OutputModeService& service_;
  OutputModeState state_;
  bool loaded_ = false;
  bool loadRunning_ = false;
  quint64 generation_ = 0;  // grows with every reset, so an older answer is not adopted
};

}  // namespace tirva
