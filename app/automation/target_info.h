#pragma once

#include "app/config/automation_target_data.h"
#include "native/uidrive/exports/uidrive_exports.h"

#include <memory>

namespace tirva {

// The record a target crosses into the UI automation library as. The application allocates,
// fills and releases it; the library only reads or fills it during one call.
struct TargetInfoRelease {
  void operator()(TargetInfo* record) const;
};
using TargetInfoRecord = std::unique_ptr<TargetInfo, TargetInfoRelease>;

// A new zero-filled record.
TargetInfoRecord allocateTargetInfo();
// How many records are allocated and not yet released (tests see leaks).
int liveTargetInfoRecords();

// The record of a target: its automation id, window, point and method, and its tree path
// whenever it has a level (whatever the method).
TargetInfoRecord toTargetInfo(const AutomationTargetData& target);

// At most 255 code units, then a zero.
void setAutomationId(TargetInfo& record, const QString& text);
// Levels 0 to 19 only (others write nothing): at most 63 code units, then a zero.
void setClassName(TargetInfo& record, int level, const QString& text);
// At most 20 levels; the levels after them are cleared.
void setTreePath(TargetInfo& record, const QList<TreePathElement>& levels);

QString automationIdOf(const TargetInfo& record);
// Empty for a level outside 0 to 19.
QString classNameOf(const TargetInfo& record, int level);
// The first pathLength levels (taken as 0 to 20), root first, in the stored form.
Json treePathToJson(const TargetInfo& record);

}  // namespace tirva
