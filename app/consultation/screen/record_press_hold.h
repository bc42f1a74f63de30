#pragma once

#include "app/consultation/screen/record_button.h"

#include <QObject>

#include <chrono>
#include <memory>

namespace tirva {

class Clock;
class ClockTimer;

// Holds the record button for a moment after what a press does changed (start to stop or
// back): a press landing then was aimed at what the button showed before, such as a click on
// "Stoppen" just as the recording ends by itself, which must not start the next one.
class RecordPressHold final : public QObject {
  Q_OBJECT
public:
  // Longer than a doctor needs to see the new label and take back a click already on its way.
  static constexpr std::chrono::milliseconds kHold{600};

  RecordPressHold(Clock& clock, RecordPress offered, QObject* parent = nullptr);
  ~RecordPressHold() override;

  // What a press does now; a change starts the hold.
  void follow(RecordPress offered);
  bool holding() const;

signals:
  // The hold began or ended.
  void changed();

private:
  RecordPress offered_;
  std::unique_ptr<ClockTimer> timer_;
};

}  // namespace tirva
