/*
 * Turns a stored tree path into rows for the viewer and into JSON text for the clipboard. Both
 * walk the levels in order and look names up in one shared table, but they treat gaps differently:
 * rows replace missing or mistyped values with defaults, while the copy text keeps what was
 * stored. The presenter only converts the QML value to JSON and hands it to these functions.
 */
#include "app/automation_setup/tree_path_view.h"

namespace tirva {

namespace {

// Multiplied by the zero-based level, so the root is not indented and level 2 gets 48.
constexpr int kIndentPerLevel = 24;

struct ControlType {
  int id;
  const char* name;
  const char* icon;
};

// UI Automation's control type identifiers.
constexpr ControlType kControlTypes[] = {
    {50000, "Button", "smart_button"}, {50003, "ComboBox", "arrow_drop_down_circle"},
    {50004, "Edit", "edit"},           {50006, "Image", "image"},
    {50007, "ListItem", "list"},       {50008, "List", "view_list"},
    {50009, "Menu", "menu"},           {50011, "MenuItem", "menu_open"},
    {50020, "Text", "text_fields"},    {50021, "ToolBar", "build"},
    {50026, "Group", "folder"},        {50032, "Window", "web_asset"},
    {50033, "Pane", "crop_square"}};

// Gives null for an id outside the table, so callers need their own fallback. The pointer refers
// to the constant table and stays valid.
const ControlType* knownType(int id) {
  for (const ControlType& type : kControlTypes)
    if (type.id == id) return &type;
  return nullptr;
}

// Absent and non-integer values both become 0. As a control type, 0 is not in the table and is
// named "Control(0)".
int intOf(const Json& level, const char* key) {
  const auto value = level.find(key);
  return value != level.end() && value->is_number_integer() ? value->get<int>() : 0;
}

// Unlike `intOf`, this keeps a value of an unexpected type as it is; only an absent key becomes a
// JSON null.
Json storedOrNull(const Json& level, const char* key) {
  const auto value = level.find(key);
  return value != level.end() ? *value : Json();
}

}  // namespace

QString controlTypeName(int controlType) {
  const ControlType* type = knownType(controlType);
  return type ? QString::fromLatin1(type->name) : QStringLiteral("Control(%1)").arg(controlType);
}

QString controlTypeIcon(int controlType) {
  const ControlType* type = knownType(controlType);
  return QString::fromLatin1(type ? type->icon : "widgets");
}

QString identificationMethodName(int method) {
  switch (method) {
    case 0:
      return QStringLiteral("AutomationId");
    case 1:
      return QStringLiteral("Name");
    case 2:
      return QStringLiteral("Coordinates");
    case 3:
      return QStringLiteral("Tree Path");
    default:
      return QStringLiteral("Unknown");
  }
}

QVariantList treePathRows(const Json& treePath) {
  QVariantList rows;
  if (!treePath.is_array()) return rows;
  const int count = static_cast<int>(treePath.size());
  for (int level = 0; level < count; ++level) {
    // A level that is no object is treated as an empty one, so it still gets a row and later
    // levels keep their numbers. The conditional yields a temporary, which the const reference
    // keeps alive for this iteration.
    const Json& entry = treePath[static_cast<std::size_t>(level)].is_object()
                            ? treePath[static_cast<std::size_t>(level)]
                            : Json::object();
    const int controlType = intOf(entry, "controlType");
    const auto className = entry.find("className");
    // For a path of three levels, the last row has level 2, indent 48 and "isTarget" true.
    rows.append(QVariantMap{
        {QStringLiteral("level"), level},
        {QStringLiteral("indent"), level * kIndentPerLevel},
        {QStringLiteral("typeName"), controlTypeName(controlType)},
        {QStringLiteral("icon"), controlTypeIcon(controlType)},
        {QStringLiteral("className"), className != entry.end() && className->is_string()
                                          ? QString::fromStdString(className->get<std::string>())
                                          : QString()},
        {QStringLiteral("index"), intOf(entry, "index")},
        {QStringLiteral("isTarget"), level == count - 1}});
  }
  return rows;
}

QString treePathCopyText(const Json& treePath) {
  Json levels = Json::array();
  if (treePath.is_array()) {
    for (std::size_t level = 0; level < treePath.size(); ++level) {
      const Json& entry = treePath[level].is_object() ? treePath[level] : Json::object();
      // The stored number stays next to its name: a level without a control type is copied as null
      // with the name "Control(0)".
      levels.push_back(
          {{"level", level},
           {"controlType", storedOrNull(entry, "controlType")},
           {"controlTypeName", controlTypeName(intOf(entry, "controlType")).toStdString()},
           {"className", storedOrNull(entry, "className")},
           {"index", storedOrNull(entry, "index")}});
    }
  }
  return QString::fromStdString(levels.dump(2));
}

QVariantList TreePathPresenter::rows(const QVariant& treePath) const {
  return treePathRows(fromVariant(treePath));
}

QString TreePathPresenter::copyText(const QVariant& treePath) const {
  return treePathCopyText(fromVariant(treePath));
}

}  // namespace tirva
