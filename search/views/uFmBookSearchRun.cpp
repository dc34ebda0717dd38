// The book search view's run, its options pop-up, its module-choice menu and
// its library pop-up.

#include "bibleview/BibleViewSettings.h"
#include "bookview/layouts/uTabsLayout.h"
#include "foundation/ini/SettingsSections.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/system/DebugLog.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/ui/EscWatch.h"
#include "foundation/ui/uWait.h"
#include "platform/docking/FormPopup.h"
#include "platform/richview/TRichViewEdit.h"
#include "search/views/BibleSearchRules.h"
#include "search/views/SearchViewsSettings.h"
#include "search/views/uFmBookSearch.h"
#include "search/views/uFrmBookSearchOptions.h"
#include "search/views/uFrmLibrary.h"
#include "store/TCommentary.h"
#include "store/TDictionary.h"
#include "store/TModuleManager.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Each menu item carries one number: its base plus its index in the submenu. The fourth saved set
// is 10003 and the third layout 20002, so SelectSavedChoice can tell kind and position from a
// single int. The bases lie 10000 apart to keep the two ranges from overlapping.
constexpr int SavedSetItemBase = 10000;
constexpr int SavedLayoutItemBase = 20000;

// The hourglass for as long as it lives.
class TBookSearchBusy {
public:
    // Qt keeps override cursors on a stack, so every set needs exactly one restore. Tying the pair
    // to an object's lifetime covers early returns and exceptions, and copying is deleted because
    // a copy would restore twice.
    TBookSearchBusy() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBookSearchBusy() { QApplication::restoreOverrideCursor(); }
    TBookSearchBusy(const TBookSearchBusy&) = delete;
    TBookSearchBusy& operator=(const TBookSearchBusy&) = delete;
};

// Returns the id of the button pressed. Callers compare it with IDYES, so any other answer counts
// as a no.
int AskBookSearch(QWidget* owner, const QString& text) {
    TMessageBoxRequest request;
    request.text = text;
    request.flags = MB_YESNO | MB_ICONQUESTION;
    request.owner = owner;
    return ShowMessageBox(request);
}

} // namespace

// --- The run ------------------------------------------------------------------------------------

void TfmBookSearch::cmdSearchClick() {
    const QString query = GetInputText();
    // The prompt sits in the query box as text, so a text equal to it counts as no query.
    // Returning before ClearResults leaves the former results standing.
    if (query.isEmpty() || query == FPrompt)
        return;
    TBookSearchBusy busy;
    // With false the query text stays, which the run still needs: BuildSql reads the box again for
    // each module.
    ClearResults(false);
    TModules modules = GetModulesToSearch();
    if (modules.empty()) {
        ShowMessageBox(GetMessageText("rc_booksearch_choosebooks"));
        QCoreApplication::processEvents();
        FocusInput();
        // QMenu::popup returns at once instead of waiting for a choice, so this run ends with the
        // menu open below its button and the user starts the search again after choosing.
        popupSearchWhat->popup(cmdSearchWhat->mapToGlobal(QPoint(0, cmdSearchWhat->height())));
        return;
    }
    // Reading plans are dropped only after the first test for an empty list, so the two cases get
    // different messages. A plan and a dictionary leave the dictionary to search; a plan alone
    // empties the list here and is reported as such, without opening the menu.
    std::erase_if(modules,
                  [](const TModule* module) { return module->GetModuleKind() == TModuleKind::ReadingPlan; });
    if (modules.empty()) {
        ShowMessageBox(GetMessageText("rc_booksearch_readingplansonly"));
        QCoreApplication::processEvents();
        return;
    }

    QElapsedTimer stopwatch;
    stopwatch.start();
    // The watch lives on the stack and FEscWatch merely points to it. TRestore is declared later
    // and so destroyed first, which clears the pointer before the watch is gone. Keep this order.
    TEscWatch watch(this);
    FEscWatch = &watch;
    pnlESC->show();
    // The view comes back as it was however the run ends.
    struct TRestore {
        TfmBookSearch* View;
        ~TRestore() {
            View->pnlESC->hide();
            View->FEscWatch = nullptr;
        }
    } restore{this};

    // Counts the modules SearchModule returned from without an exception, including those with no
    // hits. It decides below whether the info line shows a total.
    int searched = 0;
    for (TModule* module : modules) {
        bool stop = false;
        try {
            // CurrentModule() follows the run from here on, whatever kind of choice produced the
            // list, and keeps the last module reached when the loop ends.
            FCurrentModule = module;
            // The call is first made with false, and a false result means the index has to be
            // created. Only then is the wait form shown and the call repeated with true.
            if (!module->BuildContentSearchIndex(false, false)) {
                vt->repaint();
                TfrmWait* wait = SharedWaitForm();
                wait->SetMessage(FormatMessage(GetMessageText("rc_booksearch_createindex"),
                                               {BibleSearchRules::MenuText(module->Abbreviation())}));
                wait->show();
                // Paints at once; the event loop gets no turn until the index is built.
                wait->repaint();
                try {
                    module->BuildContentSearchIndex(true, false);
                } catch (...) {
                    // The wait form is shared, so it has to be hidden before the exception goes on
                    // to the outer handler, or it would still be showing while the user is asked
                    // whether to continue.
                    wait->hide();
                    throw;
                }
                wait->hide();
            }
            SearchModule(module);
            ++searched;
            module->ReopenDatabase();
        } catch (const std::exception& e) {
            // A failure costs only the module it happened in: it is logged, and a yes moves on to
            // the next one. Any other answer ends the run but keeps the groups already found.
            DebugLog(QStringLiteral("Book search of ") + module->Abbreviation() + QStringLiteral(": ") +
                     QString::fromUtf8(e.what()));
            stop = AskBookSearch(this, FormatMessage(GetMessageText("rc_booksearch_error"),
                                                     {module->Abbreviation()})) != IDYES;
        }
        if (stop)
            break;
        if (OnModuleSearched)
            OnModuleSearched(module);
        // A key press can reach the watch only while events are handled, so this call has to come
        // before the test of EscPressed.
        watch.ProcessEvents();
        if (watch.EscPressed()) {
            if (AskBookSearch(this, GetMessageText("rc_booksearch_cancelsearch")) == IDYES) {
                watch.DropHeldKeys();
                break;
            }
            watch.ProcessEvents();
        }
    }
    DebugLog(QStringLiteral("Book search: %1 ms").arg(stopwatch.elapsed()));
    // After a single module the line set by SearchModule stays, with its hits and time. After
    // several, a total replaces it: modules with 4, 0 and 6 hits give 10 topics in 2 modules,
    // because a module without hits adds no group.
    if (searched > 1) {
        size_t total = 0;
        for (const TSearchRecs& group : FResultGroups)
            total += group.size();
        SetInfo(FormatMessage(
            GetMessageText("rc_booksearch_found"),
            {QString::number(total), FormatMessage(GetMessageText("rc_booksearch_found_num_modules"),
                                                   {QString::number(FResultGroups.size())})}));
    }
    // With the whole query selected, the next typing replaces it.
    rvInput->SelectAll();
    if (vt->topLevelItemCount() > 0 && !Config::Read(BibleViewSettings::kKeepFocusOnInputBox)) {
        vt->setFocus();
        vt->setCurrentItem(vt->topLevelItem(0));
    }
}

TModules TfmBookSearch::GetModulesToSearch() {
    switch (FSearchWhat) {
    case TBookSearchWhat::CurrentModule:
        // Without a handler or an active module the list comes back empty, which cmdSearchClick
        // answers by asking for a choice.
        FCurrentModule = FEvents.OnGetActiveBookModule ? FEvents.OnGetActiveBookModule(this) : nullptr;
        return FCurrentModule ? TModules{FCurrentModule} : TModules();
    case TBookSearchWhat::ActiveViewModules: {
        if (!FEvents.OnGetActiveBookTabModules)
            return {};
        const QList<TModule*> modules = FEvents.OnGetActiveBookTabModules(this);
        return TModules(modules.begin(), modules.end());
    }
    case TBookSearchWhat::Library:
        return ModulesOfLibrary();
    case TBookSearchWhat::SavedSet:
        return ModulesOfSavedLayout(BookSearchRules::SetsPrefix + FSavedSetName, BookSearchRules::SetsPrefix,
                                    false);
    case TBookSearchWhat::Layout:
        return ModulesOfSavedLayout(BookSearchRules::LayoutsPrefix + FLayoutName,
                                    BookSearchRules::LayoutsPrefix, true);
    case TBookSearchWhat::AllModules:
        return ModuleManager() ? ModuleManager()->Modules() : TModules();
    }
    return {};
}

TModules TfmBookSearch::ModulesOfLibrary() {
    // Once the library form exists its ticks count, since the ini section is written only when the
    // pop-up closes. Before the first opening the saved section stands in for it.
    if (FLibrary)
        return BookSearchRules::ModulesOfLayout(FLibrary->Layout(), false);
    return ModulesOfSavedLayout(FSettingsSection, BookSearchRules::LayoutsPrefix, false);
}

TModules TfmBookSearch::ModulesOfSavedLayout(const QString& section, const QString& prefix, bool firstOnly) {
    TTntMemIniFileEx* ini = GetConfigIni();
    if (!ini || section.isEmpty())
        return {};
    TTabsLayout layout;
    layout.LoadFromIni(*ini, section, prefix);
    return BookSearchRules::ModulesOfLayout(layout, firstOnly);
}

TBookSearchSql TfmBookSearch::BuildSql(TModule* module) {
    // FWords is refilled together with each statement, so Words() always matches the SQL built
    // last.
    FWords = BookSearchRules::SplitWords(GetInputText(), FOptions.SearchType);
    return BookSearchRules::BuildSql(dynamic_cast<TCommentary*>(module) != nullptr, FWords, FOptions);
}

// Collects the ids of the matching topics and passes them to AddResultGroup. SQL errors are not
// caught here; they reach the handler in cmdSearchClick, which asks whether to go on.
void TfmBookSearch::SearchModule(TModule* module) {
    if (!module->IsStoredModule())
        return;
    const TBookSearchSql sql = BuildSql(module);
    if (sql.Empty()) {
        SetInfo(GetMessageText("rc_booksearch_nomatches"));
        return;
    }
    SetInfo(FormatMessage(GetMessageText("rc_booksearch_searching"), {module->Abbreviation()}));
    lblInfo->repaint();
    QElapsedTimer elapsed;
    elapsed.start();
    TSearchRecs hits;
    {
        // The statement goes out of scope with this block, before the sort below reads the topic
        // table over the same connection.
        TSqlStatement stmt = sql_prepare(module->Connection(), sql.Sql);
        // SQL parameters are numbered from 1 and the vector from 0, so Values[0] is bound to
        // parameter 1.
        for (int i = 0; i < int(sql.Values.size()); ++i)
            sql_bind_text(stmt.get(), i + 1, sql.Values[size_t(i)]);
        while (sql_step(stmt.get()))
            hits.push_back({sql_column_int(stmt.get(), 0)});
    }
    SetInfo(FormatMessage(
        GetMessageText("rc_booksearch_found"),
        {QString::number(hits.size()), module->Abbreviation(), QString::number(elapsed.elapsed())}));
    if (hits.empty()) {
        SetInfo(FormatMessage(GetMessageText("rc_booksearch_nomatchesin"), {module->Abbreviation()}));
        return;
    }
    if (dynamic_cast<TDictionary*>(module)) {
        try {
            std::vector<int> ids;
            ids.reserve(hits.size());
            for (const TSearchRec& hit : hits)
                ids.push_back(hit.TopicId);
            // Sorting works on bare ids, which are copied back by position: if the tree has topic
            // 7 before topic 3, hits 3, 7 become 7, 3. The copying back comes last, so an
            // exception while reading or sorting leaves the hits as they were.
            BookSearchRules::SortHitsInTreeOrder(BookSearchRules::ReadTopicTable(module->Connection()), ids);
            for (size_t i = 0; i < ids.size(); ++i)
                hits[i].TopicId = ids[i];
        } catch (const Exception&) {
            // The statement's order stays.
            DebugLogCaught(QStringLiteral("Sorting the hits of ") + module->Abbreviation());
        }
    }
    AddResultGroup(module, std::move(hits));
}

// --- Options ------------------------------------------------------------------------------------

void TfmBookSearch::ShowOptions() {
    // The form is made on first use and kept. Its controls are filled from FOptions at each
    // opening, so FOptions stays the one source and OptionsClosed the way back.
    if (!FOptionsForm) {
        FOptionsForm = new TfrmBookSearchOptions;
        fpOptions->SetPopupForm(FOptionsForm);
        FOptionsForm->fm->OnClose = [this] { fpOptions->ClosePopup(); };
    }
    TfmBookSearchOptions& fm = *FOptionsForm->fm;
    fm.chkIgnoreCase->setChecked(FOptions.IgnoreCase);
    fm.chkWholeWords->setChecked(FOptions.WholeWords);
    fm.chkSearchSubjects->setChecked(FOptions.SearchSubjects);
    fm.chkSearchContent->setChecked(FOptions.SearchContent);
    fm.SetSearchType(FOptions.SearchType);
    fpOptions->Popup(tlbxSearch->mapToGlobal(QPoint(0, tlbxSearch->height() - 4)));
}

void TfmBookSearch::OptionsClosed() {
    if (!FOptionsForm)
        return;
    const TfmBookSearchOptions& fm = *FOptionsForm->fm;
    FOptions.IgnoreCase = fm.chkIgnoreCase->isChecked();
    FOptions.WholeWords = fm.chkWholeWords->isChecked();
    FOptions.SearchSubjects = fm.chkSearchSubjects->isChecked();
    FOptions.SearchContent = fm.chkSearchContent->isChecked();
    FOptions.SearchType = uint8_t(fm.SearchType());
    // At least one of subjects and content must be on. With both off, the queued call reopens the
    // form, and this repeats at each closing until one is ticked. Passing the view as context
    // makes Qt drop the call if the view is destroyed first.
    if (FOptions.SearchSubjects || FOptions.SearchContent)
        return;
    // Nothing to search in: the options come back once the pop-up is gone.
    QMetaObject::invokeMethod(
        this,
        [this] {
            ShowMessageBox(GetMessageText("rc_booksearch_what"));
            QCoreApplication::processEvents();
            FocusInput();
            ShowOptions();
        },
        Qt::QueuedConnection);
}

// --- The module-choice menu ---------------------------------------------------------------------

void TfmBookSearch::popupSearchWhatPopup() {
    // Without a handler FCurrentModule keeps its earlier value, such as the last module searched,
    // and the item is named after that.
    if (FEvents.OnGetActiveBookModule)
        FCurrentModule = FEvents.OnGetActiveBookModule(this);
    if (FCurrentModule) {
        cmdSWCurMod->setText(GetMessageText("rc_booksearch_curmod") +
                             BibleSearchRules::MenuText(FCurrentModule->Abbreviation()));
    } else {
        cmdSWCurMod->setText(GetMessageText("rc_booksearch_nocurmod"));
    }
    cmdSWCurMod->setChecked(FSearchWhat == TBookSearchWhat::CurrentModule);
    cmdSWCurMod->setEnabled(FCurrentModule != nullptr);
    cmdSWUserSet->setChecked(FSearchWhat == TBookSearchWhat::Library);
    cmdSWAllMods->setChecked(FSearchWhat == TBookSearchWhat::AllModules);
    cmdSWCurModsOfBKV->setChecked(FSearchWhat == TBookSearchWhat::ActiveViewModules);

    TTntMemIniFileEx* ini = GetConfigIni();
    const auto fill = [&](QMenu* menu, const QString& prefix, int base, TBookSearchWhat what,
                          const QString& current) {
        // QMenu::clear deletes the actions the menu owns, and their connections with them, so
        // refilling at each opening leaves no old handlers behind.
        menu->clear();
        const QList<TLayoutListEntry> names =
            ini ? TTabsLayout::ListLayouts(*ini, false, prefix) : QList<TLayoutListEntry>();
        const bool ticked = FSearchWhat == what;
        for (int i = 0; i < names.size(); ++i) {
            QAction* item = menu->addAction(BibleSearchRules::MenuText(names[i].Name));
            item->setData(base + i);
            item->setCheckable(true);
            // A name is ticked only under the kind now chosen, so a set and a layout of the same
            // name are not both marked.
            item->setChecked(ticked && names[i].Name == current);
            connect(item, &QAction::triggered, this,
                    [this, number = base + i] { SelectSavedChoice(number); });
        }
        menu->menuAction()->setChecked(ticked);
        menu->setEnabled(!names.isEmpty());
    };
    fill(cmdSWSavedSet, BookSearchRules::SetsPrefix, SavedSetItemBase, TBookSearchWhat::SavedSet,
         FSavedSetName);
    fill(cmdSWSavedLayout, BookSearchRules::LayoutsPrefix, SavedLayoutItemBase, TBookSearchWhat::Layout,
         FLayoutName);
}

void TfmBookSearch::SelectSavedChoice(int number) {
    const auto name = [](QMenu* menu, int index) {
        const QList<QAction*> items = menu->actions();
        // Menu texts carry a doubled ampersand where the name has one. It is undone here, "A && B"
        // to "A & B", because GetModulesToSearch builds the ini section from the plain name.
        return index >= 0 && index < items.size()
                   ? items[index]->text().replace(QStringLiteral("&&"), QStringLiteral("&"))
                   : QString();
    };
    // The index counts the actions of the submenu as last filled, so the number must come from
    // that filling. For 20002 the second branch takes the third layout. Numbers outside both
    // ranges change nothing.
    if (number >= SavedSetItemBase && number < SavedSetItemBase + 10000) {
        FSearchWhat = TBookSearchWhat::SavedSet;
        FSavedSetName = name(cmdSWSavedSet, number - SavedSetItemBase);
    } else if (number >= SavedLayoutItemBase && number < SavedLayoutItemBase + 10000) {
        FSearchWhat = TBookSearchWhat::Layout;
        FLayoutName = name(cmdSWSavedLayout, number - SavedLayoutItemBase);
    }
}

// --- The library --------------------------------------------------------------------------------

void TfmBookSearch::ChooseModulesManually() {
    if (!FLibrary) {
        FLibrary = new TfrmLibrary;
        // Saved ticks are applied only when the form is created; later openings keep what the user
        // has ticked since.
        if (TTntMemIniFileEx* ini = GetConfigIni(); ini && !FSettingsSection.isEmpty()) {
            TTabsLayout saved;
            saved.LoadFromIni(*ini, FSettingsSection, BookSearchRules::LayoutsPrefix);
            FLibrary->ApplyTicks(&saved);
        }
        fpLibrary->SetPopupForm(FLibrary);
        connect(FLibrary->cmdClose, &QPushButton::clicked, this, [this] { fpLibrary->ClosePopup(); });
    }
    FLibrary->Regroup();
    // Opening the pop-up already makes the library the choice, whether or not a tick is changed.
    FSearchWhat = TBookSearchWhat::Library;
    fpLibrary->Popup(cmdSearchWhat->mapToGlobal(QPoint(0, cmdSearchWhat->height())), 15);
}

void TfmBookSearch::LibraryClosed() {
    TTntMemIniFileEx* ini = GetConfigIni();
    if (!ini || !FLibrary)
        return;
    Config::Write(*ini, SearchViewsSettings::kLibraryPopupWidth, fpLibrary->width());
    Config::Write(*ini, SearchViewsSettings::kLibraryPopupHeight, fpLibrary->height());
    // The size is stored for any view, the ticks only for one with a section of its own.
    // ModulesOfLibrary and ChooseModulesManually read that same section while no form exists yet.
    if (!FSettingsSection.isEmpty())
        FLibrary->Layout().SaveToIni(*ini, FSettingsSection);
}
