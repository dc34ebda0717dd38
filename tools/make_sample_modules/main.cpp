// make_sample_modules <program folder> [module ...]
//
// Writes the sample modules into the program folder, from the SWORD modules
// of Debian's packages (exported by mod2imp; the commentary read from its
// own files): "Bibles/web.ont" (World English Bible), and in "Modules" one
// Strong's dictionary of the Greek and the Hebrew words, the commentary of
// Matthew Henry and Nave's topical dictionary. The names given (web,
// strongs, mhcc, nave) limit it to those. Each module is written under a
// temporary name and renamed when complete, so a failure leaves no
// half-made module behind. Prints the time each took. "pictures", made only
// when named, writes "Modules/pictures.ovm": metafile pictures in topics
// (with ORVANTO_METAFILES naming a folder, also each WMF and EMF there in a
// topic's text, to look at files made by others as topics show and print
// them, and the raster pictures there together in one topic, each at the
// size its name gives before the suffix, "map.500x400.gif", else its own,
// then each in a topic of its own).

#include "CompressedCommentary.h"
#include "ImpToBible.h"
#include "MarkupReader.h"
#include "foundation/base/FileIO.h"
#include "foundation/base/ovExceptions.h"
#include "foundation/text/TextUtils.h"
#include "platform/metafile/Metafile.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVItems.h"
#include "platform/richtext/RVPictureOut.h"
#include "platform/richtext/RVRtfWriter.h"
#include "store/ModuleFormat.h"
#include "store/TCommentary.h"
#include "store/TDictionary.h"
#include "tests/support/MetafileBytes.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <stdexcept>
#include <tuple>
#include <vector>

namespace {

const char* const PublicDomain = "Public domain.";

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

// The about text names the SWORD modules the module is made from.
TNewModuleInfo Info(const QString& title, const QString& description, const std::vector<std::string>& sources) {
    QStringList names;
    for (const std::string& source : sources)
        names << QString::fromStdString(source);
    TNewModuleInfo info;
    info.Title = title;
    info.Description = description;
    info.About = description + u' ' + QString::fromLatin1(PublicDomain) +
                 QStringLiteral(" Made from the SWORD module%1 %2 of Debian.")
                     .arg(sources.size() > 1 ? QStringLiteral("s") : QString(), names.join(QStringLiteral(" and ")));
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

// One dictionary for both languages: the default Strong's dictionary is
// the one that holds both "g1" and "h1", so a "[strong]" link finds every
// number in it.
void MakeStrongs(const QString& folder) {
    const struct {
        std::vector<std::string> Names;
        const char* Package;
        QChar Letter;
    } languages[] = {
        {{"StrongsGreek"}, "sword-dict-strongs-greek", u'G'},
        {{"StrongsHebrew"}, "sword-dict-strongs-hebrew", u'H'},
    };
    std::vector<std::string> exports, sources;
    for (const auto& language : languages)
        exports.push_back(ExportModule(language.Names, language.Package, sources.emplace_back()));
    TPendingFile file(folder + QStringLiteral("/Modules/strongs.ovm"));
    {
        auto dictionary = TStrongDictionary::CreateNew(
            file.Temp(), Info(QStringLiteral("Strong's Greek and Hebrew Dictionary"),
                              QStringLiteral("James Strong's dictionaries of the Greek and the Hebrew words of the "
                                             "Bible, keyed G<number> and H<number>."),
                              sources));
        TSqlTransaction transaction(dictionary->Connection());
        TMarkupReader reader;
        int last = 0;
        for (size_t i = 0; i < exports.size(); ++i) {
            for (const TImpEntry& entry : ImpEntries(exports[i])) {
                int number = 0;
                if (!TryStrToInt(entry.Key, number) || number <= 0)
                    continue; // the module's front matter
                const TContent content = reader.Read(entry.Text);
                const QString subject = languages[i].Letter + QString::number(number);
                last = dictionary->AddTopic(subject, content.Rtf, content.Plain, last, false, false, {});
                if (last == 0 || (!content.FirstOrth.isEmpty() && !dictionary->SetOriginalWord(last, content.FirstOrth)))
                    throw std::runtime_error("cannot add " + subject.toStdString());
            }
        }
        FinishConfig(*dictionary, QStringLiteral("strongs"), QStringLiteral("Strong"));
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
                              QStringLiteral("Orville J. Nave's topical arrangement of the Bible's verses."), {source}));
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

// The folder of the installed SWORD module's files, from its config file:
// the module must be a commentary compressed by zlib.
QString SwordModuleFolder(const QString& name, const std::string& package) {
    const QString root = QStringLiteral("/usr/share/sword/");
    QFile conf(root + QStringLiteral("mods.d/") + name.toLower() + QStringLiteral(".conf"));
    if (!conf.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error("the SWORD module " + name.toStdString() + " is not installed (package " + package +
                                 ")");
    QString dataPath, driver, compression;
    while (!conf.atEnd()) {
        const QString line = QString::fromUtf8(conf.readLine()).trimmed();
        const QString value = line.section(u'=', 1);
        if (line.startsWith(QLatin1String("DataPath=")))
            dataPath = value;
        else if (line.startsWith(QLatin1String("ModDrv=")))
            driver = value;
        else if (line.startsWith(QLatin1String("CompressType=")))
            compression = value;
    }
    if (dataPath.isEmpty() || !driver.startsWith(QLatin1String("zCom")) || compression != QLatin1String("ZIP"))
        throw std::runtime_error("the SWORD module " + name.toStdString() + " is no commentary compressed by zlib");
    return QDir::cleanPath(root + dataPath);
}

// Matthew Henry's comments, as the commentary's files keep them: a verse
// range's text (the first verse's of a chapter begins with the chapter's
// title and outline, that of its first chapter with the book's
// introduction) holds the comment headed "Verses 1-8" or "Verse 9". What
// stands before the heading is the chapter's, and in the first chapter what
// stands before the chapter's title ("Chapter 1") the book's. A text without
// a heading comments on the whole chapter. The index leaves out verses the
// heading does not name though its comment covers them (John 3:1-8 holds
// the comment on 1-21, 3:9-21 have no entry): a comment reaches to the next
// one of its chapter, or to the chapter's end.
using TCommentRows = std::map<std::pair<TBCV, TBCV>, std::string>;

TCommentRows CommentRows(const std::vector<TStoredComment>& stored) {
    static const std::string_view heading = "<hi type=\"bold\">Verse", chapterTitle = "<title type=\"x-s2\">";
    TCommentRows rows;
    for (size_t i = 0; i < stored.size(); ++i) {
        const TBCV first = stored[i].Range.First;
        const int book = BCVBook(first), chapter = BCVChapter(first);
        const std::string_view text = stored[i].Text;
        const size_t head = BCVVerse(first) == 0 ? std::string_view::npos : text.find(heading);
        rows[{MakeBCV(book, chapter, 0), 0}] += text.substr(0, head);
        if (head == std::string_view::npos)
            continue;
        TBCV last = MakeBCV(book, chapter, VersesPerChapter(FirstChapterOfBook(book) + chapter - 1));
        if (i + 1 < stored.size() && BCVBook(stored[i + 1].Range.First) == book &&
            BCVChapter(stored[i + 1].Range.First) == chapter)
            last = stored[i + 1].Range.First - MakeBCV(0, 0, 1);
        rows[{first, last > first ? last : 0}] = text.substr(head);
    }
    for (int book = 1; book <= BibleBookCount; ++book) {
        const auto chapterOne = rows.find({MakeBCV(book, 1, 0), 0});
        if (chapterOne == rows.end())
            continue;
        const size_t title = chapterOne->second.find(chapterTitle);
        if (title == std::string::npos)
            continue;
        rows[{MakeBCV(book, 0, 0), 0}] += chapterOne->second.substr(0, title);
        chapterOne->second.erase(0, title);
    }
    return rows;
}

void MakeMhcc(const QString& folder) {
    const std::string source = "MHCC";
    const TCommentRows rows =
        CommentRows(ReadCompressedCommentary(SwordModuleFolder(QString::fromStdString(source), "sword-comm-mhcc")));
    TPendingFile file(folder + QStringLiteral("/Modules/mhcc.ovm"));
    {
        const TNewModuleInfo info =
            Info(QStringLiteral("Matthew Henry's Concise Commentary"),
                 QStringLiteral("Matthew Henry's Concise Commentary on the Whole Bible."), {source});
        auto commentary = TCommentary::CreateNew(file.Temp(), info.Title, info.Description, info.About, "rtf");
        TSqlTransaction transaction(commentary->Connection());
        TMarkupReader reader;
        for (const auto& [range, markup] : rows) {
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

// Pictures to try how topics show metafiles, made only when asked: a book
// whose topics hold a small WMF and a large EMF (650,000 ellipses, some
// 15.6 MB, beyond what is drawn) as pictures of their own and inside a
// topic's text, and a topic of text.
void MakePictures(const QString& folder) {
    using namespace MetafileBytes;
    const QByteArray large = EmfOf(EmfStart(0x0000FF) + EmfEllipses(650'000), 5080, 2540);
    const QByteArray small = Wmf(2880, 1440, 1440, 0x0080FF);
    // A topic's text around the picture, written as the program writes it.
    TRVStyle sheet;
    const auto inText = [&sheet](const QByteArray& data, const QString& format, const QString& caption) {
        TRVDocument doc(sheet);
        doc.AddNL(caption, 0, 0);
        auto picture = std::make_unique<TRVPictureItem>();
        picture->Data = data;
        picture->Format = format;
        const QSize size = Metafile::NaturalSize(data); // as a picture the program read has it
        picture->Width = size.width();
        picture->Height = size.height();
        doc.AddItem(QString(), std::move(picture));
        doc.AddNL(QStringLiteral("The text after the picture."), 0, 0);
        return SaveRTF(doc);
    };
    TPendingFile file(folder + QStringLiteral("/Modules/pictures.ovm"));
    {
        TNewModuleInfo info;
        info.Title = QStringLiteral("Metafile pictures");
        info.Description = QStringLiteral("Metafile pictures to try how topics show them.");
        info.About = info.Description + QStringLiteral(" Made by make_sample_modules.");
        info.ContentType = "rtf";
        auto book = TBook::CreateNew(file.Temp(), info);
        TSqlTransaction transaction(book->Connection());
        int last = 0;
        const auto add = [&](const QString& subject, std::string_view content, const std::string& type) {
            last = book->AddTopic(subject, content, QString(), last, false, false, {});
            if (last == 0)
                throw std::runtime_error("cannot add " + subject.toStdString());
            if (type != "rtf")
                book->SetTopicContentType(last, type);
        };
        add(QStringLiteral("A small WMF"), std::string_view(small.constData(), size_t(small.size())), "wmf");
        add(QStringLiteral("A large EMF"), std::string_view(large.constData(), size_t(large.size())), "emf");
        add(QStringLiteral("A small WMF in text"),
            inText(small, QStringLiteral("wmf"), QStringLiteral("A small WMF:")), "rtf");
        add(QStringLiteral("A large EMF in text"),
            inText(large, QStringLiteral("emf"), QStringLiteral("A large EMF:")), "rtf");
        TRVDocument text(sheet);
        text.AddNL(QStringLiteral("A topic of text alone."), 0, 0);
        add(QStringLiteral("Text"), SaveRTF(text), "rtf");
        const QByteArray others = qgetenv("ORVANTO_METAFILES");
        for (const QFileInfo& info :
             QDir(QString::fromLocal8Bit(others))
                 .entryInfoList({QStringLiteral("*.wmf"), QStringLiteral("*.emf")}, QDir::Files, QDir::Name)) {
            QFile picture(info.absoluteFilePath());
            if (others.isEmpty() || !picture.open(QIODevice::ReadOnly))
                continue;
            add(info.fileName(), inText(picture.readAll(), info.suffix().toLower(), info.fileName() + u':'), "rtf");
        }
        // The raster pictures there (PNG, JPEG, GIF, BMP, ICO) together in
        // one topic, each at its own size or at the one its name gives
        // before its suffix ("map.500x400.gif"), then each in a topic of its
        // own, its bytes as they are: to try how paper, the views and the
        // writers take large ones.
        TRVDocument raster(sheet);
        std::vector<std::tuple<QString, QByteArray, std::string>> alone;
        static const QRegularExpression sized(QStringLiteral(R"(\.(\d+)x(\d+)$)"));
        for (const QFileInfo& info : QDir(QString::fromLocal8Bit(others))
                                         .entryInfoList({QStringLiteral("*.png"), QStringLiteral("*.jpg"),
                                                         QStringLiteral("*.jpeg"), QStringLiteral("*.gif"),
                                                         QStringLiteral("*.bmp"), QStringLiteral("*.ico")},
                                                        QDir::Files, QDir::Name)) {
            QFile picture(info.absoluteFilePath());
            if (others.isEmpty() || !picture.open(QIODevice::ReadOnly))
                continue;
            const QByteArray data = picture.readAll();
            auto item = std::make_unique<TRVPictureItem>();
            if (!item->LoadFromData(data, TRVPictureItem::FormatOf(data)))
                continue;
            if (const QRegularExpressionMatch size = sized.match(info.completeBaseName()); size.hasMatch()) {
                item->Width = size.captured(1).toInt();
                item->Height = size.captured(2).toInt();
            }
            raster.AddNL(info.fileName() + u':', 0, 0);
            alone.emplace_back(info.fileName(), item->Data, item->Format.toStdString());
            raster.AddItem(QString(), std::move(item));
        }
        // Stored as a module's topic is: each GIF, BMP and ICO as its own
        // bytes beside the PNG of its own pixels, whatever size its name
        // gives.
        if (raster.ItemCount() > 0) {
            const RVPictureOut::TWritingPictures stored(raster, {RVPictureOut::TTarget::Rtf},
                                                        RVPictureOut::TPurpose::Stored);
            add(QStringLiteral("Raster pictures"), SaveRTF(raster), "rtf");
        }
        for (const auto& [name, data, format] : alone)
            add(name, std::string_view(data.constData(), size_t(data.size())), format);
        FinishConfig(*book, QStringLiteral("pictures"), QStringLiteral("MFP"));
        transaction.Commit();
    }
    file.Finish();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr,
                     "usage: make_sample_modules <program folder> [web|strongs|mhcc|nave|pictures ...]\n");
        return 2;
    }
    const QString folder = QDir(args.takeFirst()).absolutePath();
    const std::pair<QString, std::function<void()>> makers[] = {
        {QStringLiteral("web"), [&] { MakeWeb(folder); }},
        {QStringLiteral("strongs"), [&] { MakeStrongs(folder); }},
        {QStringLiteral("mhcc"), [&] { MakeMhcc(folder); }},
        {QStringLiteral("nave"), [&] { MakeNave(folder); }},
        {QStringLiteral("pictures"), [&] { MakePictures(folder); }},
    };
    for (const QString& arg : args) {
        if (std::none_of(std::begin(makers), std::end(makers), [&](const auto& maker) { return maker.first == arg; })) {
            std::fprintf(stderr, "make_sample_modules: no sample module is called \"%s\"\n", qPrintable(arg));
            return 2;
        }
    }
    int failures = 0;
    for (const auto& [name, make] : makers) {
        // The pictures are made only when asked for.
        if (args.isEmpty() ? name == QLatin1String("pictures") : !args.contains(name))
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
