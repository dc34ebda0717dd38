#include "studytools/clipboard/ClipboardRefs.h"

#include "foundation/refs/VerseRefDetection.h"
#include "foundation/text/TextUtils.h"
#include "foundation/text/pcre5.h"
#include "foundation/versification/BookNames.h"
#include "foundation/versification/ovConst.h"
#include "studytools/clipboard/ovDetectVerseRefs.h"

#include <algorithm>
#include <climits>

namespace ClipboardRefs {

namespace {

const IRegexPtr& NumericRuns() {
    static const IRegexPtr regex =
        RegexCreateWithOptions(ovDetectVerseRefs::NumericRunPattern(), RegexOptions::UTF8);
    return regex;
}

const IRegexPtr& TrailingSeparators() {
    static const IRegexPtr regex = RegexCreateWithOptions("[\\pZ\\,\\-\\;\\:\\.\\/]+$", RegexOptions::UTF8);
    return regex;
}

// The reference expression without context, plain and with Greek numerals.
const IRegexPtr& RefRegex(bool greek) {
    static const IRegexPtr plain = RegexCreateWithOptions(
        WideToUTF8(ovDetectVerseRefs::BuildVerseRefPattern(0, false)), RegexOptions::UTF8);
    static const IRegexPtr withGreek = RegexCreateWithOptions(
        WideToUTF8(ovDetectVerseRefs::BuildVerseRefPattern(0, true)), RegexOptions::UTF8);
    return greek ? withGreek : plain;
}

// UTF-16 units a match may reach before its numeric run: the numeral
// prefix (3), two separators, a word of 20 letters (each up to a surrogate
// pair), a full stop and 5 blanks (51), with room to spare.
constexpr int MatchReach = 80;

bool IsWalkBackChar(QChar c) {
    return c == u' ' || c == u'.' || (c >= u'1' && c <= u'9') || c == u'I';
}

TClipRef MakeEntry(const QString& text, const TBCVRs& ranges) {
    TClipRef entry;
    entry.Text = text;
    entry.Book = BCVBook(ranges.front().First);
    for (TBCVR range : ranges) {
        if (BCVVerse(range.First) == 0)
            ExpandChapterBCVR(range);
        ClampBCVRVerses(range);
        if (range.Last == 0)
            range.Last = range.First;
        TClipRange item;
        item.Chapter = BCVChapter(range.First);
        item.VerseFrom = BCVVerse(range.First);
        item.VerseTo = BCVVerse(range.Last);
        item.FirstIndex = BCVToVerseIndex(range.First);
        item.LastIndex = BCVToVerseIndex(range.Last);
        if (item.FirstIndex < 1 || item.LastIndex < item.FirstIndex)
            continue;
        entry.Ranges.push_back(item);
    }
    return entry;
}

// Keeps the ranges of the entry up to the verses left (the range reaching
// past them shortened); the verses kept.
int KeepVerses(TClipRef& entry, int left) {
    int kept = 0;
    for (size_t i = 0; i < entry.Ranges.size(); ++i) {
        TClipRange& range = entry.Ranges[i];
        const int verses = range.LastIndex - range.FirstIndex + 1;
        if (kept + verses > left) {
            if (kept < left) {
                range.LastIndex = range.FirstIndex + (left - kept) - 1;
                range.VerseTo = BCVVerse(VerseIndexToBCV(range.LastIndex));
                ++i;
            }
            entry.Ranges.resize(i);
            return left;
        }
        kept += verses;
    }
    return kept;
}

} // namespace

TClipRefs FindClipboardRefs(const QString& text, bool* cut, int maxRefs, int maxVerses) {
    TClipRefs refs;
    if (cut)
        *cut = false;
    int verses = 0;
    const std::string utf8 = WideToUTF8(text);
    const auto matches = NumericRuns()->Matches(utf8);
    const TUTF8ToWideStringPos positions(utf8);
    int start = 1; // one-based
    for (int i = 0; i < matches->Count(); ++i) {
        const auto group = matches->Item(i)->Groups()->Item(1);
        const int end = positions.CharPos(group->Index() + group->Length());
        int back = 0;
        while (start - 2 - back >= 0 && IsWalkBackChar(text[start - 2 - back]))
            ++back;
        // A match ends with the run and begins at most a numeral, blanks and
        // a word of 20 letters before it: the candidate is cut to that reach
        // and one character more for the look-behind, so that runs naming no
        // book (which leave the candidate growing) keep the search linear.
        const int runStart = positions.CharPos(group->Index());
        int from = start - 1 - back; // 0-based
        int searchFrom = 0;
        if (runStart - MatchReach - 1 > from) {
            from = runStart - MatchReach - 1;
            if (text[from].isLowSurrogate())
                --from;
            searchFrom = text[from].isHighSurrogate() ? 2 : 1;
        }
        const QString candidate = ovDetectVerseRefs::NormaliseRefPunctuation(text.mid(from, end - from));
        const std::string subject = WideToUTF8(candidate);
        const IMatchPtr match =
            RefRegex(Utils::ContainsGreekLetters(candidate))
                ->Match(subject, int(WideToUTF8(QStringView(candidate).left(searchFrom)).size()));
        if (!match->Success())
            continue;
        const QString found = UTF8ToWide(match->Value()).trimmed();
        TBCVRs ranges;
        std::vector<int> firsts, lasts;
        Utils::ParseVerseRefs(found, ranges, firsts, lasts);
        if (ranges.empty())
            continue;
        TClipRef entry = MakeEntry(UTF8ToWide(TrailingSeparators()->Replace(WideToUTF8(found), "")), ranges);
        start = end + 1;
        if (entry.Ranges.empty())
            continue;
        if (int(refs.size()) >= maxRefs || verses >= maxVerses) {
            if (cut)
                *cut = true;
            break;
        }
        const int all = KeepVerses(entry, INT_MAX);
        const int kept = KeepVerses(entry, maxVerses - verses);
        if (cut && kept < all)
            *cut = true;
        verses += kept;
        refs.push_back(std::move(entry));
    }
    return refs;
}

QString EntryDisplayText(const TClipRef& ref) {
    const auto bookName = [](int book) {
        return book >= 1 && book <= BibleBookCount ? BookInfos(book).DefaultName : QString();
    };
    if (ref.Ranges.empty())
        return bookName(ref.Book) + u' ';
    QString text;
    int book = -1, chapter = -1;
    for (size_t i = 0; i < ref.Ranges.size(); ++i) {
        const TClipRange& range = ref.Ranges[i];
        if (i > 0)
            text += QStringLiteral("; ");
        // The wheel may move a range into the next or the previous book.
        const TBCV first = VerseIndexToBCV(range.FirstIndex), last = VerseIndexToBCV(range.LastIndex);
        const int rangeBook = first != 0 ? BCVBook(first) : ref.Book;
        if (rangeBook != book) {
            book = rangeBook;
            text += bookName(book) + u' ';
            chapter = -1;
        }
        if (range.Chapter != chapter) {
            text += QString::number(range.Chapter);
            if (range.VerseFrom > 0)
                text += ChapterVerseSeparator();
            chapter = range.Chapter;
        }
        text += QString::number(range.VerseFrom);
        // A range into a later chapter names that chapter too ("3:16-4:3").
        if (last != 0 && range.LastIndex > range.FirstIndex && BCVChapter(last) != range.Chapter)
            text += u'-' + QString::number(BCVChapter(last)) + ChapterVerseSeparator() +
                    QString::number(range.VerseTo);
        else if (range.VerseTo != range.VerseFrom)
            text += u'-' + QString::number(range.VerseTo);
    }
    return text;
}

std::vector<uint32_t> VerseListItems(const TClipRef& ref) {
    std::vector<uint32_t> items;
    for (const TClipRange& range : ref.Ranges) {
        if (range.FirstIndex == range.LastIndex)
            items.push_back(uint32_t(range.FirstIndex));
        else
            items.push_back(uint32_t(range.FirstIndex) |
                            (uint32_t(range.LastIndex - range.FirstIndex) << 16));
    }
    return items;
}

TClipboardText PrepareClipboardText(const QString& raw, int maxSizeK) {
    TClipboardText result;
    int from = 0, to = raw.size();
    auto blank = [](QChar c) { return c.unicode() <= 32; };
    while (from < to && blank(raw[from]))
        ++from;
    while (to > from && blank(raw[to - 1]))
        --to;
    result.Text = raw.mid(from, to - from);
    const qsizetype limit = qsizetype(std::max(0, maxSizeK)) * 1024;
    if (result.Text.size() > limit) {
        result.Text.truncate(limit);
        result.Truncated = true;
    }
    result.Text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    return result;
}

bool TRepeatFilter::Accept(const QString& text, uint32_t now) {
    const bool repeat = now >= FLastTime && now - FLastTime <= 150 && text == FLastText;
    if (!repeat)
        FLastText = text;
    FLastTime = now;
    return !repeat;
}

QPoint PlaceViewer(int placement, const QRect& workArea, const QSize& size, const QPoint& pointer,
                   const QPoint& current) {
    const int right = workArea.x() + workArea.width(), bottom = workArea.y() + workArea.height();
    // Pulled back inside the right and bottom edges, then the left and top
    // ones: a pointer over a panel, or a place left on a screen that is no
    // longer there, puts the window on the screen, its top left corner
    // first when it is larger than the work area.
    const auto inside = [&](int x, int y) {
        return QPoint(std::max(std::min(x, right - size.width()), workArea.x()),
                      std::max(std::min(y, bottom - size.height()), workArea.y()));
    };
    switch (placement) {
    case 0:
        return inside(right - size.width(), bottom - size.height());
    case 1:
        return inside(workArea.x(), bottom - size.height());
    case 2:
        return inside(right - size.width(), workArea.y());
    case 3:
        return workArea.topLeft();
    case 4:
        return inside(pointer.x(), pointer.y() + 5);
    case 5:
        return inside(current.x(), current.y());
    default:
        return current;
    }
}

int AutoCloseSeconds(bool autoClose, int seconds, bool cancelOnMouse) {
    const int s = autoClose ? seconds : 0;
    return cancelOnMouse ? -s : s;
}

bool PointerLeft(const QPoint& pointer, const QPoint& remembered, const QRect& window) {
    if (std::abs(pointer.x() - remembered.x()) <= 20 && std::abs(pointer.y() - remembered.y()) <= 20)
        return false;
    return !window.adjusted(-10, -10, 10, 10).contains(pointer);
}

int ZoomInPpi(int ppi) {
    const int value = ppi == 0 ? 96 : ppi;
    return value > 999 ? value : value + 4;
}

int ZoomOutPpi(int ppi) {
    const int value = ppi == 0 ? 96 : ppi;
    return value < 11 ? value : value - 4;
}

uint32_t HoverColor(uint32_t background, bool dark) {
    uint32_t result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int channel = int((background >> shift) & 0xFF) + (dark ? 60 : -60);
        result |= uint32_t(std::clamp(channel, 0, 255)) << shift;
    }
    return result;
}

} // namespace ClipboardRefs
