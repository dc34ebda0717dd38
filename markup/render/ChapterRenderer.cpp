/*
 * Builds the document for a run of Bible verses, from one volume or from several in parallel. The
 * public functions settle the range and the styles, then hand over to one TChapterRendering, whose
 * Run goes through preparation, header, table, volumes and finish in that order. Each volume is
 * written verse by verse into a container, which is either the document itself or a table cell.
 * The steps share the sheet, the helper and the helper's options and change them on the way, so
 * their order matters.
 */
#include "markup/render/ChapterRenderer.h"

#include "foundation/base/ovColors.h"
#include "foundation/base/ovDateTime.h"
#include "foundation/base/ovExceptions.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/text/MarkupEscapes.h"
#include "foundation/versification/BookNames.h"
#include "markup/document/RvBibleDoc.h"
#include "markup/document/ovRvDocFuncs.h"
#include "markup/document/uDataMod.h"
#include "markup/links/DocumentMarkers.h"
#include "markup/render/BibleViewStyles.h"
#include "markup/render/TopicRenderer.h"
#include "markup/render/VersePipeline.h"
#include "markup/rtf/BibleStyles.h"
#include "markup/rtf/uFilters.h"
#include "markup/tags/Filters.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVRtfReader.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RVTable.h"
#include "store/ModuleFormat.h"
#include "store/TBHeadings.h"
#include "store/TBParas.h"
#include "store/TBXrefs.h"
#include "store/TCommentary.h"
#include "store/TVolume.h"

#include <QImage>
#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <set>

namespace RvBibleUtil {

// The chapter is checked before anything else, so a bad index throws even when numbers are hidden.
// In a chapter that starts at verse index 32, index 34 gives 34 - 32 + 1 = 3; an index outside the
// chapter gets its own chapter and verse, joined by a colon.
QString VerseLabel(int verseIndex, int chapterIndex, bool withBookName, bool hideNumbers) {
    if (chapterIndex < 1 || chapterIndex > BibleChapterCount)
        throw ERangeError(QStringLiteral("Chapter index %1 out of range").arg(chapterIndex));
    uint8_t book = 0, chapter = 0, verse = 0;
    GlobalUtils::VerseIndexToBookChapterVerse(verseIndex, book, chapter, verse);
    if (hideNumbers)
        return {};
    const int first = FirstVerseOfChapter(chapterIndex);
    // A verse before the chapter is written with its own chapter too, never
    // as a number below 1.
    if (verseIndex >= first && verseIndex < FirstVerseOfChapter(chapterIndex + 1))
        return GlobalUtils::IntToLocalDigits(verseIndex - first + 1);
    QString label = GlobalUtils::IntToLocalDigits(chapter) + u':' + GlobalUtils::IntToLocalDigits(verse);
    // The name goes in front only at the first verse of a book and only if the book has a fourth
    // name; otherwise the label stays without one.
    if (withBookName && chapter == 1 && verse == 1) {
        const std::vector<TBookName>& names = BookInfos(book).Names;
        if (names.size() > 3)
            label = names[3] + u' ' + label;
    }
    return label;
}

namespace {

const QString ZeroWidthSpace = QStringLiteral("\u200B");

// A cell about to be written: no items, no colour.
TRVDocument& EmptyCell(TRVTableCell& cell) {
    cell.Data().Clear();
    cell.Color = clNone;
    return cell.Data();
}

// The 25-pixel picture of a reading-plan banner: a flag, green at the
// start of a passage, red at its end.
// A commentary topic loaded at the end of the part through the topic
// renderer (links and short references, fonts that cannot be shown, right
// to left); content it cannot read shows the notice that says so.
void LoadCommentaryTopic(TRVDocument& part, TModule& module, int topicId, const TTopicFonts& fonts) {
    RvBookUtil::TTopicLoad load;
    load.Module = &module;
    load.TopicId = topicId;
    load.FixFonts = true;
    load.ResolveSelfLinks = true;
    load.Fonts = fonts;
    // The count tells a failed load that still wrote something from one that wrote nothing. Only
    // in the second case is the raw content read again, so a partly loaded topic is not followed
    // by another copy of itself.
    const int before = part.ItemCount();
    if (RvBookUtil::LoadTopic(part, load) || part.ItemCount() != before)
        return;
    // Missing or empty content adds nothing and raises nothing, so callers compare item counts to
    // learn whether a topic arrived.
    const std::optional<QByteArray> data = module.ReadTopicContent(topicId, true);
    if (!data || data->isEmpty())
        return;
    const std::string type = module.GetTopicContentType(topicId, true);
    const ModuleFormat::TTopicDocumentResult result = ModuleFormat::LoadTopicDocument(
        part, std::string_view(data->constData(), size_t(data->size())), type);
    if (result.Status == ModuleFormat::TTopicDocumentStatus::Unreadable)
        part.AddNL(result.Notice, tsNormalText, psNormalText);
}

// A stretch of the reading plan with both ends included; for a single verse Prepare makes Last
// equal to First.
struct TPassage {
    int First = 0, Last = 0; // absolute verse indexes
};

// One rendering: the values every step reads.
class TChapterRendering {
public:
    // Stores references, so the document, volumes, refs, helper and sessions must outlive the
    // object. FOptions is the helper's own set of options, so what a step changes there remains
    // changed afterwards. An object serves one Run, since the shown topics and collected styles
    // are not emptied for another.
    TChapterRendering(TRVDocument& document, const TVolumes& volumes, const TVsRefArray& refs,
                      TParsingHelper& helper, bool enlargeRaised, const TReadingPlanSessions& sessions)
        : FDoc(document), FSheet(document.Style()), FVolumes(volumes), FRefs(refs), FHelper(helper),
          FOptions(helper.FormatOptions), FEnlarge(enlargeRaised), FSessions(sessions) {}

    void Run(const TBCVR& range);

private:
    void Prepare(const TBCVR& range);
    void AddHeader();
    bool HeaderHidesEmptyParagraph() const;
    void AddTable();
    void LoadCommentaryLinks();
    void RenderVolume(int p);
    void RenderVerseOfVolume(int p, int l);
    TRVDocument& VerseContainer(int p, int l);
    void InlineCommentariesBeside(int l);
    void ColourCells(int p, int l);
    bool AddHeadings(TRVDocument& container, int l, bool& next);
    void AddVerseNumber(TRVDocument& container, int l, bool headingOrBanner);
    void AddCrossReferences(TRVDocument& container, int l);
    void AddCommentaryLinks(TRVDocument& container, int l);
    void AddInlineCommentariesAfter(TRVDocument& container, int l);
    void AddParagraphMark(TRVDocument& container, int l);
    bool AddBanner(TRVDocument& container, int l, bool start);
    void Finish();
    void AddFooter();

    TRVDocument& FDoc;
    TRVStyle& FSheet;
    const TVolumes& FVolumes;
    const TVsRefArray& FRefs;
    TParsingHelper& FHelper;
    TBibleFormatOptions& FOptions;
    const bool FEnlarge;
    const TReadingPlanSessions& FSessions;

    // f and g are the first and last verse index, k = g - f + 1 their number, c the index of the
    // starting chapter, n the number of volumes and m the number of inline commentaries. Run sets
    // m, Prepare the others.
    int f = 0, g = 0, c = 0, n = 0, m = 0, k = 0;
    bool FTableMode = false, FVertical = false;
    // Style counts taken before this rendering appends any style; MakeStylesPrivate receives them
    // as the limit of the styles that were there first.
    int FTextStyleCount = 0, FParaStyleCount = 0;
    std::vector<TPassage> FPassages;
    // Not owned: the document takes the table over in AddTable. It stays null outside table mode,
    // and Finish tests for that.
    TRVTableItem* FTable = nullptr;
    TColor FShade = clNone;
    // Per module of CmtLinkModules: the topic id and the anchor per verse
    // from f on.
    std::vector<std::vector<int>> FCmtTopics;
    std::vector<std::vector<std::string>> FCmtAnchors;
    // The current volume, its cross references (source, target with span)
    // and its verse styles.
    TVolumePtr FVolume;
    TBCVRs FXrefs;
    int FVerseText = tsBibleText, FVersePara = psBibleText;
    // Emptied for each verse and shared by both passes of AddCrossReferences, so a passage that is
    // both target and source is listed once.
    std::set<TBCV> FShownTargets;
    // Kept for the whole rendering, across verses and volumes, so that a topic covering several
    // verses appears only at the first of them.
    std::set<std::string> FShownKeys;
    // Holds each paragraph style once, because Finish adds the indent once per entry.
    std::vector<int> FCmtParas;
    std::set<int> FLightened;
    // Carries over to the next verse, which must then open a paragraph of its own instead of
    // running on behind the commentary.
    bool FCmtAddedAfterVerse = false;
    TRVDocument* FLastContainer = nullptr;
};

void TChapterRendering::Prepare(const TBCVR& range) {
    const int book = BCVBook(range.First), chapter = BCVChapter(range.First);
    if (book < 1 || book > BibleBookCount || chapter < 1 || chapter > BookInfos(book).ChapterCount)
        throw ERangeError(QStringLiteral("No chapter to render at %1")
                              .arg(QString::fromStdString(BCVToDottedStr(range.First))));
    c = GlobalUtils::BookChapterToChapterIndex(book, chapter);
    f = BCVToVerseIndex(range.First);
    g = f;
    // g stays at f when the range has no end or ends at or before its start. Otherwise f = 100 and
    // an end at 105 give g = 105 and k = 6; the cap keeps k at MaxRenderedVerseSpan + 1 or less.
    if (f >= 1 && range.Last != 0) {
        const int last = BCVToVerseIndex(range.Last);
        if (last > f)
            g = std::min(last, f + MaxRenderedVerseSpan);
    }
    k = g - f + 1;
    try {
        FDoc.DeleteUnusedStyles(true, true, true);
    } catch (const Exception&) {
        // Unused styles only cost room.
    }
    // Counted only after the unused styles have gone; counted earlier, the limit could lie too
    // high and appended styles would pass for old ones.
    FTextStyleCount = FSheet.TextStyleCount();
    FParaStyleCount = FSheet.ParaStyleCount();
    // Only the first session supplies passages. One whose start is no verse is dropped, and one
    // whose end is no verse shrinks to its first verse.
    if (!FSessions.empty()) {
        for (const QString& url : FSessions.front().Urls) {
            const TBCVR passage = DottedStrToBCVR(url.toStdString());
            const int first = BCVToVerseIndex(passage.First);
            if (first < 1)
                continue;
            const int last = passage.Last != 0 ? BCVToVerseIndex(passage.Last) : first;
            FPassages.push_back({first, last < 1 ? first : last});
        }
    }
    BuildColorList(FHelper);
    n = int(FVolumes.size());
    FVertical = FHelper.ParallelVertical && n > 1;
    FHelper.HeaderTableItemNo = -1;
}

// Decides whether AddHeader leaves out its blank paragraph. Without headings the answer is no;
// with several volumes or no headings table it is yes without looking; otherwise the first heading
// of the chapter's first verse decides.
bool TChapterRendering::HeaderHidesEmptyParagraph() const {
    if (!FOptions.ShowHeadings)
        return false;
    if (n != 1 || !FOptions.HeadingsTable)
        return true;
    QString content;
    int pos = 0, level = 0;
    FOptions.HeadingsTable->GetVerseHeading(VerseIndexToBCV(FirstVerseOfChapter(c)), 1, content, pos, level);
    return !content.isEmpty() && pos <= 3;
}

void TChapterRendering::AddHeader() {
    // The same name is set again at the end, so the header section is what lies between the two
    // checkpoints.
    FDoc.AddNamedCheckpoint(QStringLiteral("_HEADER_SECTION_"));
    auto table = std::make_unique<TRVTableItem>(1, 2, FSheet);
    table->Options = rvtoHideGridLines;
    table->VRuleWidth = 0;
    table->CellHSpacing = 0;
    table->Color = clNone;
    const int book = GlobalUtils::BookOfChapterIndex(c);
    const int chapter = GlobalUtils::ChapterNumberOfChapterIndex(c);

    TRVTableCell& nameCell = *table->Cells(0, 0);
    nameCell.BestWidth = 10;
    EmptyCell(nameCell).AddNL(BookInfos(book).DefaultName + u' ' + GlobalUtils::IntToLocalDigits(chapter),
                              tsBookNameHeader, psHeaderBookName);

    TRVDocument& links = EmptyCell(*table->Cells(0, 1));
    // Opens the paragraph that the Add calls below continue, so all chapter numbers stand in one
    // paragraph.
    links.AddNL(QStringLiteral("  "), tsNormalFont, psHeader);
    const int firstChapter = FirstChapterOfBook(book);
    // The command carries the chapter index counted over all books: if a book's first chapter has
    // index 51, its number 3 links to 51 + 3 - 1 = 53.
    for (int i = 1; i <= BookInfos(book).ChapterCount; ++i) {
        links.Add(GlobalUtils::IntToLocalDigits(i), i == chapter ? tsChapterNoLink : tsChapterLinks,
                  "cmd:viewCh:" + std::to_string(firstChapter + i - 1));
        links.Add(QStringLiteral(" "), tsNormalFont);
    }
    FHelper.HeaderTableItemNo = FDoc.AddItem(QStringLiteral("bible_view_header_table"), std::move(table));
    if (FOptions.ParagraphMode && !HeaderHidesEmptyParagraph())
        FDoc.AddNL(QString(), FVerseText, psBibleText);
    FDoc.AddNamedCheckpoint(QStringLiteral("_HEADER_SECTION_"));
}

void TChapterRendering::AddTable() {
    // Stacked, each verse takes a block of n volume rows, m commentary rows and a separator; side
    // by side it takes one row. With n = 2, m = 1 and k = 3 that makes 13 rows by 2 columns, or 4
    // rows by 3 columns. The extra last row belongs to no verse and is kept one high.
    const int rows = FVertical ? (m + n + 1) * k + 1 : k + 1;
    const int cols = FVertical ? 2 : n + m;
    auto owned = std::make_unique<TRVTableItem>(rows, cols, FSheet);
    TRVTableItem& table = *owned;
    table.Options = rvtoHideGridLines | rvtoColSizing | rvtoRowSelect | rvtoColSelect;
    FShade = RuleShade(FHelper.BackColor);
    if (FVertical) {
        table.VRuleColor = table.HRuleColor = FShade;
        table.HRuleWidth = 2;
        table.VRuleWidth = 3;
        table.CellHSpacing = table.CellVSpacing = 1;
        for (int r = 0; r < rows; ++r)
            table.Cells(r, 0)->BestWidth = 35;
    } else {
        table.VRuleColor = FShade;
        table.VRuleWidth = 1;
        table.CellHSpacing = 1;
        table.CellPadding = 3;
    }
    table.BestWidth = -100;
    table.Color = clNone;
    for (int col = 0; col < cols; ++col) {
        TRVTableCell& cell = *table.Cells(rows - 1, col);
        EmptyCell(cell);
        cell.BestHeight = 1;
    }
    FTable = &table;
    FHelper.TableItemNo = FDoc.AddItem(QStringLiteral("bible_view_table"), std::move(owned));
}

void TChapterRendering::LoadCommentaryLinks() {
    // When the range starts at no verse the lists stay empty, and AddCommentaryLinks then finds
    // nothing to write.
    if (!FOptions.ShowCmtLinks || f < 1)
        return;
    // The look-up answers per verse of one chapter: the range's first.
    const int last = std::min(g, FirstVerseOfChapter(c + 1) - 1);
    const TBCVR range{VerseIndexToBCV(f), VerseIndexToBCV(last)};
    for (TModule* module : FOptions.CmtLinkModules) {
        std::vector<std::string> anchors;
        std::vector<int> topics;
        // A null module still gets its two empty lists. That keeps the lists in step with
        // CmtLinkModules, as AddCommentaryLinks uses one index for all three.
        if (module)
            module->CommentsExist(range, anchors, topics);
        FCmtTopics.push_back(std::move(topics));
        FCmtAnchors.push_back(std::move(anchors));
    }
}

void TChapterRendering::Run(const TBCVR& range) {
    Prepare(range);
    if (n == 0)
        return;
    // Needed this early because AddHeader may write its blank paragraph in this style;
    // RenderVolume sets it again for each volume.
    FVerseText = FHelper.RightToLeft ? tsBibleTextR2L : tsBibleText;
    if (FOptions.ShowHeaderFooter)
        AddHeader();

    // Several volumes always need the table; a single one needs it only for commentaries beside
    // the verses. Outside table mode there is therefore just volume 0 to render.
    FTableMode =
        n > 1 || (FOptions.ShowInlineCmts && !FOptions.InlineCmtsAfter && !FOptions.InlineCmts.empty());
    FHelper.TableItemNo = -1;
    // Must be known before AddTable, which sizes the grid by it. It is not taken again when
    // RenderVolume reloads the options, so the grid and the row arithmetic keep agreeing.
    m = int(FOptions.InlineCmts.size());
    if (FTableMode)
        AddTable();
    // Written in both modes, since a value left in the sheet by an earlier rendering would
    // otherwise remain.
    for (int style : {psHeadings, psHeadingsR2L})
        FSheet.ParaStyle(style).SpaceBefore = FTableMode ? 0 : 12;

    LoadCommentaryLinks();
    FHelper.Reset();
    for (int p = 0; p < (FTableMode ? n : 1); ++p)
        RenderVolume(p);
    Finish();
}

void TChapterRendering::RenderVolume(int p) {
    FVolume = FVolumes[size_t(p)];
    // Each Bible of a parallel passage numbers its own notes from 1.
    FHelper.FootnoteCounter = 0;
    if (FTableMode) {
        // Runs for each volume, so the overrides below have to be applied again after it every
        // time. Direction and base font are likewise read only after this call.
        RvBibleUtil::LoadDisplayOptions(FOptions, FHelper, FVolume, FHelper.OptionsSection, nullptr);
        // Finish takes 4 to mean that the collected notes go after the last container. In a table
        // that would be the last cell, so the value is changed here and that step does not run.
        if (FOptions.FootnotesPos == 4)
            FOptions.FootnotesPos = 2;
        if (n > 1) {
            // Side by side this switches the setting off, so that AddInlineCommentariesAfter
            // leaves the topics to their columns.
            FOptions.InlineCmtsAfter = FVertical;
            if (FOptions.UseAltRowColor && !FOptions.InlineCmtsUseBackColor)
                FOptions.InlineCmtsBackColor = FOptions.AltRowColor;
        }
    }
    const bool rtl = FHelper.RightToLeft;
    FVerseText = rtl ? tsBibleTextR2L : tsBibleText;
    FVersePara = rtl ? psBibleTextR2L : psBibleText;

    FXrefs.clear();
    // Gathered once per volume for the whole range; AddCrossReferences then picks out what belongs
    // to each verse. HideOriginalXrefs drops only the volume's own references, and the overlays
    // are still appended.
    if (FOptions.ShowXrefs && FVolume && f >= 1) {
        const TBCVR range{VerseIndexToBCV(f), VerseIndexToBCV(g)};
        if (!FOptions.HideOriginalXrefs)
            FXrefs = FVolume->GetXrefsInRange(range.First, range.Last);
        for (const std::shared_ptr<TBXrefs>& overlay : FOptions.OverlayXrefs) {
            assert(overlay);
            if (overlay)
                AppendBCVRs(FXrefs, overlay->GetXrefsInRange(range, true));
        }
    }

    const int charset = !FVolume || FVolume->IsUtf8() ? 1 : FVolume->Properties().Charset();
    using TStyles = std::array<int, 3>;
    // Font and character set go onto copies appended for this volume, so the heading styles at the
    // fixed indexes keep their own. The reference is fetched after the append in each round,
    // because adding a style may move the others.
    for (int style : rtl ? TStyles{tsHeadingsR2L, tsHeadings2R2L, tsHeadings3R2L}
                         : TStyles{tsHeadings, tsHeadings2, tsHeadings3}) {
        TRVTextStyle& copy = FSheet.TextStyle(RvBibleUtil::DynamicTextStyle(FSheet, style));
        copy.FontName = FHelper.BaseFontName;
        copy.Charset = charset;
    }

    for (int l = f; l <= g; ++l)
        RenderVerseOfVolume(p, l);
}

// Prepares the place as well as finding it: a cell is emptied and loses its colour, while outside
// the table the growing document is returned as it is. In the stacked layout it also writes the
// volume's name cell and, with the first volume, the separator row.
TRVDocument& TChapterRendering::VerseContainer(int p, int l) {
    if (!FTableMode)
        return FDoc;
    if (FVertical) {
        // First row of the verse's block. With n = 2 and m = 1 the third verse starts at 4 * 2 =
        // 8: volumes in rows 8 and 9, the commentary in 10, the separator in 11.
        const int b = (m + n + 1) * (l - f);
        TRVDocument& name = EmptyCell(*FTable->Cells(b + p, 0));
        const QString id = FVolume->Id();
        const std::string tag = "ov://bible." + id.toStdString() +
                                "?id=" + BCVToDottedStr(l >= 1 ? VerseIndexToBCV(l) : 0) +
                                "&popup=0|modid:" + FVolume->Name().toStdString();
        name.AddNL(FVolume->ShortTitle(), tsChapterLinks, psNormalText, tag);
        if (p == 0) {
            for (int col = 0; col < 2; ++col) {
                TRVTableCell& cell = *FTable->Cells(b + n + m, col);
                EmptyCell(cell);
                cell.Color = FShade;
                cell.BestHeight = 1;
            }
        }
        return EmptyCell(*FTable->Cells(b + p, 1));
    }
    return EmptyCell(*FTable->Cells(l - f, p));
}

// Called once per verse, with the first volume, and fills the cells of all commentaries. A cell
// without a new topic is left without content, and Finish later gives it an empty line.
void TChapterRendering::InlineCommentariesBeside(int l) {
    const int b = (m + n + 1) * (l - f);
    const int row = l - f;
    int firstWithTopic = -1;
    for (int j = 0; j < m; ++j) {
        TModule* module = FOptions.InlineCmts[size_t(j)];
        auto* commentary = dynamic_cast<TCommentary*>(module);
        assert(commentary);
        TRVTableCell* cell = nullptr;
        if (FVertical) {
            EmptyCell(*FTable->Cells(b + n + j, 0));
            cell = FTable->Cells(b + n + j, 1);
        } else {
            cell = FTable->Cells(row, n + j);
        }
        TRVDocument& data = EmptyCell(*cell);
        if (!commentary)
            continue;
        TBCVR found;
        const int topic = commentary->CommentExistForVerse(VerseIndexToBCV(l), found);
        const std::string key = "_" + std::to_string(topic) + "_" + commentary->Title().toStdString();
        // Without a topic the title names the verse itself instead of the found range. The stacked
        // layout prints the title in the left cell in either case.
        const QString title = commentary->Abbreviation() + QStringLiteral(" - ") +
                              GlobalUtils::BCVRToDisplayText(topic > 0 ? found : VerseIndexToBCVR(l), 1);
        if (FVertical)
            FTable->Cells(b + n + j, 0)->Data().AddNL(title, tsVerseNumbers, psNormalText);
        // A topic found for verses 3 to 5 is shown at 3; at 4 and 5 its key is already there and
        // nothing is loaded. The key includes the title because two commentaries may use the same
        // topic id.
        if (topic <= 0 || FShownKeys.count(key))
            continue;
        FShownKeys.insert(key);
        if (FOptions.InlineCmtsTitle && !FVertical) {
            data.AddNL(title, tsUserInlineNotes, psInlineCmts);
            // This alters the shared style, so the indents set by PrepareBibleStyles are gone for
            // every title that uses it, not just for this cell.
            TRVParaStyle& para = FSheet.ParaStyle(psInlineCmts);
            para.LeftIndent = para.RightIndent = 0;
            para.BiDiMode = TRVBiDiMode::LeftToRight;
        }
        const int before = data.ItemCount();
        LoadCommentaryTopic(data, *commentary, topic, FOptions.TopicFonts);
        for (int i = 0; i < data.ItemCount(); ++i)
            FSheet.ParaStyle(data.GetItemPara(i)).BiDiMode = TRVBiDiMode::LeftToRight;
        if (FOptions.InlineCmtsLighten != -1 && data.ItemCount() > before) {
            // Colours belong to styles, so the topic first gets styles of its own; otherwise
            // lightening it would also recolour other text that shares them. The set below then
            // adjusts each style once, however many items use it.
            RvBibleUtil::MakeStylesPrivate(data, before, -1, FTextStyleCount, FParaStyleCount);
            const int luminance = FOptions.InlineCmtsLuminance();
            std::set<int> done;
            for (int i = before; i < data.ItemCount(); ++i) {
                const int style = data.GetItemStyle(i);
                if (style >= 0 && done.insert(style).second)
                    FSheet.TextStyle(style).Color =
                        GlobalUtils::ColorWithLuminance(FSheet.TextStyle(style).Color, luminance);
            }
        }
        if (data.ItemCount() > 0)
            data.SetCheckpointInfo(0, QStringLiteral("_OV_MODID:") + commentary->Id(), {}, false);
        if (firstWithTopic < 0)
            firstWithTopic = j;
    }
    // Widens the verse cell over the empty commentary cells that directly follow it. With m = 3
    // and the first shown topic at j = 2 it spans 1 + 2 = 3 columns; with no topic it spans all 4;
    // with a topic at j = 0 nothing is merged. Empty cells further right stay separate.
    if (n == 1 && FOptions.InlineCmtsMerge && !FVertical && firstWithTopic != 0)
        FTable->MergeCells(row, 0, 1 + (firstWithTopic < 0 ? m : firstWithTopic), 1);
}

// Has to run after the cells are filled, because EmptyCell resets the colour. It is repeated for
// each volume since preparing a later volume's cell clears the colour an earlier pass gave it.
// Side by side, cells swallowed by a merge are null and are skipped.
void TChapterRendering::ColourCells(int p, int l) {
    const int row = l - f;
    const int b = (m + n + 1) * row;
    const bool odd = row % 2 == 1;
    // Side by side, a plain commentary background covers all rows, but together with alternating
    // rows it covers only the odd ones. Stacked, it covers the commentary rows of every verse
    // whenever it is switched on. Row 0 counts as even, so the first verse stays without the
    // alternate colour.
    if (p == 0 && m > 0 && (FOptions.InlineCmtsUseBackColor || (FOptions.UseAltRowColor && odd))) {
        if (FVertical) {
            for (int j = 0; j < m; ++j)
                for (int col = 0; col < 2; ++col)
                    FTable->Cells(b + n + j, col)->Color = FOptions.InlineCmtsBackColor;
        } else if (odd || (FOptions.InlineCmtsUseBackColor && !FOptions.UseAltRowColor)) {
            for (int col = n; col < n + m; ++col)
                if (TRVTableCell* cell = FTable->Cells(row, col))
                    cell->Color = FOptions.InlineCmtsBackColor;
        }
    }
    if (FOptions.UseAltRowColor && odd) {
        if (FVertical) {
            for (int col = 0; col < 2; ++col)
                FTable->Cells(b + p, col)->Color = FOptions.AltRowColor;
        } else {
            for (int col = 0; col < n; ++col)
                if (TRVTableCell* cell = FTable->Cells(row, col))
                    cell->Color = FOptions.AltRowColor;
        }
    }
}

bool TChapterRendering::AddBanner(TRVDocument& container, int l, bool start) {
    // Passages come from the first session alone, so a hit also guarantees that front() below
    // exists. Only the first match counts: two passages starting at the same verse give one
    // banner.
    const auto it = std::find_if(FPassages.begin(), FPassages.end(), [&](const TPassage& passage) {
        return (start ? passage.First : passage.Last) == l;
    });
    if (it == FPassages.end())
        return false;
    const TReadingPlanSession& session = FSessions.front();
    auto table = std::make_unique<TRVTableItem>(1, 3, FSheet);
    table->Options = rvtoHideGridLines;
    table->VRuleWidth = table->HRuleWidth = 0;
    table->CellHSpacing = table->CellVSpacing = 0;
    table->Color = clNone;

    EmptyCell(*table->Cells(0, 0))
        .AddPicture(start ? QStringLiteral("start_reading_img") : QStringLiteral("stop_reading_img"),
                    dataMod().imgListRP25x25[start ? rpStartReading : rpStopReading], psPlanStart);

    TRVTableCell& textCell = *table->Cells(0, 1);
    textCell.BestWidth = -100;
    textCell.VAlign = TRVCellVAlign::Center;
    QString text = GetMessageText(start ? "rc_rdp_bv_startreading" : "rc_rdp_bv_stopreading");
    // A date of 0 means none and leaves the message without its suffix.
    if (session.Date != 0)
        text = text + QStringLiteral(" - ") + DateToStr(session.Date);
    EmptyCell(textCell).AddNL(text, tsReadingPlanHeader, psPlanStart);

    TRVTableCell& commands = *table->Cells(0, 2);
    commands.VAlign = TRVCellVAlign::Center;
    TRVDocument& data = EmptyCell(commands);
    data.AddNL(QStringLiteral(" "), tsNormalText, psPlanStart);
    // A finished session offers only the close command; the separator is tied to the done command
    // so that it does not stand alone.
    if (!session.Done) {
        data.Add(GetMessageText("rc_rdp_bv_done"), tsChapterLinks, "cmd:rpDone");
        data.Add(QStringLiteral(" | "), tsReadingPlanHeader);
    }
    data.Add(GetMessageText("rc_rdp_bv_close"), tsChapterLinks, "cmd:rpClose");
    container.AddItem(start ? QStringLiteral("reading_plan_tbl_start")
                            : QStringLiteral("reading_plan_tbl_stop"),
                      std::move(table));
    return true;
}

// Writes the headings above verse l and reports through next whether the following verse has one
// too. The caller uses that to leave out spacing in paragraph mode. At the last verse of the Bible
// there is nothing to look up and next stays false.
bool TChapterRendering::AddHeadings(TRVDocument& container, int l, bool& next) {
    next = false;
    if (!FOptions.ShowHeadings || !FOptions.HeadingsTable)
        return false;
    TBHeadings& headings = *FOptions.HeadingsTable;
    QString content;
    int pos = 0, level = 0;
    if (l + 1 <= BibleVerseCount) {
        headings.GetVerseHeading(VerseIndexToBCV(l + 1), 1, content, pos, level);
        next = !content.isEmpty() && pos < 3;
    }
    bool added = false;
    for (int i = 1;; ++i) {
        content.clear();
        // The call fills content, pos and level and returns the number of headings. The loop ends
        // at the first one that is empty or has a position of 3 or more, even if others follow it.
        const int count = headings.GetVerseHeading(VerseIndexToBCV(l), i, content, pos, level);
        if (i > count || content.isEmpty() || pos >= 3)
            break;
        LoadRTF(container, FHelper.HeadingRtf(content, level, FHelper.RightToLeft));
        ++FHelper.PendingHeadings;
        added = true;
    }
    return added;
}

void TChapterRendering::AddVerseNumber(TRVDocument& container, int l, bool headingOrBanner) {
    const QString label = RvBibleUtil::VerseLabel(l, c, false, FOptions.HideVerseNumbers);
    const bool rtl = FHelper.RightToLeft;
    if (FOptions.ParagraphMode) {
        QString indent;
        // The blanks that open the verse text are partly used up by the number. Six blanks and the
        // label "12" leave 6 - 2 - 1 = 3 to put before it; with two blanks the count is negative
        // and no indent is added. A heading or banner above the verse turns this off.
        if (FOptions.ShowParagraphs && FVolume->HasParagraphs() && !headingOrBanner) {
            std::string text = FVolume->GetVerseText(l);
            Filters::StripTagsInPlace(text);
            const int blanks = int(
                text.find_first_not_of(' ') == std::string::npos ? text.size() : text.find_first_not_of(' '));
            const int count = blanks - int(label.size()) - 1;
            if (count > 0)
                indent = QString(count, u' ');
        }
        // Right to left, number and spaces are separate items, with zero-width spaces in the verse
        // style between them. Left to right, a single item is enough.
        if (rtl) {
            container.Add(u' ' + indent, tsBibleTextR2L);
            container.Add(ZeroWidthSpace, tsBibleTextR2L);
            container.Add(label, tsVerseNumbers);
            container.Add(ZeroWidthSpace, tsBibleTextR2L);
            container.Add(QStringLiteral(" "), tsVerseNumbers);
            container.Add(ZeroWidthSpace, tsBibleTextR2L);
        } else {
            container.Add(u' ' + indent + label + u' ', tsVerseNumbers);
        }
    } else if (rtl) {
        container.Add(label, tsVerseNumbers);
        container.Add(ZeroWidthSpace, tsBibleTextR2L);
        container.Add(QStringLiteral(" "), tsVerseNumbers);
        container.Add(ZeroWidthSpace, tsBibleTextR2L);
    } else {
        container.Add(label + u' ', tsVerseNumbers);
    }
}

// Runs in two passes over the references of the range: first the targets of verse l, then, if
// wanted, the sources that point to it. Passages the helper already lists in XrefTargets are left
// out of both.
void TChapterRendering::AddCrossReferences(TRVDocument& container, int l) {
    FShownTargets.clear();
    const auto ownTarget = [this](TBCV target) {
        // The low byte holds the span, so masking it compares starting verses only: 0x2B031002 and
        // 0x2B031005 count as the same target here. FShownTargets compares the whole value, so
        // those two would both be listed if the helper had neither.
        const TBCV start = target & ~TBCV(0xFF);
        return std::any_of(FHelper.XrefTargets.begin(), FHelper.XrefTargets.end(),
                           [start](TBCV own) { return (own & ~TBCV(0xFF)) == start; });
    };
    const TBCV verse = VerseIndexToBCV(l);
    const std::string flags = "|verse:" + BCVToDottedStr(verse) + "|modid:" + FVolume->Name().toStdString();
    const auto xrefTag = [](const TBCVR& pair) {
        return "_XREF_" + std::to_string(int32_t(pair.First)) + ":" + std::to_string(int32_t(pair.Last));
    };
    for (const TBCVR& pair : FXrefs) {
        if (BCVToVerseIndex(pair.First) != l || ownTarget(pair.Last) ||
            !FShownTargets.insert(pair.Last).second)
            continue;
        const TBCVR target = SpanBCVToBCVR(pair.Last);
        container.Add(u' ' + GlobalUtils::BCVRToDisplayText(target, 3) + u';', tsXrefs,
                      xrefTag(pair) + "|ov://bible.*?id=" + BCVRToDottedStr(target) + flags);
    }
    if (!FOptions.XrefsBidi)
        return;
    // Here the verse may lie anywhere within the target: a reference from verse 40 to verses 10 to
    // 12 is listed at 10, 11 and 12, each time naming verse 40. A reference from l to a passage
    // around itself is skipped.
    for (const TBCVR& pair : FXrefs) {
        const TBCVR target = SpanBCVToBCVR(pair.Last);
        const int first = BCVToVerseIndex(target.First);
        const int last = target.Last != 0 ? BCVToVerseIndex(target.Last) : first;
        const int source = BCVToVerseIndex(pair.First);
        if (l < first || l > last || source == l || ownTarget(pair.First) ||
            !FShownTargets.insert(pair.First).second)
            continue;
        const QString name = GlobalUtils::BCVRToDisplayText(BCVToBCVR(pair.First), 3);
        // If the pattern cannot be formatted, the bare name is shown, so the link is not lost.
        const QString text = GlobalUtils::FormatPatternW(FOptions.XrefsBackPattern, name).value_or(name);
        container.Add(u' ' + text + u';', tsXrefs,
                      xrefTag(pair) + "|ov://bible.*?id=" + BCVToDottedStr(pair.First) + flags);
    }
}

void TChapterRendering::AddCommentaryLinks(TRVDocument& container, int l) {
    if (!FOptions.ShowCmtLinks)
        return;
    // The lists begin at f, so this is the offset from the start of the range and not the verse
    // number in the chapter.
    const size_t at = size_t(l - f);
    bool any = false;
    for (size_t i = 0; i < FCmtTopics.size() && i < FOptions.CmtLinkModules.size(); ++i) {
        // The look-up answers for the verses of the range's first chapter;
        // a verse beyond them has no link.
        const int topic = at < FCmtTopics[i].size() ? FCmtTopics[i][at] : 0;
        // Also covers a null module: its lists are empty, so its topic is 0 and the dereference
        // below is not reached.
        if (topic == 0)
            continue;
        const TModule& module = *FOptions.CmtLinkModules[i];
        // The marker's brackets and commas keep its colour but are no link:
        // a link item without a target would be taken for a file's name.
        container.Add(QString::fromLatin1(any ? ", " : " ["), tsRelativeCmts,
                      std::string(DocumentMarkers::NoLinkFlag));
        any = true;
        const std::string anchor = at < FCmtAnchors[i].size() ? FCmtAnchors[i][at] : std::string();
        const std::string tag = "ov://cmt." + module.Id().toStdString() + "?tid=" + std::to_string(topic) +
                                "&popup=" + std::to_string(int(FOptions.CmtLinksPopup)) +
                                (anchor.empty() ? std::string() : "#" + anchor + "-") + "|_CMTLINK_";
        container.Add(module.Abbreviation(), tsRelativeCmts, tag);
    }
    // Closes the bracket only if one was opened: two hits read " [A, B]", and none leaves no
    // trace.
    if (any)
        container.Add(QStringLiteral("]"), tsRelativeCmts, std::string(DocumentMarkers::NoLinkFlag));
}

// Writes the topics straight after the verse into the same container. The stacked layout is
// excluded because its commentaries have rows of their own.
void TChapterRendering::AddInlineCommentariesAfter(TRVDocument& container, int l) {
    if (!FOptions.ShowInlineCmts || !FOptions.InlineCmtsAfter || FVertical)
        return;
    // The indents of the base paragraph styles are lowered only while topics load and are put back
    // by the loop at the end. Both loops need the same bound, so nothing in between may return
    // early; the loop over the modules uses continue for that reason. A style copied from one of
    // these meanwhile keeps the lowered indent.
    const int shifted = std::min(BaseParaStyleCount, FSheet.ParaStyleCount());
    for (int i = 0; i < shifted; ++i)
        FSheet.ParaStyle(i).LeftIndent -= 23;
    for (TModule* module : FOptions.InlineCmts) {
        auto* commentary = dynamic_cast<TCommentary*>(module);
        assert(commentary);
        if (!commentary)
            continue;
        TBCVR found;
        const int topic = commentary->CommentExistForVerse(VerseIndexToBCV(l), found);
        const std::string key = "_" + std::to_string(topic) + "_" + commentary->Title().toStdString();
        if (topic <= 0 || !FShownKeys.insert(key).second)
            continue;
        // Set before anything is loaded, so the next verse starts a new paragraph even if only the
        // title gets written.
        FCmtAddedAfterVerse = true;
        if (FOptions.InlineCmtsTitle)
            container.AddNL(commentary->Abbreviation() + QStringLiteral(" - ") +
                                GlobalUtils::BCVRToDisplayText(found, 1),
                            tsUserInlineNotes, psInlineCmts);
        // Taken after the title, so the title's style is neither lightened nor given the extra
        // indent in Finish.
        const int before = container.ItemCount();
        LoadCommentaryTopic(container, *commentary, topic, FOptions.TopicFonts);
        if (container.ItemCount() == before)
            continue;
        if (FOptions.InlineCmtsLighten != -1)
            RvBibleUtil::MakeStylesPrivate(container, before, -1, FTextStyleCount, FParaStyleCount);
        for (int i = before; i < container.ItemCount(); ++i) {
            const int para = container.GetItemPara(i);
            // Several items and topics can share a paragraph style. Listing it once keeps Finish
            // from adding the indent repeatedly.
            if (std::find(FCmtParas.begin(), FCmtParas.end(), para) == FCmtParas.end()) {
                FCmtParas.push_back(para);
                if (FOptions.InlineCmtsUseBackColor)
                    FSheet.ParaStyle(para).Background.Color = FOptions.InlineCmtsBackColor;
            }
            const int style = container.GetItemStyle(i);
            // Link styles pass without being recorded and are recoloured for each item; any other
            // style is recoloured only the first time it is met in the whole rendering.
            if (FOptions.InlineCmtsLighten != -1 && style >= 0 &&
                (FSheet.TextStyle(style).Jump || FLightened.insert(style).second)) {
                TRVTextStyle& text = FSheet.TextStyle(style);
                text.Color = GlobalUtils::ColorWithLuminance(text.Color, FOptions.InlineCmtsLuminance());
            }
        }
        container.SetCheckpointInfo(before, QStringLiteral("_OV_MODID:") + commentary->Id(), {}, false);
        if (FOptions.ParagraphMode)
            container.AddNL(QString(), tsNormalText, psNormalText);
    }
    for (int i = 0; i < shifted; ++i)
        FSheet.ParaStyle(i).LeftIndent += 23;
}

// In paragraph mode the next verse may go on without opening a paragraph, so the empty item added
// here decides where and in which style it continues.
void TChapterRendering::AddParagraphMark(TRVDocument& container, int l) {
    switch (FOptions.ParagraphsTable->GetParagraphMark(VerseIndexToBCV(l))) {
    case TBParas::markLineBreak: {
        const int item = container.AddNL(QString(), FVerseText, FVersePara);
        // Makes the item start a new line within the paragraph, so paragraph spacing and the
        // first-line indent do not apply to it.
        container.SetItemStart(item, TRVItemStart::NewLine);
        break;
    }
    case TBParas::markParagraph:
        // Uses the new-line style, unlike markCI below, which opens a paragraph in the ordinary
        // verse style.
        container.AddNL(QString(), FVerseText, FHelper.RightToLeft ? psNewLinesR2L : psNewLines);
        break;
    case TBParas::markCI:
        container.AddNL(QString(), FVerseText, FVersePara);
        break;
    default:
        break;
    }
}

// Writes one verse of one volume from top to bottom: start banner, headings, number, text,
// references, commentary links, commentaries, paragraph mark, stop banner. The items are appended,
// so the order of the calls is the order on the page.
void TChapterRendering::RenderVerseOfVolume(int p, int l) {
    TRVDocument& container = VerseContainer(p, l);
    FLastContainer = &container;
    if (l < 1) {
        // A range that starts at no verse (a whole chapter or book).
        container.AddNL(QString(), FVerseText, FVersePara);
        container.AddNamedCheckpoint(QStringLiteral("_OV_VLIDX:%1").arg(l));
        container.Add(QStringLiteral("Invalid verse reference"), tsNormalText);
        return;
    }
    FHelper.BeginVerse();
    // The commentary cells serve all volumes and are filled with the first one. This may merge
    // cells in the row, so it has to come before the colouring.
    if (FTableMode && p == 0 && m > 0)
        InlineCommentariesBeside(l);
    if (FTableMode)
        ColourCells(p, l);
    FHelper.VerseIndex = l;

    bool headingOrBanner = AddBanner(container, l, true);
    bool next = false;
    if (AddHeadings(container, l, next))
        headingOrBanner = true;

    // A verse runs on in the current paragraph only if it has something to run on from. In a table
    // with one volume each verse has a fresh cell, so the empty test fails it; after a commentary
    // the flag does, and is then cleared for the next verse.
    const bool continues = FOptions.ParagraphMode && n < 2 && !headingOrBanner && l != f &&
                           !container.IsEmpty() && !FCmtAddedAfterVerse;
    FCmtAddedAfterVerse = false;
    if (!continues)
        container.AddNL(QString(), FVerseText, FVersePara);
    // Counts from the start of chapter c: if that is index 100, verse 104 is marked 5. In a range
    // that goes beyond the chapter the count simply continues, unlike the visible label.
    container.AddNamedCheckpoint(QStringLiteral("_OV_VLIDX:%1").arg(l - FirstVerseOfChapter(c) + 1));
    // A range of one verse is shown without a number.
    if (f != g)
        AddVerseNumber(container, l, headingOrBanner);
    RvBibleUtil::RenderVerse(container, VerseIndexToBCV(l), FRefs, FVolume, FHelper, {}, 10);

    if (FOptions.ShowXrefs)
        AddCrossReferences(container, l);
    AddCommentaryLinks(container, l);
    AddInlineCommentariesAfter(container, l);
    // In paragraph mode a heading on the next verse opens a paragraph anyway, so a mark here would
    // only add an empty one.
    const bool marks =
        FOptions.ShowParagraphs && FOptions.ParagraphsTable && !(FOptions.ParagraphMode && next);
    if (marks)
        AddParagraphMark(container, l);
    // The banner is tested first so that it is written whatever the paragraph options say. The new
    // paragraph gives the next verse a place to continue below the banner's table.
    if (AddBanner(container, l, false) && FOptions.ShowParagraphs && !(FOptions.ParagraphMode && next))
        container.AddNL(QString(), FVerseText, FHelper.RightToLeft ? psNewLinesR2L : psNewLines);
}

void TChapterRendering::AddFooter() {
    FDoc.AddNL(QString(), tsVerseNumbers, psFooter);
    FDoc.AddNamedCheckpoint(QStringLiteral("_FOOTER_SECTION_"));
    const auto chapterLink = [this](const char* message, int chapter) {
        FDoc.Add(GetMessageText(message) + QStringLiteral(" (") +
                     GlobalUtils::ChapterIndexToDisplayText(chapter) + u')',
                 tsChapterLinks, "cmd:viewCh:" + std::to_string(chapter));
    };
    // The first chapter has no link back and the last none forward. Each separator is written
    // along with its link, so none is left over at the ends.
    if (c > 1) {
        chapterLink("rc_btext_prev_chapter", c - 1);
        FDoc.Add(QStringLiteral(" | "), tsNormalFont);
    }
    FDoc.Add(GetMessageText("rc_btext_start_of_chapter"), tsChapterLinks, "cmd:scrollToTop");
    if (c < BibleChapterCount) {
        FDoc.Add(QStringLiteral(" | "), tsNormalFont);
        chapterLink("rc_btext_next_chapter", c + 1);
    }
    FDoc.AddNamedCheckpoint(QStringLiteral("_FOOTER_SECTION_"));
}

// Completes what can only be done once all verses are written: indents, end mark, notes, empty
// cells and sizes. The footer precedes the unlinking and the final style pass, so these cover it
// as well.
void TChapterRendering::Finish() {
    // Added on top of the indents the styles already have, and put off until now because later
    // topics may still use the same styles. Only an explicit right-to-left paragraph keeps its
    // direction.
    for (int para : FCmtParas) {
        TRVParaStyle& style = FSheet.ParaStyle(para);
        style.LeftIndent += FOptions.InlineCmtsIndent;
        style.RightIndent += FOptions.InlineCmtsIndent;
        if (style.BiDiMode != TRVBiDiMode::RightToLeft)
            style.BiDiMode = TRVBiDiMode::LeftToRight;
    }
    TRVDocument& last = FLastContainer ? *FLastContainer : FDoc;
    // Marks the end of the last verse, in whichever container was written last. The notes follow
    // it, so they do not count as part of that verse.
    last.AddNamedCheckpoint(QStringLiteral("_OV_VLIDX:-1"));
    if (FOptions.FootnotesPos == 4 && !FHelper.FootnoteList.empty())
        LoadRTF(last, FHelper.BuildRtfDocument(FHelper.FootnoteList, 10));
    if (FTable) {
        // A cell left without items still shows one empty line.
        FTable->ForEachCell([](int, int, TRVTableCell& cell) {
            if (cell.Data().IsEmpty())
                cell.Data().AddNL(QString(), tsNormalText, psNormalText);
        });
    }
    if (FOptions.ShowHeaderFooter)
        AddFooter();
    // Waits until all volumes are done so that styles appended by imported text are included. The
    // styles before tsChapterNoLink keep their size.
    if (FEnlarge)
        EnlargeRaisedStyles(FSheet, tsChapterNoLink);
    // Needs the complete document, since it deals with the items that AddCommentaryLinks tagged
    // with NoLinkFlag.
    RvUnlinkNoLinkItems(FDoc);
    // Adjusts the styles made by VerseParaStyle, recognised by name. Done during rendering, this
    // would make them differ from the values VerseParaStyle searches for, and it would append a
    // new style each time instead of finding the old one.
    for (int i = psCmHeader; i < FSheet.ParaStyleCount(); ++i) {
        TRVParaStyle& style = FSheet.ParaStyle(i);
        if (!style.StyleName.startsWith(QStringLiteral("Bible Text")))
            continue;
        style.RightIndent = std::max(style.RightIndent, 3);
        style.LineSpacingType = TRVLineSpacingType::SpaceBetween;
        style.LineSpacing = 3;
    }
}

} // namespace

// Uses the sheet as it finds it and neither clears the document nor prepares the styles. An empty
// list of volumes returns before anything is written.
void RenderBibleText(TRVDocument& document, const TVolumes& volumes, const TBCVR& range,
                     const TVsRefArray& refs, TParsingHelper& helper, bool enlargeRaised,
                     const TReadingPlanSessions& sessions) {
    TChapterRendering(document, volumes, refs, helper, enlargeRaised, sessions).Run(range);
}

// Goes straight to the rendering without PrepareBibleStyles, so the caller has to have set up the
// sheet. With no sessions there are no reading-plan banners.
void RenderRange(TRVDocument& document, const TVolumePtr& volume, const TBCVR& range, const TVsRefArray& refs,
                 TParsingHelper& helper, bool enlargeRaised) {
    RenderBibleText(document, TVolumes{volume}, range, refs, helper, enlargeRaised, {});
}

// Renders the whole chapter of the first reference, even if the others lie elsewhere; all of them
// are still passed on. Styles are prepared from the first volume. With no volumes the document
// ends up cleared and empty.
void RenderParallel(TRVDocument& document, const TVolumes& volumes, const TVsRefArray& refs,
                    TParsingHelper& helper, const TReadingPlanSessions& sessions) {
    if (refs.empty())
        throw ERangeError(QStringLiteral("No verse to render"));
    const int chapter = GlobalUtils::ChapterIndexOfVerseIndex(refs.front().VerseIndex);
    const int first = FirstVerseOfChapter(chapter);
    // Both ends are included, hence the - 1: a chapter starting at index 32 with 25 verses runs
    // from 32 to 56.
    const TBCVR range{VerseIndexToBCV(first), VerseIndexToBCV(first + VersesPerChapter(chapter) - 1)};
    PrepareBibleStyles(document, volumes.empty() ? nullptr : volumes.front(), helper);
    RenderBibleText(document, volumes, range, refs, helper, true, sessions);
}

// A parallel view of one volume, so it gets the same checks, style preparation and enlarging of
// raised text.
void RenderChapter(TRVDocument& document, const TVolumePtr& volume, const TVsRefArray& refs,
                   TParsingHelper& helper, const TReadingPlanSessions& sessions) {
    RenderParallel(document, TVolumes{volume}, refs, helper, sessions);
}

} // namespace RvBibleUtil
