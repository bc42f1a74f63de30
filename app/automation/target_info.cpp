/*
 * Converts between the application's targets and the fixed-size TargetInfo record that the
 * automation library works on. allocateTargetInfo and TargetInfoRelease keep the count of live
 * records; toTargetInfo fills a record through the setters, and the readers turn its fields back
 * into text and JSON. Text lengths and level numbers are bounded here, so the arrays are not
 * overrun in either direction.
 */
#include "app/automation/target_info.h"

#include <algorithm>
#include <atomic>

namespace tirva {

namespace {

// Atomic, so that records may be allocated and released on different threads without losing a
// count.
std::atomic<int> liveRecords{0};

template <std::size_t Units>
void copyUnits(const QString& text, char16_t (&field)[Units]) {
  // One unit is kept for the closing zero: with a field of 256 units, a text of 300 is cut to 255
  // and the zero goes to index 255.
  const auto units = std::min<qsizetype>(text.size(), Units - 1);
  std::copy_n(reinterpret_cast<const char16_t*>(text.utf16()), units, field);
  field[units] = 0;
}

template <std::size_t Units>
QString readUnits(const char16_t (&field)[Units]) {
  // Without a zero, find returns the end of the field, so the read stops there.
  const auto end = std::find(field, field + Units, u'\0');
  return QString::fromUtf16(field, end - field);
}

bool isLevel(int level) {
  return level >= 0 && level < kTargetPathLevels;
}

}  // namespace

// unique_ptr does not call its deleter for a null pointer, so each call matches one allocated
// record.
void TargetInfoRelease::operator()(TargetInfo* record) const {
  delete record;
  --liveRecords;
}

TargetInfoRecord allocateTargetInfo() {
  TargetInfoRecord record(new TargetInfo{});
  // Counted only after new has succeeded; an allocation that throws leaves the count as it was.
  ++liveRecords;
  return record;
}

int liveTargetInfoRecords() {
  return liveRecords;
}

TargetInfoRecord toTargetInfo(const AutomationTargetData& target) {
  TargetInfoRecord record = allocateTargetInfo();
  setAutomationId(*record, target.automationId);
  record->hwnd = static_cast<std::uint64_t>(target.hwnd);
  record->x = static_cast<std::int32_t>(target.x);
  record->y = static_cast<std::int32_t>(target.y);
  record->identificationMethod = static_cast<std::int32_t>(target.identificationMethod);
  // A fresh record already holds the empty path of a target without one.
  if (target.treePath && !target.treePath->isEmpty()) setTreePath(*record, *target.treePath);
  return record;
}

void setAutomationId(TargetInfo& record, const QString& text) {
  copyUnits(text, record.automationId);
}

void setClassName(TargetInfo& record, int level, const QString& text) {
  if (isLevel(level)) copyUnits(text, record.className[level]);
}

void setTreePath(TargetInfo& record, const QList<TreePathElement>& levels) {
  const int count = static_cast<int>(std::min<qsizetype>(levels.size(), kTargetPathLevels));
  record.pathLength = count;
  // Runs over the full array, not just the given levels, so a shorter path leaves no levels of an
  // earlier one behind.
  for (int level = 0; level < kTargetPathLevels; ++level) {
    const bool given = level < count;
    record.controlType[level] = given ? static_cast<std::int32_t>(levels[level].controlType) : 0;
    setClassName(record, level, given ? levels[level].className : QString());
    record.childIndex[level] = given ? static_cast<std::int32_t>(levels[level].index) : 0;
  }
}

QString automationIdOf(const TargetInfo& record) {
  return readUnits(record.automationId);
}

QString classNameOf(const TargetInfo& record, int level) {
  return isLevel(level) ? readUnits(record.className[level]) : QString();
}

Json treePathToJson(const TargetInfo& record) {
  // The library may have written pathLength, so it is bounded before it is used as an index limit:
  // 25 is read as 20 levels, -1 as none.
  const int count = std::clamp(record.pathLength, 0, kTargetPathLevels);
  Json levels = Json::array();
  for (int level = 0; level < count; ++level) {
    levels.push_back(TreePathElement{.controlType = record.controlType[level],
                                     .className = classNameOf(record, level),
                                     .index = record.childIndex[level]}
                         .toJson());
  }
  return levels;
}

}  // namespace tirva
