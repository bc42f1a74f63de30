#pragma once

#include "app/consultation/screen/record_button.h"

#include <QObject>
#include <QPointer>

#include <chrono>
#include <memory>

namespace tirva {

class Clock;
class ClockTimer;

// Holds the record button for a moment after what a press does changed (start to stop or
// back), and from the start of a stop the button asked for until that moment after the stop
// returned: a press landing then was aimed at what the button showed before, such as the second
// click on "Stoppen" just as the recording ends by itself, which must not start the next one.
// The label may change (the backend ended the session) while the microphone is still being
// released; the hold follows the recording's real end.
class RecordPressHold final : public QObject {
  Q_OBJECT
public:
  // Longer than a doctor needs to see the new label and take back a click already on its way.
  static constexpr std::chrono::milliseconds kHold{600};

  // A stop under way; it ends, and the hold runs on for kHold, when this is destroyed.
  class Stop {
  public:
    explicit Stop(RecordPressHold* hold);
    Stop(const Stop&) = delete;
    Stop& operator=(const Stop&) = delete;
    ~Stop();

  private:
    QPointer<RecordPressHold> hold_;
  };

  RecordPressHold(Clock& clock, RecordPress offered, QObject* parent = nullptr);
  ~RecordPressHold() override;

  // What a press does now; a change starts the hold.
  void follow(RecordPress offered);
  bool holding() const;

signals:
  // The hold began or ended.
  void changed();

private:
  void restart();

  RecordPress offered_;
  int stopsUnderWay_ = 0;
  std::unique_ptr<ClockTimer> timer_;
};

}  // namespace tirva
