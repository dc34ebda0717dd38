// Code-page conversions over glibc iconv. Single-byte code pages are turned
// into 256-entry tables once and converted without iconv afterwards; the
// multi-byte ones (932, 936, 949, 950 and kin) go through iconv every time,
// through a converter opened for the call or one a TCodePageReader keeps.

#include "foundation/text/TextUtils.h"

#include <QHash>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <map>
#include <memory>
#include <mutex>

namespace {

std::atomic<int> gSystemCodePage{1252};

constexpr char16_t ReplacementChar = 0xFFFD;

int Resolve(int codePage) {
    return codePage == CP_ACP ? gSystemCodePage.load() : codePage;
}

std::string IconvName(int codePage) {
    switch (codePage) {
    case CP_UTF8:
        return "UTF-8";
    case 1200:
        return "UTF-16LE";
    case 1201:
        return "UTF-16BE";
    case 12000:
        return "UTF-32LE";
    case 12001:
        return "UTF-32BE";
    case 20127:
        return "ASCII";
    case 20866:
        return "KOI8-R";
    case 21866:
        return "KOI8-U";
    case 10000:
        return "MACINTOSH";
    case 20932:
    case 51932:
        return "EUC-JP";
    case 51949:
        return "EUC-KR";
    case 54936:
        return "GB18030";
    case 28603:
        return "ISO-8859-13";
    case 28605:
        return "ISO-8859-15";
    default:
        if (codePage >= 28591 && codePage <= 28599)
            return "ISO-8859-" + std::to_string(codePage - 28590);
        return "CP" + std::to_string(codePage);
    }
}

bool IsMultiByte(int codePage) {
    switch (codePage) {
    case 932:
    case 936:
    case 949:
    case 950:
    case 1361:
    case 20932:
    case 51932:
    case 51949:
    case 54936:
    case 1200:
    case 1201:
    case 12000:
    case 12001:
        return true;
    default:
        return false;
    }
}

// An iconv descriptor for one conversion; closed when it goes out of scope.
class Iconv {
public:
    Iconv(const std::string& to, const std::string& from) : FHandle(iconv_open(to.c_str(), from.c_str())) {}
    ~Iconv() {
        if (ok())
            iconv_close(FHandle);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    bool ok() const { return FHandle != reinterpret_cast<iconv_t>(-1); }

    // Converts as much as possible; returns 0, or on an invalid or
    // incomplete sequence the error (EILSEQ, EINVAL), leaving in/inLeft
    // there. The error is taken at once: appending may change errno.
    int Convert(char*& in, size_t& inLeft, std::string& out) {
        char buffer[4096];
        while (inLeft > 0) {
            char* dst = buffer;
            size_t dstLeft = sizeof buffer;
            const size_t r = iconv(FHandle, &in, &inLeft, &dst, &dstLeft);
            const int error = r == size_t(-1) ? errno : 0;
            out.append(buffer, size_t(dst - buffer));
            if (error != 0 && error != E2BIG)
                return error;
        }
        // Stateful converters (cp1255, cp1258) hold back a character that a
        // combining mark could still join; flush it.
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        iconv(FHandle, nullptr, nullptr, &dst, &dstLeft);
        out.append(buffer, size_t(dst - buffer));
        return 0;
    }

    void Reset() { iconv(FHandle, nullptr, nullptr, nullptr, nullptr); }
    iconv_t Handle() const { return FHandle; }

private:
    iconv_t FHandle;
};

struct SingleByteTable {
    char16_t toWide[256];
    QHash<char16_t, unsigned char> fromWide;
    // The best fit of each character met that the page lacks (made through
    // iconv once, not once per occurrence), by code point.
    mutable std::mutex bestFitLock;
    mutable QHash<char32_t, std::string> bestFit;
};

// Tables are built once per code page and never freed, so the pointers
// handed out stay valid; the map is guarded because any thread converts.
const SingleByteTable* TableFor(int codePage) {
    static std::mutex lock;
    static std::map<int, std::unique_ptr<SingleByteTable>> tables;
    std::lock_guard<std::mutex> guard(lock);
    auto it = tables.find(codePage);
    if (it != tables.end())
        return it->second.get();
    Iconv cv("UTF-16LE", IconvName(codePage));
    if (!cv.ok()) {
        tables.emplace(codePage, nullptr);
        return nullptr;
    }
    auto table = std::make_unique<SingleByteTable>();
    for (int b = 255; b >= 0; --b) { // low bytes last: they win where two bytes map alike
        char byte = static_cast<char>(b);
        char* in = &byte;
        size_t inLeft = 1;
        std::string out;
        cv.Reset();
        char16_t c = ReplacementChar;
        if (cv.Convert(in, inLeft, out) == 0 && out.size() == 2)
            c = char16_t(static_cast<unsigned char>(out[0]) | (static_cast<unsigned char>(out[1]) << 8));
        table->toWide[b] = c;
        if (c != ReplacementChar)
            table->fromWide.insert(c, static_cast<unsigned char>(b));
    }
    return tables.emplace(codePage, std::move(table)).first->second.get();
}

QString FromUtf16LE(const std::string& bytes) {
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.data()), qsizetype(bytes.size() / 2));
}

// Nearest form of one character in the code page (best fit), or "?".
std::string BestFit(QStringView ch, int codePage) {
    Iconv cv(IconvName(codePage) + "//TRANSLIT", "UTF-16LE");
    if (cv.ok()) {
        std::string in(reinterpret_cast<const char*>(ch.utf16()), size_t(ch.size()) * 2);
        char* p = in.data();
        size_t left = in.size();
        std::string out;
        if (cv.Convert(p, left, out) == 0 && !out.empty())
            return out;
    }
    return "?";
}

} // namespace

int SystemCodePage() {
    return gSystemCodePage.load();
}

void SetSystemCodePage(int codePage) {
    gSystemCodePage.store(codePage == CP_ACP ? 1252 : codePage);
}

namespace GlobalUtils {

bool IsCodePageAvailable(int codePage) {
    codePage = Resolve(codePage);
    if (codePage == CP_UTF8)
        return true;
    if (!IsMultiByte(codePage))
        return TableFor(codePage) != nullptr;
    return Iconv("UTF-16LE", IconvName(codePage)).ok();
}

QString CodePageToWide(std::string_view text, int codePage) {
    codePage = Resolve(codePage);
    if (codePage == CP_UTF8)
        return UTF8ToWide(text);
    if (!IsMultiByte(codePage)) {
        const SingleByteTable* table = TableFor(codePage);
        if (!table)
            return {};
        QString out(qsizetype(text.size()), Qt::Uninitialized);
        auto* d = reinterpret_cast<char16_t*>(out.data());
        for (char c : text)
            *d++ = table->toWide[static_cast<unsigned char>(c)];
        return out;
    }
    Iconv cv("UTF-16LE", IconvName(codePage));
    if (!cv.ok())
        return {};
    std::string in(text);
    char* p = in.data();
    size_t left = in.size();
    std::string out;
    while (const int error = cv.Convert(p, left, out)) {
        // An undefined or cut-short sequence: one replacement, go on after it.
        out.append("\xFD\xFF", 2);
        // Some converters (cp949) take the last bytes and still report
        // them invalid: nothing is left to step over.
        if (error == EINVAL || left == 0)
            break;
        ++p;
        --left;
        cv.Reset();
    }
    return FromUtf16LE(out);
}

// The reader's characters come one call at a time (so that each has its
// first byte), and a call's own work is what a character costs: iconv turns
// a code page into its internal characters (UCS-4 of the machine's order)
// in one step, the same as wchar_t here, where UTF-32LE takes a second step
// and some thirty times as long a character (0.8 us against 0.03 us of
// Shift-JIS).
static_assert(sizeof(wchar_t) == 4, "iconv's WCHAR_T is taken as UCS-4 in the machine's order");

struct TCodePageReader::TImpl {
    const SingleByteTable* Table = nullptr; // a single-byte code page's
    std::unique_ptr<Iconv> Converter;       // to WCHAR_T, else
};

TCodePageReader::TCodePageReader(int codePage) : FImpl(std::make_unique<TImpl>()) {
    codePage = Resolve(codePage);
    if (!IsMultiByte(codePage) && codePage != CP_UTF8) {
        FImpl->Table = TableFor(codePage);
        return;
    }
    FImpl->Converter = std::make_unique<Iconv>("WCHAR_T", IconvName(codePage));
    if (!FImpl->Converter->ok())
        FImpl->Converter.reset();
}

TCodePageReader::~TCodePageReader() = default;

bool TCodePageReader::Ok() const {
    return FImpl->Table || FImpl->Converter;
}

QString TCodePageReader::Read(std::string_view text, std::vector<qsizetype>& starts) {
    starts.clear();
    if (const SingleByteTable* table = FImpl->Table) {
        QString out(qsizetype(text.size()), Qt::Uninitialized);
        auto* d = reinterpret_cast<char16_t*>(out.data());
        starts.resize(text.size());
        for (size_t i = 0; i < text.size(); ++i) {
            d[i] = table->toWide[static_cast<unsigned char>(text[i])];
            starts[i] = qsizetype(i);
        }
        return out;
    }
    if (!FImpl->Converter)
        return {};
    Iconv& cv = *FImpl->Converter;
    cv.Reset(); // what a text before left in its state does not reach this one
    std::string in(text);
    char* p = in.data();
    size_t left = in.size();
    QString out;
    out.reserve(qsizetype(in.size()));
    starts.reserve(in.size());
    while (left > 0) {
        const qsizetype start = p - in.data();
        // Room for one character only: iconv stops after it.
        char one[4];
        char* dst = one;
        size_t dstLeft = sizeof one;
        const size_t r = iconv(cv.Handle(), &p, &left, &dst, &dstLeft);
        const int error = r == size_t(-1) ? errno : 0;
        if (dst == one + 4) {
            char32_t c;
            std::memcpy(&c, one, sizeof c);
            const QString character =
                c <= 0x10FFFF ? QString::fromUcs4(&c, 1) : QString(QChar(ReplacementChar));
            for (QChar unit : character) {
                out.append(unit);
                starts.push_back(start);
            }
            continue;
        }
        if ((error == 0 || error == E2BIG) && p != in.data() + start)
            continue; // a shift sequence taken, nothing written
        // An undefined or cut-short sequence: one replacement, go on after
        // its first byte (a cut one ends the text).
        out.append(QChar(ReplacementChar));
        starts.push_back(start);
        if (error == EINVAL)
            break;
        p = in.data() + start + 1;
        left = in.size() - size_t(start) - 1;
        cv.Reset();
    }
    return out;
}

QString CodePageToWide(std::string_view text, int codePage, std::vector<qsizetype>& starts) {
    return TCodePageReader(codePage).Read(text, starts);
}

std::string WideToCodePage(QStringView text, int codePage) {
    codePage = Resolve(codePage);
    if (codePage == CP_UTF8)
        return WideToUTF8(text);
    if (!IsMultiByte(codePage)) {
        const SingleByteTable* table = TableFor(codePage);
        if (!table)
            return {};
        std::string out;
        out.reserve(size_t(text.size()));
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            const auto it = table->fromWide.constFind(c);
            if (it != table->fromWide.constEnd()) {
                out += static_cast<char>(*it);
                continue;
            }
            const bool pair = QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate();
            const char32_t key = pair ? QChar::surrogateToUcs4(c, text[i + 1].unicode()) : char32_t(c);
            {
                std::lock_guard guard(table->bestFitLock);
                auto fit = table->bestFit.constFind(key);
                if (fit == table->bestFit.constEnd())
                    fit = table->bestFit.insert(key, BestFit(text.mid(i, pair ? 2 : 1), codePage));
                out += *fit;
            }
            if (pair)
                ++i;
        }
        return out;
    }
    Iconv cv(IconvName(codePage) + "//TRANSLIT", "UTF-16LE");
    if (!cv.ok())
        return {};
    std::string in(reinterpret_cast<const char*>(text.utf16()), size_t(text.size()) * 2);
    char* p = in.data();
    size_t left = in.size();
    std::string out;
    while (const int error = cv.Convert(p, left, out)) {
        out += '?';
        if (error == EINVAL || left < 2)
            break;
        p += 2;
        left -= 2;
        cv.Reset();
    }
    return out;
}

int WideCharToCodePageByte(char16_t c, int codePage) {
    codePage = Resolve(codePage);
    if (codePage == CP_UTF8)
        return c < 0x80 ? int(c) : -1;
    if (!IsMultiByte(codePage)) {
        const SingleByteTable* table = TableFor(codePage);
        if (!table)
            return -1;
        const auto it = table->fromWide.constFind(c);
        return it == table->fromWide.constEnd() ? -1 : int(*it);
    }
    if (QChar::isSurrogate(c))
        return -1;
    // The conversion writes a near form or "?" for what the page lacks:
    // only a single byte that reads back as the character counts.
    const QString wide(QChar{c});
    const std::string back = WideToCodePage(wide, codePage);
    return back.size() == 1 && CodePageToWide(back, codePage) == wide ? int(uint8_t(back[0])) : -1;
}

std::string CodePageToUTF8(std::string_view text, int codePage) {
    return WideToUTF8(CodePageToWide(text, codePage));
}

namespace {
struct CharsetPair {
    int charset;
    int codePage;
};
// The system's table of font character sets and their code pages.
constexpr CharsetPair CharsetTable[] = {
    {0, 1252},   {2, 42},     {128, 932},  {129, 949},  {130, 1361}, {134, 936}, {136, 950}, {161, 1253},
    {162, 1254}, {163, 1258}, {177, 1255}, {178, 1256}, {186, 1257}, {204, 1251}, {222, 874}, {238, 1250},
};
} // namespace

int CodePageToCharset(int codePage) {
    codePage = Resolve(codePage);
    for (const auto& pair : CharsetTable)
        if (pair.codePage == codePage)
            return pair.charset;
    return 1;
}

int CharsetToCodePage(int charset) {
    for (const auto& pair : CharsetTable)
        if (pair.charset == charset)
            return pair.codePage;
    return 0;
}

} // namespace GlobalUtils
