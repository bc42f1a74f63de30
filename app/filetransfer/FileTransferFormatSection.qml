import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Ui

// The settings of the selected format's family (GDT, record, Medisoftware, PegaMed).
ColumnLayout {
    id: root
    required property var screenState
    readonly property var form: screenState.form
    readonly property string format: form.format
    readonly property bool gdtFamily: ["gdt", "isynet_dachau", "tomedo"].indexOf(format) >= 0 // qmllint disable type
    readonly property bool recordFamily: ["interarzt", "s3", "dbi"].indexOf(format) >= 0 // qmllint disable type
    readonly property var titles: ({
            "gdt": "GDT-Specific Settings",
            "tomedo": "GDT-Specific Settings",
            "isynet_dachau": "Kalsten GDT Settings",
            "interarzt": "Interarzt-Specific Settings",
            "s3": "S3-Specific Settings",
            "dbi": "DBI-Specific Settings",
            "medisoftware": "Medisoftware-Specific Settings",
            "pegamed": "PegaMed-Specific Settings"
        })
    readonly property var gdtLabels: ({
            "history": "Anamnese",
            "findings": "Befund",
            "recommendation": "Empfehlung",
            "ebmleistung": "EBM Leistungen",
            "privatleistung": "Privatleistungen",
            "procedures": "Medizintechnik/Funktionsdiagnostik",
            "ultrasound": "Sonographie",
            "opIndikation": "OP Indikation",
            "therapy": "Therapie",
            "roentgen": "Rontgen",
            "allergies": "Allergien",
            "rezept": "Rezept"
        })
    readonly property var mainKeys: ["history", "findings", "recommendation", "ebmleistung", "privatleistung"]
    readonly property var recordLabels: [["History (Anamnese)", ""], ["Findings (Befund)", ""], ["Recommendation (Empfehlung)", ""], ["ICD Codes", "codes only, + removed"], ["Diagnosis Texts", "texts only"], ["EBM Services", "separate entry"], ["Private Services (GOA)", "separate entry"]]
    readonly property var multilineModes: ({
            "gdtMultilineMode": [["Separate Fields", "Each line becomes a separate GDT field entry", "separate_fields"], ["Join with Double Space", "Join all lines with \"  \" (two spaces) into one field", "join_with_double_space"]],
            "medisoftwareMultilineMode": [["Separate Calls", "Each line becomes a separate <befehl> element", "separate_calls"], ["Double Space", "Replace line breaks with \"  \" (two spaces)", "double_space"], ["XML Entity (&#10;)", "Replace line breaks with &#10; XML entity", "xml_entity"], ["Preserve Newlines", "Keep line breaks as-is in XML", "preserve_newlines"]],
            "pegamedMultilineMode": [["Separate Lines", "Each line becomes a separate 6331 field entry", "separate_lines"], ["Join with Double Space", "Join all lines with \"  \" (two spaces)", "join_with_double_space"]]
        })
    readonly property string multilineField: gdtFamily || recordFamily ? "gdtMultilineMode" : format === "medisoftware" ? "medisoftwareMultilineMode" : "pegamedMultilineMode"
    readonly property var icdModes: [["Nur ICD", "icd_only"], ["ICD + Diagnosetexte", "simple_split"], ["Volle BDT Trennung", "full_bdt_split"]]
    function gdtRow(key) {
        const rows = root.screenState.gdtMappings;
        for (let i = 0; i < rows.length; ++i)
            if (rows[i].key === key)
                return i;
        return -1;
    }
    readonly property int icdRow: gdtRow("icd")

    visible: format !== "custom"
    Layout.fillWidth: true

    SectionCard {
        title: root.titles[root.format] || ""
        iconName: "tune"

        GridLayout {
            visible: root.gdtFamily || root.recordFamily
            columns: 2
            Layout.fillWidth: true
            Label {
                text: "PVS Empfanger-ID (Receiver)"
            }
            TextField {
                objectName: "receiverGdtId"
                text: root.form.receiverGdtId
                placeholderText: root.format === "interarzt" ? "Default: PRAX_EDV" : root.format === "s3" ? "Default: S3_EMR" : root.format === "dbi" ? "Default: DBI_EMR" : "Default: 8315"
                onTextEdited: root.screenState.setField("receiverGdtId", text)
                Layout.fillWidth: true
            }
            Label {
                text: "PVS Sender-ID"
            }
            TextField {
                text: root.form.senderGdtId
                placeholderText: root.recordFamily ? "Default: TIRVA007" : "Default: 8316"
                onTextEdited: root.screenState.setField("senderGdtId", text)
                Layout.fillWidth: true
            }
            Label {
                visible: root.recordFamily
                text: "Satzart (Record Type)"
            }
            TextField {
                visible: root.recordFamily
                text: root.form.satzart
                placeholderText: "Default: 6310"
                onTextEdited: root.screenState.setField("satzart", text)
                Layout.fillWidth: true
            }
        }
        CheckBox {
            visible: root.recordFamily
            text: "Include TIRVA Identifier (FK 8402)\nAdds FK 8402 = \"TIRVA\" to export"
            checked: root.form.includeTirvaIdentifier
            onToggled: root.screenState.setField("includeTirvaIdentifier", checked)
        }

        Label {
            text: "Multiline Text Handling"
            font.bold: true
        }
        RowLayout {
            AppIcon {
                name: "help_outline"
                size: 18
            }
            Label {
                text: "How to handle line breaks in text fields"
            }
        }
        Repeater {
            model: root.multilineModes[root.multilineField]
            RadioButton {
                required property var modelData
                text: modelData[0] + " — " + modelData[1]
                checked: root.form[root.multilineField] === modelData[2]
                onClicked: root.screenState.setField(root.multilineField, modelData[2])
            }
        }

        Label {
            visible: root.gdtFamily || root.recordFamily
            text: "Field Mappings"
            font.bold: true
        }
        Repeater {
            model: root.gdtFamily ? root.mainKeys : []
            MappingRow {
                required property var modelData
                readonly property int rowIndex: root.gdtRow(modelData)
                label: root.gdtLabels[modelData]
                field: root.screenState.gdtMappings[rowIndex].field
                checked: root.screenState.gdtMappings[rowIndex].enabled
                onToggled: enabled => root.screenState.setMappingEnabled("gdt", rowIndex, enabled)
                onEdited: field => root.screenState.setMappingField("gdt", rowIndex, field)
            }
        }
        Repeater {
            model: root.recordFamily ? root.screenState.recordMappings : []
            MappingRow {
                required property var modelData
                required property int index
                label: root.recordLabels[index][0]
                note: root.recordLabels[index][1]
                field: modelData.field
                checked: modelData.enabled
                onToggled: enabled => root.screenState.setMappingEnabled("record", index, enabled)
                onEdited: field => root.screenState.setMappingField("record", index, field)
            }
        }

        ColumnLayout {
            visible: root.gdtFamily
            Layout.fillWidth: true
            Label {
                text: "Leistungen-Trennzeichen:"
            }
            TabBar {
                currentIndex: root.form.codeSeparator === "-" ? 1 : root.form.codeSeparator === "," ? 0 : -1
                TabButton {
                    text: "Komma (,)"
                    width: implicitWidth
                    onClicked: root.screenState.setField("codeSeparator", ",")
                }
                TabButton {
                    objectName: "separatorDash"
                    text: "Bindestrich (-)"
                    width: implicitWidth
                    onClicked: root.screenState.setField("codeSeparator", "-")
                }
            }
            Label {
                objectName: "separatorExample"
                font.italic: true
                text: root.form.codeSeparator === "-" ? "Isynet-Format: 09210-09211-09212" : "Standard-Format: 09210,09211,09212"
            }
            Label {
                text: "Weitere Felder"
                font.bold: true
            }
            Label {
                text: "Diese Felder sind standardmassig deaktiviert"
                font.italic: true
            }
            Repeater {
                model: ["procedures", "ultrasound", "opIndikation", "therapy", "roentgen", "allergies", "rezept"]
                MappingRow {
                    required property var modelData
                    readonly property int rowIndex: root.gdtRow(modelData)
                    label: root.gdtLabels[modelData]
                    field: root.screenState.gdtMappings[rowIndex].field
                    checked: root.screenState.gdtMappings[rowIndex].enabled
                    onToggled: enabled => root.screenState.setMappingEnabled("gdt", rowIndex, enabled)
                    onEdited: field => root.screenState.setMappingField("gdt", rowIndex, field)
                }
            }
            Label {
                text: "ICD Exportmodus"
                font.bold: true
            }
            RowLayout {
                Label {
                    text: "Modus:"
                }
                ComboBox {
                    objectName: "icdExportMode"
                    model: root.icdModes.map(m => m[0])
                    currentIndex: root.icdModes.findIndex(m => m[1] === root.form.icdExportMode)
                    onActivated: index => root.screenState.setField("icdExportMode", root.icdModes[index][1])
                    Layout.preferredWidth: 240
                }
            }
            Flow {
                spacing: 10
                Layout.fillWidth: true
                Repeater {
                    model: root.form.icdExportMode === "icd_only" ? [["ICD FK", "6331", ""]] : root.form.icdExportMode === "simple_split" ? [["ICD Codes FK", "6331", ""], ["Diagnosetexte FK", "6000", "diagnosetexteField"]] : root.form.icdExportMode === "full_bdt_split" ? [["Basiscode FK", "6001", "bdtBaseCodeField"], ["Diagnosesicherheit FK", "6003", "bdtCertaintyField"], ["Seitenlokalisation FK", "6004", "bdtLateralityField"], ["Diagnoseerlaeuterung FK", "6006", "bdtDescriptionField"]] : []
                    ColumnLayout {
                        required property var modelData
                        Label {
                            text: modelData[0]
                        }
                        TextField {
                            objectName: "icdField:" + modelData[0]
                            placeholderText: modelData[1]
                            font.family: "monospace"
                            text: modelData[2] === "" ? (root.icdRow >= 0 ? root.screenState.gdtMappings[root.icdRow].field : "") : root.form[modelData[2]]
                            onTextEdited: modelData[2] === "" ? root.screenState.setMappingField("gdt", root.icdRow, text) : root.screenState.setField(modelData[2], text)
                            Layout.preferredWidth: 160
                        }
                    }
                }
            }
            Label {
                objectName: "icdExplanation"
                font.italic: true
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
                readonly property string icdField: root.icdRow >= 0 ? root.screenState.gdtMappings[root.icdRow].field : ""
                text: root.form.icdExportMode === "icd_only" ? "Format: Nur ICD-Codes (z.B. J32.0GR, H90.0) -> FK " + icdField : root.form.icdExportMode === "simple_split" ? "ICD codes (ohne +) -> FK " + icdField + ", Texte -> FK " + root.form.diagnosetexteField : root.form.icdExportMode === "full_bdt_split" ? "J32.0+G+R -> Basiscode: J32.0, Sicherheit: G, Seite: R" : ""
            }
        }

        ColumnLayout {
            visible: root.format === "medisoftware"
            Layout.fillWidth: true
            Label {
                text: "Field Mappings"
                font.bold: true
            }
            Repeater {
                model: [["History", "anamnese"], ["Findings", "befund"], ["Recommendation", "therapie"], ["EBM Services", "kassenleistung"], ["Private Services", "privatleistung"], ["ICD Codes", "icd_codes"]]
                RowLayout {
                    required property var modelData
                    Label {
                        text: modelData[0]
                        Layout.preferredWidth: 160
                    }
                    AppIcon {
                        name: "arrow_forward"
                        size: 18
                    }
                    Label {
                        text: modelData[1]
                        font.family: "monospace"
                    }
                }
            }
            Label {
                text: "ICD codes are exported as one entry per diagnosis, but only when the ICD category is active on the conversation page."
                font.italic: true
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
            Label {
                text: "Patientennummer (plfnr) is automatically extracted from patient data during export."
                font.italic: true
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
        }

        ColumnLayout {
            visible: root.format === "pegamed"
            Layout.fillWidth: true
            Label {
                text: "Sparten Mappings"
                font.bold: true
            }
            Repeater {
                model: root.screenState.spartenCodes
                RowLayout {
                    required property var modelData
                    required property int index
                    Label {
                        text: ["History (Anamnese)", "Findings (Befund)", "Recommendation (Empfehlung)", "ICD Codes", "EBM Services", "Private Services (GOA)"][index]
                        Layout.preferredWidth: 220
                    }
                    AppIcon {
                        name: "arrow_forward"
                        size: 18
                    }
                    TextField {
                        objectName: "sparte:" + modelData.key
                        text: modelData.code
                        maximumLength: 3
                        font.bold: true
                        font.family: "monospace"
                        inputMethodHints: Qt.ImhPreferUppercase
                        horizontalAlignment: TextInput.AlignHCenter
                        Layout.preferredWidth: 70
                        onTextEdited: root.screenState.setSparteCode(index, text)
                    }
                }
            }
            Label {
                text: "PegaMed uses FK 6330 for Sparte code and FK 6331 for content. Patient ID is sent via FK 3000."
                font.italic: true
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
        }

        Label {
            visible: root.gdtFamily || root.recordFamily
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
            text: root.gdtFamily ? "ICD, EBM, and Private fields export as comma-separated values. Admins can customize GDT field numbers to match their EMR system." : root.format === "interarzt" ? "EBM and GOA are exported as separate GDT entries. ICD codes and diagnosis texts are split automatically. Plus signs (+) are removed from ICD codes." : (root.format === "s3" ? "S3" : "DBI") + " uses full BDT ICD splitting: base code (6001), certainty G/V/A/Z (6003), side R/L/B (6004), and description (6006) for each diagnosis."
        }
    }
}
