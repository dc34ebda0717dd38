#pragma once
// The widget side of form translation: the property names the language files
// use, on the Qt widgets that stand for the original controls.
//
//   Caption   button, label, check box: text; group box: title; action: text;
//             menu: title; dock widget, form (a window): window title; a page
//             of a tab widget: its tab's text
//   Hint      tool tip (widgets and actions); keys ending in ".hint" are
//             wrapped into lines of at most 450 pixels in the tool-tip font
//   Items     combo box, list widget: the item texts
//   Lines     plain or rich text edit: its text, one item a line
//   Tabs      tab widget, tab bar: the tab texts
//   Header    item views: the horizontal header, whose Columns.(n) items
//             take Text (or Caption) and Hint
//   Columns   item views: the same columns directly
//
// Every other name is a Qt property of the object (compared without regard
// to case), so "Text" of a line edit and "Title" of a group box need nothing.

class QFont;
class QString;

// Registers the adapters and the hint wrapper with the translator; once, at
// start-up, after the application object exists.
void RegisterPolyglotWidgetAdapters();

// The text's lines (split at line breaks) word-wrapped to the width in the
// font, joined by line feeds.
QString WrapTextToWidth(const QString& text, const QFont& font, int width);
