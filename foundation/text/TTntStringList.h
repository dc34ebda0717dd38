#pragma once
// The wide string list: lines with an optional object each, optionally
// sorted, with name=value access, delimited and multi-line text forms and
// loading and saving in the program's text-file encodings.

#include "foundation/base/TObject.h"

#include <QString>
#include <QStringView>
#include <functional>
#include <vector>

enum class TDuplicates { dupIgnore, dupAccept, dupError };

// Encodings a string list writes; reading recognises all of them by BOM.
enum class TTntTextEncoding {
    Utf16LE,    // FF FE, then UTF-16LE
    Utf8Bom,    // EF BB BF, then UTF-8
    Utf8,       // UTF-8 without a BOM
    SystemAnsi, // the system code page
};

class TTntStringList : public TObject {
public:
    using TNotifyEvent = std::function<void(TTntStringList&)>;

    TTntStringList() = default;
    TTntStringList(const TTntStringList& other);
    TTntStringList& operator=(const TTntStringList& other);
    ~TTntStringList() override;

    int Count() const { return int(FItems.size()); }
    bool IsEmpty() const { return FItems.empty(); }
    const QString& operator[](int index) const { return Strings(index); }
    const QString& Strings(int index) const;
    void SetStrings(int index, const QString& value);
    TObject* Objects(int index) const;
    void SetObjects(int index, TObject* object);

    int Add(const QString& s);
    int AddObject(const QString& s, TObject* object);
    void AddStrings(const TTntStringList& other);
    void Insert(int index, const QString& s);
    void InsertObject(int index, const QString& s, TObject* object);
    void Delete(int index);
    void Clear();
    void Exchange(int index1, int index2);
    void Move(int curIndex, int newIndex);
    void Assign(const TTntStringList& other);
    // Takes the object out of the list without freeing it.
    TObject* Extract(int index);

    // Virtual so that a hashed list can answer them from its hashes.
    virtual int IndexOf(const QString& s) const;
    virtual int IndexOfName(const QString& name) const;
    int IndexOfObject(const TObject* object) const;
    // Binary search of a sorted list: true when found; index is where s is
    // or would be inserted.
    virtual bool Find(const QString& s, int& index) const;

    // Name=value lines.
    QString Names(int index) const;
    QString ValueFromIndex(int index) const;
    QString Values(const QString& name) const;
    // Sets the value of the first line with that name; an empty value
    // deletes the line; a missing name appends a line.
    void SetValues(const QString& name, const QString& value);
    QChar NameValueSeparator() const { return FNameValueSeparator; }
    void SetNameValueSeparator(QChar c);

    // Lines each ended by CR LF; reading splits at CR, LF, CR LF and U+2028.
    QString Text() const;
    void SetText(QStringView text);
    // Delimited form: items holding the delimiter, a quote or a blank are
    // quoted with the quote character, inner quotes doubled.
    QString DelimitedText() const;
    void SetDelimitedText(QStringView text);
    QString CommaText() const;
    void SetCommaText(QStringView text);
    QChar Delimiter() const { return FDelimiter; }
    void SetDelimiter(QChar c) { FDelimiter = c; }
    QChar QuoteChar() const { return FQuoteChar; }
    void SetQuoteChar(QChar c) { FQuoteChar = c; }
    bool StrictDelimiter() const { return FStrictDelimiter; }
    void SetStrictDelimiter(bool on) { FStrictDelimiter = on; }

    bool Sorted() const { return FSorted; }
    void SetSorted(bool on);
    bool CaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool on);
    TDuplicates Duplicates() const { return FDuplicates; }
    void SetDuplicates(TDuplicates d) { FDuplicates = d; }
    bool OwnsObjects() const { return FOwnsObjects; }
    void SetOwnsObjects(bool on) { FOwnsObjects = on; }
    void Sort();
    void CustomSort(const std::function<int(const TTntStringList&, int, int)>& compare);

    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }
    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

    // Reads a text file in any of the encodings (BOM FF FE, FE FF, EF BB BF;
    // without a BOM UTF-8 when the bytes are well-formed UTF-8, else the
    // system code page: DecodeTextFile). Throws EFileError when the file
    // cannot be read.
    void LoadFromFile(const QString& fileName);
    void LoadFromBytes(const std::string& bytes);
    // Writes safely (temporary file, then rename); throws EFileError.
    void SaveToFile(const QString& fileName, TTntTextEncoding encoding = TTntTextEncoding::Utf16LE) const;
    std::string SaveToBytes(TTntTextEncoding encoding = TTntTextEncoding::Utf16LE) const;

    // The comparison behind sorting, Find and IndexOf.
    virtual int CompareStrings(const QString& a, const QString& b) const;

protected:
    virtual void Changed();
    virtual void Changing();
    // Called in place of Changed() when one line changed and no other line
    // moved: the line at index appended at the end (previousText null) or
    // its text replaced in an unsorted list (previousText the text it had).
    virtual void LineChanged(int index, const QString* previousText);
    // The rules of IndexOf and IndexOfName changed (case sensitivity, the
    // name-value separator), the lines did not.
    virtual void LookupChanged();

private:
    struct Item {
        QString text;
        TObject* object = nullptr;
    };
    void InsertItem(int index, const QString& s, TObject* object);
    void CheckIndex(int index) const;
    void FreeObject(TObject* object);
    void QuickSort(int lo, int hi, const std::function<int(const TTntStringList&, int, int)>& compare);

    std::vector<Item> FItems;
    QChar FNameValueSeparator = u'=';
    QChar FDelimiter = u',';
    QChar FQuoteChar = u'"';
    bool FStrictDelimiter = false;
    bool FSorted = false;
    bool FCaseSensitive = false;
    bool FOwnsObjects = false;
    TDuplicates FDuplicates = TDuplicates::dupIgnore;
    int FUpdateCount = 0;
};

// A string list whose order never depends on the system locale: code units
// compared directly, or after mapping both characters to lower case when the
// list is not case-sensitive. A prefix sorts before the longer text.
class TTntStringListWin9x : public TTntStringList {
public:
    int CompareStrings(const QString& a, const QString& b) const override;
};

// A text file's bytes decoded, and whether all of them were valid in the
// encoding they were read in.
struct TDecodedTextFile {
    QString text;
    // False for an odd byte count or a surrogate without its other half in
    // UTF-16, a malformed sequence in UTF-8, a byte the code page does not
    // define (or a code page unknown here).
    bool valid = true;
};

// Decodes the bytes of a text file: BOM FF FE (UTF-16LE), FE FF (UTF-16BE),
// EF BB BF (UTF-8), otherwise the given code page. For the system's 8-bit
// code page (CP_ACP) bytes without a BOM that are well-formed UTF-8 are read
// as UTF-8, other bytes in that code page (ASCII reads the same either way).
// Every reader of the program's and the user's own text files (settings,
// lists) decodes through here.
TDecodedTextFile DecodeTextFile(const std::string& bytes, int codePageWithoutBom);
QString DecodeTextFileBytes(const std::string& bytes, int codePageWithoutBom);
