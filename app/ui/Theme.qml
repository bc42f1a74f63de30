pragma Singleton
import QtQuick

// The app's one theme: its colours, spacing and type sizes. A screen names a value from here
// instead of writing it; the values are the ones the screens have always drawn.
QtObject {
    // Brand and state roles.
    // The accent: links, chosen items, primary buttons.
    readonly property color primary: "#1A73E8"
    // Behind a chosen or highlighted item.
    readonly property color primaryContainer: "#E8F0FE"
    readonly property color primaryOutline: "#AECBFA"
    // Text and icons on the page.
    readonly property color surfaceText: "#1B1B1F"
    // Errors and destructive actions.
    readonly property color error: "#B3261E"
    readonly property color errorContainer: "#F9DEDC"
    readonly property color errorContainerText: "#410E0B"
    // Warnings and the private-patient mark.
    readonly property color warning: "#E65100"
    // Success and "connected".
    readonly property color success: "#1E8E3E"
    // The record button while it records.
    readonly property color recording: "#16A34A"
    // The live parts of a consultation: listening, sending.
    readonly property color liveBlue: "#0A84FF"
    readonly property color liveBlueBorder: "#0056B3"
    readonly property color liveBlueDark: "#0B4EA2"
    readonly property color snackbar: "#323232"
    readonly property color white: "#FFFFFF"

    // Neutral scale, darkest first.
    readonly property color grey900: "#202124"
    readonly property color grey800: "#3C4043"
    // Secondary text and icons.
    readonly property color grey700: "#5F6368"
    readonly property color grey600: "#80868B"
    readonly property color grey500: "#9AA0A6"
    readonly property color grey400: "#BDC1C6"
    // Outlines and dividers.
    readonly property color grey300: "#DADCE0"
    readonly property color grey200: "#E8EAED"
    readonly property color grey100: "#F1F3F4"
    readonly property color grey50: "#F8F9FA"
    readonly property color neutral800: "#424242"
    readonly property color neutral600: "#757575"
    readonly property color neutral500: "#9E9E9E"
    readonly property color neutral400: "#BDBDBD"
    readonly property color neutral300: "#E0E0E0"
    readonly property color neutral100: "#F5F5F5"
    readonly property color neutral50: "#FAFAFA"

    // Cool greys and blue-tinted surfaces.
    readonly property color slate300: "#C4C7C5"
    readonly property color slate350: "#C4C7CC"
    readonly property color slate250: "#D5DEF0"
    readonly property color slate200: "#E0E3E7"
    readonly property color slate150: "#E1E5EE"
    readonly property color slate140: "#E3E7EF"
    readonly property color slate100: "#ECEEF1"
    readonly property color slate90: "#ECEFF3"
    readonly property color selectedText: "#1D1B20"
    readonly property color blueTint400: "#BBD7FF"
    readonly property color blueTint350: "#C6DAFC"
    readonly property color blueTint340: "#C6DBFA"
    readonly property color blueTint330: "#C9DAF8"
    readonly property color blueTint300: "#D6E8FB"
    readonly property color blueTint300Clear: "#00D6E8FB"
    readonly property color blueTint250: "#E1EDFD"
    readonly property color blueTint240: "#E3EDFD"
    readonly property color blueTint200: "#E8EEFB"
    readonly property color blueTint190: "#E8EEFC"
    readonly property color blueTint180: "#EAF2FF"
    readonly property color blueTint170: "#ECF1FC"
    readonly property color blueTint150: "#F1F6FE"
    readonly property color blueTint140: "#F3F6FC"
    readonly property color blueTint130: "#F4F7FC"
    readonly property color blueTint120: "#F5F8FE"
    readonly property color blueTint110: "#F8FAFF"
    readonly property color blueTint100: "#F8FBFF"
    readonly property color blueTint60: "#FAFBFD"
    readonly property color blueTint50: "#FAFBFE"

    // Blues.
    readonly property color blue800: "#1565C0"
    readonly property color blue700: "#1976D2"
    readonly property color blue600: "#1E88E5"
    readonly property color blue100: "#BBDEFB"
    readonly property color blue50: "#E3F2FD"
    readonly property color indigo500: "#3F51B5"

    // Reds.
    readonly property color red800: "#C62828"
    readonly property color red600: "#D93025"
    readonly property color red500: "#EA4335"
    readonly property color red100: "#FDECEA"
    readonly property color red50: "#FCE8E6"

    // Greens.
    readonly property color green900: "#0F6E56"
    readonly property color green800: "#2E7D32"
    readonly property color green700: "#388E3C"
    readonly property color green600: "#43A047"
    readonly property color green500: "#34A853"
    readonly property color green300: "#81C784"
    readonly property color mint300: "#8FD4B8"
    readonly property color green50: "#E8F5E9"
    readonly property color greenTint100: "#E6F4EA"
    readonly property color greenTint60: "#EDF7EE"
    readonly property color greenTint50: "#EEF9F4"
    readonly property color teal600: "#00897B"

    // Oranges, ambers and the warm greys of template chips.
    readonly property color orange900: "#E37400"
    readonly property color orange850: "#ED6C02"
    readonly property color orange700: "#F57C00"
    readonly property color orange600: "#FB8C00"
    readonly property color orange300: "#FFB74D"
    readonly property color orange100: "#FFE0B2"
    readonly property color orange50: "#FFF3E0"
    readonly property color warningText: "#B06000"
    readonly property color amberDark: "#B25E00"
    readonly property color amber800: "#B45309"
    readonly property color amber700: "#D97706"
    readonly property color amber500: "#F59E0B"
    readonly property color yellow600: "#F9AB00"
    readonly property color yellow50: "#FEF7E0"
    readonly property color amberTint300: "#F8D3AE"
    readonly property color amberTint200: "#FFE9D2"
    readonly property color amberTint150: "#FDF0D5"
    readonly property color amberTint100: "#FFF8E6"
    readonly property color amberTint90: "#FFF8E1"
    readonly property color amberTint80: "#FFF8EE"
    readonly property color amberTint50: "#FFF9F2"
    readonly property color ochre800: "#8A5A00"
    readonly property color ochre700: "#8A5C10"
    readonly property color ochre600: "#BA7517"
    readonly property color sand700: "#8A7B5C"
    readonly property color sand500: "#A49A86"
    readonly property color sand300: "#CBC3B2"
    readonly property color sand100: "#FDF3D9"
    readonly property color brown700: "#5D4037"

    // Purples.
    readonly property color purple700: "#7B1FA2"
    readonly property color purple600: "#8E24AA"

    // Spacing between the items of a row or column.
    readonly property int spacingTight: 4
    readonly property int spacing: 8
    readonly property int spacingWide: 12
    readonly property int spacingSection: 16

    // Type sizes, in pixels.
    readonly property int textSizeCaption: 11
    readonly property int textSizeSmall: 12
    readonly property int textSizeBody: 13
    readonly property int textSizeBodyLarge: 14
    readonly property int textSizeLead: 15
    readonly property int textSizeSubtitle: 16
    readonly property int textSizeTitle: 18
    readonly property int textSizeHeadline: 20
}
