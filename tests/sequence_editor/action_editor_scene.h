#pragma once

// A window holding only the action editor dialog (`dialog`), for its test and its harness.
inline constexpr char kActionEditorScene[] = R"(
  import QtQuick
  import QtQuick.Controls
  import Tirva.SequenceEditor
  ApplicationWindow {
    width: 1000; height: 900; visible: true
    property alias dialog: dialog
    ActionEditorDialog { id: dialog }
  })";
