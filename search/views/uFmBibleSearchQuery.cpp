// The Bible search view's query side: the query box with its prompt, its
// font and the keywords drawn bold and green, the box "Is this what you are
// looking for?", the operator toolbar and the options of the Detailed tab,
// the drawing of the range list and the on-screen keyboard.

#include "bibleview/TPopupForm.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/program/uUtils.h"
#include "foundation/text/MarkupEscapes.h"
#include "foundation/text/pcre5.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/ui/SystemColors.h"
#include "foundation/ui/ovSpTbxToolbarEx.h"
#include "foundation/ui/uUtilsUI.h"
#include "markup/ui/ovRvBibleView.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVTextWriter.h"
#include "platform/richtext/ovRVLinearW.h"
#include "platform/richview/TRichViewEdit.h"
#include "search/SearchBnfParser.h"
#include "search/mark/ovMarkSearch.h"
#include "search/views/SearchResultsTree.h"
#include "search/views/SearchViewsSettings.h"
#include "search/views/uFmBibleSearch.h"
#include "shell/api/ShellServices.h"
#include "store/TVolume.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

using BibleSearchRules::TQueryOperator;

namespace {

// Message 1265 (WM_USER + 241), posted to the view: refit the query font.
constexpr QEvent::Type FitQueryFontEvent = QEvent::Type(QEvent::User + 1265);
// The fixed items of the range list (bold when dropped down unless indented).
// Word delimiters of the query box's marking (its text is Unicode: they
// serve only 8-bit items, which it has none of).
const QString QueryDelimiters = QStringLiteral(" .,;:!?'\"()[]-");

// The query box was entered by a left click inside it: the mouse-up that
// ends the click selects the whole query again. One flag for all views, as
// one box at a time takes the focus.
bool GEnteredByClick = false;

// The range list: the fixed items bold in the list unless indented, the
// named ranges and the custom range in blue (the custom range bold), each
// with its picture; the closed box draws its item regular.
class TRangeItemDelegate final : public QStyledItemDelegate {
public:
    // The box is also the parent, so it deletes the delegate; setItemDelegate alone would not take
    // ownership. Whether a custom range exists is asked at each drawing, as it can change while
    // the box lives.
    TRangeItemDelegate(QComboBox* box, std::function<bool()> hasCustomRange)
        : QStyledItemDelegate(box), FBox(box), FHasCustomRange(std::move(hasCustomRange)) {}

    // Draws the whole item itself without the base class, for the rows of the open list as well as
    // for the closed box.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const int item = index.row();
        const QString text = index.data().toString();
        painter->save();
        const bool selected = option.state & QStyle::State_Selected;
        const QColor window = option.palette.color(QPalette::Base);
        // The text colours chosen below do not change for a selected row, so the text has to stay
        // readable on this changed highlight colour.
        painter->fillRect(option.rect,
                          selected ? ToQColor(Utils::SetColorLuminance(
                                         FromQColor(option.palette.color(QPalette::Highlight)), 200))
                                   : window);
        QFont font = option.font;
        // The same delegate draws the list and the closed box; the list being visible is what
        // tells the two apart here.
        const bool dropped = FBox->view() && FBox->view()->isVisible();
        if (dropped && item < BibleSearchRules::FixedRangeItems && !text.isEmpty() && !text.startsWith(u' '))
            font.setBold(true);
        if (item >= BibleSearchRules::FixedRangeItems) {
            painter->setPen(QColor(0, 0, 255));
            // The custom range, if there is one, is the last row. With 2 named ranges after the
            // fixed items it is the third, and all three are blue but only this one is bold.
            if (dropped && item == FBox->count() - 1 && FHasCustomRange())
                font.setBold(true);
        } else {
            painter->setPen(option.palette.color(QPalette::WindowText));
        }
        int left = option.rect.left() + 1;
        const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
        if (!icon.isNull()) {
            const QSize size = FBox->iconSize();
            icon.paint(painter, QRect(QPoint(left, option.rect.center().y() - size.height() / 2), size));
            left += size.width();
        }
        left += 4;
        painter->setFont(font);
        // The width left after the margin and the picture. The text is measured with the font as
        // already set to bold, since a bold name needs more room and would otherwise be cut off
        // unevenly.
        const QRect box(left, option.rect.top(), option.rect.right() - left, option.rect.height());
        // A path ellipsis: the middle gives way.
        painter->drawText(box, Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(font).elidedText(text, Qt::ElideMiddle, box.width()));
        painter->restore();
    }

private:
    QComboBox* FBox;
    std::function<bool()> FHasCustomRange;
};

} // namespace

// A Bible may name no font, and there may be no Bible at all; both arrive here as an empty name.
QString TfmBibleSearch::FontOrProgramFont(const QString& font) {
    return font.isEmpty() ? SearchViewsSettings::ProgramQueryFont() : font;
}

// --- The query box ------------------------------------------------------------------------------

void TfmBibleSearch::SetQueryFont(const QString& name) {
    // Sets the font name and then the height of the box, header and button. The text is formatted
    // anew only if the name changes, but the height is worked out every time, because FitQueryFont
    // changes the size before calling this with the same name.
    TRVStyle& sheet = rvInput->Style();
    if (sheet.TextStyle(QueryStyle).FontName != name) {
        // The three styles always change together, which is why testing QueryStyle alone is
        // enough.
        for (int style : {QueryStyle, PromptStyle, KeywordStyle})
            sheet.TextStyle(style).FontName = name;
        // The selection is kept as positions in the text, which still hold after formatting.
        TLinearSelection selection;
        SaveLinearSelection(*rvInput, selection);
        rvInput->Format();
        RestoreLinearSelection(*rvInput, selection);
    }
    // The box as high as "W" in the font and size, with the paragraph's
    // spacing; never lower than the Bible-choice button inside it.
    const TRVParaStyle& para = sheet.ParaStyle(0);
    const int h = GlobalUtils::FontTextHeightOnDisplay(name, QueryFontSize(), QStringLiteral("W")) + para.SpaceBefore
                  + para.SpaceAfter;
    // For a text height of 17 with the spacing and a button of 20, this is max(19, 22), so 22; the
    // header then gets 24 plus its margins.
    const int height = std::max(h + 2, cmdSearchWhat->height() + 2);
    // rvInputChange leads here at every keystroke. The test keeps the layout from being set in
    // motion when the height is unchanged.
    if (rvInput->height() != height || rvInput->minimumHeight() != height) {
        rvInput->setFixedHeight(height);
        pnlHeader->setFixedHeight(height + 2 + pnlHeader->layout()->contentsMargins().top()
                                  + pnlHeader->layout()->contentsMargins().bottom());
    }
    // Centred in the height of the box, so this must come after the box has been resized.
    cmdSearchWhat->move(1, (rvInput->height() - cmdSearchWhat->height()) / 2);
}

QString TfmBibleSearch::QueryFont() const { return rvInput->Style().TextStyle(QueryStyle).FontName; }

int TfmBibleSearch::QueryFontSize() const { return rvInput->Style().TextStyle(QueryStyle).Size(); }

// The query is one line: line breaks and zero-width spaces (U+200B) in the document do not belong
// to it. Without removing them, the comparison with the prompt could fail.
QString TfmBibleSearch::GetInputText() const {
    QString text = SaveText(rvInput->Document());
    text.remove(u'\r');
    text.remove(u'\n');
    text.remove(QChar(0x200B));
    return text;
}

// Replaces the whole document, so callers that care about the caret must set it afterwards.
// Refreshing the preview is also up to the caller.
void TfmBibleSearch::SetInputText(const QString& text) {
    rvInput->Clear();
    if (!text.isEmpty())
        rvInput->Document().AddNL(text, QueryStyle, 0);
    rvInput->Format();
}

// The prompt is real text in the box, only in another style. Whoever reads the box must therefore
// compare with FPrompt before taking the text for a query.
void TfmBibleSearch::ShowPrompt() {
    rvInput->Clear();
    rvInput->Document().AddNL(FPrompt, PromptStyle, 0);
    rvInput->Format();
}

// Decided by the text, not by the style, so a query typed exactly like the prompt counts as the
// prompt. An empty prompt never counts as shown.
bool TfmBibleSearch::ShowsPrompt() const { return !FPrompt.isEmpty() && GetInputText() == FPrompt; }

bool TfmBibleSearch::JoinInputParagraphs() {
    // Turns items that begin a new line or paragraph into continuations of the first one, so that
    // pasted or typed breaks do not split the query. The first item is left alone, as it has to
    // begin the paragraph. The result tells the caller whether formatting is needed.
    TRVDocument& doc = rvInput->Document();
    bool changed = false;
    for (int i = 1; i < doc.ItemCount(); ++i) {
        if (doc.GetItemStart(i) == TRVItemStart::Continue)
            continue;
        doc.SetItemStart(i, TRVItemStart::Continue);
        doc.SetItemPara(i, 0);
        changed = true;
    }
    return changed;
}

void TfmBibleSearch::rvInputEnter() {
    if (ShowsPrompt()) {
        // The prompt makes way for typing, so there is nothing to select and no click to remember.
        SetInputText(QString());
        return;
    }
    rvInput->SelectAll();
    const QPoint at = rvInput->mapFromGlobal(QCursor::pos());
    // True only if the left button is down over the box. Releasing it would undo the selection
    // just made, so rvInputRVMouseUp selects again; when the box is entered with the Tab key no
    // such step is needed.
    GEnteredByClick = (QGuiApplication::mouseButtons() & Qt::LeftButton) && rvInput->rect().contains(at);
}

void TfmBibleSearch::rvInputRVMouseUp() {
    // A click into the box leaves the whole query selected.
    if (!GEnteredByClick)
        return;
    // Used up by the first release of the button, so further clicks in the same visit place the
    // caret as usual.
    GEnteredByClick = false;
    rvInput->SelectAll();
    rvInput->viewport()->update();
}

void TfmBibleSearch::rvInputExit() {
    // A query of blanks only counts as empty and is replaced by the prompt.
    if (GetInputText().trimmed().isEmpty())
        ShowPrompt();
    FitFooter();
}

void TfmBibleSearch::rvInputPaste() {
    // Plain text only: the query takes no formatting.
    const QString text = QGuiApplication::clipboard()->text();
    if (!text.isEmpty())
        rvInput->InsertText(text);
    rvInput->viewport()->update();
}

// Builds a piece of RTF for the preview's heading: the name of the saved set in bold, the Bibles,
// and the range in small print. Names and the range are escaped, because a brace or backslash in
// one of them would break the RTF around it.
QString TfmBibleSearch::ParsedDescription() {
    QString description;
    if (FSearchBibles == TSearchBiblesChoice::All)
        description = GlobalUtils::EscapeRtfW(cmdSearchAll->text().remove(u'&'));
    else
        description = GlobalUtils::EscapeRtfW(BibleSearchRules::JoinVolumeNames(GetSearchVolumes()));
    // Tested after GetSearchVolumes, which may just have switched a set without Bibles to Current;
    // the set's name is then left out. For a set called Mine the text begins with {\b Mine}:
    // followed by the Bibles.
    if (FSearchBibles == TSearchBiblesChoice::SavedSet)
        description = QStringLiteral("{\\b ") +
                      GlobalUtils::EscapeRtfW(ReadViewKey(SearchViewsSettings::kSearchBiblesSetName)) +
                      QStringLiteral("}: ") + description;
    const QString range = cmbRange->currentText().trimmed();
    // RTF counts font sizes in half points, so \fs16 is 8 points. With no range chosen the
    // brackets are left out as well.
    if (!range.isEmpty())
        description += QStringLiteral("{\\cf0\\fs16  [") + GlobalUtils::EscapeRtfW(range) + QStringLiteral("]}");
    return description;
}

std::unique_ptr<TaaSearchParser> TfmBibleSearch::CreateParser(const TVolumePtr& volume) const {
    // Reads the query and the options as they stand in the controls; the prompt counts as an empty
    // query. A query that cannot be parsed gives null, which rvInputChange shows by the colour of
    // the preview. Other exceptions pass through.
    QString query = GetInputText();
    if (query == FPrompt)
        query.clear();
    TaaSearchOptions options;
    // Only a Bible not stored in UTF-8 brings its own code page; otherwise the default of the
    // options stays.
    if (volume && !volume->IsUtf8())
        options.CodePage = volume->Properties().CodePage();
    options.WholeWords = chkWholeWord->isChecked();
    options.IgnoreCaseAndDiacritics = chkIgnoreCase->isChecked();
    options.DefaultOperator = optDefOR->isChecked() ? TaaDefaultOperator::Or : TaaDefaultOperator::And;
    // A distance that is not a whole number falls back to 3 verses or 30 words, so a half-typed
    // field does not stop the preview.
    options.NearVerseDistance = BibleSearchRules::IntegerOr(txtNearRange->text(), 3);
    options.NearWordDistance = BibleSearchRules::IntegerOr(txtNearWRange->text(), 30);
    options.NearMeansVerses = optNearDefVerses->isChecked();
    try {
        // The box shows the query only: no verse is read for it.
        return std::make_unique<TaaSearchParser>(query, nullptr, nullptr, options);
    } catch (const BooleanSearchParseException&) {
        return nullptr;
    }
}

void TfmBibleSearch::ShowParsedRtf(const std::string& rtf) {
    rvParsed->Clear();
    RvBibleUtil::ShowRtfText(*rvParsed, rtf);
}

// The common refresh after any change of the query, the Bibles or the mode: it removes the prompt
// from typed text, shows how the query is understood, and fits the font and the footer.
void TfmBibleSearch::rvInputChange() {
    QString text = GetInputText();
    // Posted ahead of the early returns, so that every path gets its font and its marks fitted
    // once the event loop runs again.
    PostFitQueryFont();
    // Typed into the prompt, after it or before it: the prompt goes.
    if (!FPrompt.isEmpty() && text.size() > FPrompt.size()) {
        if (text.startsWith(FPrompt)) {
            // Setting the text replaces the document, hence the caret is moved to the end. With
            // the prompt "Find" and the text "Findx", "x" remains. Each pass shortens the text by
            // the length of the prompt, so the call to itself comes to an end.
            SetInputText(text.mid(FPrompt.size()));
            if (auto* edit = rvInput->findChild<QTextEdit*>())
                edit->moveCursor(QTextCursor::End);
            rvInputChange();
            return;
        }
        if (text.endsWith(FPrompt)) {
            SetInputText(text.left(text.size() - FPrompt.size()));
            if (auto* edit = rvInput->findChild<QTextEdit*>())
                edit->moveCursor(QTextCursor::End);
            rvInputChange();
            return;
        }
    }
    if (text.isEmpty() || text == FPrompt) {
        rvParsed->Clear();
        rvParsed->Format();
        // Without a query the preview stays empty, unless the box is both shown and set to be
        // shown always; then the empty query is parsed so that the Bibles and the range still
        // appear.
        if (!chkShowParsedBox->isChecked() || !chkShowParsedBoxAlways->isChecked()) {
            FitFooter();
            return;
        }
        text.clear();
    }
    // Here the current Bible is wanted too, hence false. It may be null; the font then falls back
    // to the program's, and the parser keeps its default code page.
    const TVolumePtr volume = GetSearchVolume(false);
    const QString prefix = FormatMessage(GetMessageText("rc_searchview_parsed_expr_prefix"), {ParsedDescription()})
                           + QStringLiteral("\\par ");
    const QString font = FontOrProgramFont(volume ? volume->GetFontName() : QString());
    const TColor window = FromQColor(palette().color(QPalette::Base));
    if (optBoolean->isChecked()) {
        if (const std::unique_ptr<TaaSearchParser> parser = CreateParser(volume)) {
            rvParsed->SetColor(window);
            ShowParsedRtf(parser->GetParsedRtf(GlobalUtils::WideToRtfText(prefix), GlobalUtils::WideToRtfText(font),
                                               rvInput->height() > 25, {}));
        } else {
            // What was shown stays, on pink: nothing is reported.
            rvParsed->SetColor(ParsedErrorColor);
            rvParsed->Reformat();
        }
    } else {
        rvParsed->SetColor(window);
        // The pattern is shown first, whether or not it is valid. Compiling it afterwards only
        // serves to find errors: the result is dropped, and a failure turns the background to the
        // error colour.
        ShowParsedRtf(BibleSearchRules::BuildRegexPreviewRtf(prefix, BibleSearchRules::EscapeRegexForPreview(text), font));
        try {
            RegexCreateWithOptions(text.toStdString(), RegexOptions::UTF8);
        } catch (const std::exception&) {
            rvParsed->SetColor(ParsedErrorColor);
            rvParsed->Reformat();
        }
    }
    // Sets the name of the font before the posted FitQueryFont runs, which then measures the text
    // in this font.
    SetQueryFont(font);
    // Comes last, because the height of the footer depends on the preview that has just been
    // formatted.
    FitFooter();
}

// The footer shows only if its checkbox is on, and then on the Detailed tab, when it has content,
// or when it is set to be shown always.
void TfmBibleSearch::FitFooter() {
    const bool hasContent = rvParsed->Document().ItemCount() > 0;
    const bool detailed = tabs->currentIndex() == tabDetailed;
    pnlFooter->setVisible(chkShowParsedBox->isChecked()
                          && (detailed || hasContent || chkShowParsedBoxAlways->isChecked()));
    if (!detailed) {
        // On the other tabs the footer is as high as its text and its label, with 15 pixels to
        // spare.
        pnlFooter->setFixedHeight(rvParsed->DocumentHeight() + lblParsed->sizeHint().height() + 15);
    } else {
        // It fills the Detailed page below the range list.
        pnlFooter->setMinimumHeight(0);
        pnlFooter->setMaximumHeight(QWIDGETSIZE_MAX);
    }
}

// Posting puts the work off until the running input handler has returned, as the fitting changes
// the very document being edited. Qt deletes the event after delivery.
void TfmBibleSearch::PostFitQueryFont() { QCoreApplication::postEvent(this, new QEvent(FitQueryFontEvent)); }

bool TfmBibleSearch::event(QEvent* event) {
    if (event->type() == FitQueryFontEvent) {
        FitQueryFont();
        return true;
    }
    return QWidget::event(event);
}

// Joins the query to one line, chooses its size and marks the keywords anew. For an empty box the
// size is left as it is, but the marks are still cleared.
void TfmBibleSearch::FitQueryFont() {
    TRVStyle& sheet = rvInput->Style();
    TRVDocument& doc = rvInput->Document();
    const QString text = GetInputText();
    if (!text.isEmpty()) {
        if (JoinInputParagraphs())
            rvInput->Format();
        const QString font = QueryFont();
        // Normally 10 points with a spacing of 2 above. With automatic sizing the spacing goes,
        // and the size is found by measuring the height of the query at the sizes that
        // AutoQueryFontSize tries.
        const bool autoSize = BibleSearchRules::QueryNeedsAutoSize(text, font, chkAutoSizeFont->isChecked());
        sheet.ParaStyle(0).SpaceBefore = autoSize ? 0 : 2;
        int size = 10;
        if (autoSize)
            size = BibleSearchRules::AutoQueryFontSize(
                [&](int points) { return GlobalUtils::FontTextHeight(rvInput, font, points, text); });
        // The sizes must be in place before SetQueryFont, which derives the height of the box from
        // them.
        for (int style : {QueryStyle, PromptStyle, KeywordStyle})
            sheet.TextStyle(style).SetSize(size);
        SetQueryFont(font);
    }
    // Marking can split the text into more items, so item numbers would not survive it; positions
    // in the text do.
    TLinearSelection selection;
    SaveLinearSelection(*rvInput, selection);
    // The marks start again: every item regular and untagged.
    for (int i = 0; i < doc.ItemCount(); ++i) {
        doc.SetItemTag(i, {});
        if (doc.GetItemStyle(i) == KeywordStyle)
            doc.SetItemStyle(i, QueryStyle);
    }
    // A regular expression has no keywords, and words such as "and" in the prompt are not
    // operators.
    if (optBoolean->isChecked() && !ShowsPrompt()) {
        for (const QString& keyword : BibleSearchRules::QueryKeywords())
            MarkSearchMatches(keyword, keyword != QStringLiteral("m/"), true, doc, QueryDelimiters);
        // A keyword after a backslash is a word like any other.
        for (int i = 0; i < doc.ItemCount(); ++i)
            if (doc.GetItemTag(i).find(SearchMarkTagWord) != std::string::npos
                && !(i > 0 && doc.GetItemText(i - 1).endsWith(u'\\')))
                doc.SetItemStyle(i, KeywordStyle);
    }
    // Formatting comes before the selection is restored, as the items have changed.
    rvInput->Format();
    RestoreLinearSelection(*rvInput, selection);
}

// Reads the keywords back from the styles. It reflects the last run of FitQueryFont, so directly
// after a change, with the event still waiting, it gives the earlier state.
QStringList TfmBibleSearch::MarkedKeywords() const {
    QStringList words;
    const TRVDocument& doc = rvInput->Document();
    for (int i = 0; i < doc.ItemCount(); ++i)
        if (doc.GetItemStyle(i) == KeywordStyle)
            words << doc.GetItemText(i);
    return words;
}

// --- Operators and options ----------------------------------------------------------------------

void TfmBibleSearch::BuildOps() {
    // Creates the operator toolbar and gives the range list its drawing. The panel pnlDetailed and
    // the box cmbRange must exist before this is called.
    tbxOps = Named(new QToolBar(pnlDetailed), "tbxOps");
    InstallToolbarChevron(tbxOps);
    tbxOps->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const auto add = [this](const char* name, const QString& caption) {
        QAction* action = tbxOps->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    cmdOpAND = add("cmdOpAND", QStringLiteral("And"));
    cmdOpOR = add("cmdOpOR", QStringLiteral("Or"));
    cmdOpNOT = add("cmdOpNOT", QStringLiteral("Not"));
    cmdOpNear = add("cmdOpNear", QStringLiteral("NearV"));
    cmdOpNearW = add("cmdOpNearW", QStringLiteral("NearW"));
    cmdOpXOR = add("cmdOpXOR", QStringLiteral("Xor"));
    cmdOpTR = add("cmdOpTR", QStringLiteral("TR"));
    cmdOpMorph = add("cmdOpMorph", QStringLiteral("m/"));
    cmdOpPar = add("cmdOpPar", QStringLiteral("( )"));
    cmdOpPhrase = add("cmdOpPhrase", QStringLiteral("\"\""));
    tbxOps->addSeparator();
    cmdVirtualKeyboard2 = add("cmdVirtualKeyboard2", QStringLiteral("Virtual keyboard..."));
    tbxOps->addSeparator();
    cmdOpCLEAR = add("cmdOpCLEAR", QStringLiteral("Clear all"));
    const std::pair<QAction*, TQueryOperator> ops[] = {
        {cmdOpAND, TQueryOperator::And},     {cmdOpOR, TQueryOperator::Or},       {cmdOpNOT, TQueryOperator::Not},
        {cmdOpNear, TQueryOperator::NearV},  {cmdOpNearW, TQueryOperator::NearW}, {cmdOpXOR, TQueryOperator::Xor},
        {cmdOpTR, TQueryOperator::TR},       {cmdOpMorph, TQueryOperator::Morph}, {cmdOpPar, TQueryOperator::Parens},
        {cmdOpPhrase, TQueryOperator::Phrase}};
    // The capture op = op makes a copy under the same name, because a structured binding cannot be
    // captured directly in C++17.
    for (const auto& [action, op] : ops)
        connect(action, &QAction::triggered, this, [this, op = op] { cmdOpClick(op); });
    connect(cmdOpCLEAR, &QAction::triggered, this, [this] { ClearSearch(); });
    connect(cmdVirtualKeyboard2, &QAction::triggered, this, [this] { cmdVirtualKeyboardClick(); });
    // The function reads FCustomRange when an item is drawn, so a range added later is drawn as
    // such without a new delegate.
    cmbRange->setItemDelegate(new TRangeItemDelegate(cmbRange, [this] { return !FCustomRange.empty(); }));
}

// Empties the query, the results and the preview. The box is left truly empty, without the prompt,
// since it gets the focus; rvInputExit brings the prompt back.
void TfmBibleSearch::ClearSearch() {
    SetInputText(QString());
    // The cached rows belong to the results being shown, so they go before the results are
    // replaced.
    ClearRowCache();
    ShowResults(true);
    // A tree without results is not to be reached by keyboard or click.
    vt->setFocusPolicy(Qt::NoFocus);
    rvParsed->Clear();
    rvParsed->Format();
    FitFooter();
    if (rvInput->isVisible())
        rvInput->setFocus();
}

// Puts an operator at the caret or around the selection. InsertOperator works out the new text and
// caret; the box is then set from its answer.
void TfmBibleSearch::cmdOpClick(TQueryOperator op) {
    QString text = GetInputText();
    if (text == FPrompt)
        text.clear();
    int start = 0, length = 0;
    GetLinearSelection(*rvInput, start, length);
    // Without a selection the caret gives the place for the operator.
    if (length == 0)
        start = GetLinearCaretPos(*rvInput);
    // A backwards selection counts from its left end.
    if (length < 0) {
        // For example, start 8 with length -3 becomes start 5 with length 3.
        start += length;
        length = -length;
    }
    const BibleSearchRules::TQueryEdit edit = BibleSearchRules::InsertOperator(text, start, length, op);
    SetInputText(edit.Text);
    // The caret must follow the text, because SetInputText replaces the whole document.
    SetLinearCaretPos(*rvInput, edit.Caret);
    if (rvInput->isVisible())
        rvInput->setFocus();
    rvInputChange();
}

// The operators and word options mean something only to the Boolean parser, so they are disabled
// for regular expressions. The refresh at the end is needed because the same query reads
// differently in the other mode.
void TfmBibleSearch::optBooleanClick() {
    const bool boolean = optBoolean->isChecked();
    for (QWidget* option : std::initializer_list<QWidget*>{optDefOR, optDefAND, chkBreakNEAR, chkWholeWord})
        option->setEnabled(boolean);
    for (QAction* op : {cmdOpAND, cmdOpOR, cmdOpNOT, cmdOpNear, cmdOpNearW, cmdOpXOR, cmdOpTR, cmdOpMorph, cmdOpPar,
                        cmdOpPhrase, cmdVirtualKeyboard2})
        op->setEnabled(boolean && (op != cmdVirtualKeyboard2 || Appearance().HasVirtualKeyboard()));
    // The limits by book or chapter count only while breaking is switched on, so these depend on
    // two controls.
    for (QRadioButton* option : {optBreakBKs, optBreakCHs})
        option->setEnabled(boolean && chkBreakNEAR->isChecked());
    rvInputChange();
}

// --- The on-screen keyboard ---------------------------------------------------------------------

void TfmBibleSearch::cmdVirtualKeyboardClick() {
    // Override cursors are stacked, so this call needs exactly one matching restore at the end; an
    // early return in between would leave the wait cursor in place.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const TVolumePtr volume = AskSearchVolume();
    if (rvInput->isVisible())
        rvInput->setFocus();
    // Each key comes back as a code through the callback, while the text stays in the box. The
    // result may be null, and then nothing opens.
    FKeyboard = Appearance().VirtualKeyboard(volume, QueryFont(), rvInput->width(),
                                             [this](int code) { InsertVirtualKey(code); });
    if (FKeyboard) {
        // The keyboard opens directly under the query box and has its width.
        const QPoint at = rvInput->mapToGlobal(QPoint(0, rvInput->height()));
        FKeyboard->PopupAt(window(), at.x(), at.y(), rvInput->width(), FKeyboard->height());
        try {
            FKeyboard->setFocus();
        } catch (const std::exception&) {
            // The keyboard works without the focus too.
        }
    }
    QApplication::restoreOverrideCursor();
}

// Takes -2 as closing the keyboard, -1 as deleting the character before the caret, and other
// values as the code point to insert.
void TfmBibleSearch::InsertVirtualKey(int code) {
    if (code == -2) {
        if (FKeyboard)
            FKeyboard->ClosePopup();
        if (rvInput->isVisible())
            rvInput->setFocus();
        return;
    }
    const int caret = GetLinearCaretPos(*rvInput);
    QString text = GetInputText();
    if (text == FPrompt)
        text.clear();
    if (code == -1) {
        // Nothing stands before a caret at 0. With the prompt showing, the text counts as empty
        // and the caret can lie beyond its end, where removing would go wrong.
        if (caret <= 0 || caret > text.size())
            return;
        // A character beyond the Basic Multilingual Plane goes whole.
        const int length =
            caret >= 2 && text[caret - 1].isLowSurrogate() && text[caret - 2].isHighSurrogate() ? 2 : 1;
        // With two letters and an emoji after them the caret is at 4; the emoji takes two UTF-16
        // units, so the removal starts at 2 and the caret ends there.
        text.remove(caret - length, length);
        SetInputText(text);
        SetLinearCaretPos(*rvInput, caret - length);
    } else {
        // The selection stays: the character (a code point, one key also
        // beyond the Basic Multilingual Plane) goes in at the caret.
        const int at = std::clamp(caret, 0, int(text.size()));
        const char32_t c = char32_t(code);
        const QString character = QString::fromUcs4(&c, 1);
        text.insert(at, character);
        SetInputText(text);
        // Moves on by one or two units, depending on whether the character needs a surrogate pair,
        // so that the caret never lands in the middle of it.
        SetLinearCaretPos(*rvInput, at + int(character.size()));
    }
    // Setting the text from here needs its own refresh, for the preview, the font and the keyword
    // marks.
    rvInputChange();
}
