// make_sample_modules <program folder> [module ...]
//
// Writes the sample modules into the program folder, from the SWORD modules
// of Debian's packages through mod2imp: "Bibles/web.ont" (World English
// Bible), and in "Modules" the Strong's Greek and Hebrew dictionaries, the
// commentary of Matthew Henry and Nave's topical dictionary. The names
// given (web, strongsgreek, strongshebrew, mhcc, nave) limit it to those.
// Each module is written under a temporary name and renamed when complete,
// so a failure leaves no half-made module behind. Prints the time each took.

#include "ImpToBible.h"

#include "foundation/base/FileIO.h"
#include "foundation/base/ovExceptions.h"
#include "foundation/text/TextUtils.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVRtfWriter.h"
#include "platform/richtext/RVStyle.h"
#include "store/ModuleFormat.h"
#include "store/TCommentary.h"
#include "store/TDictionary.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <stdexcept>

namespace {

const char* const PublicDomain = "Public domain.";

// ---- Source markup to rich text ------------------------------------------------

enum TStyleNo { Normal = 0, Bold = 1, Italic = 2, Link = 3 };

// The style sheet every topic is written with.
TRVStyle& Sheet() {
    static TRVStyle sheet = [] {
        TRVStyle s;
        TRVTextStyle bold = s.TextStyle(0);
        bold.Style = fsBold;
        s.AddTextStyle(bold);
        TRVTextStyle italic = s.TextStyle(0);
        italic.Style = fsItalic;
        s.AddTextStyle(italic);
        TRVTextStyle link = s.TextStyle(0);
        link.Jump = true;
        link.Color = 0xFF0000; // blue (BGR)
        link.Style = fsUnderline;
        s.AddTextStyle(link);
        return s;
    }();
    return sheet;
}

// A topic's content: its RTF and its plain text for the search index.
struct TContent {
    std::string Rtf;
    QString Plain;
    QString FirstOrth; // the text of the first <orth> without a type (Strong's entries)
};

// Builds a document from OSIS or TEI markup: paragraphs at <lb/>, <p>,
// paragraph ends and titles; bold and italic from <hi> and the parts of a
// dictionary entry; verse references as "ov://bible?b.c.v[-b.c.v]" links.
// Other elements keep their text; a transcription in beta code is dropped.
class TMarkupReader {
public:
    TContent Read(std::string_view markup) {
        TRVStyle& sheet = Sheet();
        TRVDocument doc(sheet);
        FDoc = &doc;
        FRun.clear();
        FNewPara = true;
        FPlain.clear();
        FOpen.clear();
        TContent content;
        size_t i = 0;
        while (i < markup.size()) {
            if (markup[i] != '<') {
                const size_t end = std::min(markup.find('<', i), markup.size());
                if (!Hidden())
                    AppendText(markup.substr(i, end - i));
                if (FOrth && content.FirstOrth.isEmpty())
                    FOrthText += std::string(markup.substr(i, end - i));
                i = end;
                continue;
            }
            const size_t close = markup.find('>', i);
            if (close == std::string_view::npos)
                break; // a broken tag ends the entry's markup
            std::string_view tag = markup.substr(i + 1, close - i - 1);
            i = close + 1;
            if (!tag.empty() && tag[0] == '/') {
                const std::string name(tag.substr(1));
                while (!FOpen.empty()) {
                    const TOpen e = FOpen.back();
                    FOpen.pop_back();
                    if (e.Orth && content.FirstOrth.isEmpty())
                        content.FirstOrth = QString::fromUtf8(FOrthText).trimmed();
                    FOrth = FOrth && !e.Orth;
                    if (e.Name == name)
                        break;
                }
                if (name == "p" || name == "title")
                    Paragraph();
                continue;
            }
            const bool selfClosing = !tag.empty() && tag.back() == '/';
            if (selfClosing)
                tag.remove_suffix(1);
            const std::string name(tag.substr(0, tag.find_first_of(" \t\n")));
            if (selfClosing) {
                if (name == "lb" || (name == "div" && OsisAttribute(tag, "type") == "x-p" && !OsisAttribute(tag, "eID").empty()))
                    Paragraph();
                continue;
            }
            TOpen e{name, StyleNo(), CurrentLink(), Hidden()};
            const std::string rend = OsisAttribute(tag, "type") + " " + OsisAttribute(tag, "rend");
            if (name == "p" || name == "title")
                Paragraph();
            if (name == "title" || name == "orth" || rend.find("bold") != std::string::npos)
                e.Style = Bold;
            else if (name == "pron" || rend.find("italic") != std::string::npos)
                e.Style = Italic;
            if (name == "orth" && OsisAttribute(tag, "type") == "writing")
                e.Hidden = true;
            if (name == "orth" && OsisAttribute(tag, "type").empty() && content.FirstOrth.isEmpty()) {
                e.Orth = true;
                FOrth = true;
                FOrthText.clear();
            }
            if (name == "reference" || name == "ref") {
                const TBCVR range = OsisRefToRange(OsisAttribute(tag, "osisRef"));
                if (range.First != 0)
                    e.LinkTag = "ov://bible?" + BCVRToDottedStr(range);
            }
            FOpen.push_back(e);
        }
        Flush();
        content.Rtf = doc.IsEmpty() ? std::string() : SaveRTF(doc);
        content.Plain = QString::fromUtf8(FPlain).trimmed();
        FDoc = nullptr;
        return content;
    }

private:
    struct TOpen {
        std::string Name;
        int Style = Normal;
        std::string LinkTag;
        bool Hidden = false;
        bool Orth = false;
    };

    int StyleNo() const { return FOpen.empty() ? Normal : FOpen.back().Style; }
    std::string CurrentLink() const { return FOpen.empty() ? std::string() : FOpen.back().LinkTag; }
    bool Hidden() const { return !FOpen.empty() && FOpen.back().Hidden; }

    void AppendText(std::string_view text) {
        const int style = CurrentLink().empty() ? StyleNo() : Link;
        const std::string tag = CurrentLink();
        if (style != FRunStyle || tag != FRunTag)
            Flush();
        FRunStyle = style;
        FRunTag = tag;
        for (size_t i = 0; i < text.size(); ++i) {
            char c = text[i];
            if (c == '&') {
                static const std::pair<std::string_view, char> entities[] = {
                    {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
                for (const auto& [entity, ch] : entities)
                    if (text.substr(i, entity.size()) == entity) {
                        c = ch;
                        i += entity.size() - 1;
                        break;
                    }
            }
            const bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r';
            if (blank) {
                const bool atStart = FRun.empty() && (FNewPara || FLastBlank);
                if (!atStart && (FRun.empty() || FRun.back() != ' '))
                    FRun += ' ';
            } else {
                FRun += c;
            }
        }
    }

    void Flush() {
        if (FRun.empty())
            return;
        const QString text = QString::fromUtf8(FRun);
        if (FNewPara)
            FDoc->AddNL(text, FRunStyle, 0, FRunTag);
        else
            FDoc->AddNL(text, FRunStyle, -1, FRunTag);
        FPlain += FRun;
        FLastBlank = FRun.back() == ' ';
        FNewPara = false;
        FRun.clear();
    }

    void Paragraph() {
        Flush();
        if (!FNewPara)
            FPlain += "\r\n";
        FNewPara = true;
        FLastBlank = true;
    }

    TRVDocument* FDoc = nullptr;
    std::vector<TOpen> FOpen;
    std::string FRun, FRunTag, FPlain, FOrthText;
    int FRunStyle = Normal;
    bool FNewPara = true, FLastBlank = true, FOrth = false;
};

// ---- The modules -----------------------------------------------------------------

// The file is made under a temporary name and renamed when complete.
class TPendingFile {
public:
    explicit TPendingFile(QString path) : FPath(std::move(path)), FTemp(FPath + QStringLiteral(".part")) {
        QDir().mkpath(QFileInfo(FPath).absolutePath());
        QFile::remove(FTemp);
    }
    ~TPendingFile() {
        if (!FDone)
            QFile::remove(FTemp);
    }
    const QString& Temp() const { return FTemp; }
    // Replaces a module made before in one step: no moment without one.
    void Finish() {
        if (std::rename(QFile::encodeName(FTemp).constData(), QFile::encodeName(FPath).constData()) != 0)
            throw std::runtime_error("cannot write " + FPath.toStdString() + ": " + std::strerror(errno));
        FDone = true;
    }

private:
    QString FPath, FTemp;
    bool FDone = false;
};

// Config rows of a module made for the program folder: its id and
// abbreviation, and no longer the user's own.
void FinishConfig(TModule& module, const QString& id, const QString& abbreviation) {
    if (!module.SetConfigText("id", id) || !module.SetConfigText("abbrev", abbreviation) ||
        !module.SetConfigText("user", QStringLiteral("0")))
        throw std::runtime_error("cannot write the config of " + id.toStdString());
}

TNewModuleInfo Info(const QString& title, const QString& description, const std::string& source) {
    TNewModuleInfo info;
    info.Title = title;
    info.Description = description;
    info.About = description + u' ' + QString::fromLatin1(PublicDomain) +
                 QStringLiteral(" Made from the SWORD module %1 of Debian.").arg(QString::fromStdString(source));
    info.ContentType = "rtf";
    return info;
}

void MakeWeb(const QString& folder) {
    std::string source;
    const std::string imp =
        ExportModule({"engWEB2015eb", "WEB"}, "sword-text-web and libsword-utils", source);
    const std::vector<std::string> verses = ImpToVerseLines(imp);
    const std::string properties = "short.title=WEB\n"
                                   "description=World English Bible\n"
                                   "id=web\n"
                                   "lang=eng\n"
                                   "requires=3.0\n"
                                   "about=World English Bible, a modern English translation. Public domain. "
                                   "Made from the SWORD module " +
                                   source + ".\n";
    const QString path = folder + QStringLiteral("/Bibles/web.ont");
    QDir().mkpath(QFileInfo(path).absolutePath());
    WriteFileAtomically(path, BibleTextFile(verses, properties));
}

void MakeStrongs(const QString& folder, const char* language) {
    const bool greek = language[0] == 'G';
    std::string source;
    const std::string imp = ExportModule({greek ? "StrongsGreek" : "StrongsHebrew"},
                                         greek ? "sword-dict-strongs-greek" : "sword-dict-strongs-hebrew", source);
    const QString id = greek ? QStringLiteral("strongsgreek") : QStringLiteral("strongshebrew");
    TPendingFile file(folder + QStringLiteral("/Modules/") + id + QStringLiteral(".ovm"));
    const QString title = greek ? QStringLiteral("Strong's Greek Dictionary") : QStringLiteral("Strong's Hebrew Dictionary");
    {
        auto dictionary = TStrongDictionary::CreateNew(
            file.Temp(), Info(title,
                              QStringLiteral("James Strong's dictionary of the %1 words of the Bible, keyed %2<number>.")
                                  .arg(greek ? QStringLiteral("Greek") : QStringLiteral("Hebrew"))
                                  .arg(QLatin1Char(language[0])),
                              source));
        TSqlTransaction transaction(dictionary->Connection());
        TMarkupReader reader;
        int last = 0;
        for (const TImpEntry& entry : ImpEntries(imp)) {
            int number = 0;
            if (!TryStrToInt(entry.Key, number) || number <= 0)
                continue; // the module's front matter
            const TContent content = reader.Read(entry.Text);
            const QString subject = QLatin1Char(language[0]) + QString::number(number);
            last = dictionary->AddTopic(subject, content.Rtf, content.Plain, last, false, false, {});
            if (last == 0 || (!content.FirstOrth.isEmpty() && !dictionary->SetOriginalWord(last, content.FirstOrth)))
                throw std::runtime_error("cannot add " + subject.toStdString());
        }
        FinishConfig(*dictionary, id, greek ? QStringLiteral("StrGreek") : QStringLiteral("StrHebrew"));
        transaction.Commit();
    }
    file.Finish();
}

void MakeNave(const QString& folder) {
    std::string source;
    const std::string imp = ExportModule({"Nave"}, "sword-dict-naves", source);
    TPendingFile file(folder + QStringLiteral("/Modules/nave.ovm"));
    {
        auto dictionary = TDictionary::CreateNew(
            file.Temp(), Info(QStringLiteral("Nave's Topical Bible"),
                              QStringLiteral("Orville J. Nave's topical arrangement of the Bible's verses."), source));
        TSqlTransaction transaction(dictionary->Connection());
        TMarkupReader reader;
        int last = 0;
        for (const TImpEntry& entry : ImpEntries(imp)) {
            if (entry.Key.empty() || entry.Key[0] == '[')
                continue;
            const TContent content = reader.Read(entry.Text);
            const QString subject = QString::fromUtf8(entry.Key.data(), int(entry.Key.size())).trimmed();
            last = dictionary->AddTopic(subject, content.Rtf, content.Plain, last, false, false, {});
            if (last == 0)
                throw std::runtime_error("cannot add " + subject.toStdString());
        }
        FinishConfig(*dictionary, QStringLiteral("nave"), QStringLiteral("Nave"));
        transaction.Commit();
    }
    file.Finish();
}

// The commentary's export holds, in place of each comment, a window of the
// text of the commentary that begins somewhere before a comment and runs on
// far beyond it; windows overlap, and a verse may get the window of another
// chapter. So the comments are taken from the text itself, which marks its
// parts: the books (<div osisID="Gen" type="book" sID=...>), the chapters
// (<chapter osisID="John.3" sID=...>) and in them the comments headed
// "Verses 1-8" or "Verse 9", each starting at its "x-preverse" milestone.
// What a chapter holds before its first comment (its title and outline) is
// the chapter's row. Text of a window before its first book or chapter mark
// belongs to no known chapter and is left to the windows that hold its mark;
// of the copies of a part the longest is kept (a window may end inside one).
// The export is read window by window: only the parts are held.
using TCommentParts = std::map<std::pair<TBCV, TBCV>, std::string>;

int NumberAt(std::string_view text, size_t& at) {
    int n = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && n < 1000)
        n = n * 10 + (text[at++] - '0');
    return n;
}

void KeepLongest(TCommentParts& parts, const TBCVR& range, std::string_view text) {
    std::string& kept = parts[{range.First, range.Last}];
    if (text.size() > kept.size())
        kept.assign(text);
}

// The chapter's parts: its introduction, then its comments.
void CutChapter(int book, int chapter, std::string_view text, TCommentParts& parts) {
    static const std::string_view versesHead = "<hi type=\"bold\">Verse",
                                  preverse = "<div type=\"x-milestone\" subType=\"x-preverse\" sID=";
    std::vector<std::pair<size_t, TBCVR>> starts;
    for (size_t head = text.find(versesHead); head != std::string_view::npos; head = text.find(versesHead, head + 1)) {
        size_t n = head + versesHead.size();
        if (n < text.size() && text[n] == 's')
            ++n;
        while (n < text.size() && text[n] == ' ')
            ++n;
        const int first = NumberAt(text, n);
        int last = first;
        if (n < text.size() && text[n] == '-') {
            ++n;
            last = NumberAt(text, n);
        }
        if (first <= 0 || first > 255 || last < first || last > 255)
            continue;
        const size_t milestone = text.rfind(preverse, head);
        const size_t start = milestone != std::string_view::npos && milestone + 300 > head ? milestone : head;
        starts.push_back({start, {MakeBCV(book, chapter, first), last > first ? MakeBCV(book, chapter, last) : 0}});
    }
    KeepLongest(parts, {MakeBCV(book, chapter, 0), 0}, text.substr(0, starts.empty() ? text.size() : starts[0].first));
    for (size_t i = 0; i < starts.size(); ++i) {
        const size_t end = i + 1 < starts.size() ? starts[i + 1].first : text.size();
        KeepLongest(parts, starts[i].second, text.substr(starts[i].first, end - starts[i].first));
    }
}

// The parts of one window.
void CutWindow(std::string_view text, TCommentParts& parts) {
    int book = 0, chapter = 0;
    size_t partStart = 0;
    for (size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1)) {
        const bool chapterMark = text.substr(at, 9) == "<chapter ";
        if (!chapterMark && text.substr(at, 5) != "<div ")
            continue;
        const size_t close = text.find('>', at);
        if (close == std::string_view::npos)
            break;
        const std::string_view tag = text.substr(at, close - at);
        if (OsisAttribute(tag, "sID").empty() || (!chapterMark && OsisAttribute(tag, "type") != "book"))
            continue;
        const TBCVR id = OsisRefToRange(OsisAttribute(tag, "osisID"));
        if (id.First == 0)
            continue;
        if (book != 0 && chapter > 0 && chapter <= 255)
            CutChapter(book, chapter, text.substr(partStart, at - partStart), parts);
        book = BCVBook(id.First);
        chapter = chapterMark ? BCVChapter(id.First) : 1;
        partStart = close + 1;
    }
    if (book != 0 && chapter > 0 && chapter <= 255)
        CutChapter(book, chapter, text.substr(partStart), parts);
}

void MakeMhcc(const QString& folder) {
    TCommentParts parts;
    const std::string source =
        ExportModuleEntries({"MHCC"}, "sword-comm-mhcc", [&](const TImpEntry& entry) { CutWindow(entry.Text, parts); });
    TPendingFile file(folder + QStringLiteral("/Modules/mhcc.ovm"));
    {
        const TNewModuleInfo info =
            Info(QStringLiteral("Matthew Henry's Concise Commentary"),
                 QStringLiteral("Matthew Henry's Concise Commentary on the Whole Bible."), source);
        auto commentary = TCommentary::CreateNew(file.Temp(), info.Title, info.Description, info.About, "rtf");
        TSqlTransaction transaction(commentary->Connection());
        TMarkupReader reader;
        for (const auto& [range, markup] : parts) {
            const TContent content = reader.Read(markup);
            if (content.Plain.isEmpty())
                continue;
            const TBCVR bcvr{range.first, range.second};
            const int id = commentary->AddTopicForRange(bcvr, false);
            if (id == 0 || !commentary->SaveTopicContent(id, content.Rtf, content.Plain))
                throw std::runtime_error("cannot add the comment on " + BCVRToDottedStr(bcvr));
        }
        FinishConfig(*commentary, QStringLiteral("mhcc"), QStringLiteral("MHCC"));
        transaction.Commit();
    }
    file.Finish();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: make_sample_modules <program folder> [web|strongsgreek|strongshebrew|mhcc|nave ...]\n");
        return 2;
    }
    const QString folder = QDir(args.takeFirst()).absolutePath();
    const std::pair<QString, std::function<void()>> makers[] = {
        {QStringLiteral("web"), [&] { MakeWeb(folder); }},
        {QStringLiteral("strongsgreek"), [&] { MakeStrongs(folder, "G"); }},
        {QStringLiteral("strongshebrew"), [&] { MakeStrongs(folder, "H"); }},
        {QStringLiteral("mhcc"), [&] { MakeMhcc(folder); }},
        {QStringLiteral("nave"), [&] { MakeNave(folder); }},
    };
    for (const QString& arg : args) {
        if (std::none_of(std::begin(makers), std::end(makers), [&](const auto& maker) { return maker.first == arg; })) {
            std::fprintf(stderr, "make_sample_modules: no sample module is called \"%s\"\n", qPrintable(arg));
            return 2;
        }
    }
    int failures = 0;
    for (const auto& [name, make] : makers) {
        if (!args.isEmpty() && !args.contains(name))
            continue;
        QElapsedTimer timer;
        timer.start();
        try {
            make();
            std::printf("make_sample_modules: %s made in %.2f s\n", qPrintable(name), double(timer.elapsed()) / 1000);
        } catch (const Exception& e) {
            std::fprintf(stderr, "make_sample_modules: %s: %s\n", qPrintable(name), e.what());
            ++failures;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "make_sample_modules: %s: %s\n", qPrintable(name), e.what());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
