#pragma once

#include <QString>
#include <QStringList>

namespace tirva {

// A short readable name of a CSS selector: its id, up to three classes and up to two
// attributes; a selector with none of them whole up to 60 characters, else its ends.
QString shortSelectorName(const QString& selector);
// The selector's steps in nesting order, split at ">" and white space.
QStringList splitSelectorSteps(const QString& selector);
// What a step is, for its colour: "id", "class", "attribute", "pseudo" or "element".
QString selectorStepKind(const QString& step);

}  // namespace tirva
