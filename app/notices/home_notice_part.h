#pragma once

namespace tirva {

class HomeNotices;
struct NoticeServices;

// What each of the home screen's notices shares: its services, the home screen's notices, and
// the two questions the guard of the notice's coroutines asks of the home screen.
class HomeNoticePart {
public:
  // The home screen is shown: the notice may still fill its dialog.
  bool isShown() const;
  // The home screen is on top and none of its dialogs is open: a notice's dialog opens only
  // then.
  bool actsOnSession() const;

protected:
  HomeNoticePart(NoticeServices& services, HomeNotices& home) : services_(services), home_(home) {}
  ~HomeNoticePart() = default;

  NoticeServices& services_;
  HomeNotices& home_;
};

}  // namespace tirva
