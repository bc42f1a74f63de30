#pragma once

#include <QString>

namespace tirva::test {

// A toast's title and text as one line each, the way the shell shows them one under the other.
inline QString toastLines(const QString& title, const QString& text) {
  return text.isEmpty() ? title : title + u'\n' + text;
}

}  // namespace tirva::test
