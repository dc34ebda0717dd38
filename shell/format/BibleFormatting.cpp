// The user's formatting of Bible text (tlbxFmt): five colour families
// (highlight, text colour, three underlines) with their submenus, bold and
// italic, and the toggle that shows the formatting. A command acts on the
// selection inside one verse of the active Bible view and stores the range
// through the Bible's volume in the user's highlights file; each family
// keeps its colour in [general] and its last-used colours in that file.

#include "shell/format/BibleFormatting.h"

#include "foundation/diagnostics/CrashReporter.h"
#include "foundation/ini/SettingsSections.h"
#include "foundation/ini/TTntCustomIniFile.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/system/DebugLog.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/ui/HintPause.h"
#include "foundation/ui/CustomColorSet.h"
#include "foundation/ui/MyToolPalette.h"
#include "foundation/ui/SystemColors.h"
#include "foundation/ui/ovColorButton.h"
#include "shell/ActionList.h"
#include "shell/api/ApiSettings.h"
#include "shell/api/ShellViews.h"
#include "shell/format/EditorIcons.h"
#include "shell/nav/ReaderNav.h"
#include "shell/rules/FormattingRules.h"
#include "shell/views/ViewHost.h"
#include "store/TBibleHL.h"
#include "store/TUserDataManager.h"
#include "store/TVolume.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QCursor>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QToolBar>

#include <vector>

using FormattingRules::TFamily;

namespace {

// The object names of one family's actions and of its last-used colour set. FormatBibleText tells
// commands apart by comparing the sender with the actions found under these names.
struct TFamilyNames {
    TFamily Family;
    const char* Command;
    const char* Apply;
    const char* None;
    const char* Other;
    const char* Clear;
    const char* Used;
};

// Rows must stand in the order of the TFamily values: FmtFamily picks a row by int(family), and
// FFmt and the palettes array in Build use the same index. The three underline rows name the same
// None action, so code that walks the rows meets it three times.
const TFamilyNames FamilyNames[] = {
    {TFamily::Back, "cmdFmtBackColor", "actFmtBackColor", "actFmtBackColorNone", "actFmtBackColorOther",
     "actFmtBackColorClear", "clrPalBackColorUsed"},
    {TFamily::Fore, "cmdFmtForeColor", "actFmtForeColor", "actFmtForeColorNone", "actFmtForeColorOther",
     "actFmtForeColorClear", "clrPalForeColorUsed"},
    {TFamily::Underline, "cmdFmtUnderline", "actFmtUnderline", "actFmtUnderlineNone", "actFmtUnderlineOther",
     "actFmtUnderlineClear", "clrPalUnderlineUsed"},
    {TFamily::Dashed, "cmdFmtUnderlineDashed", "actFmtUnderlineDashed", "actFmtUnderlineNone",
     "actFmtUnderlineDashedOther", "actFmtUnderlineDashedClear", "clrPalUnderlineDashedUsed"},
    {TFamily::Dotted, "cmdFmtUnderlineDotted", "actFmtUnderlineDotted", "actFmtUnderlineNone",
     "actFmtUnderlineDottedOther", "actFmtUnderlineDottedClear", "clrPalUnderlineDottedUsed"},
};

// The highlights file of the view's user formatting: its own, else the
// user's first.
TBibleHL* HighlightsOf(IBibleView* view) {
    if (!view)
        return nullptr;
    if (TBibleHL* own = view->Highlights())
        return own;
    // With neither a file of the view's own nor a user data manager holding at least one, the
    // result is null, so callers must test it.
    const TUserDataManager* manager = UserDataManager();
    return manager && manager->GetHighlightsCount() > 0 ? manager->GetHighlights(0) : nullptr;
}

// While the program itself sets palette colours, the formatting handler
// leaves them alone (actFmtToggle's data is 1).
class TProgramSetsColors {
public:
    // The destructor sets the flag to 0 and does not restore an earlier value, so guards must not
    // overlap: the end of an inner one would let the handler react again while the outer one still
    // runs.
    explicit TProgramSetsColors(QAction* toggle) : FToggle(toggle) { FToggle->setData(1); }
    ~TProgramSetsColors() { FToggle->setData(0); }
    TProgramSetsColors(const TProgramSetsColors&) = delete;
    TProgramSetsColors& operator=(const TProgramSetsColors&) = delete;

private:
    QAction* FToggle;
};

} // namespace

// Collects the family's actions and colour sets afresh on each call. The result is a copy, so its
// Used pointer is outdated once FmtSubmenuPopup has replaced the set; callers fetch it anew
// instead of keeping it.
TBibleFormatting::TFmtFamilyActions TBibleFormatting::FmtFamily(TFmtFamily family) const {
    const TFamilyNames& names = FamilyNames[int(family)];
    const TActionList& actions = FActions;
    return {actions.Action(names.Command), actions.Action(names.Apply), actions.Action(names.None),
            actions.Action(names.Other),   actions.Action(names.Clear), FFmt[int(family)].Palette,
            FFmt[int(family)].Used};
}

TBibleFormatting::TBibleFormatting(QMainWindow& window, TTntCustomIniFile& settings, TActionList& actions,
                                   TViewHost& views, TReaderNav& nav)
    : FWindow(window), FSettings(settings), FActions(actions), FViews(views), FNav(nav) {}

// Wires the commands up once. The five family commands must already exist in the action list with
// their submenus attached, since their text and menu are used here; the remaining family actions
// and bold and italic are ensured on the way. The handlers for storing and for choosing a colour
// get defaults only where none was set before.
void TBibleFormatting::Build(QToolBar& toolbar) {
    FToolbar = &toolbar;
    TCustomColorSet* palettes[] = {clrPalBackColor, clrPalForeColor, clrPalUnderline, clrPalUnderlineDashed,
                                   clrPalUnderlineDotted};
    TActionList& actions = FActions;
    for (const TFamilyNames& names : FamilyNames) {
        const int i = int(names.Family);
        // The palette and the used set go into FFmt before FmtFamily is called below, because that
        // call copies both pointers.
        FFmt[i].Palette = palettes[i];
        QAction* command = actions.Action(names.Command);
        actions.Ensure(names.Apply, command->text());
        actions.Ensure(names.None, QStringLiteral("None"));
        actions.Ensure(names.Other, QStringLiteral("Other color..."));
        actions.Ensure(names.Clear, QStringLiteral("Clear 'last used colors'..."));
        FFmt[i].Used = TMyColorSet::CreateWithColors(&FWindow, QString());
        FFmt[i].Used->setObjectName(QLatin1String(names.Used));
        const TFmtFamilyActions f = FmtFamily(names.Family);

        QMenu* menu = f.Command->menu();
        menu->clear();
        menu->addAction(f.None);
        menu->addSection(QStringLiteral("Predefined colors"));
        menu->addAction(f.Palette);
        menu->addSection(QStringLiteral("Last used colors"));
        menu->addAction(f.Used);
        menu->addSeparator();
        menu->addAction(f.Other);
        menu->addSeparator();
        menu->addAction(f.Clear);

        const TFmtFamily family = names.Family;
        // Clicking the command itself acts as its Apply item, so both reuse the colour kept in the
        // command's data. The pointer is captured by value, as f ends with this pass of the loop.
        connect(f.Command, &QAction::triggered, this, [this, apply = f.Apply] { FormatBibleText(apply); });
        connect(f.Apply, &QAction::triggered, this, [this, apply = f.Apply] { FormatBibleText(apply); });
        connect(f.Other, &QAction::triggered, this, [this, other = f.Other] { FormatBibleText(other); });
        connect(f.Clear, &QAction::triggered, this, [this, family] { ClearUsedColors(family); });
        connect(menu, &QMenu::aboutToShow, this, [this, family] { FmtSubmenuPopup(family); });
        f.Palette->OnChange = [this](TCustomColorSet& set) { FormatBibleText(&set); };
        f.Used->OnChange = [this](TCustomColorSet& set) { FormatBibleText(&set); };
    }
    // The three underlines share one "None".
    QAction* underlineNone = actions.Action("actFmtUnderlineNone");
    // The shared action is connected only in the Underline row. Connected in all three rows, one
    // click would run FormatBibleText three times.
    for (const TFamilyNames& names : FamilyNames)
        if (QAction* none = actions.Action(names.None); none != underlineNone || names.Family == TFamily::Underline)
            connect(none, &QAction::triggered, this, [this, none] { FormatBibleText(none); });

    QAction* bold = actions.Ensure("actFmtBold", QStringLiteral("Bold"));
    QAction* italic = actions.Ensure("actFmtItalic", QStringLiteral("Italic"));
    // The book editor's pictures of the two: the toolbar shows pictures.
    bold->setIcon(EditorIcons::ActionIcon("rvActionFontBold"));
    italic->setIcon(EditorIcons::ActionIcon("rvActionFontItalic"));
    connect(bold, &QAction::triggered, this, [this, bold] { FormatBibleText(bold); });
    connect(italic, &QAction::triggered, this, [this, italic] { FormatBibleText(italic); });
    toolbar.addActions({bold, italic});
    connect(actions.Action("actFmtToggle"), &QAction::triggered, this, [this] { actFmtToggleExecute(true); });

    // Throwing when there is no volume or no highlights file takes the failure to the catch block
    // in FormatBibleText, which shows it to the user and leaves the colour settings as they were.
    if (!ApplyVerseFormat)
        ApplyVerseFormat = [](IBibleView* view, int verseIndex, int kind, const std::string& value, int first,
                              int last) {
            const TVolumePtr volume = view->Volume();
            TBibleHL* highlights = HighlightsOf(view);
            if (!volume || !highlights)
                throw Exception(QStringLiteral("No highlights file to store the formatting in"));
            volume->ApplyVerseFormat(*highlights, verseIndex, uint8_t(kind), value, first, last);
        };
    // customColors is both input and output: it fills the dialog's custom colours and is
    // overwritten only when the user accepts. A family without a colour starts the dialog at
    // white.
    if (!ChooseColor)
        ChooseColor = [this](TColor initial, QString& customColors) -> std::optional<TColor> {
            TOvColorButton::SetDialogCustomColors(customColors);
            QColorDialog dialog(initial == clNone ? QColor(Qt::white) : ToQColor(initial), &FWindow);
            dialog.setOption(QColorDialog::DontUseNativeDialog);
            if (dialog.exec() != QDialog::Accepted)
                return std::nullopt;
            customColors = TOvColorButton::DialogCustomColors();
            return FromQColor(dialog.currentColor());
        };
    // Not a user action: this takes the toggle's state from the active view, if there is one, and
    // sets which commands are enabled.
    actFmtToggleExecute(false);
}

// The one handler behind the formatting commands; the sender decides what is applied. It makes
// sure formatting is shown, takes the selection from the active view, stores the change, and only
// then updates settings and redraws. Each early return before the try block leaves the stored
// formatting untouched.
void TBibleFormatting::FormatBibleText(QObject* sender) {
    QAction* toggle = FActions.Action("actFmtToggle");
    if (toggle->data().toInt() == 1)
        return;
    // Formatting while it is hidden would give no visible result, so the toggle is switched on
    // first. Using trigger rather than setChecked emits triggered, which runs actFmtToggleExecute
    // and passes the new state to the view.
    if (!toggle->isChecked())
        toggle->trigger();
    IBibleView* view = FViews.ActiveBibleView();
    if (!view)
        return;
    QCoreApplication::processEvents();
    // Handling events may have closed the view or activated another one, so the pointer is only
    // compared here and not used until it is known to be the active view still.
    if (FViews.ActiveBibleView() != view)
        return;
    // The selection inside one verse; one that takes in words of two verses
    // applies nothing.
    const std::vector<BibleViewRules::TVerseSelection> verses = view->GetSelectionInVerses();
    if (verses.size() != 1) {
        // Nothing is applied: the reader is told why.
        TellNothingApplied(GetMessageText(verses.empty() ? "rc_fmt_no_selection" : "rc_fmt_two_verses"));
        return;
    }
    const int verse = verses.front().VerseIndex, start = verses.front().Start;
    // A selection with Start 4 and Length 3 is passed on as 4 and 7.
    const int last = start + verses.front().Length;
    QString customColors = Config::Read(FSettings, ApiSettings::kCustomColors);

    try {
        if (sender == FActions.Action("actFmtBold")) {
            ApplyVerseFormat(view, verse, FormattingRules::fkBold, std::string(), start, last);
        } else if (sender == FActions.Action("actFmtItalic")) {
            ApplyVerseFormat(view, verse, FormattingRules::fkItalic, std::string(), start, last);
        } else if (sender == FActions.Action("actFmtUnderlineNone")) {
            // Handled before the loop because the action belongs to three families. It removes the
            // underline from the text but leaves the palettes, settings and command colours of all
            // three underline families as they are.
            ApplyVerseFormat(view, verse, FormattingRules::fkUnderline, FormattingRules::NoValue, start, last);
        } else {
            // Finds the family that owns the sender. A match ends the loop through the break at
            // its end; the continue moves on to the next family.
            for (int i = 0; i < 5; ++i) {
                const auto family = TFmtFamily(i);
                const TFmtFamilyActions f = FmtFamily(family);
                // Only the highlight and text colour families get here, as the shared underline
                // None was dealt with above. The text is changed first, so a throw leaves the
                // palette, the setting and the command's colour unchanged.
                if (sender == f.None) {
                    ApplyVerseFormat(view, verse, FormattingRules::KindOf(family), FormattingRules::NoValue, start,
                                     last);
                    {
                        // SetColor can call the palette's OnChange, which leads back into this
                        // method; the guard makes that inner call return at once.
                        TProgramSetsColors guard(toggle);
                        f.Palette->SetColor(clNone);
                    }
                    Config::Write(FSettings, FormattingRules::FamilySetting(family), clNone);
                    f.Command->setData(clNone);
                    UpdateFormattingImages();
                } else if (sender == f.Apply || sender == f.Palette || sender == f.Used) {
                    // Apply has no colour of its own and takes the one in the command's data. The
                    // cast is sound because, apart from Apply, the sender has just been matched
                    // with one of the two colour sets.
                    const TColor color = sender == f.Apply ? TColor(f.Command->data().toInt())
                                                            : static_cast<TCustomColorSet*>(sender)->Color();
                    ApplyFamilyColor(family, color, view, verse, start, last);
                } else if (sender == f.Other) {
                    // Cancelling leaves the whole method: nothing is stored, and the custom
                    // colours are not written either.
                    const std::optional<TColor> chosen = ChooseColor(f.Palette->Color(), customColors);
                    if (!chosen)
                        return;
                    Config::Write(FSettings, ApiSettings::kCustomColors, customColors);
                    {
                        // The palette is brought in line with the chosen colour under the guard;
                        // without it the change could format the selection once here and again
                        // through ApplyFamilyColor.
                        TProgramSetsColors guard(toggle);
                        f.Palette->SetColor(*chosen);
                    }
                    ApplyFamilyColor(family, *chosen, view, verse, start, last);
                } else {
                    continue;
                }
                break;
            }
        }
    } catch (const std::exception& e) {
        // The user's formatting was not stored: the user must know.
        const QString text = QString::fromUtf8(e.what());
        DebugLog(QStringLiteral("Formatting not stored: ") + text);
        CrashReporter::ReportException(text);
        AppMessageBox(text, MB_OK | MB_ICONERROR);
        return;
    }

    // Reached only when nothing threw. Other open views are asked to redraw as well, so that the
    // same passage does not show two different states.
    view->RefreshView();
    for (IBibleView* other : FViews.BibleViews())
        if (other != view)
            other->RefreshIfSamePassage(view);
    if (FToolbar)
        FToolbar->update();
}

void TBibleFormatting::TellNothingApplied(const QString& why) {
    // In the status bar, and at the pointer, since the status bar's line is
    // taken by the next hint the pointer passes over.
    if (FNav.stBarMain)
        FNav.stBarMain->setText(why);
    ShowHint(QCursor::pos(), why, FToolbar ? static_cast<QWidget*>(FToolbar.data()) : &FWindow);
}

// Stores the colour in the verse, then remembers it as the family's current one. The store comes
// first because it may throw, and a failed command must not change the setting, the recent list or
// the icon. The palette is not touched here; a caller that needs it changed does so beforehand.
void TBibleFormatting::ApplyFamilyColor(TFmtFamily family, TColor color, IBibleView* view, int verse, int first,
                                       int last) {
    const TFmtFamilyActions f = FmtFamily(family);
    ApplyVerseFormat(view, verse, FormattingRules::KindOf(family), FormattingRules::FamilyValue(family, color), first,
                     last);
    Config::Write(FSettings, FormattingRules::FamilySetting(family), color);
    // Applying no colour is a valid command but does not belong among the last used colours.
    // Others are added as decimal text, so 255 becomes "255", under the key of the family's
    // setting, which FmtSubmenuPopup and ClearUsedColors use too.
    if (color != clNone)
        if (TBibleHL* highlights = HighlightsOf(view))
            highlights->AddToRecentList(FormattingRules::FamilySetting(family).Key().toStdString(),
                                        std::to_string(color));
    // Must come before the images are updated, since UpdateFormattingImages reads the colour from
    // the command's data.
    f.Command->setData(color);
    UpdateFormattingImages();
}

// Works in two directions: after a user's click the view takes the toggle's state, otherwise the
// toggle takes the view's. setChecked does not emit triggered, so the second direction does not
// call this method again. Without an active view the check mark stays as it is and the commands
// are disabled.
void TBibleFormatting::actFmtToggleExecute(bool fromUser) {
    QAction* toggle = FActions.Action("actFmtToggle");
    if (fromUser && FViews.ActiveBibleView())
        FViews.ActiveBibleView()->SetShowUserFormatting(toggle->isChecked());
    else if (FViews.ActiveBibleView())
        toggle->setChecked(FViews.ActiveBibleView()->ShowsUserFormatting());
    // The commands are made one by one while the window is built.
    const bool enabled = FNav.CurrentViewType() == TViewType::vtSingle && FViews.ActiveBibleView();
    for (const TFamilyNames& names : FamilyNames)
        for (const char* name : {names.Apply, names.Command})
            if (QAction* action = FActions.Find(name))
                action->setEnabled(enabled);
    for (const char* name : {"actFmtBold", "actFmtItalic"})
        if (QAction* action = FActions.Find(name))
            action->setEnabled(enabled);
}

// Runs each time a family's submenu is about to open and rebuilds its last used colours from the
// highlights file of the active view, so colours added or cleared since then, or a change of view,
// show up without further notice.
void TBibleFormatting::FmtSubmenuPopup(TFmtFamily family) {
    const TFmtFamilyActions f = FmtFamily(family);
    TBibleHL* highlights = HighlightsOf(FViews.ActiveBibleView());
    const QString list = highlights ? QString::fromStdString(highlights->GetRecentList(
                                          FormattingRules::FamilySetting(family).Key().toStdString()))
                                    : QString();
    // A missing highlights file and a blank list count the same: both the set and its Clear item
    // are hidden.
    const bool any = !list.trimmed().isEmpty();
    QMenu* menu = f.Command->menu();
    // A fresh colour set from the list in place of the previous one.
    TCustomColorSet* used = TMyColorSet::CreateWithColors(&FWindow, list);
    used->setObjectName(f.Used->objectName());
    used->OnChange = [this](TCustomColorSet& set) { FormatBibleText(&set); };
    // The new set is inserted before the old one is removed, because the old one marks the
    // position in the menu. f.Used still points to the old set here, as f was copied earlier.
    menu->insertAction(f.Used, used);
    menu->removeAction(f.Used);
    f.Used->deleteLater();
    // FormatBibleText compares its sender with this pointer, so without the update a click in the
    // new set would match no family and apply nothing.
    FFmt[int(family)].Used = used;
    used->setVisible(any);
    f.Clear->setVisible(any);
    // Picking the tag's colour in the palette must not format anything.
    TProgramSetsColors guard(FActions.Action("actFmtToggle"));
    used->SetColor(TColor(f.Command->data().toInt()));
}

// Empties only the list in the highlights file. The family's current colour and formatted verses
// stay, and the menu needs no update here since the list is read again when it next opens.
void TBibleFormatting::ClearUsedColors(TFmtFamily family) {
    if (AppMessageBox(GetMessageText("rc_msg_clear_used_colors"), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDNO)
        return;
    if (TBibleHL* highlights = HighlightsOf(FViews.ActiveBibleView()))
        highlights->ClearRecentList(FormattingRules::FamilySetting(family).Key().toStdString());
}

// --- Images ---------------------------------------------------------------------------------------

void TBibleFormatting::UpdateFormattingImages() {
    // Each icon is drawn from the colour in its command's data, so callers set that first.
    // Commands that do not exist are skipped.
    for (const TFamilyNames& names : FamilyNames)
        if (QAction* command = FActions.Find(names.Command))
            command->setIcon(EditorIcons::FamilyIcon(names.Family, TColor(command->data().toInt())));
    // The book editor's colour buttons show the colour they apply.
    for (const auto& [name, family] :
         {std::pair{"cmdFmtBackColorBKV", TFamily::Back}, std::pair{"cmdFmtForeColorBKV", TFamily::Fore}})
        if (QAction* command = FActions.Find(name))
            command->setIcon(EditorIcons::FamilyIcon(family, TColor(command->data().toInt())));
}
