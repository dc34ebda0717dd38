/*
 * Holds lines in one vector, each beside a bare object pointer, and turns them into text,
 * delimited text or file bytes and back. Loaded bytes go through DecodeTextFile to SetText, which
 * splits them and hands each line to Add; AddObject picks the place and InsertItem stores it.
 * CompareStrings decides equality and order for searching and for Sort, so a subclass that
 * overrides it changes both. Edits call Changing before touching FItems and Changed or LineChanged
 * after, and both handlers stay silent while FUpdateCount is above zero. Find needs the lines in
 * CompareStrings order.
 */
#include "foundation/text/TTntStringList.h"

#include "foundation/base/FileIO.h"
#include "foundation/text/TextUtils.h"
#include "foundation/base/ovExceptions.h"

#include <algorithm>
#include <utility>

// FOwnsObjects, the update count and both handlers keep their defaults, so the copy starts as a
// list that does not free the pointers it shares and notifies nobody.
TTntStringList::TTntStringList(const TTntStringList& other) : TObject(other) {
    // Objects are shared, never owned twice.
    FItems = other.FItems;
    FNameValueSeparator = other.FNameValueSeparator;
    FDelimiter = other.FDelimiter;
    FQuoteChar = other.FQuoteChar;
    FStrictDelimiter = other.FStrictDelimiter;
    FSorted = other.FSorted;
    FCaseSensitive = other.FCaseSensitive;
    FDuplicates = other.FDuplicates;
}

TTntStringList& TTntStringList::operator=(const TTntStringList& other) {
    if (this != &other)
        Assign(other);
    return *this;
}

TTntStringList::~TTntStringList() {
    OnChange = nullptr;
    OnChanging = nullptr;
    // Freed directly rather than through Clear, whose virtual Changing and Changed calls would no
    // longer reach a subclass during destruction.
    if (FOwnsObjects)
        for (auto& item : FItems)
            FreeObject(item.object);
}

void TTntStringList::CheckIndex(int index) const {
    // Count() itself is out of range here; InsertObject, which may insert at the end, makes its
    // own check.
    if (index < 0 || index >= Count())
        throw ERangeError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

void TTntStringList::FreeObject(TObject* object) {
    delete object; // only reached for lists that own their objects
}

void TTntStringList::Changed() {
    if (FUpdateCount == 0 && OnChange)
        OnChange(*this);
}

void TTntStringList::Changing() {
    if (FUpdateCount == 0 && OnChanging)
        OnChanging(*this);
}

void TTntStringList::BeginUpdate() {
    // Changing has to run before the count goes up, since it is silent once the count is above
    // zero. Of nested calls only the outermost pair announces anything.
    if (FUpdateCount == 0)
        Changing();
    ++FUpdateCount;
}

void TTntStringList::EndUpdate() {
    // A call without a matching BeginUpdate finds the count at zero and does nothing. The
    // decrement comes before Changed, which would otherwise stay silent.
    if (FUpdateCount > 0 && --FUpdateCount == 0)
        Changed();
}

const QString& TTntStringList::Strings(int index) const {
    CheckIndex(index);
    return FItems[size_t(index)].text;
}

void TTntStringList::SetStrings(int index, const QString& value) {
    CheckIndex(index);
    if (FSorted) {
        // The duplicates rule is applied before the list is touched: an
        // ignored or refused text leaves the line and its object as they
        // were. The line itself is no duplicate of its new text.
        int at = 0;
        if (FDuplicates != TDuplicates::dupAccept && Find(value, at)) {
            // When duplicates are not accepted, Find may land on any one of several equal lines.
            // Equal lines lie side by side in a sorted list, so if it landed on this very line, a
            // look one place to each side tells whether another equal line exists.
            const auto equal = [&](int i) {
                return i >= 0 && i < Count() && i != index && CompareStrings(FItems[size_t(i)].text, value) == 0;
            };
            if (at != index || equal(at - 1) || equal(at + 1)) {
                if (FDuplicates == TDuplicates::dupIgnore)
                    return;
                throw Exception("String list does not allow duplicates");
            }
        }
        // A sorted list keeps its order: the line moves to where its new
        // text sorts, with its object.
        Changing();
        const Item item{value, FItems[size_t(index)].object};
        // The old line goes before the search, so Find sees a list that is in order and gives an
        // index into the shortened vector.
        FItems.erase(FItems.begin() + index);
        Find(value, at);
        FItems.insert(FItems.begin() + at, item);
        Changed();
        return;
    }
    Changing();
    // The old text is kept for LineChanged, so that an override can undo what it held for that one
    // line.
    QString previous = std::exchange(FItems[size_t(index)].text, value);
    LineChanged(index, &previous);
}

TObject* TTntStringList::Objects(int index) const {
    CheckIndex(index);
    return FItems[size_t(index)].object;
}

void TTntStringList::SetObjects(int index, TObject* object) {
    CheckIndex(index);
    Changing();
    auto& slot = FItems[size_t(index)].object;
    // Setting the object that is already there must not free it, or the slot would keep a dangling
    // pointer.
    if (FOwnsObjects && slot != object)
        FreeObject(slot);
    slot = object;
    Changed();
}

int TTntStringList::Add(const QString& s) {
    return AddObject(s, nullptr);
}

int TTntStringList::AddObject(const QString& s, TObject* object) {
    // Unsorted lists append and skip Find, so Duplicates has no effect on them. In a sorted list
    // Find overwrites index with the insertion place even when it returns false.
    int index = Count();
    if (FSorted && Find(s, index)) {
        switch (FDuplicates) {
        case TDuplicates::dupIgnore:
            // An owning list takes the object over even when it drops the text, so it is freed
            // here and the caller must not free it. The exception is a pointer the equal line
            // already holds, which has to live on.
            if (FOwnsObjects && object != FItems[size_t(index)].object)
                FreeObject(object);
            return index;
        case TDuplicates::dupError:
            if (FOwnsObjects)
                FreeObject(object);
            throw Exception("String list does not allow duplicates");
        case TDuplicates::dupAccept:
            break;
        }
    }
    InsertItem(index, s, object);
    return index;
}

void TTntStringList::AddStrings(const TTntStringList& other) {
    // The update bracket turns many additions into one notification. This list's own sorting and
    // duplicate rules apply to the incoming lines, and the object pointers are shared with the
    // other list, not cloned.
    BeginUpdate();
    for (const auto& item : other.FItems)
        AddObject(item.text, item.object);
    EndUpdate();
}

void TTntStringList::Insert(int index, const QString& s) {
    InsertObject(index, s, nullptr);
}

void TTntStringList::InsertObject(int index, const QString& s, TObject* object) {
    // A place chosen by the caller could break the order Find relies on; sorted lists take new
    // lines through Add.
    if (FSorted)
        throw Exception("Operation not allowed on sorted list");
    if (index < 0 || index > Count())
        throw ERangeError(QStringLiteral("List index out of bounds (%1)").arg(index));
    InsertItem(index, s, object);
}

void TTntStringList::InsertItem(int index, const QString& s, TObject* object) {
    Changing();
    FItems.insert(FItems.begin() + index, Item{s, object});
    // The vector has already grown, so the last index means nothing moved, as LineChanged
    // requires: inserting at 3 into three lines makes Count() 4 and takes this branch, inserting
    // at 2 does not.
    if (index == Count() - 1)
        LineChanged(index, nullptr);
    else
        Changed();
}

void TTntStringList::LineChanged(int /*index*/, const QString* /*previousText*/) {
    Changed();
}

void TTntStringList::LookupChanged() {}

void TTntStringList::Delete(int index) {
    CheckIndex(index);
    Changing();
    // The pointer is saved before the erase and freed after it, so the list no longer holds the
    // object while its destructor runs.
    TObject* object = FItems[size_t(index)].object;
    FItems.erase(FItems.begin() + index);
    if (FOwnsObjects)
        FreeObject(object);
    Changed();
}

TObject* TTntStringList::Extract(int index) {
    CheckIndex(index);
    Changing();
    TObject* object = FItems[size_t(index)].object;
    FItems.erase(FItems.begin() + index);
    Changed();
    return object;
}

void TTntStringList::Clear() {
    if (FItems.empty())
        return;
    Changing();
    std::vector<Item> old;
    // Swapping the lines out first leaves the list already empty while the objects' destructors
    // run.
    old.swap(FItems);
    if (FOwnsObjects)
        for (auto& item : old)
            FreeObject(item.object);
    Changed();
}

void TTntStringList::Exchange(int index1, int index2) {
    CheckIndex(index1);
    CheckIndex(index2);
    Changing();
    std::swap(FItems[size_t(index1)], FItems[size_t(index2)]);
    Changed();
}

void TTntStringList::Move(int curIndex, int newIndex) {
    if (curIndex == newIndex)
        return;
    CheckIndex(curIndex);
    CheckIndex(newIndex);
    Changing();
    Item item = FItems[size_t(curIndex)];
    FItems.erase(FItems.begin() + curIndex);
    // newIndex counts in the list without the moved line, which makes it the line's final index:
    // moving 0 to 2 in a, b, c gives b, c, a.
    FItems.insert(FItems.begin() + newIndex, item);
    Changed();
}

void TTntStringList::Assign(const TTntStringList& other) {
    if (this == &other)
        return;
    BeginUpdate();
    Clear();
    // Only the separators, the quote character and the strict flag come over with the lines.
    // Sorting, case and duplicate settings stay this list's own, so a sorted list has to sort the
    // copied lines again.
    FNameValueSeparator = other.FNameValueSeparator;
    FDelimiter = other.FDelimiter;
    FQuoteChar = other.FQuoteChar;
    FStrictDelimiter = other.FStrictDelimiter;
    FItems = other.FItems;
    if (FSorted)
        Sort();
    EndUpdate();
}

int TTntStringList::CompareStrings(const QString& a, const QString& b) const {
    if (FCaseSensitive)
        return QString::localeAwareCompare(a, b);
    return QString::localeAwareCompare(a.toLower(), b.toLower());
}

bool TTntStringList::Find(const QString& s, int& index) const {
    // Lines before lo sort before s, and lines after hi sort at or after it, so the loop ends with
    // lo where s is or belongs. In a, c, c, e with duplicates accepted, c is found at 1, and b is
    // not found but also gets 1.
    int lo = 0, hi = Count() - 1;
    bool found = false;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int c = CompareStrings(FItems[size_t(mid)].text, s);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0) {
                found = true;
                // With duplicates refused or ignored any match will do: hi is already mid - 1, so
                // this ends the loop. Otherwise the search goes on to the left until it reaches
                // the first equal line.
                if (FDuplicates != TDuplicates::dupAccept)
                    lo = mid;
            }
        }
    }
    index = lo;
    return found;
}

int TTntStringList::IndexOf(const QString& s) const {
    if (FSorted) {
        int index;
        return Find(s, index) ? index : -1;
    }
    for (int i = 0; i < Count(); ++i)
        if (CompareStrings(FItems[size_t(i)].text, s) == 0)
            return i;
    return -1;
}

int TTntStringList::IndexOfName(const QString& name) const {
    for (int i = 0; i < Count(); ++i) {
        const QString& line = FItems[size_t(i)].text;
        // The first separator splits the line: "a=b=c" has the name "a" and the value "b=c". A
        // line without one has no name and is passed over, even when an empty name is looked up.
        const qsizetype at = line.indexOf(FNameValueSeparator);
        if (at >= 0 && CompareStrings(line.left(at), name) == 0)
            return i;
    }
    return -1;
}

int TTntStringList::IndexOfObject(const TObject* object) const {
    for (int i = 0; i < Count(); ++i)
        if (FItems[size_t(i)].object == object)
            return i;
    return -1;
}

QString TTntStringList::Names(int index) const {
    const QString& line = Strings(index);
    const qsizetype at = line.indexOf(FNameValueSeparator);
    return at >= 0 ? line.left(at) : QString();
}

QString TTntStringList::ValueFromIndex(int index) const {
    const QString& line = Strings(index);
    const qsizetype at = line.indexOf(FNameValueSeparator);
    return at >= 0 ? line.mid(at + 1) : QString();
}

QString TTntStringList::Values(const QString& name) const {
    const int i = IndexOfName(name);
    // The result is empty both for a missing name and for a line that ends at its separator;
    // IndexOfName tells the two apart.
    return i >= 0 ? ValueFromIndex(i) : QString();
}

void TTntStringList::SetValues(const QString& name, const QString& value) {
    const int i = IndexOfName(name);
    if (value.isEmpty()) {
        if (i >= 0)
            Delete(i);
        return;
    }
    const QString line = name + FNameValueSeparator + value;
    // In a sorted list either call may place the line elsewhere, and the Duplicates rule applies
    // to the whole line, not to its name.
    if (i >= 0)
        SetStrings(i, line);
    else
        Add(line);
}

QString TTntStringList::Text() const {
    // Two more units per line for its CR LF, so the appends below need no reallocation.
    qsizetype size = 0;
    for (const auto& item : FItems)
        size += item.text.size() + 2;
    QString out;
    out.reserve(size);
    for (const auto& item : FItems) {
        out += item.text;
        out += u"\r\n";
    }
    return out;
}

void TTntStringList::SetText(QStringView text) {
    // The text must not be a view of one of this list's own lines, because Clear drops them before
    // it is read.
    BeginUpdate();
    Clear();
    qsizetype start = 0;
    const qsizetype n = text.size();
    // The loop needs at least one character left, so a final line end adds no empty line: "a\r\n"
    // gives one line, while "a\n\nb" gives three, the middle one empty.
    while (start < n) {
        qsizetype i = start;
        while (i < n && text[i] != u'\r' && text[i] != u'\n' && text[i] != QChar(0x2028))
            ++i;
        Add(text.mid(start, i - start).toString());
        // Stepping onto the LF makes the pair count as one line end. Without this each CR LF would
        // add an empty line.
        if (i < n && text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    EndUpdate();
}

QString TTntStringList::DelimitedText() const {
    QString out;
    for (int i = 0; i < Count(); ++i) {
        const QString& s = FItems[size_t(i)].text;
        if (i > 0)
            out += FDelimiter;
        // Blanks are U+0000 to U+0020 and matter only when the delimiter is not strict. A lone
        // empty item is written as two quotes, since an empty result would read back as no items;
        // two empty items become a single delimiter, which reads back as two.
        const bool needsQuotes =
            std::any_of(s.begin(), s.end(), [this](QChar c) {
                return c == FDelimiter || c == FQuoteChar || (!FStrictDelimiter && c.unicode() <= u' ');
            }) ||
            (s.isEmpty() && Count() == 1);
        if (!needsQuotes) {
            out += s;
            continue;
        }
        out += FQuoteChar;
        for (QChar c : s) {
            if (c == FQuoteChar)
                out += FQuoteChar;
            out += c;
        }
        out += FQuoteChar;
    }
    return out;
}

void TTntStringList::SetDelimitedText(QStringView text) {
    BeginUpdate();
    Clear();
    const qsizetype n = text.size();
    // Unless the delimiter is strict, blanks part items too: a b,c gives three items, but only "a
    // b" and "c" in strict mode.
    auto isBlank = [this](QChar c) { return !FStrictDelimiter && c.unicode() <= u' '; };
    qsizetype i = 0;
    while (i < n && isBlank(text[i]))
        ++i;
    while (i < n) {
        QString item;
        if (text[i] == FQuoteChar) {
            ++i;
            while (i < n) {
                // Two quote characters in a row stand for one in the item, and a single one closes
                // it. Delimiters and blanks in between are kept, and without a closing quote the
                // item runs to the end of the text.
                if (text[i] == FQuoteChar) {
                    if (i + 1 < n && text[i + 1] == FQuoteChar) {
                        item += FQuoteChar;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
        } else {
            const qsizetype start = i;
            while (i < n && text[i] != FDelimiter && !isBlank(text[i]))
                ++i;
            item = text.mid(start, i - start).toString();
        }
        Add(item);
        // Blanks before the delimiter are dropped along with it, so "a , b" gives two items and
        // not an empty one in between.
        while (i < n && isBlank(text[i]))
            ++i;
        if (i < n && text[i] == FDelimiter) {
            ++i;
            // A trailing delimiter stands for one more empty item.
            if (i == n)
                Add(QString());
            while (i < n && isBlank(text[i]))
                ++i;
        }
    }
    EndUpdate();
}

QString TTntStringList::CommaText() const {
    // A fresh list brings the comma, the double quote and non-strict mode whatever this list uses.
    // It does not own objects, so the shared pointers outlive it.
    TTntStringList copy;
    copy.FItems = FItems;
    return copy.DelimitedText();
}

void TTntStringList::SetCommaText(QStringView text) {
    // Only these two characters are borrowed for the call. The strict flag stays as set, so a
    // strict list reads "a b" as one item here too.
    const QChar delimiter = FDelimiter, quote = FQuoteChar;
    FDelimiter = u',';
    FQuoteChar = u'"';
    SetDelimitedText(text);
    FDelimiter = delimiter;
    FQuoteChar = quote;
}

void TTntStringList::SetSorted(bool on) {
    if (FSorted == on)
        return;
    if (on)
        Sort();
    FSorted = on;
}

void TTntStringList::SetCaseSensitive(bool on) {
    if (FCaseSensitive == on)
        return;
    // The flag has to change before Sort, because CompareStrings reads it; lines left in the old
    // rule's order would mislead Find.
    FCaseSensitive = on;
    LookupChanged();
    if (FSorted)
        Sort();
}

void TTntStringList::SetNameValueSeparator(QChar c) {
    if (FNameValueSeparator == c)
        return;
    FNameValueSeparator = c;
    LookupChanged();
}

void TTntStringList::Sort() {
    CustomSort([](const TTntStringList& list, int a, int b) {
        return list.CompareStrings(list.FItems[size_t(a)].text, list.FItems[size_t(b)].text);
    });
}

void TTntStringList::CustomSort(const std::function<int(const TTntStringList&, int, int)>& compare) {
    if (Count() < 2)
        return;
    Changing();
    // Changing and Changed stand outside the raised count, so the sort announces itself once and
    // anything the comparison sets off in between stays silent.
    ++FUpdateCount;
    QuickSort(0, Count() - 1, compare);
    --FUpdateCount;
    Changed();
}

// Sorting by indexes, because the comparison of a custom sort reads items
// through the list.
void TTntStringList::QuickSort(int lo, int hi, const std::function<int(const TTntStringList&, int, int)>& compare) {
    while (lo < hi) {
        int i = lo, j = hi;
        const int mid = lo + (hi - lo) / 2;
        // The middle line waits at hi as the pivot, where its index stays valid while the others
        // are compared with it. Lines below store sort before it. For c, a, b the pivot a goes
        // last, nothing is less, and the final swap gives a, b, c. Equal lines may change their
        // relative order.
        std::swap(FItems[size_t(mid)], FItems[size_t(hi)]);
        const int pivot = hi;
        int store = lo;
        for (i = lo; i < hi; ++i)
            if (compare(*this, i, pivot) < 0)
                std::swap(FItems[size_t(i)], FItems[size_t(store++)]);
        std::swap(FItems[size_t(store)], FItems[size_t(hi)]);
        j = store;
        // Recursing into the shorter part and looping over the longer keeps the depth near log2 of
        // the line count, even when the pivots split badly.
        if (j - lo < hi - j) {
            QuickSort(lo, j - 1, compare);
            lo = j + 1;
        } else {
            QuickSort(j + 1, hi, compare);
            hi = j - 1;
        }
    }
}

namespace {

// Whether the UTF-16 text holds no surrogate without its other half.
bool PairedSurrogates(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Steps over both halves of a pair; otherwise its low half would be met next and taken for
        // a lone one.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            return false;
    }
    return true;
}

} // namespace

TDecodedTextFile DecodeTextFile(const std::string& bytes, int codePageWithoutBom) {
    auto starts = [&bytes](std::string_view bom) { return bytes.compare(0, bom.size(), bom) == 0; };
    TDecodedTextFile out;
    if (starts("\xFF\xFE") || starts("\xFE\xFF")) {
        const bool bigEndian = bytes[0] == '\xFE';
        // An odd last byte is left out of the text and shows up only in valid. After FF FE the
        // bytes 41 00 give U+0041, and after FE FF the bytes 00 41 do.
        const size_t units = (bytes.size() - 2) / 2;
        out.text.resize(qsizetype(units));
        for (size_t i = 0; i < units; ++i) {
            const auto first = static_cast<unsigned char>(bytes[2 + 2 * i]);
            const auto second = static_cast<unsigned char>(bytes[3 + 2 * i]);
            out.text[qsizetype(i)] = QChar(char16_t(bigEndian ? first << 8 | second : second << 8 | first));
        }
        out.valid = bytes.size() % 2 == 0 && PairedSurrogates(out.text);
        return out;
    }
    if (starts("\xEF\xBB\xBF")) {
        const std::string_view text = std::string_view(bytes).substr(3);
        out.text = UTF8ToWide(text);
        out.valid = GlobalUtils::IsValidUTF8(text);
        return out;
    }
    // The system's 8-bit code page stands for a text written on this
    // system, whose own text files are UTF-8.
    const bool utf8 = GlobalUtils::IsValidUTF8(bytes);
    // Only CP_ACP is open to detection; another code page named by the caller is used even when
    // the bytes would pass as UTF-8.
    const int codePage =
        codePageWithoutBom == CP_ACP ? (utf8 ? CP_UTF8 : SystemCodePage()) : codePageWithoutBom;
    if (codePage == CP_UTF8) {
        out.text = UTF8ToWide(bytes);
        out.valid = utf8;
        return out;
    }
    out.text = GlobalUtils::CodePageToWide(bytes, codePage);
    // No code page defines a byte as U+FFFD: it stands for a byte the code
    // page does not define; an unknown code page gives nothing at all.
    out.valid = !out.text.contains(QChar(0xFFFD)) && (bytes.empty() || !out.text.isEmpty());
    return out;
}

QString DecodeTextFileBytes(const std::string& bytes, int codePageWithoutBom) {
    return DecodeTextFile(bytes, codePageWithoutBom).text;
}

void TTntStringList::LoadFromFile(const QString& fileName) {
    LoadFromBytes(ReadFileBytes(fileName));
}

void TTntStringList::LoadFromBytes(const std::string& bytes) {
    // The valid flag is dropped on this path; a caller that has to know about malformed bytes
    // calls DecodeTextFile itself.
    SetText(DecodeTextFileBytes(bytes, CP_ACP));
}

std::string TTntStringList::SaveToBytes(TTntTextEncoding encoding) const {
    const QString text = Text();
    switch (encoding) {
    case TTntTextEncoding::Utf16LE:
        return "\xFF\xFE" + GlobalUtils::WideToRawBytes(text);
    case TTntTextEncoding::Utf8Bom:
        return "\xEF\xBB\xBF" + WideToUTF8(text);
    case TTntTextEncoding::Utf8:
        return WideToUTF8(text);
    case TTntTextEncoding::SystemAnsi:
        return GlobalUtils::WideToCodePage(text, CP_ACP);
    }
    return {};
}

void TTntStringList::SaveToFile(const QString& fileName, TTntTextEncoding encoding) const {
    WriteFileAtomically(fileName, SaveToBytes(encoding));
}

int TTntStringListWin9x::CompareStrings(const QString& a, const QString& b) const {
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        // Whole code units decide: case-sensitively "Z" (5A) sorts before "a" (61), while in lower
        // case "z" (7A) sorts after it.
        char16_t x = a[i].unicode(), y = b[i].unicode();
        if (!CaseSensitive()) {
            x = QChar::toLower(x);
            y = QChar::toLower(y);
        }
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}
