#pragma once
// The user's formatting of Bible text (on tlbxFmt): five colour families
// (highlight, text colour, three underlines) with their palettes and
// submenus, bold and italic, and the toggle that shows the formatting. A
// command acts on the selection inside one verse of the active Bible view;
// the commands are enabled for an active single-Bible view (the kind of
// view comes from the navigation).

#include "foundation/base/ovColors.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>
#include <string>

namespace FormattingRules {
enum class TFamily;
}
class IBibleView;
class QAction;
class QMainWindow;
class QToolBar;
class TActionList;
class TCustomColorSet;
class TReaderNav;
class TTntCustomIniFile;
class TViewHost;

class TBibleFormatting : public QObject {
public:
    TBibleFormatting(QMainWindow& window, TTntCustomIniFile& settings, TActionList& actions, TViewHost& views,
                     TReaderNav& nav);

    // The families' predefined palettes (made with the toolbars; the
    // commands' data is the family's colour).
    TCustomColorSet* clrPalBackColor = nullptr;
    TCustomColorSet* clrPalForeColor = nullptr;
    TCustomColorSet* clrPalUnderline = nullptr;
    TCustomColorSet* clrPalUnderlineDashed = nullptr;
    TCustomColorSet* clrPalUnderlineDotted = nullptr;
    // The families' submenus and handlers, bold and italic on the toolbar.
    void Build(QToolBar& toolbar);

    using TFmtFamily = FormattingRules::TFamily;
    // Each family's actions: the button part, "None" (the three underlines
    // share one), "Other color...", "Clear last used colors...", and its
    // predefined and last-used palettes.
    struct TFmtFamilyActions {
        QAction* Command = nullptr;
        QAction* Apply = nullptr;
        QAction* None = nullptr;
        QAction* Other = nullptr;
        QAction* Clear = nullptr;
        TCustomColorSet* Palette = nullptr;
        TCustomColorSet* Used = nullptr;
    };
    TFmtFamilyActions FmtFamily(TFmtFamily family) const;
    // What a formatting command does, the sender telling which.
    void FormatBibleText(QObject* sender);
    void actFmtToggleExecute(bool fromUser);
    // A family's submenu opens: its last-used palette from the active view's
    // highlights file.
    void FmtSubmenuPopup(TFmtFamily family);
    void ClearUsedColors(TFmtFamily family);
    // The colour bars of the formatting commands' images (the book editor's
    // colour buttons too), after their colours changed.
    void UpdateFormattingImages();
    // Stores one range of formatting: by default through the Bible's volume
    // into the view's highlights file. Tests replace it.
    std::function<void(IBibleView* view, int verseIndex, int kind, const std::string& value, int first, int last)>
        ApplyVerseFormat;
    // The colour dialog (also the book editor's): the chosen colour, or none
    // on cancel; the custom colours go in and come back in the dialog's
    // comma form.
    std::function<std::optional<TColor>(TColor initial, QString& customColors)> ChooseColor;

private:
    // A command that applied nothing says why.
    void TellNothingApplied(const QString& why);
    void ApplyFamilyColor(TFmtFamily family, TColor color, IBibleView* view, int verse, int first, int last);

    QMainWindow& FWindow;
    TTntCustomIniFile& FSettings;
    TActionList& FActions;
    TViewHost& FViews;
    TReaderNav& FNav;
    QPointer<QToolBar> FToolbar;
    struct TFmtPalettes {
        TCustomColorSet* Palette = nullptr;
        TCustomColorSet* Used = nullptr;
    };
    TFmtPalettes FFmt[5];
};
