// The Bible search view's run: the snapshot handed to the worker, the
// search display while it goes on, Esc, and what the view shows at its end.

#include "bibleview/BibleViewSettings.h"
#include "foundation/ini/SettingsSections.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/system/FileUtils.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/ui/SystemColors.h"
#include "markup/rtf/uFilters.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richview/TRichViewEdit.h"
#include "search/views/SearchResultsModel.h"
#include "search/views/SearchResultsTree.h"
#include "search/views/SearchViewsSettings.h"
#include "search/views/uFmBibleSearch.h"
#include "search/views/uFrmDefineRanges.h"
#include "store/TVolume.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>

namespace {

// The range texts of the first 14 items of the range list.
const TBCVRsArray& PredefinedRanges() {
    // The lambda runs on the first call and the parsed list is kept for later ones. SearchRange
    // picks an entry by the combo box's index, so the texts must stay in the order of the list's
    // first items.
    static const TBCVRsArray ranges = [] {
        const char* const texts[] = {"1.1.1-66.22.21",  "1.1.1-39.4.6",    "1.1.1-5.34.12",   "6.1.1-17.10.3",
                                     "18.1.1-22.8.14",  "23.1.1-27.12.13", "28.1.1-39.4.6",   "40.1.1-66.22.21",
                                     "40.1.1-44.28.31", "45.1.1-58.13.25", "59.1.1-66.22.21", "40.1.1-42.24.53",
                                     "43.1.1-43.21.5|62.1.1-64.1.14|66.1.1-66.22.21",
                                     "42.1.1-42.24.53|44.1.1-44.28.31"};
        TBCVRsArray parsed;
        for (const char* text : texts)
            parsed.push_back(TfrmDefineRanges::ParseRangesText(QString::fromLatin1(text)));
        return parsed;
    }();
    return ranges;
}

} // namespace

// False as well while there is no runner, so callers need no null test of their own.
bool TfmBibleSearch::Searching() const { return FRunner && FRunner->Running(); }

void TfmBibleSearch::WaitForSearch() {
    if (FRunner)
        FRunner->Wait();
}

// Takes the query and options from the controls into FSearchParams, records them in the history
// and starts the worker. An empty box or the prompt text starts nothing. A null sender skips the
// Ctrl test.
void TfmBibleSearch::cmdDetailedSearchClick(QObject* sender) {
    rvInputChange();
    const QString query = GetInputText();
    if (query.isEmpty() || query == FPrompt)
        return;
    // With Ctrl held the click asks for a new window and this view does not search, even when no
    // handler is set.
    if (sender && KeyState && (KeyState() & Qt::ControlModifier)) {
        if (FEvents.OnNewWindow)
            FEvents.OnNewWindow(this);
        return;
    }
    ClearRowCache();
    if (rvInput->isVisible())
        rvInput->setFocus();
    const TVolumes volumes = GetSearchVolumes();
    // A G or H right before a digit, or "m/", in either case, turns a regular expression search
    // into a Boolean one: G25 matches, God does not. This must come before the options are read
    // into params.
    if (optRegEx->isChecked()) {
        // Strong's numbers and morphology are the Boolean language's.
        static const QRegularExpression tagTerms(QStringLiteral("([GHgh](?=\\d))|(m/)"),
                                                 QRegularExpression::CaseInsensitiveOption);
        if (tagTerms.match(query.trimmed()).hasMatch()) {
            optBoolean->setChecked(true);
            AppMessageBox(GetMessageText("rc_searchview_switched_to_boolean"), MB_OK | MB_ICONINFORMATION, this);
        }
    }
    ShowResults(true);
    StartStopwatch();
    SearchParams params;
    params.IsRegex = optRegEx->isChecked() ? 1 : 0;
    params.DefaultOr = optDefOR->isChecked() ? 1 : 0;
    // 0 means no break, 1 the books option, 2 the other one. MakeSearchJob casts the number to
    // TNearBreak, so the values must agree with that enumeration.
    params.NearBreak = !chkBreakNEAR->isChecked() ? 0 : optBreakBKs->isChecked() ? 1 : 2;
    params.WholeWords = chkWholeWord->isChecked() ? 1 : 0;
    params.IgnoreCase = chkIgnoreCase->isChecked() ? 1 : 0;
    params.Volumes = volumes;
    params.Query = query;
    params.ViewSection = FActiveViewSection;
    // MakeSearchJob reads the query and the flags from this copy, so it has to be set before the
    // job is made.
    FSearchParams = params;
    SearchHistory::Add(GetHistoryList(), FSearchParams, HistoryLimit());
    if (rvParsed->Color() == ParsedErrorColor)
        ShowParsedText(QString());
    // Switched before the start, so that the switch back in SearchFinished comes after it.
    SetSearchDisplay(true);
    FRunner->Start(MakeSearchJob(volumes));
}

TBibleSearchJob TfmBibleSearch::MakeSearchJob(const TVolumes& volumes) {
    TBibleSearchJob job;
    TSearchParams& p = job.Params;
    p.Query = FSearchParams.Query;
    p.IsRegex = FSearchParams.IsRegex != 0;
    p.DefaultOr = FSearchParams.DefaultOr != 0;
    p.NearBreak = TNearBreak(FSearchParams.NearBreak);
    p.WholeWords = FSearchParams.WholeWords != 0;
    p.IgnoreCase = FSearchParams.IgnoreCase != 0;
    // The two NEAR distances come from the text boxes, not from FSearchParams; 3 and 30 are the
    // fallbacks handed to the conversion.
    p.NearVerseDistance = BibleSearchRules::IntegerOr(txtNearRange->text(), 3);
    p.NearWordDistance = BibleSearchRules::IntegerOr(txtNearWRange->text(), 30);
    p.NearMeansVerses = optNearDefVerses->isChecked();
    p.RegexUngreedy = Config::Read(SearchViewsSettings::kRegexUngreedy);
    job.Mask = SearchRange();
    job.Volumes = volumes;
    // The worker decides the text rules with a copy of the active Bible
    // view's display conditions.
    job.Helper = std::make_shared<TParsingHelper>();
    job.Helper->FormatOptions = FDisplayOptions;
    // Assigning through the base type copies just the TParsingHelperFields part into the new
    // helper.
    static_cast<TParsingHelperFields&>(*job.Helper) = FDisplayFields;
    return job;
}

// Items 0 to 13 are predefined ranges, 14 is the current book, and later ones are named ranges
// looked up by their caption. With no item chosen, index -1 becomes 0, which is 1.1.1-66.22.21.
TVerseMask TfmBibleSearch::SearchRange() {
    const int item = std::max(0, cmbRange->currentIndex());
    TVerseMask mask;
    try {
        if (item < int(PredefinedRanges().size()))
            return RangeToVerseMask(PredefinedRanges()[size_t(item)]);
        if (item == int(PredefinedRanges().size())) {
            // The current book: none without one.
            if (FCurrentBook >= 1 && FCurrentBook <= 66)
                mask.AddBook(FCurrentBook);
            return mask;
        }
        // Without a settings file, or when the name yields no ranges, FCustomRange is used
        // instead.
        TBCVRs ranges;
        if (TTntMemIniFileEx* ini = GetConfigIni())
            ranges = TfrmDefineRanges::ReadNamedRange(
                *ini, SearchViewsSettings::kNamedRange.For(cmbRange->currentText()));
        if (ranges.empty())
            ranges = FCustomRange;
        return RangeToVerseMask(ranges);
    } catch (const std::exception&) {
        // A range outside the Bible tests no verse.
        return TVerseMask();
    }
}

void TfmBibleSearch::SetSearchDisplay(bool searching) {
    rvInput->setVisible(!searching);
    prg->setVisible(searching);
    lblResults->setVisible(searching);
    // A widget in a toolbar is shown or hidden through the action that holds it, so the label's
    // action is looked up first.
    for (QAction* action : tlbxSearch->actions())
        if (tlbxSearch->widgetForAction(action) == lblESC)
            action->setVisible(searching);
    if (searching) {
        prg->setRange(1, 100);
        prg->setValue(1);
        prg->setTextVisible(prg->width() > 30);
        lblResults->clear();
        // The rest of the program stays usable: only the view is busy.
        setCursor(Qt::BusyCursor);
        // Esc anywhere in the view's window asks whether to stop.
        qApp->installEventFilter(this);
    } else {
        // Must pair with the install above, or the view would go on receiving the whole
        // application's events after the search.
        qApp->removeEventFilter(this);
        unsetCursor();
    }
}

void TfmBibleSearch::SearchProgress(const TBibleSearchRunProgress& progress) {
    // A progress bar ignores values outside its range, so the percentage is held within the 1 to
    // 100 set in SetSearchDisplay.
    prg->setValue(std::clamp(progress.Percent, 1, 100));
    lblResults->setText(progress.BibleName + QStringLiteral(": ")
                        + FormatMessage(GetMessageText("rc_searching_verses"), {QString::number(progress.Hits)}));
}

void TfmBibleSearch::AskCancelSearch() {
    if (!Searching() || FAskingCancel)
        return;
    // The flag turns away a second call while the question is open. The worker is paused
    // meanwhile, and both answers end the pause, by Cancel or by Resume.
    FAskingCancel = true;
    FRunner->Pause();
    const int answer = AppMessageBox(GetMessageText("rc_booksearch_cancelsearch"), MB_YESNO | MB_ICONQUESTION, this);
    FAskingCancel = false;
    if (answer == IDYES)
        FRunner->Cancel();
    else
        FRunner->Resume();
}

void TfmBibleSearch::SearchFinished(TBibleSearchRunOutcome& outcome) {
    // Taken before the sets are moved into the results below; outcome.Sets must not be read after
    // that.
    const bool found = !outcome.Sets.empty();
    if (found)
        ShowStopwatchOnCapsShift(QStringLiteral("Found matces: %1").arg(outcome.Sets.back().Results.Hits().size()));
    // Brings the input box back first, so that the visibility test before setting the focus sees
    // its final state.
    SetSearchDisplay(false);
    Results().SetResults(std::move(outcome.Sets));
    ShowResults(false);
    if (!outcome.Error.isEmpty())
        ShowParsedError(outcome.Error);
    if (found && tabs->currentIndex() != tabFast)
        tabs->setCurrentIndex(tabFast);
    else if (!found && outcome.Error.isEmpty() && tabs->currentIndex() == tabDetailed)
        ShowParsedText(GetMessageText("rc_searchview_noverses"));
    if (rvInput->isVisible())
        rvInput->setFocus();
    FitFooter();
    // An empty result tree cannot take the focus. With hits, the tree may take it from the input
    // box as the last step, unless the setting keeps it there.
    vt->setFocusPolicy(found ? Qt::StrongFocus : Qt::NoFocus);
    if (!ShowsPrompt())
        rvInput->SelectAll();
    if (found && !Config::Read(BibleViewSettings::kKeepFocusOnInputBox) && vt->isVisible())
        vt->setFocus();
}

// Also puts the normal background back, which is how a new search removes an earlier error. Empty
// text leaves an empty box.
void TfmBibleSearch::ShowParsedText(const QString& text) {
    rvParsed->Clear();
    rvParsed->SetColor(FromQColor(palette().color(QPalette::Base)));
    if (!text.isEmpty())
        rvParsed->Document().AddNL(text, 0, 0);
    rvParsed->Format();
    FitFooter();
}

void TfmBibleSearch::ShowParsedError(const QString& message) {
    ShowParsedText(message);
    // Set after ShowParsedText, which resets the colour. cmdDetailedSearchClick recognises a shown
    // error by this colour.
    rvParsed->SetColor(ParsedErrorColor);
    rvParsed->Format();
}
