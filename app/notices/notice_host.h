#pragma once

#include "app/core/app_strings.h"

#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

// What the home screen's user-info load found, for the referral check.
struct HomeUserInfo {
  std::optional<qint64> createdPatients;
  bool isStudyCentre = false;
  // The greeting's name; none after a failed load.
  std::optional<QString> greetingName;
};

// What the notices see of the home screen that shows them.
class NoticeHost {
public:
  virtual ~NoticeHost() = default;
  // The screen is still shown.
  virtual bool noticeHostShown() const = 0;
  // Its route is the top route.
  virtual bool noticeHostRouteOnTop() const = 0;
  // Waits until the screen's user-info load has ended.
  virtual QCoro::Task<HomeUserInfo> noticeHostUserInfo() = 0;
  virtual AppStrings noticeHostStrings() const = 0;
};

}  // namespace tirva
