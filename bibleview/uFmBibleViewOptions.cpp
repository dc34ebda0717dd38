// The Bible view's display options: one checkable action per option, kept
// in step with the view's settings section, and the view-options drop-down
// on its tool bar. A change is written to the section and the view renders
// again; the renderer reads the section (markup/links/BibleDisplayOptions).

#include "bibleview/BibleDisplaySettings.h"
#include "bibleview/BibleOptionsDialog.h"
#include "bibleview/BibleViewOptions.h"
#include "bibleview/BibleViewPainting.h"
#include "bibleview/BibleViewSettings.h"
#include "bibleview/BibleViewTabs.h"
#include "bibleview/uFmBibleView.h"
#include "bibleview/uFmVerseList.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/ovGlobals.h"
#include "markup/links/LinksSettings.h"
#include "store/TVolume.h"
#include "store/TVolumeManager.h"

#include <QAction>
#include <QActionGroup>
#include <QCursor>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <cstring>

using namespace BibleViewOptions;

namespace {

// The object name set here is the same string that UpdateOptionActions hands to NamedAction to
// find the action again, so the two must stay equal.
QAction* CheckAction(QObject* owner, const char* name, const QString& caption, const QKeySequence& shortcut) {
    auto* action = new QAction(caption, owner);
    action->setObjectName(QLatin1String(name));
    action->setCheckable(true);
    // Shown only: the view's key handling runs the letters.
    action->setShortcut(shortcut);
    // With this context the key counts only while a widget carrying the action has the focus, so
    // the menu can display the letter without claiming it for the whole window.
    action->setShortcutContext(Qt::WidgetShortcut);
    return action;
}

// Finds the letter by the action's name; strcmp is needed because comparing the two pointers would
// compare addresses, not text. An action without a letter gets an empty sequence, and its menu
// entry then shows no key.
QKeySequence LetterOf(const char* action) {
    for (const BibleViewKeys::TLetterAction& letter : BibleViewKeys::LetterActions())
        if (std::strcmp(letter.Action, action) == 0)
            return QKeySequence(QString(QLatin1Char(letter.Letter)));
    return {};
}

} // namespace

// Uses tlbxBible, actParHorizontal and actParVertical without creating them, so they must exist
// before this runs. The closing UpdateOptionActions dereferences the inline, dictionary and
// highlighting actions, so it has to stay after their creation.
void TfmBibleView::CreateOptionActions() {
    FViewOptionsMenu = new QMenu(this);
    FViewOptionsMenu->setObjectName(QStringLiteral("mnuViewOptions"));
    const std::vector<TSimpleOption>& options = SimpleOptions();
    for (const TSimpleOption& option : options) {
        QAction* action = CheckAction(this, option.Action, QString::fromUtf8(option.Caption), LetterOf(option.Action));
        // The option is captured by copy, so the handler does not depend on the loop's reference.
        // Its Setting stays a pointer, and what it points to must live as long as the action.
        connect(action, &QAction::triggered, this, [this, option](bool checked) {
            SimpleOptionExecute(*option.Setting, option.BackToVerse, checked);
        });
        FViewOptionsMenu->addAction(action);
    }

    // Its change goes through SetShowUserFormatting, which also informs the verse list. Inserting
    // before the action at index 2 makes it the third entry; with fewer than three entries
    // value(2) is null and Qt appends it instead.
    cmdShowUserFormatting = CheckAction(this, "cmdShowUserFormatting", QStringLiteral("Bible highlighting"),
                                        QKeySequence(QStringLiteral("U")));
    connect(cmdShowUserFormatting, &QAction::triggered, this, [this](bool checked) { SetShowUserFormatting(checked); });
    // After "Footnotes (translator's)".
    FViewOptionsMenu->insertAction(FViewOptionsMenu->actions().value(2), cmdShowUserFormatting);

    QMenu* inlineMenu = FViewOptionsMenu->addMenu(QStringLiteral("Inline commentaries"));
    inlineMenu->setObjectName(QStringLiteral("mnuInlineCmts"));
    // A QActionGroup is exclusive by default: checking one of the three unchecks the other two.
    // Both actInlineCmtsExecute and UpdateOptionActions rely on that.
    auto* inlineGroup = new QActionGroup(this);
    actInlineCmtsOff = CheckAction(this, "actInlineCmtsOff", QStringLiteral("Do not show"), LetterOf("actInlineCmtsOff"));
    actInlineCmtsBelow =
        CheckAction(this, "actInlineCmtsBelow", QStringLiteral("Show below each verse"), LetterOf("actInlineCmtsBelow"));
    actInlineCmtsBeside = CheckAction(this, "actInlineCmtsBeside", QStringLiteral("Show beside each verse"),
                                      LetterOf("actInlineCmtsBeside"));
    for (QAction* action : {actInlineCmtsOff, actInlineCmtsBelow, actInlineCmtsBeside}) {
        inlineGroup->addAction(action);
        inlineMenu->addAction(action);
        // One handler serves the three choices: Qt changes the check marks before it emits
        // triggered, so the handler can read the new choice from them.
        connect(action, &QAction::triggered, this, [this] { actInlineCmtsExecute(); });
    }
    inlineMenu->addSeparator();
    QAction* choose = inlineMenu->addAction(QStringLiteral("Choose commentaries to show inline..."));
    choose->setObjectName(QStringLiteral("cmdChooseCommentaries"));
    connect(choose, &QAction::triggered, this, [this] { cmdChooseCommentariesClick(); });

    actDcts = CheckAction(this, "actDcts", QStringLiteral("Word definitions (dictionary lookups)"), LetterOf("actDcts"));
    connect(actDcts, &QAction::triggered, this, [this] { actDctsExecute(); });
    FViewOptionsMenu->addAction(actDcts);

    actParHorizontal->setShortcut(QKeySequence(QStringLiteral("Ctrl+H")));
    actParVertical->setShortcut(QKeySequence(QStringLiteral("Ctrl+J")));
    for (QAction* action : {actParHorizontal, actParVertical}) {
        action->setShortcutContext(Qt::WidgetShortcut);
        connect(action, &QAction::triggered, this, [this] { actParVerticalExecute(); });
    }

    // The drop-down: its button opens the options dialog's action (when the
    // view has one), its arrow the menu, with the check marks read afresh.
    auto* viewOptions =
        new QAction(BibleViewPainting::TextIcon(QStringLiteral("\u2261")), QStringLiteral("View options"), this);
    viewOptions->setObjectName(QStringLiteral("cmdViewOptions"));
    viewOptions->setMenu(FViewOptionsMenu);
    tlbxBible->addAction(viewOptions);
    if (auto* button = qobject_cast<QToolButton*>(tlbxBible->widgetForAction(viewOptions)))
        button->setPopupMode(QToolButton::MenuButtonPopup);
    // The dialog's action is looked up at the click, not now, so this connection works whether
    // actOptions is created before or after it.
    connect(viewOptions, &QAction::triggered, this, [this] {
        if (QAction* dialog = NamedAction("actOptions"))
            dialog->trigger();
        else
            FViewOptionsMenu->popup(QCursor::pos());
    });
    // The dialog's entry joins the menu when it is first opened with that action present; the
    // contains test keeps later openings from adding another separator.
    connect(FViewOptionsMenu, &QMenu::aboutToShow, this, [this] {
        QAction* dialog = NamedAction("actOptions");
        if (dialog && !FViewOptionsMenu->actions().contains(dialog)) {
            FViewOptionsMenu->addSeparator();
            FViewOptionsMenu->addAction(dialog);
        }
        UpdateOptionActions();
    });
    UpdateOptionActions();
}

// Only reads settings: setChecked emits toggled but not triggered, and the handlers hang on
// triggered, so nothing is written back or rendered. Without a settings file the marks stay as
// they are.
void TfmBibleView::UpdateOptionActions() {
    TTntMemIniFileEx* ini = GetConfigIni();
    if (!ini)
        return;
    for (const TSimpleOption& option : SimpleOptions())
        if (QAction* action = NamedAction(option.Action))
            action->setChecked(Config::Read(*ini, option.Setting->For(FIniSection)));
    // Checking the stored choice is enough, since the group clears the other two.
    switch (ReadInlineCommentaries(*ini, FIniSection)) {
    case TInlineCommentaries::Off:
        actInlineCmtsOff->setChecked(true);
        break;
    case TInlineCommentaries::Below:
        actInlineCmtsBelow->setChecked(true);
        break;
    case TInlineCommentaries::Beside:
        actInlineCmtsBeside->setChecked(true);
        break;
    }
    actDcts->setChecked(Config::Read(*ini, BibleViewSettings::kViewLookup.For(FIniSection)));
    const bool vertical = Config::Read(*ini, LinksSettings::kViewParVertical.For(FIniSection));
    (vertical ? actParVertical : actParHorizontal)->setChecked(true);
    // Asks the getter instead of reading FIniSection directly, because the getter may resolve to
    // another section.
    cmdShowUserFormatting->setChecked(GetShowUserFormatting());
}

// The value is stored before RefreshView because the renderer takes it from the section. Without a
// settings file nothing is stored, yet the view is still rendered.
void TfmBibleView::SimpleOptionExecute(const Config::TBoolPattern& setting, bool backToVerse, bool on) {
    if (TTntMemIniFileEx* ini = GetConfigIni())
        Config::Write(*ini, setting.For(FIniSection), on);
    // Taken before the refresh, so that the place to return to is the one from before the new
    // rendering.
    const int verse = Verse();
    RefreshView();
    if (backToVerse)
        ScrollToVerse(verse, true, 1);
}

void TfmBibleView::actInlineCmtsExecute() {
    TTntMemIniFileEx* ini = GetConfigIni();
    if (!ini)
        return;
    // The two tests decide among three actions: if neither Off nor Below is checked, the choice is
    // Beside.
    const TInlineCommentaries choice = actInlineCmtsOff->isChecked()     ? TInlineCommentaries::Off
                                     : actInlineCmtsBelow->isChecked() ? TInlineCommentaries::Below
                                                                       : TInlineCommentaries::Beside;
    WriteInlineCommentaries(*ini, FIniSection, choice);
    // The choice is already stored, so declining the question leaves it in force. The user is
    // asked only if commentaries are switched on, the list of them is empty and an AskUser handler
    // is set.
    if (choice != TInlineCommentaries::Off &&
        Config::Read(*ini, LinksSettings::kViewInlineCmtsList.For(FIniSection)).isEmpty() && AskUser &&
        AskUser(GetMessageText("rc_select_inline_cmts"), true))
        cmdChooseCommentariesClick();
    const int verse = Verse();
    RefreshView();
    ScrollToVerse(verse, true, 1);
}

void TfmBibleView::cmdChooseCommentariesClick() { ShowOptionsDialog(TBibleOptionsPage::InlineCommentaries); }

// Hands over this view's own section along with the page to open. With no dialog registered the
// call does nothing.
void TfmBibleView::ShowOptionsDialog(TBibleOptionsPage page) {
    if (IBibleOptionsDialog* dialog = BibleOptionsDialog())
        dialog->Show(FIniSection, page);
}

void TfmBibleView::actDctsExecute() {
    TTntMemIniFileEx* ini = GetConfigIni();
    if (!ini)
        return;
    const bool on = actDcts->isChecked();
    Config::Write(*ini, BibleViewSettings::kViewLookup.For(FIniSection), on);
    // Switching off ends here with the value stored; the steps below, the refresh included, belong
    // to switching on.
    if (!on)
        return;
    // The question comes up when no usable dictionary is found for the current volume; a view
    // without a volume passes an empty name. The dialog opens before the refresh below.
    if (!HasUsableLookupEntry(*ini, FIniSection, FCurrentVolume ? FCurrentVolume->Name() : QString()) && AskUser
        && AskUser(GetMessageText("rc_select_lookup_dcts"), true))
        ShowOptionsDialog(TBibleOptionsPage::LookupDictionaries);
    RefreshView();
}

void TfmBibleView::actParVerticalExecute() {
    // Choosing an arrangement shows the Bibles compared.
    if (FViewType != TViewType::vtParallel)
        if (QAction* compare = FTabs->FindTabOfKind(BibleViewTabs::tkCompare))
            FTabs->TabClick(compare, Qt::NoModifier);
    // Horizontal and vertical arrangements have separate sets of Bibles, so the text to parse
    // follows the direction just checked.
    if (TVolumeManager* volumes = VolumeManager())
        volumes->ParseVolumeList(actParHorizontal->isChecked() ? FHorSetText : FVerSetText, u',', FParallelVolumes);
    if (TTntMemIniFileEx* ini = GetConfigIni())
        Config::Write(*ini, LinksSettings::kViewParVertical.For(FIniSection), actParVertical->isChecked());
    const int verse = Verse();
    RefreshView();
    ScrollToVerse(verse, true, 1);
}

// Resolves the section through ViewSectionOrGeneral, whereas SetShowUserFormatting writes to
// FIniSection itself.
bool TfmBibleView::GetShowUserFormatting() const {
    return Config::Read(
        LinksSettings::kViewShowFmt.For(BibleViewSettings::ViewSectionOrGeneral(FIniSection)));
}

void TfmBibleView::SetShowUserFormatting(bool value) {
    if (TTntMemIniFileEx* ini = GetConfigIni())
        Config::Write(*ini, LinksSettings::kViewShowFmt.For(FIniSection), value);
    // The cast yields null both when there is no list yet and when the list is of another class;
    // the value then goes just to the settings and the menu.
    if (auto* list = dynamic_cast<TfmVerseList*>(FVerseList.get()))
        list->UserFormatting = value;
    // Keeps the mark right when the call comes from code and not from the menu. It does not emit
    // triggered, so the setter is not entered again.
    cmdShowUserFormatting->setChecked(value);
    RefreshView();
}
