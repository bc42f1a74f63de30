#pragma once

#include "app/platform/base/json.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariantList>

namespace tirva {

// The name UI Automation gives a level's control type; "Control(n)" for one outside the table.
QString controlTypeName(int controlType);
// The icon of the bundled set for a control type; one generic icon for those outside the table.
QString controlTypeIcon(int controlType);
// "AutomationId", "Name", "Coordinates", "Tree Path" or "Unknown".
QString identificationMethodName(int method);

// One row per level of a stored tree path, root first: "level", "indent" (24 per level),
// "typeName", "icon", "className", "index", "isTarget" (the last level). A path that is no
// list gives no rows; a missing control type or index counts as 0, a missing class as empty.
QVariantList treePathRows(const Json& treePath);
// The path as indented JSON for the clipboard ("[]" without levels).
QString treePathCopyText(const Json& treePath);

// What the tree-path viewer shows for QML: the rows, the copy text and the names above.
class TreePathPresenter : public QObject {
  Q_OBJECT
  QML_ELEMENT
public:
  using QObject::QObject;
  // `treePath` is the stored list as QML has it (a list of maps), or nothing.
  Q_INVOKABLE QVariantList rows(const QVariant& treePath) const;
  Q_INVOKABLE QString copyText(const QVariant& treePath) const;
  Q_INVOKABLE QString methodName(int method) const { return identificationMethodName(method); }
};

}  // namespace tirva
