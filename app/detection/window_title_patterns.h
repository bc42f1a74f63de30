#pragma once

#include <QString>

#include <optional>

namespace tirva {

// The patient shown in a practice-system window title, read with the named pattern set: "C"
// (the general set, which also takes a birth date), "A" or "B" (narrower sets); any other name
// reads as "A". Answers "last, first", "last | first | date" when set C finds a birth date, or
// the text a one-group pattern takes; none when no pattern matches.
std::optional<QString> parseWindowTitlePatient(const QString& title, const QString& patternSet);

}  // namespace tirva
