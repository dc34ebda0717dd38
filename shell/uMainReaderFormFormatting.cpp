// The user's formatting of Bible text (tlbxFmt): five colour families
// (highlight, text colour, three underlines) with their submenus, bold and
// italic, and the toggle that shows the formatting. A command acts on the
// selection inside one verse of the active Bible view and stores the range
// through the Bible's volume in the user's highlights file; each family
// keeps its colour in [general] and its last-used colours in that file.

#include "shell/uMainReaderForm.h"

#include "foundation/diagnostics/CrashReporter.h"
#include "foundation/ini/TTntCustomIniFile.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/system/DebugLog.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/ui/CustomColorSet.h"
#include "foundation/ui/MyToolPalette.h"
#include "foundation/ui/SystemColors.h"
#include "foundation/ui/ovColorButton.h"
#include "shell/EditorIcons.h"
#include "shell/api/ShellViews.h"
#include "shell/rules/FormattingRules.h"
#include "store/TBibleHL.h"
#include "store/TUserDataManager.h"
#include "store/TVolume.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QMenu>
#include <QToolBar>

using FormattingRules::TFamily;

namespace {

// Builds the formatting commands and carries them out. Menu items, palettes and shortcuts all end
// in FormatBibleText, which tells by the sender object what to do, finds the selected range in the
// active view and stores it through the ApplyVerseFormat hook. The colour last applied lives in
// the data of a family's Command; the icons and the next plain click read it from there. Because
// palettes call back when their colour changes, code that sets a colour itself holds a
// TProgramSetsColors guard. BuildBibleFormatting must run before the other methods can rely on
// FFmt.
const QString General = QStringLiteral("general");

// Object names of one family's actions and used-colour set, under which they are created or found
// on the form.
struct TFamilyNames {
    TFamily Family;
    const char* Apply;
    const char* None;
    const char* Other;
    const char* Clear;
    const char* Used;
};

// The three underline families name the same None action, so one action removes an underline of
// whichever style. BuildBibleFormatting and FormatBibleText both treat it apart for that reason.
const TFamilyNames FamilyNames[] = {
    {TFamily::Back, "actFmtBackColor", "actFmtBackColorNone", "actFmtBackColorOther", "actFmtBackColorClear",
     "clrPalBackColorUsed"},
    {TFamily::Fore, "actFmtForeColor", "actFmtForeColorNone", "actFmtForeColorOther", "actFmtForeColorClear",
     "clrPalForeColorUsed"},
    {TFamily::Underline, "actFmtUnderline", "actFmtUnderlineNone", "actFmtUnderlineOther", "actFmtUnderlineClear",
     "clrPalUnderlineUsed"},
    {TFamily::Dashed, "actFmtUnderlineDashed", "actFmtUnderlineNone", "actFmtUnderlineDashedOther",
     "actFmtUnderlineDashedClear", "clrPalUnderlineDashedUsed"},
    {TFamily::Dotted, "actFmtUnderlineDotted", "actFmtUnderlineNone", "actFmtUnderlineDottedOther",
     "actFmtUnderlineDottedClear", "clrPalUnderlineDottedUsed"},
};

// The highlights file of the view's user formatting: its own, else the
// user's first.
TBibleHL* HighlightsOf(IBibleView* view) {
    // The result may be null, for no view or no highlights file at all, and callers must test it.
    if (!view)
        return nullptr;
    if (TBibleHL* own = view->Highlights())
        return own;
    const TUserDataManager* manager = UserDataManager();
    return manager && manager->GetHighlightsCount() > 0 ? manager->GetHighlights(0) : nullptr;
}

// While the program itself sets palette colours, the formatting handler
// leaves them alone (actFmtToggle's data is 1).
class TProgramSetsColors {
public:
    // A plain mark, not a count: the destructor writes 0 whatever was there before. Guards must
    // therefore not be nested, as the inner one would lift the outer one's protection.
    explicit TProgramSetsColors(QAction* toggle) : FToggle(toggle) { FToggle->setData(1); }
    ~TProgramSetsColors() { FToggle->setData(0); }
    TProgramSetsColors(const TProgramSetsColors&) = delete;
    TProgramSetsColors& operator=(const TProgramSetsColors&) = delete;

private:
    QAction* FToggle;
};

} // namespace

const TMainReaderForm::TFmtFamilyActions& TMainReaderForm::FmtFamily(TFmtFamily family) const {
    return FFmt[int(family)];
}

void TMainReaderForm::BuildBibleFormatting() {
    // Both arrays are indexed by the numeric value of TFamily, so their order must match the
    // enumeration.
    QAction* const commands[] = {cmdFmtBackColor, cmdFmtForeColor, cmdFmtUnderline, cmdFmtUnderlineDashed,
                                 cmdFmtUnderlineDotted};
    TCustomColorSet* palettes[] = {clrPalBackColor, clrPalForeColor, clrPalUnderline, clrPalUnderlineDashed,
                                   clrPalUnderlineDotted};
    // Looks for an action by object name before creating one. That is how the second and third
    // underline families come to share the None action made for the first.
    const auto action = [this](const char* name, const QString& text) {
        auto* item = findChild<QAction*>(QLatin1String(name));
        if (item)
            return item;
        item = new QAction(text, this);
        item->setObjectName(QLatin1String(name));
        return item;
    };
    for (const TFamilyNames& names : FamilyNames) {
        const int i = int(names.Family);
        TFmtFamilyActions& f = FFmt[i];
        f.Command = commands[i];
        f.Palette = palettes[i];
        f.Apply = action(names.Apply, f.Command->text());
        f.None = action(names.None, QStringLiteral("None"));
        f.Other = action(names.Other, QStringLiteral("Other color..."));
        f.Clear = action(names.Clear, QStringLiteral("Clear ''last used colors''..."));
        // Starts empty; FmtSubmenuPopup replaces it with a filled set when the submenu opens.
        f.Used = TMyColorSet::CreateWithColors(this, QString());
        f.Used->setObjectName(QLatin1String(names.Used));

        QMenu* menu = f.Command->menu();
        // The named actions belong to the form and not to the menu, so clearing the menu does not
        // delete them.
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
        // The command's own click is passed on as Apply, so FormatBibleText has one sender to
        // recognize for "use the current colour". The lambdas keep the family and look up FFmt
        // when clicked.
        connect(f.Command, &QAction::triggered, this, [this, family] { FormatBibleText(FFmt[int(family)].Apply); });
        connect(f.Apply, &QAction::triggered, this, [this, family] { FormatBibleText(FFmt[int(family)].Apply); });
        connect(f.Other, &QAction::triggered, this, [this, family] { FormatBibleText(FFmt[int(family)].Other); });
        connect(f.Clear, &QAction::triggered, this, [this, family] { ClearUsedColors(family); });
        connect(menu, &QMenu::aboutToShow, this, [this, family] { FmtSubmenuPopup(family); });
        // The colour set passes itself as the sender, and FormatBibleText reads the chosen colour
        // from it.
        f.Palette->OnChange = [this](TCustomColorSet& set) { FormatBibleText(&set); };
        f.Used->OnChange = [this](TCustomColorSet& set) { FormatBibleText(&set); };
    }
    actFmtUnderlineNone = FFmt[int(TFamily::Underline)].None;
    // Connects the shared None action once, for the plain underline family. Connected for all
    // three, one click would store the same change three times.
    for (TFmtFamilyActions& f : FFmt)
        if (f.None != actFmtUnderlineNone || &f == &FFmt[int(TFamily::Underline)])
            connect(f.None, &QAction::triggered, this, [this, none = f.None] { FormatBibleText(none); });

    actFmtBold = action("actFmtBold", QStringLiteral("Bold"));
    actFmtItalic = action("actFmtItalic", QStringLiteral("Italic"));
    connect(actFmtBold, &QAction::triggered, this, [this] { FormatBibleText(actFmtBold); });
    connect(actFmtItalic, &QAction::triggered, this, [this] { FormatBibleText(actFmtItalic); });
    tlbxFmt->addActions({actFmtBold, actFmtItalic});
    // triggered comes from a click or trigger(), not from setChecked, so actFmtToggleExecute can
    // set the check mark without calling itself.
    connect(actFmtToggle, &QAction::triggered, this, [this] { actFmtToggleExecute(true); });

    // A hook set beforehand is kept. The default one throws when there is no volume or no
    // highlights file, and FormatBibleText reports that to the user.
    if (!ApplyVerseFormat)
        ApplyVerseFormat = [](IBibleView* view, int verseIndex, int kind, const std::string& value, int first,
                              int last) {
            const TVolumePtr volume = view->Volume();
            TBibleHL* highlights = HighlightsOf(view);
            if (!volume || !highlights)
                throw Exception(QStringLiteral("No highlights file to store the formatting in"));
            volume->ApplyVerseFormat(*highlights, verseIndex, uint8_t(kind), value, first, last);
        };
    // Returns no value when the dialog is cancelled and leaves customColors unchanged then. A
    // family without a colour starts the dialog at white.
    if (!ChooseColor)
        ChooseColor = [this](TColor initial, QString& customColors) -> std::optional<TColor> {
            TOvColorButton::SetDialogCustomColors(customColors);
            QColorDialog dialog(initial == clNone ? QColor(Qt::white) : ToQColor(initial), this);
            dialog.setOption(QColorDialog::DontUseNativeDialog);
            if (dialog.exec() != QDialog::Accepted)
                return std::nullopt;
            customColors = TOvColorButton::DialogCustomColors();
            return FromQColor(dialog.currentColor());
        };
    // Brings the check mark and the enabled state in line with the active view from the start.
    actFmtToggleExecute(false);
}

void TMainReaderForm::FormatBibleText(QObject* sender) {
    // The palette's colour is being set by the program, not picked by the user.
    if (actFmtToggle->data().toInt() == 1)
        return;
    // Formatting that is hidden would be stored without being seen, so it is switched on first.
    // trigger() also passes the new state to the active view through actFmtToggleExecute.
    if (!actFmtToggle->isChecked())
        actFmtToggle->trigger();
    IBibleView* view = FActiveBibleView;
    if (!view)
        return;
    // Lets pending events run before the selection is read. They may switch the active view, so
    // the view is compared again below and the command given up if it changed.
    QCoreApplication::processEvents();
    int verse = 0, start = 0, length = 0;
    if (FActiveBibleView != view || !view->GetSelectionInVerse(verse, start, length))
        return;
    QString customColors = FSettings.ReadString(General, QStringLiteral("custom.colors"), QString());
    // Start 5 and length 3 give 8, one past the last selected position.
    const int last = start + length;

    try {
        // Bold and italic have no colour, so their value is empty and no family setting changes.
        if (sender == actFmtBold) {
            ApplyVerseFormat(view, verse, FormattingRules::fkBold, std::string(), start, last);
        } else if (sender == actFmtItalic) {
            ApplyVerseFormat(view, verse, FormattingRules::fkItalic, std::string(), start, last);
        } else if (sender == actFmtUnderlineNone) {
            ApplyVerseFormat(view, verse, FormattingRules::fkUnderline, FormattingRules::NoValue, start, last);
        } else {
            for (int i = 0; i < 5; ++i) {
                TFmtFamilyActions& f = FFmt[i];
                const auto family = TFmtFamily(i);
                if (sender == f.None) {
                    // Reached for the highlight and text colour families. The text is stored
                    // first: if that throws, palette, setting and icon still show the old colour.
                    ApplyVerseFormat(view, verse, FormattingRules::KindOf(family), FormattingRules::NoValue, start,
                                     last);
                    {
                        // SetColor can call OnChange, which would format the text a second time.
                        TProgramSetsColors guard(actFmtToggle);
                        f.Palette->SetColor(clNone);
                    }
                    FSettings.WriteInteger(General, QLatin1String(FormattingRules::FamilyKey(family)), clNone);
                    f.Command->setData(clNone);
                    UpdateFormattingImages();
                } else if (sender == f.Apply || sender == f.Palette || sender == f.Used) {
                    // Apply repeats the colour kept with the command; a palette brings its own.
                    const TColor color = sender == f.Apply ? TColor(f.Command->data().toInt())
                                                            : static_cast<TCustomColorSet*>(sender)->Color();
                    ApplyFamilyColor(family, color, view, verse, start, last);
                } else if (sender == f.Other) {
                    // Cancelling returns before anything is stored or redrawn. Once a colour is
                    // accepted, the dialog's custom colours are saved even if storing the format
                    // fails afterwards.
                    const std::optional<TColor> chosen = ChooseColor(f.Palette->Color(), customColors);
                    if (!chosen)
                        return;
                    FSettings.WriteString(General, QStringLiteral("custom.colors"), customColors);
                    {
                        TProgramSetsColors guard(actFmtToggle);
                        f.Palette->SetColor(*chosen);
                    }
                    ApplyFamilyColor(family, *chosen, view, verse, start, last);
                } else {
                    // Not this family's sender, so the next one is tried; a match leaves the loop.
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

    // The view that was formatted is redrawn in any case, the others if they show the same
    // passage.
    view->RefreshView();
    for (IBibleView* other : FBibleViews)
        if (other != view)
            other->RefreshIfSamePassage(view);
    tlbxFmt->update();
}

void TMainReaderForm::ApplyFamilyColor(TFmtFamily family, TColor color, IBibleView* view, int verse, int first,
                                       int last) {
    TFmtFamilyActions& f = FFmt[int(family)];
    // May throw, and then nothing below runs, so setting, recent list and icon never name a colour
    // that was not stored.
    ApplyVerseFormat(view, verse, FormattingRules::KindOf(family), FormattingRules::FamilyValue(family, color), first,
                     last);
    FSettings.WriteInteger(General, QLatin1String(FormattingRules::FamilyKey(family)), color);
    // No colour is not worth offering again, so it stays out of the recent list. Colours are
    // listed as decimal text, such as "255" for 255.
    if (color != clNone)
        if (TBibleHL* highlights = HighlightsOf(view))
            highlights->AddToRecentList(FormattingRules::FamilyKey(family), std::to_string(color));
    // Must come before the icons are updated, since they are drawn from this data.
    f.Command->setData(color);
    UpdateFormattingImages();
}

void TMainReaderForm::actFmtToggleExecute(bool fromUser) {
    // The direction depends on the caller: a click carries the button's state to the view, other
    // calls carry the view's state to the button.
    if (fromUser && FActiveBibleView)
        FActiveBibleView->SetShowUserFormatting(actFmtToggle->isChecked());
    else if (FActiveBibleView)
        actFmtToggle->setChecked(FActiveBibleView->ShowsUserFormatting());
    // The ranges lie in one verse of one Bible, so the commands work in a single-Bible view. The
    // pointer tests below allow calls made before the actions exist.
    const bool enabled = FCurrentViewType == TViewType::vtSingle && FActiveBibleView;
    for (const TFmtFamilyActions& f : FFmt) {
        if (f.Apply)
            f.Apply->setEnabled(enabled);
        if (f.Command)
            f.Command->setEnabled(enabled);
    }
    if (actFmtBold)
        actFmtBold->setEnabled(enabled);
    if (actFmtItalic)
        actFmtItalic->setEnabled(enabled);
}

void TMainReaderForm::FmtSubmenuPopup(TFmtFamily family) {
    TFmtFamilyActions& f = FFmt[int(family)];
    TBibleHL* highlights = HighlightsOf(FActiveBibleView);
    // Without a highlights file the list is empty, and both the used colours and the command to
    // clear them are hidden.
    const QString list =
        highlights ? QString::fromStdString(highlights->GetRecentList(FormattingRules::FamilyKey(family))) : QString();
    const bool any = !list.trimmed().isEmpty();
    QMenu* menu = f.Command->menu();
    // A fresh colour set from the list in place of the previous one.
    TCustomColorSet* used = TMyColorSet::CreateWithColors(this, list);
    used->setObjectName(f.Used->objectName());
    used->OnChange = [this](TCustomColorSet& set) { FormatBibleText(&set); };
    // The new set is inserted in front of the old one before that is removed, which keeps its
    // place in the menu. The old set is deleted later, from the event loop, in case it is still in
    // use.
    menu->insertAction(f.Used, used);
    menu->removeAction(f.Used);
    f.Used->deleteLater();
    f.Used = used;
    used->setVisible(any);
    f.Clear->setVisible(any);
    // Picking the tag's colour in the palette must not format anything.
    TProgramSetsColors guard(actFmtToggle);
    used->SetColor(TColor(f.Command->data().toInt()));
}

void TMainReaderForm::ClearUsedColors(TFmtFamily family) {
    // No is the default button. Just the list of recent colours is cleared; formatted text and the
    // family's current colour stay, and the submenu shows the change when it next opens.
    if (AppMessageBox(GetMessageText("rc_msg_clear_used_colors"), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDNO)
        return;
    if (TBibleHL* highlights = HighlightsOf(FActiveBibleView))
        highlights->ClearRecentList(FormattingRules::FamilyKey(family));
}

// --- Images ---------------------------------------------------------------------------------------

void TMainReaderForm::UpdateFormattingImages() {
    // Each icon is drawn from the colour in its command's data, so callers set the data first.
    // Commands not yet assigned are skipped.
    for (int i = 0; i < 5; ++i)
        if (QAction* command = FFmt[i].Command)
            command->setIcon(EditorIcons::FamilyIcon(TFmtFamily(i), TColor(command->data().toInt())));
    // The book editor's colour buttons show the colour they apply.
    for (QAction* command : {cmdFmtBackColorBKV, cmdFmtForeColorBKV})
        if (command)
            command->setIcon(EditorIcons::FamilyIcon(command == cmdFmtBackColorBKV ? TFamily::Back : TFamily::Fore,
                                                     TColor(command->data().toInt())));
}
