// The "Skin" menu with its preview, and the new modules of the user's own
// with the announcement that shows the user where a new module went.

#include "foundation/ini/TTntCustomIniFile.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/program/ovGlobals.h"
#include "shell/api/ShellServices.h"
#include "shell/Skins.h"
#include "shell/ActionList.h"
#include "shell/views/ViewHost.h"
#include "shell/views/ovTBXDkPanelsEx.h"
#include "shell/views/uFrmDockGuide.h"
#include "shell/uMainReaderFormPrefs_p.h"
#include "store/TFileManager.h"
#include "store/TModule.h"
#include "store/TModuleManager.h"

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QWidgetAction>

namespace {

// Fills the skin menu when it opens, applies and stores the skin the user picks, and puts newly
// made or imported modules into a book view. Each skin entry carries an index into the appearance
// service's list of skin names, which the preview and the selection read back, so that list must
// keep its order while the filled menu is reused. The preview state in FPrefs is told when the
// menu opens and closes, which entry is current and when a choice is made. New modules go through
// one routine that tries the open book views in turn before it offers another one.
const QString General = QStringLiteral("general");
constexpr const char* FileProperty = "skinFile";

// An absent key reads as false here but as true in BorderWanted. The menu's border entry writes
// only the key that BorderWanted reads, so clicking it leaves this setting as it was.
bool BorderEnabled(TTntCustomIniFile& settings) {
    return settings.ReadBool(General, QStringLiteral("skin.caption.enable"), false);
}

bool BorderWanted(TTntCustomIniFile& settings) {
    return settings.ReadBool(General, QStringLiteral("skin.caption"), true);
}

// The index an entry previews (-1: none).
int EntryIndex(const QAction* entry) {
    return entry && entry->data().isValid() ? entry->data().toInt() : -1;
}

} // namespace

// --- The skin menu ------------------------------------------------------------------------------

void TMainReaderForm::cmdSkinPopup() {
    // Runs at each opening but fills the menu only when it holds fewer than two actions. The
    // preview starts from the current skin's place in the list; indexOf gives -1 for a name that
    // is not there, the same value EntryIndex uses for no skin.
    const QStringList skins = Appearance().SkinNames();
    FPrefs->Preview.Opened(int(skins.indexOf(Appearance().CurrentSkin())));
    const bool borderOn = Skins::SkinnedBorderOn(BorderEnabled(FSettings), BorderWanted(FSettings),
                                                 Appearance().CurrentSkin());
    // A filled menu is kept, so the skin files are not scanned again. Only the border's check mark
    // is brought up to date, because the settings or the skin may have changed since the last
    // opening.
    if (cmdSkin->actions().size() >= 2) {
        if (QAction* border = cmdSkin->findChild<QAction*>(QStringLiteral("cmd_skin_border_x1")))
            border->setChecked(borderOn);
        return;
    }
    Skins::TSkinMenuInput input;
    input.BorderEnabled = BorderEnabled(FSettings);
    input.BorderOn = borderOn;
    input.Current = Appearance().CurrentSkin();
    QStringList files;
    TFileManager::GetFilesByExt(QStringLiteral(".skn"), files);
    // The two lists run in parallel: the name at position i belongs to the file at position i, so
    // they must be cleared and extended together. A file that gives a negative index still goes
    // into the menu input but into neither list.
    FPrefs->ExtraSkinNames.clear();
    FPrefs->ExtraSkinFiles.clear();
    for (const QString& file : files) {
        const int index = Appearance().LoadSkinFile(file);
        input.Files.emplace_back(file, index);
        if (index >= 0) {
            FPrefs->ExtraSkinNames << Appearance().SkinNames().value(index);
            FPrefs->ExtraSkinFiles << file;
        }
    }
    // Must be read after the loop, since the index LoadSkinFile returns is looked up in this same
    // list; names taken earlier could lack the skins just loaded.
    input.Skins = Appearance().SkinNames();

    // The group of the entries a change of language cleared goes too.
    delete cmdSkin->findChild<QActionGroup*>(QString(), Qt::FindDirectChildrenOnly);
    // The group is exclusive by default, so checking one skin unchecks the previous one. As a
    // direct child of the menu it is the object the delete above finds at the next refill.
    auto* group = new QActionGroup(cmdSkin);
    for (const Skins::TSkinEntry& entry : Skins::BuildSkinMenu(input)) {
        switch (entry.Kind) {
        case Skins::TSkinEntry::Separator:
            cmdSkin->addSeparator();
            break;
        case Skins::TSkinEntry::Hint: {
            auto* label = new QLabel(GetMessageText("rc_skin_hint"), cmdSkin);
            label->setObjectName(QStringLiteral("lblSkinHint"));
            label->setAlignment(Qt::AlignCenter);
            label->setMinimumHeight(23);
            label->setStyleSheet(QStringLiteral("QLabel { color: palette(dark); font-style: italic; }"));
            // The widget action takes ownership of the label, which lets plain text that cannot be
            // clicked stand between the menu entries.
            auto* item = new QWidgetAction(cmdSkin);
            item->setDefaultWidget(label);
            cmdSkin->addAction(item);
            break;
        }
        case Skins::TSkinEntry::Border: {
            QAction* item = cmdSkin->addAction(GetMessageText("rc_skin_border"));
            // The reopened menu and ToggleSkinnedBorder find this entry by its object name, so the
            // name given here has to be the cmd_skin_border_x1 they search for.
            item->setObjectName(entry.Name);
            item->setCheckable(true);
            item->setChecked(entry.Checked);
            connect(item, &QAction::triggered, this, [this] { ToggleSkinnedBorder(); });
            break;
        }
        case Skins::TSkinEntry::Skin: {
            // A caption beginning with rc_ is a message key and is translated; another caption,
            // such as a name taken from a skin, is shown as it stands.
            const QString caption =
                entry.Caption.startsWith(QLatin1String("rc_")) ? GetMessageText(entry.Caption.toStdString()) : entry.Caption;
            QAction* item = cmdSkin->addAction(caption);
            item->setObjectName(entry.Name);
            item->setCheckable(true);
            item->setChecked(entry.Checked);
            // EntryIndex reads this value back for both preview and selection. Separators, the
            // hint and the border get no data and therefore count as -1.
            item->setData(entry.Index);
            item->setProperty(FileProperty, entry.File);
            if (entry.Bold) {
                QFont font = item->font();
                font.setBold(true);
                item->setFont(font);
            }
            group->addAction(item);
            connect(item, &QAction::triggered, this, [this, item] { SelectSkin(item); });
            break;
        }
        }
    }
}

void TMainReaderForm::cmdSkinClosePopup() { FPrefs->Preview.Closed(); }

// A null entry or one without a skin index is passed on as -1, so moving onto the border or the
// hint is reported too and not just skipped.
void TMainReaderForm::PreviewSkinLater(QAction* entry) { FPrefs->Preview.Rest(EntryIndex(entry)); }

void TMainReaderForm::PreviewSkin() { FPrefs->Preview.TimerFired(); }

// Resolves the entry's index against the present skin names; -1 or an index past the end yields
// the default skin. The entry itself must not be null, because its file and check mark are used
// further down.
void TMainReaderForm::SelectSkin(QAction* entry) {
    FPrefs->Preview.Chosen();
    const QStringList skins = Appearance().SkinNames();
    const QString skin = skins.value(EntryIndex(entry), Skins::DefaultSkin);
    if (skin == Skins::DefaultSkin) {
        Appearance().SelectSkin(Skins::DefaultSkin, QString());
        FSettings.WriteString(General, QStringLiteral("skin"), Skins::DefaultSkin);
        FSettings.WriteString(General, QStringLiteral("skin.path"), QString());
    } else {
        Appearance().SelectSkin(skin, QString());
        FSettings.WriteString(General, QStringLiteral("skin"), skin);
        const QString file = entry->property(FileProperty).toString();
        // A skin file is stored relative to the program folder, so the setting survives moving the
        // whole folder: with the program in C:/App, C:/App/skins/a.skn is stored as skins/a.skn. A
        // skin without a file stores an empty path, which also clears the path of the skin chosen
        // before.
        FSettings.WriteString(General, QStringLiteral("skin.path"),
                              file.isEmpty() ? QString() : QDir(GetProgramFolder()).relativeFilePath(file));
    }
    entry->setChecked(true);
    FSettings.WriteBool(General, QStringLiteral("skin.user"), false);
    // Has to follow SelectSkin, because whether the border is on depends on the skin that is
    // current by now.
    StudyTools().SetPictureViewerSkinnedBorder(
        Skins::SkinnedBorderOn(BorderEnabled(FSettings), BorderWanted(FSettings), Appearance().CurrentSkin()));
}

// Stores the state rather than flipping it: Qt has already toggled a checkable action when
// triggered arrives, so isChecked is the new value.
void TMainReaderForm::ToggleSkinnedBorder() {
    auto* border = cmdSkin->findChild<QAction*>(QStringLiteral("cmd_skin_border_x1"));
    if (!border)
        return;
    FSettings.WriteBool(General, QStringLiteral("skin.caption"), border->isChecked());
    StudyTools().SetPictureViewerSkinnedBorder(
        Skins::SkinnedBorderOn(BorderEnabled(FSettings), BorderWanted(FSettings), Appearance().CurrentSkin()));
}

// --- New modules ------------------------------------------------------------------------------------

void TMainReaderForm::cmdNewCmtClick() {
    std::unique_ptr<TModule> made = ModuleManagement().CreateUserModule(this);
    if (!made)
        return;
    TModule* module = made.get();
    // Ownership moves to the manager, so made is empty afterwards and only the pointer AddModule
    // returns may be used.
    if (TModuleManager* manager = ModuleManager())
        module = manager->AddModule(std::move(made));
    IBookView* view = nullptr;
    // The flag is read only in batch calls, which this one is not; clearing it keeps an old answer
    // from silencing the next batch.
    FPrefs->YesToAll = false;
    ShowModuleInBookView(module, view, false, false);
}

void TMainReaderForm::actImportNotesExecute() {
    const QList<TModule*> modules = Appearance().ImportNotes(this);
    if (modules.isEmpty())
        return;
    AppMessageBox(FormatMessage(GetMessageText("rc_v2notes_result"), {QString::number(modules.size())}),
                  MB_OK | MB_ICONINFORMATION);
    FPrefs->YesToAll = false;
    // The return value is ignored and batch is false, so each imported module is announced in its
    // own box and none can end the loop.
    for (TModule* module : modules) {
        IBookView* view = nullptr;
        ShowModuleInBookView(module, view, false, false);
    }
}

// Returns whether a batch should go on, not whether the module was shown: the result is false only
// when the batch question is answered with something other than yes or yes to all. Success is seen
// in view, which stays null when no view took the module.
bool TMainReaderForm::ShowModuleInBookView(TModule* module, IBookView*& view, bool silent, bool batch) {
    view = nullptr;
    if (!module)
        return true;
    // The bound book view; a view made just now is the active one until its
    // binding follows.
    const auto bookView = [this] { return BoundBookView() ? BoundBookView() : FViews->ActiveBookView(); };
    IBookView* bound = bookView();
    if (!bound) {
        // With no book view at all, one is made without asking, even when silent is set. The
        // look-up is then repeated, since the action may not have produced a view.
        FActions->Action("actNewBookView")->trigger();
        bound = bookView();
        if (!bound)
            return true;
    }
    if (bound->CanAddModuleTabs()) {
        bound->AddModuleTab(module);
        view = bound;
    }
    // The rebuild call stands before the !view test on purpose: it must run for each other view,
    // even after one has been found. Testing !view first would leave the later views with their
    // old layouts.
    if (!view) {
        // Every other view rebuilds its virtual layout; the first that took
        // the module shows it.
        for (IBookView* other : FViews->BookViews())
            if (other != bound && other->RebuildVirtualLayoutFor(module) && !view)
                view = other;
    }
    // Reached when no virtual layout took the module. Unlike the rebuild above, this stops at the
    // first view with room, so the module gets a single new tab.
    if (!view)
        for (IBookView* other : FViews->BookViews())
            if (other != bound && other->CanAddModuleTabs()) {
                other->AddModuleTab(module);
                view = other;
                break;
            }

    QString text = FormatMessage(GetMessageText("rc_new_mod_details"),
                                 {module->Abbreviation(), module->Title(), QDir::toNativeSeparators(module->Path())});
    bool goOn = true;
    if (view) {
        QWidget* frame = view->Frame();
        // The guide needs screen coordinates, hence mapToGlobal. A view without a dockable panel
        // is outlined by its own frame.
        TTbxDockablePanelEx* panel = TViewHost::PanelOf(frame);
        QWidget* shown = panel ? static_cast<QWidget*>(panel) : frame;
        TfrmDockGuide::Instance()->ShowAt(QRect(shown->mapToGlobal(QPoint(0, 0)), shown->size()));
        text += QStringLiteral("\r\r") + GetMessageText("rc_new_mod_view");
        if (silent) {
            // Nothing to say.
        } else if (batch) {
            text += QStringLiteral("\r\n\r\n") + GetMessageText("rc_new_mod_continue");
            // Once yes to all is given, later calls skip the box and goOn stays true. With three
            // modules answered yes, then yes to all, the third shows no question. A no stops the
            // batch but does not take back the tab already added.
            if (!FPrefs->YesToAll) {
                const int answer = AppMessageBox(text, MB_YESNOYESTOALL | MB_ICONQUESTION);
                FPrefs->YesToAll = answer == IDYESTOALL;
                goOn = answer == IDYES || answer == IDYESTOALL;
            }
        } else {
            AppMessageBox(text, MB_OK | MB_ICONINFORMATION);
        }
        if (TfrmDockGuide* guide = TfrmDockGuide::Existing())
            guide->HideGuide();
        return goOn;
    }
    text += QStringLiteral("\r\r") + GetMessageText("rc_new_mod_noview");
    // Silent skips the question and goes straight to making a view. Declining returns true, so a
    // batch carries on with its next module.
    if (!silent && AppMessageBox(text, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return true;
    // The action reports no result, so the count tells whether a view was made: two before and two
    // after means none, and view stays null. Taking the last element below relies on new views
    // being appended to the list.
    const qsizetype before = FViews->BookViews().size();
    FActions->Action("actNewBookView")->trigger();
    if (FViews->BookViews().size() == before)
        return true;
    IBookView* made = FViews->BookViews().back();
    made->SetSingleModuleLayout(module);
    made->ShowTopic(module, 0, false, true, nullptr, QString());
    view = made;
    return true;
}
