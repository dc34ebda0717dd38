// The Bible search view's settings ("dsv." keys of its section) and its
// history menu.

#include "search/views/uFmBibleSearch.h"

#include "foundation/ini/TTntCustomIniFile.h"
#include "platform/docking/DockablePanel.h"
#include "platform/richview/TRichViewEdit.h"
#include "search/views/SearchViewsSettings.h"
#include "search/views/uFrmDefineRanges.h"
#include "store/TVolume.h"
#include "store/TVolumeManager.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTabBar>
#include <QToolButton>

#include <exception>

using namespace SearchViewsSettings;

namespace {

// A menu caption shows "&" as it is.

} // namespace

// Puts the stored values into the controls, then the query, the history and last the tab. The
// section is kept in FIniSection; values out of range fall back to a default instead of failing.
void TfmBibleSearch::LoadSettings(TTntCustomIniFile& ini, const QString& section) {
    FIniSection = section;
    // A floating panel gets an empty set of docking places, which is the state SaveSettings
    // recognises and stores as this flag.
    if (Config::Read(ini, kAlwaysFloating.For(section)))
        if (TDockablePanel* panel = DockablePanelOf(this); panel && panel->Floating())
            panel->SetDockableTo(TDockableTo());
    cmdExpandAll->setChecked(Config::Read(ini, kExpandAll.For(section)));
    cmdShowText->setChecked(Config::Read(ini, kShowText.For(section)));
    // Mirrors the button, as setChecked does not emit the triggered or clicked signals of a user's
    // click.
    FTextMode = cmdShowText->isChecked();
    (Config::Read(ini, kBoolean.For(section)) ? optBoolean : optRegEx)->setChecked(true);
    (Config::Read(ini, kDefaultOr.For(section)) ? optDefOR : optDefAND)->setChecked(true);
    chkBreakNEAR->setChecked(Config::Read(ini, kBreakNear.For(section)));
    (Config::Read(ini, kBreakBooks.For(section)) ? optBreakBKs : optBreakCHs)->setChecked(true);
    chkWholeWord->setChecked(Config::Read(ini, kWholeWords.For(section)));
    chkIgnoreCase->setChecked(Config::Read(ini, kIgnoreCase.For(section)));
    SetCustomRange(TfrmDefineRanges::ReadNamedRange(ini, kUserRange.For(section)));
    // An index the list does not have becomes 0: with 16 items, a stored 16 or -1 selects the
    // first one.
    const int range = Config::Read(ini, kRange.For(section));
    cmbRange->setCurrentIndex(range >= 0 && range < cmbRange->count() ? range : 0);
    chkAutoExpand->setChecked(Config::Read(ini, kAutoExpand.For(section)));
    chkAutoSizeFont->setChecked(Config::Read(ini, kAutoSizeFont.For(section)));
    chkTooltips->setChecked(Config::Read(ini, kTooltips.For(section)));
    chkNoTooltipsInTextMode->setChecked(Config::Read(ini, kNoTooltipsInText.For(section)));
    chkShortBookNames->setChecked(Config::Read(ini, kShortBookNames.For(section)));
    chkCopyAllVersesFromRanges->setChecked(Config::Read(ini, kCopyAllFromRanges.For(section)));
    chkSyncVerseText->setChecked(Config::Read(ini, kSyncText.For(section)));
    chkJumpToOrig->setChecked(Config::Read(ini, kJumpToOrig.For(section)));
    chkShowParsedBox->setChecked(Config::Read(ini, kShowParsedBox.For(section)));
    chkShowParsedBoxAlways->setChecked(Config::Read(ini, kShowParsedBoxAlways.For(section)));
    // Setting a check box from code emits no clicked signal, so the handler is called directly,
    // after both boxes have their values.
    chkShowParsedBoxClick();
    txtNearRange->setText(Config::Read(ini, kNearRange.For(section)));
    txtNearWRange->setText(Config::Read(ini, kNearRangeWord.For(section)));
    (Config::Read(ini, kNearMeansVerses.For(section)) ? optNearDefVerses : optNearDefWords)->setChecked(true);
    FPixelsPerInch = Config::Read(ini, kPixelsPerInch.For(section));
    // A choice that is no number of a choice leaves the one the view has.
    TSearchBiblesChoice choice;
    if (BibleSearchRules::ChoiceOfNumber(
            Config::Read(ini, kSearchBiblesWhich.For(section), int(FSearchBibles)), choice))
        FSearchBibles = choice;
    const QString phrase = Config::Read(ini, kPhrase.For(section));
    // The font is set whether a phrase or the prompt follows, and before either is put into the
    // box.
    SetQueryFont(Config::Read(ini, kPhraseFont.For(section), FallbackQueryFont));
    if (phrase.isEmpty())
        ShowPrompt();
    else
        SetInputText(phrase);
    if (rvInput->isVisible())
        rvInput->setFocus();
    txtSearchHistoryItems->setText(Config::Read(ini, kHistoryMax.For(section)));
    cmdSearchHistorySeparate->setChecked(Config::Read(ini, kHistorySeparate.For(section)));
    // The key says "save on exit" and the box says "delete on exit", so the value is inverted here
    // and again in SaveSettings.
    cmdDeleteSearchHistoryOnExit->setChecked(!Config::Read(ini, kHistorySaveOnExit.For(section)));
    // The view's own list is read just when it is both kept and separate; otherwise FHistory stays
    // as it was.
    if (!cmdDeleteSearchHistoryOnExit->isChecked() && cmdSearchHistorySeparate->isChecked())
        SearchHistory::Read(ini, section, FHistory);
    const int tab = Config::Read(ini, kTab.For(section));
    // A tab number outside tabFast to tabOptions shows tabFast.
    const int shown = tab >= tabFast && tab <= tabOptions ? tab : tabFast;
    // A tab bar emits no change signal for the tab it already shows, so in that case the handler
    // is called by hand.
    if (tabs->currentIndex() == shown)
        tabsActiveTabChange(shown);
    else
        tabs->setCurrentIndex(shown);
}

// Writes the keys that LoadSettings reads, under the section given. It also changes state:
// depending on the history options, the history lists in memory are emptied on the way.
void TfmBibleSearch::SaveSettings(TTntCustomIniFile& ini, const QString& section) {
    if (TDockablePanel* panel = DockablePanelOf(this))
        Config::Write(ini, kAlwaysFloating.For(section), panel->DockableTo() == TDockableTo());
    Config::Write(ini, kExpandAll.For(section), cmdExpandAll->isChecked());
    Config::Write(ini, kShowText.For(section), cmdShowText->isChecked());
    Config::Write(ini, kBoolean.For(section), optBoolean->isChecked());
    Config::Write(ini, kDefaultOr.For(section), optDefOR->isChecked());
    Config::Write(ini, kBreakNear.For(section), chkBreakNEAR->isChecked());
    Config::Write(ini, kBreakBooks.For(section), optBreakBKs->isChecked());
    Config::Write(ini, kWholeWords.For(section), chkWholeWord->isChecked());
    Config::Write(ini, kIgnoreCase.For(section), chkIgnoreCase->isChecked());
    // An empty custom range is not written, so a range stored earlier under this key stays.
    if (!FCustomRange.empty())
        TfrmDefineRanges::WriteNamedRange(FCustomRange, ini, kUserRange.For(section));
    Config::Write(ini, kRange.For(section), cmbRange->currentIndex());
    Config::Write(ini, kTab.For(section), tabs->currentIndex());
    Config::Write(ini, kAutoExpand.For(section), chkAutoExpand->isChecked());
    Config::Write(ini, kAutoSizeFont.For(section), chkAutoSizeFont->isChecked());
    Config::Write(ini, kTooltips.For(section), chkTooltips->isChecked());
    Config::Write(ini, kNoTooltipsInText.For(section), chkNoTooltipsInTextMode->isChecked());
    Config::Write(ini, kShortBookNames.For(section), chkShortBookNames->isChecked());
    Config::Write(ini, kCopyAllFromRanges.For(section), chkCopyAllVersesFromRanges->isChecked());
    Config::Write(ini, kSyncText.For(section), chkSyncVerseText->isChecked());
    Config::Write(ini, kJumpToOrig.For(section), chkJumpToOrig->isChecked());
    Config::Write(ini, kShowParsedBox.For(section), chkShowParsedBox->isChecked());
    Config::Write(ini, kShowParsedBoxAlways.For(section), chkShowParsedBoxAlways->isChecked());
    // Written as numbers.
    Config::Write(
        ini, kNearRange.For(section),
        QString::number(BibleSearchRules::IntegerTextOr(txtNearRange->text(), QStringLiteral("3")).toInt()));
    // The fallbacks 3 and 30 are the same ones MakeSearchJob uses. Going through toInt also
    // normalises the text, so leading zeros are not stored.
    Config::Write(ini, kNearRangeWord.For(section),
                  QString::number(
                      BibleSearchRules::IntegerTextOr(txtNearWRange->text(), QStringLiteral("30")).toInt()));
    Config::Write(ini, kNearMeansVerses.For(section), optNearDefVerses->isChecked());
    Config::Write(ini, kPixelsPerInch.For(section), FPixelsPerInch);
    Config::Write(ini, kSearchBiblesWhich.For(section), int(FSearchBibles));
    if (!ShowsPrompt()) {
        Config::Write(ini, kPhrase.For(section), GetInputText());
        Config::Write(ini, kPhraseFont.For(section), QueryFont());
    }
    Config::Write(ini, kHistoryMax.For(section), txtSearchHistoryItems->text());
    Config::Write(ini, kHistorySeparate.For(section), cmdSearchHistorySeparate->isChecked());
    Config::Write(ini, kHistorySaveOnExit.For(section), !cmdDeleteSearchHistoryOnExit->isChecked());

    // Both lists are emptied before the writes below, which then store empty histories rather than
    // skipping them.
    if (cmdDeleteSearchHistoryOnExit->isChecked()) {
        FHistory.clear();
        SharedSearchHistory().clear();
    }
    // With a shared history the view's own list is emptied, so the last write leaves nothing in
    // this section and the entries go to the global one. With a separate history just the view's
    // list is written.
    if (!cmdSearchHistorySeparate->isChecked()) {
        FHistory.clear();
        SearchHistory::Write(ini, SearchHistory::GlobalSection, SharedSearchHistory());
    }
    SearchHistory::Write(ini, section, FHistory);
}

// --- History ----------------------------------------------------------------------------------

TSearchHistory& TfmBibleSearch::GetHistoryList() {
    // Returns the list itself, not a copy: callers trim, reorder and clear it in place. Ticking
    // the "separate" button changes which list they get from then on.
    return cmdSearchHistorySeparate->isChecked() ? FHistory : SharedSearchHistory();
}

int TfmBibleSearch::HistoryLimit() const { return SearchHistory::LimitOfText(txtSearchHistoryItems->text()); }

// Rebuilds the entries each time: old items out, history trimmed, new items in above the fixed
// ones.
void TfmBibleSearch::cmdHistoryPopup() {
    // The separator and "Clear search history" stay.
    const QList<QAction*> items = cmdHistory->actions();
    // The last two actions are left alone: of 7 actions, 0 to 4 go and 5 and 6 stay. With two or
    // fewer nothing is removed.
    for (qsizetype i = 0; i + 2 < items.size(); ++i) {
        // Taken out of the menu at once because deleteLater acts later; otherwise the old items
        // would still be found when the insertion point is looked up.
        cmdHistory->removeAction(items[i]);
        items[i]->deleteLater();
    }
    TSearchHistory& list = GetHistoryList();
    // This shortens the history itself, not just the menu, so a lowered limit drops entries here.
    SearchHistory::Trim(list, HistoryLimit());
    // The first action left is the separator. Inserting each new item before it keeps the menu in
    // the order of the list.
    QAction* before = cmdHistory->actions().value(0);
    for (size_t i = 0; i < list.size(); ++i) {
        auto* item = new QAction(BibleSearchRules::MenuText(SearchHistory::MenuCaption(list[i])), cmdHistory);
        item->setObjectName(QStringLiteral("cmdHistoryItem%1").arg(i));
        const QString font = !list[i].Volumes.empty() && list[i].Volumes.front()
                                 ? list[i].Volumes.front()->GetFontName()
                                 : QString();
        // The caption uses the font of the entry's first volume, a tenth larger. A font sized in
        // pixels reports a point size of -1, hence the second branch: 12 pixels become 13.
        if (!font.isEmpty()) {
            QFont itemFont = cmdHistory->font();
            itemFont.setFamily(font);
            if (itemFont.pointSizeF() > 0)
                itemFont.setPointSizeF(itemFont.pointSizeF() * 1.1);
            else
                itemFont.setPixelSize(qRound(itemFont.pixelSize() * 1.1));
            item->setFont(itemFont);
        }
        // Captured by value, since i changes as the loop goes on. HistoryItemClick checks the
        // index against the list again.
        const int index = int(i);
        connect(item, &QAction::triggered, this, [this, index] { HistoryItemClick(index); });
        cmdHistory->insertAction(before, item);
    }
    cmdSearchHistoryClear->setEnabled(!list.empty());
}

// Runs an old query again with its volumes. The other options of the entry are not put back, so
// the search uses those now set in the view.
void TfmBibleSearch::HistoryItemClick(int index) {
    TSearchHistory& list = GetHistoryList();
    if (index < 0 || index >= int(list.size()))
        return;
    // A copy, because MoveToFront reorders the list and the search that follows adds to it; a
    // reference could then name another entry.
    const SearchParams entry = list[size_t(index)];
    SetInputText(entry.Query);
    // The choice and the stored set go together: the entry's volumes are written as text under
    // kSearchBiblesSet and the choice is turned to Selected. Both must be done before the search
    // starts.
    FSearchBibles = TSearchBiblesChoice::Selected;
    WriteViewKey(kSearchBiblesSet, TVolumeManager::VolumesToText(entry.Volumes));
    SearchHistory::MoveToFront(list, index);
    // The button is passed as sender, so the Ctrl test applies here too and can open a new window
    // instead of searching.
    cmdDetailedSearchClick(cmdDetailedSearch);
}

// Clears whichever list is in use; with a shared history that empties it for the other users of
// that list as well.
void TfmBibleSearch::cmdSearchHistoryClearClick() { GetHistoryList().clear(); }
