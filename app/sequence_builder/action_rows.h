#pragma once

#include "app/automation/sequence_action.h"

#include <QString>

#include <optional>

namespace tirva {

// What a row of the sequence builder shows for an action.
QString actionTitle(const SequenceAction& action);
// "Type: <type>", with " • Skip: <expression>" when the action has a skip condition.
QString actionSubtitle(const SequenceAction& action);
// The name of a key code ("Enter", "Ctrl+A (Select All)", "F5"), else the number.
QString keyName(qint64 vkCode);
// A text longer than 50 characters becomes its first 47 and "...".
QString shortenForTitle(const QString& text);

// The target id of a duplicated action: a trailing digit run counts up by one ("box9" gives
// "box10", "step07" gives "step8"); other ids, and runs too long to count, stay as they are.
std::optional<QString> incrementTrailingNumber(const std::optional<QString>& targetId);

// A "delay" whose whole-number milliseconds leave 23 when divided by 100: the delimiter between
// chains, which delay scaling leaves alone.
bool isChainDelimiterDelay(const SequenceAction& action);

// `milliseconds` times `factor`, rounded half away from zero, at least 1. A result that would
// become a chain delimiter moves one further in the direction of the scaling, so scaling never
// splits a chain.
qint64 scaledDelayMs(qint64 milliseconds, double factor);

}  // namespace tirva
