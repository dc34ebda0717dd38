// The Bible search view's settings ("dsv." keys of its section) and its
// history menu.

#include "search/views/uFmBibleSearch.h"

#include "foundation/ini/TTntCustomIniFile.h"
#include "platform/docking/DockablePanel.h"
#include "platform/richview/TRichViewEdit.h"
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

namespace {

const QString KeyAlwaysFloating = QStringLiteral("dsv.always.floating");
const QString KeyExpandAll = QStringLiteral("dsv.expandall");
const QString KeyShowText = QStringLiteral("dsv.showtext");
const QString KeyBoolean = QStringLiteral("dsv.boolean");
const QString KeyDefOr = QStringLiteral("dsv.defOR");
const QString KeyBreakNear = QStringLiteral("dsv.breaknear");
const QString KeyBreakBooks = QStringLiteral("dsv.breakBKs");
const QString KeyWholeWords = QStringLiteral("dsv.wholewords");
const QString KeyIgnoreCase = QStringLiteral("dsv.ignorecase");
const QString KeyUserRange = QStringLiteral("dsv.user.range");
const QString KeyRange = QStringLiteral("dsv.range");
const QString KeyTab = QStringLiteral("dsv.tab");
const QString KeyAutoExpand = QStringLiteral("dsv.autoexpand");
const QString KeyAutoSizeFont = QStringLiteral("dsv.autosize.font");
const QString KeyTooltips = QStringLiteral("dsv.tooltips");
const QString KeyNoTooltipsText = QStringLiteral("dsv.notooltips.text");
const QString KeyShortBookNames = QStringLiteral("dsv.short.booknames");
const QString KeyCopyAllRanges = QStringLiteral("dsv.copyall.ranges");
const QString KeySyncText = QStringLiteral("dsv.sync.text");
const QString KeyJumpToOrig = QStringLiteral("dsv.jump.to.orig");
const QString KeyShowParsed = QStringLiteral("dsv.show.parsed.box");
const QString KeyShowParsedAlways = QStringLiteral("dsv.show.parsed.box.always");
const QString KeyNearRange = QStringLiteral("dsv.near.range");
const QString KeyNearRangeWord = QStringLiteral("dsv.near.range.word");
const QString KeyNearDefVerses = QStringLiteral("dsv.near.def.verses");
const QString KeyPixelsPerInch = QStringLiteral("dsv.pixelsperinch");
const QString KeyPhrase = QStringLiteral("dsv.phrase");
const QString KeyPhraseFont = QStringLiteral("dsv.phrase.font");
const QString KeyHistoryMax = QStringLiteral("dsv.history.maxitems");
const QString KeyHistorySeparate = QStringLiteral("dsv.history.separate");
const QString KeyHistorySaveOnExit = QStringLiteral("dsv.history.saveonexit");

// A menu caption shows "&" as it is.

} // namespace

void TfmBibleSearch::LoadSettings(TTntCustomIniFile& ini, const QString& section) {
    FIniSection = section;
    if (ini.ReadBool(section, KeyAlwaysFloating, false))
        if (TDockablePanel* panel = DockablePanelOf(this); panel && panel->Floating())
            panel->SetDockableTo(TDockableTo());
    cmdExpandAll->setChecked(ini.ReadBool(section, KeyExpandAll, true));
    cmdShowText->setChecked(ini.ReadBool(section, KeyShowText, false));
    FTextMode = cmdShowText->isChecked();
    (ini.ReadBool(section, KeyBoolean, true) ? optBoolean : optRegEx)->setChecked(true);
    (ini.ReadBool(section, KeyDefOr, false) ? optDefOR : optDefAND)->setChecked(true);
    chkBreakNEAR->setChecked(ini.ReadBool(section, KeyBreakNear, true));
    (ini.ReadBool(section, KeyBreakBooks, true) ? optBreakBKs : optBreakCHs)->setChecked(true);
    chkWholeWord->setChecked(ini.ReadBool(section, KeyWholeWords, false));
    chkIgnoreCase->setChecked(ini.ReadBool(section, KeyIgnoreCase, true));
    SetCustomRange(TfrmDefineRanges::ReadNamedRange(ini, section, KeyUserRange));
    const int range = ini.ReadInteger(section, KeyRange, 0);
    cmbRange->setCurrentIndex(range >= 0 && range < cmbRange->count() ? range : 0);
    chkAutoExpand->setChecked(ini.ReadBool(section, KeyAutoExpand, false));
    chkAutoSizeFont->setChecked(ini.ReadBool(section, KeyAutoSizeFont, false));
    chkTooltips->setChecked(ini.ReadBool(section, KeyTooltips, true));
    chkNoTooltipsInTextMode->setChecked(ini.ReadBool(section, KeyNoTooltipsText, true));
    chkShortBookNames->setChecked(ini.ReadBool(section, KeyShortBookNames, true));
    chkCopyAllVersesFromRanges->setChecked(ini.ReadBool(section, KeyCopyAllRanges, false));
    chkSyncVerseText->setChecked(ini.ReadBool(section, KeySyncText, false));
    chkJumpToOrig->setChecked(ini.ReadBool(section, KeyJumpToOrig, false));
    chkShowParsedBox->setChecked(ini.ReadBool(section, KeyShowParsed, true));
    chkShowParsedBoxAlways->setChecked(ini.ReadBool(section, KeyShowParsedAlways, false));
    chkShowParsedBoxClick();
    txtNearRange->setText(ini.ReadString(section, KeyNearRange, QStringLiteral("3")));
    txtNearWRange->setText(ini.ReadString(section, KeyNearRangeWord, QStringLiteral("30")));
    (ini.ReadBool(section, KeyNearDefVerses, true) ? optNearDefVerses : optNearDefWords)->setChecked(true);
    FPixelsPerInch = ini.ReadInteger(section, KeyPixelsPerInch, 96);
    // A choice that is no number of a choice leaves the one the view has.
    TSearchBiblesChoice choice;
    if (BibleSearchRules::ChoiceOfNumber(ini.ReadInteger(section, BibleSearchRules::KeyWhich, int(FSearchBibles)),
                                         choice))
        FSearchBibles = choice;
    const QString phrase = ini.ReadString(section, KeyPhrase, QString());
    SetQueryFont(ini.ReadString(section, KeyPhraseFont, FallbackQueryFont));
    if (phrase.isEmpty())
        ShowPrompt();
    else
        SetInputText(phrase);
    if (rvInput->isVisible())
        rvInput->setFocus();
    txtSearchHistoryItems->setText(
        ini.ReadString(section, KeyHistoryMax, QString::number(SearchHistory::DefaultLimit)));
    cmdSearchHistorySeparate->setChecked(ini.ReadBool(section, KeyHistorySeparate, true));
    cmdDeleteSearchHistoryOnExit->setChecked(!ini.ReadBool(section, KeyHistorySaveOnExit, true));
    if (!cmdDeleteSearchHistoryOnExit->isChecked() && cmdSearchHistorySeparate->isChecked())
        SearchHistory::Read(ini, section, FHistory);
    const int tab = ini.ReadInteger(section, KeyTab, tabFast);
    const int shown = tab >= tabFast && tab <= tabOptions ? tab : tabFast;
    if (tabs->currentIndex() == shown)
        tabsActiveTabChange(shown);
    else
        tabs->setCurrentIndex(shown);
}

void TfmBibleSearch::SaveSettings(TTntCustomIniFile& ini, const QString& section) {
    if (TDockablePanel* panel = DockablePanelOf(this))
        ini.WriteBool(section, KeyAlwaysFloating, panel->DockableTo() == TDockableTo());
    ini.WriteBool(section, KeyExpandAll, cmdExpandAll->isChecked());
    ini.WriteBool(section, KeyShowText, cmdShowText->isChecked());
    ini.WriteBool(section, KeyBoolean, optBoolean->isChecked());
    ini.WriteBool(section, KeyDefOr, optDefOR->isChecked());
    ini.WriteBool(section, KeyBreakNear, chkBreakNEAR->isChecked());
    ini.WriteBool(section, KeyBreakBooks, optBreakBKs->isChecked());
    ini.WriteBool(section, KeyWholeWords, chkWholeWord->isChecked());
    ini.WriteBool(section, KeyIgnoreCase, chkIgnoreCase->isChecked());
    if (!FCustomRange.empty())
        TfrmDefineRanges::WriteNamedRange(FCustomRange, ini, section, KeyUserRange);
    ini.WriteInteger(section, KeyRange, cmbRange->currentIndex());
    ini.WriteInteger(section, KeyTab, tabs->currentIndex());
    ini.WriteBool(section, KeyAutoExpand, chkAutoExpand->isChecked());
    ini.WriteBool(section, KeyAutoSizeFont, chkAutoSizeFont->isChecked());
    ini.WriteBool(section, KeyTooltips, chkTooltips->isChecked());
    ini.WriteBool(section, KeyNoTooltipsText, chkNoTooltipsInTextMode->isChecked());
    ini.WriteBool(section, KeyShortBookNames, chkShortBookNames->isChecked());
    ini.WriteBool(section, KeyCopyAllRanges, chkCopyAllVersesFromRanges->isChecked());
    ini.WriteBool(section, KeySyncText, chkSyncVerseText->isChecked());
    ini.WriteBool(section, KeyJumpToOrig, chkJumpToOrig->isChecked());
    ini.WriteBool(section, KeyShowParsed, chkShowParsedBox->isChecked());
    ini.WriteBool(section, KeyShowParsedAlways, chkShowParsedBoxAlways->isChecked());
    ini.WriteInteger(section, KeyNearRange, BibleSearchRules::IntegerTextOr(txtNearRange->text(), QStringLiteral("3")).toInt());
    ini.WriteInteger(section, KeyNearRangeWord,
                     BibleSearchRules::IntegerTextOr(txtNearWRange->text(), QStringLiteral("30")).toInt());
    ini.WriteBool(section, KeyNearDefVerses, optNearDefVerses->isChecked());
    ini.WriteInteger(section, KeyPixelsPerInch, FPixelsPerInch);
    ini.WriteInteger(section, BibleSearchRules::KeyWhich, int(FSearchBibles));
    if (!ShowsPrompt()) {
        ini.WriteString(section, KeyPhrase, GetInputText());
        ini.WriteString(section, KeyPhraseFont, QueryFont());
    }
    ini.WriteString(section, KeyHistoryMax, txtSearchHistoryItems->text());
    ini.WriteBool(section, KeyHistorySeparate, cmdSearchHistorySeparate->isChecked());
    ini.WriteBool(section, KeyHistorySaveOnExit, !cmdDeleteSearchHistoryOnExit->isChecked());

    if (cmdDeleteSearchHistoryOnExit->isChecked()) {
        FHistory.clear();
        SharedSearchHistory().clear();
    }
    if (!cmdSearchHistorySeparate->isChecked()) {
        FHistory.clear();
        SearchHistory::Write(ini, SearchHistory::GlobalSection, SharedSearchHistory());
    }
    SearchHistory::Write(ini, section, FHistory);
}

// --- History ----------------------------------------------------------------------------------

TSearchHistory& TfmBibleSearch::GetHistoryList() {
    return cmdSearchHistorySeparate->isChecked() ? FHistory : SharedSearchHistory();
}

int TfmBibleSearch::HistoryLimit() const { return SearchHistory::LimitOfText(txtSearchHistoryItems->text()); }

void TfmBibleSearch::cmdHistoryPopup() {
    // The separator and "Clear search history" stay.
    const QList<QAction*> items = cmdHistory->actions();
    for (qsizetype i = 0; i + 2 < items.size(); ++i) {
        cmdHistory->removeAction(items[i]);
        items[i]->deleteLater();
    }
    TSearchHistory& list = GetHistoryList();
    SearchHistory::Trim(list, HistoryLimit());
    QAction* before = cmdHistory->actions().value(0);
    for (size_t i = 0; i < list.size(); ++i) {
        auto* item = new QAction(BibleSearchRules::MenuText(SearchHistory::MenuCaption(list[i])), cmdHistory);
        item->setObjectName(QStringLiteral("cmdHistoryItem%1").arg(i));
        const QString font = !list[i].Volumes.empty() && list[i].Volumes.front()
                                 ? list[i].Volumes.front()->GetFontName()
                                 : QString();
        if (!font.isEmpty()) {
            QFont itemFont = cmdHistory->font();
            itemFont.setFamily(font);
            if (itemFont.pointSizeF() > 0)
                itemFont.setPointSizeF(itemFont.pointSizeF() * 1.1);
            else
                itemFont.setPixelSize(qRound(itemFont.pixelSize() * 1.1));
            item->setFont(itemFont);
        }
        const int index = int(i);
        connect(item, &QAction::triggered, this, [this, index] { HistoryItemClick(index); });
        cmdHistory->insertAction(before, item);
    }
    cmdSearchHistoryClear->setEnabled(!list.empty());
}

void TfmBibleSearch::HistoryItemClick(int index) {
    TSearchHistory& list = GetHistoryList();
    if (index < 0 || index >= int(list.size()))
        return;
    const SearchParams entry = list[size_t(index)];
    SetInputText(entry.Query);
    FSearchBibles = TSearchBiblesChoice::Selected;
    WriteViewKey(BibleSearchRules::KeySet, TVolumeManager::VolumesToText(entry.Volumes));
    SearchHistory::MoveToFront(list, index);
    cmdDetailedSearchClick(cmdDetailedSearch);
}

void TfmBibleSearch::cmdSearchHistoryClearClick() { GetHistoryList().clear(); }
