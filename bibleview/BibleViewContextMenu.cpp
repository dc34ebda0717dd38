/*
 * Turns a click in a Bible view into the data of its context menu, without creating any widget.
 * BuildContextMenu first settles the context (verse, volumes, search and look-up terms, clicked
 * reference) and then appends the entries in menu order, so the later steps rely on values the
 * earlier ones fixed. Entries carry a name, tag, role or range that tells them apart, and
 * FindEntry finds one again by its name. Pictures travel as numbers and are drawn on demand by
 * EntryImage. LookupTopics searches dictionaries for a term such as the look-up submenus hold.
 */
#include "bibleview/BibleViewContextMenu.h"

#include "foundation/lang/ovMessages.h"
#include "foundation/refs/VerseRefDetection.h"
#include "foundation/text/MarkupEscapes.h"
#include "foundation/text/TextUtils.h"
#include "foundation/ui/DrawnPicture.h"
#include "foundation/versification/BookNames.h"
#include "store/TBXrefs.h"
#include "store/TDictionary.h"
#include "store/TModule.h"
#include "store/TVolume.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <algorithm>
#include <map>

namespace BibleViewMenu {

namespace {

// The picture numbers are the cases of DrawEntryImage; a new number needs a case there, or its
// entry gets a null image.
constexpr int FindImage = 25;
constexpr int AddXrefImage = 21;
constexpr int DeleteXrefImage = 22;
constexpr int CopyVersesImage = 19;
constexpr int CloseImage = 29;
// Limits only what captions show: the search word itself stays whole in the context, while the
// search description is stored already shortened.
constexpr int CaptionLimit = 50;

// The position in this array is used throughout: key i fills strongs[i], gives the command
// cmdFindStrong + i and the entry name ending in i + 1. Reordering the keys would change what each
// command searches for.
const std::array<QString, 6> StrongKeys = {QStringLiteral("_STRONG_"),  QStringLiteral("_STRONG2_"),
                                           QStringLiteral("_STRONG3_"), QStringLiteral("_STRONG4_"),
                                           QStringLiteral("_STRONG5_"), QStringLiteral("_STRONG6_")};

QString Message(const char* key, const QString& argument) {
    return FormatMessage(GetMessageText(key), {argument});
}

QString VerseText(int verseIndex) {
    return GlobalUtils::VerseIndexRangeToDisplayText(verseIndex, 1);
}

QString RangeText(const TBCVR& range) {
    return GlobalUtils::BCVRToDisplayText(range, 1);
}

TMenuEntry Separator() {
    TMenuEntry entry;
    entry.Kind = TEntryKind::Separator;
    entry.Role = TEntryRole::None;
    return entry;
}

// Kind and Role keep the defaults of TMenuEntry. The image -1 matches no case of DrawEntryImage,
// so it stands for no picture; a tag of 0 is passed where the role or view index set afterwards
// identifies the entry.
TMenuEntry Command(const char* name, const QString& caption, int tag, int image = -1) {
    TMenuEntry entry;
    entry.Name = QString::fromLatin1(name);
    entry.Caption = caption;
    entry.Tag = tag;
    entry.Image = image;
    return entry;
}

TMenuEntry Submenu(const QString& name, const QString& caption, TEntryRole role) {
    TMenuEntry entry;
    entry.Kind = TEntryKind::Submenu;
    entry.Role = role;
    entry.Name = name;
    entry.Caption = caption;
    return entry;
}

// Picks the verse the menu speaks of, always one of the clicked chapter. ClickedVerse counts from
// 1 within the chapter, the result is a verse index. With a chapter starting at index 100 and
// holding 20 verses, a click on verse 3 gives 102; a click on no verse keeps a previous context
// verse of 119, but replaces 120, which lies past the chapter, by 100.
int ContextVerseOf(const TMenuClick& click) {
    const int first = FirstVerseOfChapter(click.ChapterIndex);
    const int count = VersesPerChapter(click.ChapterIndex);
    if (click.ClickedVerse >= 1 && click.ClickedVerse <= count)
        return first + click.ClickedVerse - 1;
    const int previous = click.PreviousContextVerse;
    return previous >= first && previous < first + count ? previous : first;
}

QString FirstLine(const QString& text) {
    // U+2029 is the paragraph separator Qt puts into selected text in place of a line feed, so a
    // selection over several paragraphs is cut there too.
    const qsizetype end = text.indexOf(QRegularExpression(QStringLiteral("[\r\n\u2029]")));
    return end < 0 ? text : text.left(end);
}

// The verses a cross reference points at (its target counts the verses after
// the first in its low byte).
TBCVR TargetRange(const TBCVR& xref) {
    TBCVR range = SpanBCVToBCVR(xref.Last);
    // The low byte holds the count of following verses in a target, so it is cleared to leave
    // First as a plain verse; the extent of the range is then carried by Last alone.
    range.First &= ~TBCV(0xFF);
    return range;
}

// The other end of the cross reference than the context verse, or the
// reference the item's text names.
TBCVR ClickedRangeOf(const TBCVR& xref, const QString& itemText, int contextVerse) {
    // A parsed reference wins over the item's text. Seen from its first verse it leads to the
    // target; seen from any other verse it leads back to the first verse, as a single verse.
    if (xref.First != 0 || xref.Last != 0) {
        if (BCVToVerseIndex(xref.First) == contextVerse)
            return TargetRange(xref);
        return BCVToBCVR(xref.First);
    }
    // Without a parsed reference the text decides. A last index not above the first is passed as
    // 0, the form for a single verse: 500 to 503 stays a range, while 500 to 500 becomes 500 and
    // 0. Text that names no verse yields an empty range, which BuildContextMenu tests by First
    // being 0.
    int16_t first = 0, last = 0;
    if (Utils::RefTextToVerseIndexes(itemText, first, last) && first > 0)
        return VerseIndexesToBCVR(first, last > first ? last : 0);
    return {};
}

// One entry per Bible view (this view first, with Ctrl+L), or the single
// command when there is only this view.
TMenuEntry AddToListEntry(const TMenuClick& click, const QString& caption, TEntryRole role,
                          const QString& name, const TBCVR& range) {
    if (click.BibleViews.size() < 2) {
        TMenuEntry entry = Command("", caption, cmdAddToList);
        entry.Name = name;
        // With a single view there is nothing to choose, so AddToView becomes a plain command. Any
        // other role, such as AddRangeToView, is kept, since the tag is the same for both and only
        // the role and range tell them apart.
        entry.Role = role == TEntryRole::AddToView ? TEntryRole::Command : role;
        entry.ViewIndex = click.ThisView;
        entry.Range = range;
        entry.Shortcut = QStringLiteral("Ctrl+L");
        return entry;
    }
    TMenuEntry menu = Submenu(name, caption, TEntryRole::None);
    // ThisView must be a valid index into BibleViews here, because it is used to read the caption.
    // The other views follow in ascending order: with ThisView 1 of three views the order is 1, 0,
    // 2.
    std::vector<int> order{click.ThisView};
    for (int i = 0; i < int(click.BibleViews.size()); ++i)
        if (i != click.ThisView)
            order.push_back(i);
    for (const int i : order) {
        TMenuEntry item = Command("", click.BibleViews[size_t(i)], 0);
        // The name ends in the view's index, not its place in the submenu, so it names the same
        // view whichever view comes first.
        item.Name = name + QString::number(i);
        item.Role = role;
        item.ViewIndex = i;
        item.Range = range;
        if (i == click.ThisView)
            item.Shortcut = QStringLiteral("Ctrl+L");
        menu.Children.push_back(std::move(item));
    }
    return menu;
}

TMenuEntry LookupMenu(const QString& name, const QString& shown, const QString& term, int tag,
                      bool approximate) {
    // The submenu is left without children; it carries the term and the approximate flag, the two
    // inputs LookupTopics needs besides the modules to find its topics.
    TMenuEntry entry = Submenu(name, Message("rc_bookview_lookup", shown), TEntryRole::Lookup);
    entry.Tag = tag;
    entry.Term = term;
    entry.Approximate = approximate;
    return entry;
}

// ---- Pictures

void DrawPage(QPainter& p, const QRectF& page) {
    p.setPen(QPen(QColor(96, 96, 96), 1));
    p.setBrush(Qt::white);
    p.drawRect(page);
    p.setPen(QPen(QColor(120, 140, 190), 1));
    // The text lines keep 2 units from the sides. For a page from 1.5 to 11.5 they fall at 4.5,
    // 6.5 and 8.5; 10.5 is excluded by the comparison.
    for (qreal y = page.top() + 3; y < page.bottom() - 1; y += 2)
        p.drawLine(QPointF(page.left() + 2, y), QPointF(page.right() - 2, y));
}

// Two rings of a chain: a reference joining two places.
void DrawLink(QPainter& p) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(40, 80, 160), 1.6));
    p.drawRoundedRect(QRectF(1.5, 3.5, 7, 4.5), 2.2, 2.2);
    p.drawRoundedRect(QRectF(6.5, 6.5, 7, 4.5), 2.2, 2.2);
}

void DrawBadge(QPainter& p, const QColor& color, bool cross) {
    // The badge fills the lower right corner around the centre (12, 12) and must be drawn after
    // the link, which it partly covers. The pen is off for the disc, then white for the cross or
    // plus.
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QRectF(8.5, 8.5, 7, 7));
    p.setPen(QPen(Qt::white, 1.4));
    const QPointF c(12, 12);
    if (cross) {
        p.drawLine(c + QPointF(-1.8, -1.8), c + QPointF(1.8, 1.8));
        p.drawLine(c + QPointF(-1.8, 1.8), c + QPointF(1.8, -1.8));
    } else {
        p.drawLine(c + QPointF(-2.2, 0), c + QPointF(2.2, 0));
        p.drawLine(c + QPointF(0, -2.2), c + QPointF(0, 2.2));
    }
}

QImage DrawEntryImage(int image) {
    switch (image) {
    case FindImage:
        return DrawnPicture::Image(QSize(16, 16), [](QPainter& p) {
            // The handle goes first so that the filled lens covers its inner end.
            p.setPen(QPen(QColor(110, 70, 30), 2.6, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(10, 10), QPointF(14.2, 14.2));
            p.setPen(QPen(QColor(40, 80, 160), 1.6));
            p.setBrush(QColor(210, 230, 255));
            p.drawEllipse(QRectF(1.5, 1.5, 9.5, 9.5));
        });
    case AddXrefImage:
        return DrawnPicture::Image(QSize(16, 16), [](QPainter& p) {
            DrawLink(p);
            DrawBadge(p, QColor(30, 150, 60), false);
        });
    case DeleteXrefImage:
        return DrawnPicture::Image(QSize(16, 16), [](QPainter& p) {
            DrawLink(p);
            DrawBadge(p, QColor(200, 40, 40), true);
        });
    case CopyVersesImage:
        return DrawnPicture::Image(QSize(16, 16), [](QPainter& p) {
            // The second page is filled white and overlaps the first, so it has to be drawn last
            // to appear in front.
            DrawPage(p, QRectF(1.5, 1.5, 8, 10));
            DrawPage(p, QRectF(6.5, 4.5, 8, 10));
        });
    case CloseImage:
        return DrawnPicture::Image(QSize(16, 16), [](QPainter& p) {
            p.setPen(QPen(QColor(190, 40, 40), 2.4, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(4, 4), QPointF(12, 12));
            p.drawLine(QPointF(4, 12), QPointF(12, 4));
        });
    default:
        return {};
    }
}

} // namespace

QImage EntryImage(int image) {
    // Each picture is drawn once and then served from the map, including the null image of an
    // unknown number. The map is shared by all callers and has no lock, so calls must stay on one
    // thread.
    static std::map<int, QImage> drawn;
    const auto found = drawn.find(image);
    if (found != drawn.end())
        return found->second;
    return drawn.emplace(image, DrawEntryImage(image)).first->second;
}

TContextMenuModel BuildContextMenu(const TMenuClick& click) {
    TContextMenuModel model;
    const bool parallel = click.ViewType == TViewType::vtParallel;
    TMenuContext& c = model.Context;
    c.ContextVerse = ContextVerseOf(click);
    // The volume under the mouse counts only in a parallel view; elsewhere, or when the mouse is
    // over none, the default volume serves the menu.
    const TVolumePtr underMouse = parallel ? click.VolumeUnderMouse : TVolumePtr();
    c.MenuVolume = underMouse ? underMouse : click.DefaultVolume;
    c.SearchVolume = click.SearchVolume;
    c.SearchDescription = click.SearchDescription;
    // A search volume given by the click keeps its own description. The fallback replaces both
    // together, so that the caption names the volume really searched; in a parallel view it needs
    // MenuVolume, which is why that is set first. When no volume is left, the description is empty
    // and the find command is disabled.
    if (!c.SearchVolume) {
        c.SearchVolume = parallel ? c.MenuVolume : click.CurrentVolume;
        c.SearchDescription = c.SearchVolume ? c.SearchVolume->ShortTitle() : QString();
    }
    c.SearchDescription = GlobalUtils::Ellipsize(c.SearchDescription, CaptionLimit);
    c.SelectedRange = click.SelectedRange;

    const QString tag = QString::fromUtf8(click.ItemTag);
    const QString morph = GlobalUtils::ExtractPipeValue(tag, u"_MORPH_");
    const QString lemma = GlobalUtils::ExtractPipeValue(tag, u"_LEMMA_");
    std::array<QString, 6> strongs;
    for (size_t i = 0; i < strongs.size(); ++i)
        strongs[i] = GlobalUtils::ExtractPipeValue(tag, StrongKeys[i]);

    c.SearchWord = FirstLine(click.SelectionOrWord);
    // A clicked word that is the morphology code itself is searched as a code, with the "m/"
    // prefix. It then equals MorphTerm, and the separate morphology search further down is left
    // out as a duplicate.
    if (!morph.isEmpty() && c.SearchWord == morph)
        c.SearchWord = QStringLiteral("m/") + morph;
    // Shortened only after the prefix is added, so the caption shows the term that will be
    // searched.
    const QString shownWord = GlobalUtils::Ellipsize(c.SearchWord, CaptionLimit);
    c.StrongTerms = strongs;
    if (!morph.isEmpty())
        c.MorphTerm = QStringLiteral("m/") + morph;
    // The lemma is searched with any code after it; the separator follows the kind of code on the
    // item. A lemma "abc" gives "m/abc%*" when the morphology starts with "%", otherwise
    // "m/abc@*", also when there is no morphology.
    if (!lemma.isEmpty())
        c.LemmaTerm = QStringLiteral("m/") + lemma +
                      (morph.startsWith(u'%') ? QStringLiteral("%*") : QStringLiteral("@*"));
    // The terms are positional: slot 0 is empty, then the word, the first three Strong's values,
    // the morphology and the lemma. Unlike the search terms, the last two have no "m/" prefix.
    // StrongTerms keeps all six Strong's values.
    c.LookupTerms = {QString(), c.SearchWord, strongs[0], strongs[1], strongs[2], morph, lemma};

    const bool hasXrefFlag = click.ItemTag.find("_XREF_") != std::string::npos;
    // Without the flag the range stays zero, which sends ClickedRangeOf to the item's text
    // instead.
    const TBCVR xref = hasXrefFlag ? TBXrefs::ParseXrefLink(tag) : TBCVR{};
    if (hasXrefFlag)
        c.XrefText = click.ItemTag;
    c.ClickedRange = ClickedRangeOf(xref, click.ItemText, c.ContextVerse);

    model.Show = click.VersesShown;
    std::vector<TMenuEntry>& items = model.Entries;
    const QString findSuffix = QStringLiteral(" [") + c.SearchDescription + QLatin1Char(']');
    // The word is shown in the font of the volume to be searched, as its script may need it; a
    // volume without a font of its own leaves the view's font.
    const QString searchFont = c.SearchVolume && !c.SearchVolume->GetFontName().isEmpty()
                                   ? c.SearchVolume->GetFontName()
                                   : click.ViewFontName;

    // 1. The parallel view's own commands.
    if (parallel) {
        TMenuEntry actions;
        actions.Kind = TEntryKind::ParallelActions;
        actions.Role = TEntryRole::None;
        items.push_back(actions);
        items.push_back(Separator());
    }

    // 2-5. Searches.
    TMenuEntry find =
        Command("mnuFind", Message("rc_main_mnu_find", shownWord) + findSuffix, cmdFind, FindImage);
    // This entry stays in the list even when it cannot be used: hidden without a word, disabled
    // without a volume. The more special searches below are left out instead.
    find.Visible = !c.SearchWord.isEmpty();
    find.Enabled = c.SearchVolume != nullptr;
    find.FontName = searchFont;
    find.FontPercent = 120;
    items.push_back(find);
    // A Strong's value equal to the search word is skipped, because the find command above already
    // searches it. The tags cmdFindStrong to cmdFindStrong + 5 must stay free for these entries.
    if (click.HasItem && c.SearchVolume)
        for (size_t i = 0; i < strongs.size(); ++i)
            if (!strongs[i].isEmpty() && strongs[i] != c.SearchWord)
                items.push_back(Command(
                    "", Message("rc_main_mnu_find", QStringLiteral("Strong: ") + strongs[i]) + findSuffix,
                    cmdFindStrong + int(i), FindImage));
    // The names are derived from the tags afterwards: the value at index 2 has the tag
    // cmdFindStrong + 2 and becomes "mnuFindStrong3". Skipped values leave gaps, so a number
    // always means the same key.
    for (TMenuEntry& entry : items)
        if (entry.Tag >= cmdFindStrong && entry.Tag < cmdFindStrong + 6 && entry.Name.isEmpty())
            entry.Name = QStringLiteral("mnuFindStrong") + QString::number(entry.Tag - cmdFindStrong + 1);
    if (!morph.isEmpty() && c.SearchVolume && c.MorphTerm != c.SearchWord)
        items.push_back(Command(
            "mnuFindMorph",
            Message("rc_main_mnu_find", GetMessageText("rc_morph") + QStringLiteral(": ") + c.MorphTerm) +
                findSuffix,
            cmdFindMorph, FindImage));
    if (!lemma.isEmpty() && c.SearchVolume) {
        TMenuEntry entry =
            Command("mnuFindLemma",
                    Message("rc_main_mnu_find", GetMessageText("rc_lemma") + QStringLiteral(": ") + lemma) +
                        findSuffix,
                    cmdFindLemma, FindImage);
        entry.FontName = searchFont;
        entry.FontPercent = 120;
        items.push_back(entry);
    }

    // 6. Look-ups.
    if (click.HasItem) {
        items.push_back(Separator());
        TMenuEntry word = LookupMenu(QStringLiteral("mnuLookupWord"), shownWord, c.SearchWord, ltWord, true);
        word.Visible = !c.SearchWord.isEmpty();
        word.FontName = searchFont;
        word.FontPercent = 120;
        // When the item carries nothing but its word, the word's look-up stands directly in the
        // menu. A single Strong's value, morphology or lemma is enough to gather all look-ups in
        // one submenu, with the word first.
        const bool flagged =
            !strongs[0].isEmpty() || !morph.isEmpty() || !lemma.isEmpty() ||
            std::any_of(strongs.begin() + 1, strongs.end(), [](const QString& s) { return !s.isEmpty(); });
        if (!flagged) {
            items.push_back(word);
        } else {
            TMenuEntry lookup =
                Submenu(QStringLiteral("mnuLookup"), GetMessageText("rc_lookup"), TEntryRole::None);
            lookup.Children.push_back(word);
            for (size_t i = 0; i < strongs.size(); ++i)
                if (!strongs[i].isEmpty())
                    lookup.Children.push_back(
                        LookupMenu(QStringLiteral("mnuLookupStrong") + QString::number(i + 1),
                                   QStringLiteral("Strong: ") + strongs[i], strongs[i],
                                   i == 0   ? ltStrong
                                   : i == 1 ? ltStrong2
                                            : ltStrongMore,
                                   true));
            if (!morph.isEmpty())
                lookup.Children.push_back(LookupMenu(
                    QStringLiteral("mnuLookupMorph"),
                    GetMessageText("rc_morph") + QStringLiteral(": ") + morph, morph, ltMorph, true));
            if (!lemma.isEmpty()) {
                // The lemma is the one look-up that asks for no approximate match; the others pass
                // true.
                TMenuEntry entry = LookupMenu(QStringLiteral("mnuLookupLemma"),
                                              GetMessageText("rc_lemma") + QStringLiteral(": ") + lemma,
                                              lemma, ltLemma, false);
                entry.FontName = searchFont;
                entry.FontPercent = 120;
                lookup.Children.push_back(entry);
            }
            items.push_back(lookup);
        }
        items.push_back(Separator());
    }

    // 7-8. Cross references.
    items.push_back(Command("mnuAddXref", Message("rc_main_mnu_addxef", VerseText(c.ContextVerse)),
                            cmdAddXref, AddXrefImage));
    // Deleting is offered only for a reference that was really parsed and that the user's own
    // references hold. The callback may be unset, so it is tested before it is called.
    if (hasXrefFlag && (xref.First != 0 || xref.Last != 0) && click.UserXrefHeld &&
        click.UserXrefHeld(xref)) {
        TMenuEntry entry =
            Command("mnuDeleteXref", Message("rc_main_mnu_delxref", RangeText(TargetRange(xref))), 0,
                    DeleteXrefImage);
        // The tag is 0, so this entry is recognised by its role.
        entry.Role = TEntryRole::DeleteXref;
        items.push_back(entry);
    }

    // 9-13. Copies.
    const QString volumeSuffix = parallel && c.MenuVolume
                                     ? QStringLiteral(" [") + c.MenuVolume->ShortTitle() + QLatin1Char(']')
                                     : QString();
    items.push_back(Separator());
    TMenuEntry copySelection =
        Command("mnuCopySelection", GetMessageText("rc_main_mnu_copy_selection"), cmdCopySelection);
    copySelection.Shortcut = QStringLiteral("Ctrl+C");
    copySelection.Enabled = click.PartHasSelection;
    items.push_back(copySelection);
    TMenuEntry copyVerse = Command("mnuCopyVerse",
                                   GetMessageText("rc_main_mnu_copy") + QLatin1Char(' ') +
                                       VerseText(c.ContextVerse) + volumeSuffix,
                                   cmdCopyVerse);
    // The entry keeps the volume itself, so in a parallel view the copy can come from the column
    // under the mouse, the one the caption names.
    copyVerse.Volume = c.MenuVolume;
    items.push_back(copyVerse);
    TMenuEntry copyUntil;
    copyUntil.Kind = TEntryKind::CopyUntilPalette;
    copyUntil.Name = QStringLiteral("mnuCopyUntil");
    copyUntil.Caption = Message("rc_main_mnu_copy_until", VerseText(c.ContextVerse)) + volumeSuffix;
    copyUntil.Volume = c.MenuVolume;
    const int lastVerse = FirstVerseOfChapter(click.ChapterIndex) + VersesPerChapter(click.ChapterIndex) - 1;
    // The palette offers the verses after the context verse up to the chapter's end. In a chapter
    // from index 100 to 119, a context verse of 117 gives 118 and 119; on the last verse the
    // palette is empty and the entry disabled.
    for (int v = c.ContextVerse + 1; v <= lastVerse; ++v)
        copyUntil.PaletteVerses.push_back(v);
    copyUntil.Enabled = !copyUntil.PaletteVerses.empty();
    items.push_back(copyUntil);
    TMenuEntry copyChapter =
        Command("mnuCopyChapter",
                GetMessageText("rc_main_mnu_copy") + QLatin1Char(' ') +
                    GlobalUtils::ChapterIndexToDisplayText(click.ChapterIndex) + QStringLiteral(" (") +
                    GetMessageText("rc_main_mnu_chapter") + QLatin1Char(')') + volumeSuffix,
                cmdCopyChapter);
    copyChapter.Volume = c.MenuVolume;
    items.push_back(copyChapter);
    items.push_back(
        Command("mnuCopyVerses", GetMessageText("rc_main_mnu_copy_special"), cmdCopyVerses, CopyVersesImage));

    // 14. Select all.
    items.push_back(Separator());
    TMenuEntry selectAll = Command("mnuSelectAll", GetMessageText("rc_mnu_search_select_all"), cmdSelectAll);
    selectAll.Shortcut = QStringLiteral("Ctrl+A");
    items.push_back(selectAll);

    // 15-17. Verse lists and editors.
    items.push_back(Separator());
    // A selection takes precedence over the context verse. The same range feeds the caption and
    // both entries, so what is shown is what is added or pasted.
    const TBCVR ownRange = c.SelectedRange.First != 0 ? c.SelectedRange : VerseIndexToBCVR(c.ContextVerse);
    const QString ownText = RangeText(ownRange);
    items.push_back(AddToListEntry(click, Message("rc_mnu_copy_to_list", ownText), TEntryRole::AddToView,
                                   QStringLiteral("mnuAddToList"), ownRange));
    TMenuEntry paste = Submenu(QStringLiteral("mnuPasteToEditor"), Message("rc_mnu_paste_to_editor", ownText),
                               TEntryRole::PasteToEditor);
    paste.Range = ownRange;
    items.push_back(paste);
    // The clicked reference gets a second pair of entries with its own names and range; an empty
    // range would have nothing to show.
    if (c.ClickedRange.First != 0) {
        const QString clickedText = RangeText(c.ClickedRange);
        items.push_back(AddToListEntry(click, Message("rc_mnu_copy_to_list", clickedText),
                                       TEntryRole::AddRangeToView, QStringLiteral("mnuAddRefToList"),
                                       c.ClickedRange));
        TMenuEntry pasteRef =
            Submenu(QStringLiteral("mnuPasteRefToEditor"), Message("rc_mnu_paste_to_editor", clickedText),
                    TEntryRole::PasteToEditor);
        pasteRef.Range = c.ClickedRange;
        items.push_back(pasteRef);
    }

    // 18. Another view shows the reference.
    if (click.BibleViews.size() > 1) {
        // Only the first verse of a clicked reference is used, as the other view is sent to one
        // verse.
        const int verse = c.ClickedRange.First != 0 ? BCVToVerseIndex(c.ClickedRange.First) : c.ContextVerse;
        TMenuEntry show =
            Submenu(QStringLiteral("mnuShowInView"),
                    Message("rc_main_mnu_view_in_bibleview", VerseText(verse)), TEntryRole::None);
        for (int i = 0; i < int(click.BibleViews.size()); ++i) {
            if (i == click.ThisView)
                continue;
            TMenuEntry item = Command("", click.BibleViews[size_t(i)], 0);
            // This view is skipped but the numbers are not closed up: with ThisView 1 of three
            // views the names end in 0 and 2, matching ViewIndex.
            item.Name = QStringLiteral("mnuShowInView") + QString::number(i);
            item.Role = TEntryRole::ShowInView;
            item.ViewIndex = i;
            item.Verse = verse;
            show.Children.push_back(std::move(item));
        }
        items.push_back(show);
    }

    // 19-20. The view itself.
    items.push_back(Separator());
    // This entry and the next have neither name nor caption, so FindEntry cannot find them; they
    // are recognised by their kind.
    TMenuEntry options;
    options.Kind = TEntryKind::Options;
    options.Role = TEntryRole::None;
    options.Tag = cmdOptions;
    items.push_back(options);
    TMenuEntry icons;
    icons.Kind = TEntryKind::ViewerIcons;
    icons.Role = TEntryRole::None;
    icons.Enabled = click.ViewerIconsShown;
    items.push_back(icons);
    items.push_back(Separator());
    items.push_back(Separator());
    TMenuEntry close =
        Command("mnuCloseView", GetMessageText("rc_main_mnu_closeview"), cmdCloseView, CloseImage);
    close.Role = TEntryRole::Close;
    items.push_back(close);
    return model;
}

// Searches depth first, an entry before its children, and returns the first match. An empty name
// matches nothing, so unnamed entries such as separators are never returned. The pointer leads
// into the given vector and is valid only while that vector is unchanged.
const TMenuEntry* FindEntry(const std::vector<TMenuEntry>& entries, const QString& name) {
    for (const TMenuEntry& entry : entries) {
        if (!name.isEmpty() && entry.Name == name)
            return &entry;
        if (const TMenuEntry* child = FindEntry(entry.Children, name))
            return child;
    }
    return nullptr;
}

// Yields at most one hit for each module, in the order of the modules given.
std::vector<TLookupHit> LookupTopics(const QString& term, bool approximate,
                                     const std::vector<TModule*>& modules) {
    std::vector<TLookupHit> hits;
    for (TModule* module : modules) {
        // Modules of other kinds are passed over, and so is a null pointer, for which the cast
        // gives null as well.
        if (!dynamic_cast<TDictionary*>(module))
            continue;
        // A fresh copy for each module, so that nothing SearchWordIndex may do to it carries over
        // to the next one.
        bool partial = approximate;
        const int topic = module->SearchWordIndex(term, partial);
        // Topics count from 1; zero or less means the module has no match.
        if (topic <= 0)
            continue;
        // Menus read a single ampersand as the mark of a shortcut letter, so it is doubled in the
        // module's caption to appear as written.
        QString caption = module->GetCaption().replace(u'&', QStringLiteral("&&")) + QStringLiteral(" (") +
                          module->GetTopicCaption(topic) + QLatin1Char(')');
        // A caption of 100 characters stays whole; one of 101 or more keeps its first 99 and gains
        // three dots.
        if (caption.size() > 100)
            caption = caption.left(99) + QStringLiteral("...");
        hits.push_back({module, topic, caption});
    }
    return hits;
}

} // namespace BibleViewMenu
