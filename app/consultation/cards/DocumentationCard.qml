import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtQuick.Shapes
import Tirva.Core
import Tirva.Ui

// One documentation card over its DocumentationCardState: the title with the open gaps, the
// header actions (AI version, re-run, copy, clear), and the body: the text with its markers
// as chips, or the code entries; a tap opens the editor, the header or leaving the card
// closes it. A voice command at this card tints it; a sweep lays a moving band over it.
FocusScope {
    id: root
    required property var card
    property bool reducedAnimations: false
    readonly property bool hovered: hover.hovered
    readonly property bool editing: card.editing
    readonly property string key: card.categoryKey
    readonly property string voiceBanner: card.voiceBanner
    readonly property color accentDark: voiceBanner === "directed" ? Theme.liveBlueDark : Theme.amber800

    objectName: "card:" + key
    implicitHeight: content.implicitHeight + 24

    // The swipe to the right that dictates into this field: the card follows the pointer to
    // the right only and always springs back when let go.
    property real swipeX: 0
    readonly property bool showsLiveTranscript: card.liveTranscript !== ""
    onSwipeXChanged: card.dictation.onSwipeUpdate(width > 0 ? swipeX / width : 0)
    Translate {
        id: swipeShift
        x: root.swipeX
    }
    NumberAnimation {
        id: springBack
        target: root
        property: "swipeX"
        to: 0
        duration: 200
        easing.type: Easing.OutCubic
    }
    DragHandler {
        id: swipe
        objectName: "card:" + root.key + ":swipe"
        target: null
        enabled: !root.editing
        yAxis.enabled: false
        onTranslationChanged: if (active)
            root.swipeX = Math.max(0, translation.x)
        onActiveChanged: {
            if (active)
                springBack.stop();
            else
                springBack.start();
        }
    }
    Rectangle {
        id: strip
        objectName: "card:" + root.key + ":swipeStrip"
        visible: root.swipeX > 0
        anchors.fill: parent
        radius: 14
        readonly property real share: root.width > 0 ? root.swipeX / root.width : 0
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop {
                position: 0
                color: Qt.rgba(0.10, 0.45, 0.91, strip.share)
            }
            GradientStop {
                position: 1
                color: Qt.rgba(0.10, 0.45, 0.91, strip.share / 2)
            }
        }
        Row {
            anchors.left: parent.left
            anchors.leftMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            spacing: Theme.spacing
            AppIcon {
                name: "mic"
                size: 20
                color: "white"
                anchors.verticalCenter: parent.verticalCenter
            }
            Label {
                text: root.card.dictating ? "Aufnahme läuft..." : "Nach rechts wischen zum Aufnehmen"
                color: "white"
                font.pixelSize: Theme.textSizeBodyLarge
                font.weight: 700
                anchors.verticalCenter: parent.verticalCenter
            }
            BusyIndicator {
                visible: root.card.dictating
                running: visible
                width: 18
                height: 18
                Material.accent: "white"
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }

    // Opens the editor on the card's text; the caret goes to the end once it is shown.
    function beginEditing() {
        editor.text = card.editorText;
        Qt.callLater(function () {
                if (!root.card.editing)
                    return;
                if (root.card.structured) {
                    codeEditor.forceActiveFocus();
                } else {
                    editor.forceActiveFocus();
                    editor.cursorPosition = editor.length;
                }
            });
    }
    function finishIfLeft() {
        if (!root.activeFocus && root.card.editing)
            root.card.finishEditing();
    }
    onActiveFocusChanged: if (!activeFocus && card.editing)
        Qt.callLater(finishIfLeft)

    Connections {
        target: root.card
        function onEditingChanged() {
            if (root.card.editing)
                root.beginEditing();
        }
        function onEditorTextChanged() {
            if (root.card.editing && editor.text !== root.card.editorText)
                editor.text = root.card.editorText;
        }
        function onGapValueRequested(label, prefill) {
            gapDialog.ask(label, prefill);
        }
    }

    HoverHandler {
        id: hover
    }

    Rectangle {
        anchors.fill: parent
        transform: swipeShift // qmllint disable type
        visible: root.voiceBanner === "" || root.swipeX > 0
        radius: 14
        color: root.swipeX > 0 ? "white" : root.hovered || root.editing ? Theme.blueTint130 : root.card.hasContent ? "transparent" : Theme.blueTint60
    }
    // The tint of a voice command at this card: a diagonal gradient of its accent.
    Shape {
        id: voiceTint
        readonly property real r: 14
        anchors.fill: parent
        transform: swipeShift // qmllint disable type
        visible: root.voiceBanner !== ""
        ShapePath {
            strokeWidth: 1
            strokeColor: root.voiceBanner === "directed" ? Theme.blueTint340 : Theme.amberTint300
            fillGradient: LinearGradient {
                x1: 0
                y1: 0
                x2: voiceTint.width
                y2: voiceTint.height
                GradientStop {
                    position: 0
                    color: root.voiceBanner === "directed" ? Theme.blueTint250 : Theme.amberTint200
                }
                GradientStop {
                    position: 1
                    color: root.voiceBanner === "directed" ? Theme.blueTint100 : Theme.amberTint50
                }
            }
            startX: voiceTint.r
            startY: 0
            PathLine {
                x: voiceTint.width - voiceTint.r
                y: 0
            }
            PathArc {
                x: voiceTint.width
                y: voiceTint.r
                radiusX: voiceTint.r
                radiusY: voiceTint.r
            }
            PathLine {
                x: voiceTint.width
                y: voiceTint.height - voiceTint.r
            }
            PathArc {
                x: voiceTint.width - voiceTint.r
                y: voiceTint.height
                radiusX: voiceTint.r
                radiusY: voiceTint.r
            }
            PathLine {
                x: voiceTint.r
                y: voiceTint.height
            }
            PathArc {
                x: 0
                y: voiceTint.height - voiceTint.r
                radiusX: voiceTint.r
                radiusY: voiceTint.r
            }
            PathLine {
                x: 0
                y: voiceTint.r
            }
            PathArc {
                x: voiceTint.r
                y: 0
                radiusX: voiceTint.r
                radiusY: voiceTint.r
            }
        }
    }

    ColumnLayout {
        id: content
        x: 14
        y: 12
        transform: swipeShift // qmllint disable type
        width: parent.width - 28
        spacing: 6

        DocumentationCardHeader {
            Layout.fillWidth: true
            card: root.card
            key: root.key
            editing: root.editing
            hovered: root.hovered
            onClearRequested: clearDialog.open()
        }

        // The text with its chips; a tap on a chip acts on its gap, anywhere else opens the
        // editor. Words and chips flow into lines as the card's width allows.
        Item {
            objectName: "card:" + root.key + ":text"
            visible: !root.editing && !root.card.structured && !root.showsLiveTranscript
            Layout.fillWidth: true
            Layout.minimumHeight: 49.5
            implicitHeight: bodyFlow.implicitHeight
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.IBeamCursor
                onClicked: root.card.startEditing()
            }
            Flow {
                id: bodyFlow
                width: parent.width
                Repeater {
                    model: root.card.bodyPieces
                    delegate: Loader {
                        required property var modelData
                        readonly property var piece: modelData
                        sourceComponent: modelData.kind === "chip" ? chipPiece : modelData.kind === "break" ? breakPiece : wordPiece
                    }
                }
            }
            // Each piece reads its loader's `piece`, which the lint cannot see through the
            // item's parent.
            // qmllint disable type
            Component {
                id: wordPiece
                Text {
                    text: parent.piece.text
                    font.pixelSize: Theme.textSizeLead
                    font.bold: parent.piece.bold
                    font.underline: parent.piece.underlined
                    lineHeight: 1.65
                    color: parent.piece.muted ? Theme.grey500 : Theme.grey900
                }
            }
            Component {
                id: breakPiece
                // The rest of the line; an empty line keeps a line's height.
                Item {
                    width: bodyFlow.width
                    height: parent.piece.blank ? wordMetrics.height * 1.65 : 0
                }
            }
            FontMetrics {
                id: wordMetrics
                font.pixelSize: Theme.textSizeLead
            }
            Component {
                id: chipPiece
                // A chip in the running text, centred on the line of the words beside it.
                Item {
                    id: chipSlot
                    readonly property int gap: parent.piece.gap
                    implicitWidth: chip.width
                    implicitHeight: wordMetrics.height * 1.65
                    TemplateGapChip {
                        id: chip
                        objectName: "card:" + root.key + ":gap:" + chipSlot.gap
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, bodyFlow.width)
                        label: chipSlot.parent.piece.text
                        kind: chipSlot.parent.piece.chipKind
                        showsCheck: chipSlot.parent.piece.check
                        textColor: Theme.grey900
                        tapAction: chipSlot.gap >= 0 ? function () {
                            root.card.activateGap(chipSlot.gap);
                        } : null
                    }
                }
            }
            // qmllint enable type
        }
        // The dictation's live text stands in for the field's while it runs.
        Text {
            objectName: "card:" + root.key + ":liveTranscript"
            visible: !root.editing && root.showsLiveTranscript
            Layout.fillWidth: true
            text: root.card.liveTranscript
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: Theme.textSizeLead
            font.italic: true
            opacity: 0.6
            color: Theme.grey900
        }
        CodeEntryList {
            objectName: "card:" + root.key + ":entries"
            visible: !root.editing && root.card.structured && root.card.rows.count > 0 && !root.showsLiveTranscript
            card: root.card
            Layout.fillWidth: true
            TapHandler {
                onTapped: root.card.startEditing()
            }
        }
        // An empty code field offers its first row at once.
        IconTextButton {
            objectName: "card:" + root.key + ":addFirstEntry"
            visible: !root.editing && root.card.structured && root.card.rows.count === 0 && root.card.codeField
            flat: true
            iconName: "add"
            text: qsTr("schnellvorlagen.addEntry")
            font.pixelSize: Theme.textSizeBody
            onClicked: codeEditor.add()
        }
        TextArea {
            id: editor
            objectName: "card:" + root.key + ":editor"
            visible: root.editing && !root.card.structured
            Layout.fillWidth: true
            wrapMode: TextEdit.Wrap
            selectByMouse: true
            font.pixelSize: Theme.textSizeLead
            padding: 0
            background: null
            onTextChanged: if (root.editing && text !== root.card.editorText)
                root.card.editorText = text
            // The doctor reads the gaps as the chips showed them: their labels, no brackets.
            PlaceholderTextController {
                target: editor
                markupHidden: true
            }
            Keys.onTabPressed: event => {
                nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason);
                event.accepted = true;
            }
            Keys.onBacktabPressed: event => {
                nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason);
                event.accepted = true;
            }
        }
        CodeEntryEditor {
            id: codeEditor
            visible: root.editing && root.card.structured
            card: root.card
            Layout.fillWidth: true
        }

        RowLayout {
            objectName: "card:" + root.key + ":voiceBanner"
            visible: !root.editing && root.voiceBanner !== ""
            spacing: 0
            Label {
                text: root.voiceBanner === "directed" ? "Diktiermodus" : "Korrigiermodus"
                color: root.accentDark
                font.weight: Font.DemiBold
                font.pixelSize: Theme.textSizeBody
            }
            Label {
                text: " - "
                color: root.accentDark
                font.pixelSize: Theme.textSizeBody
            }
            Label {
                text: qsTr(root.voiceBanner === "directed" ? "voice_mode.exit_directed" : "voice_mode.exit_editing")
                color: root.accentDark
                font.italic: true
                font.pixelSize: Theme.textSizeBody
            }
        }
    }

    // Top right: the dictation's processing ring, then the mark of a successful correction.
    BusyIndicator {
        objectName: "card:" + root.key + ":dictationProcessing"
        visible: root.card.processing
        running: visible
        width: 20
        height: 20
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 8
        transform: swipeShift // qmllint disable type
    }
    Rectangle {
        objectName: "card:" + root.key + ":corrected"
        visible: opacity > 0
        opacity: root.card.corrected ? 1 : 0
        Behavior on opacity  {
            NumberAnimation {
                duration: 300
            }
        }
        width: 20
        height: 20
        radius: 10
        color: Theme.success
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 8
        transform: swipeShift // qmllint disable type
        AppIcon {
            anchors.centerIn: parent
            name: "check"
            size: 18
            color: "white"
        }
    }

    Loader {
        anchors.fill: parent
        active: root.card.sweeping
        sourceComponent: SweepHighlight {
            running: root.card.sweepRunning
            reducedAnimations: root.reducedAnimations
        }
    }

    ConfirmDialog {
        id: clearDialog
        objectName: "clearCategoryDialog"
        title: qsTr("category.clearConfirmTitle")
        message: I18n.withParams(qsTr("category.clearConfirmMessage"), {
                "name": root.card.title
            })
        confirmText: qsTr("common.delete")
        onConfirmed: root.card.clearField()
    }
    TemplateGapDialog {
        id: gapDialog
        onAnswered: value => root.card.answerGapValue(value)
    }
}
