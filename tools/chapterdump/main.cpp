// chapterdump [--section SECTION] BIBLE... REFERENCE
//
// Renders a chapter or a range of one Bible text file, or a parallel
// passage of several, as the Bible view renders it, and prints the items of
// the document: per item its index, text style, paragraph style, text (or
// the name of a picture or table), tag and checkpoint; a table's cells
// follow it, each under its row and column. The display options are those
// of the settings section SECTION ("tlbx.view1" unless given) of the
// program's settings file. REFERENCE is dotted: "43.3" a chapter (rendered
// with header and footer, as the view does), "43.3.16" a verse, "43.3.16-43.3.18" a range
// (of the first Bible). Without any argument, or with a reference that
// names no chapter, it prints how to call it and ends with status 2; a
// Bible that cannot be opened ends it with status 1.

#include "foundation/base/ScopedHook.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/versification/ovConst.h"
#include "markup/document/uDataMod.h"
#include "markup/links/BibleDisplayOptions.h"
#include "markup/render/BibleViewStyles.h"
#include "markup/render/ChapterRenderer.h"
#include "markup/rtf/uFilters.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RVTable.h"
#include "store/StartupServices.h"
#include "store/TBibleModule.h"
#include "store/TFileManager.h"
#include "store/TVolume.h"
#include "tools/support/ConsoleStartup.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>

namespace {

const char* const Usage =
    "usage: chapterdump [--section SECTION] BIBLE... REFERENCE\n"
    "Prints the items of the chapter or range REFERENCE (\"43.3\", \"43.3.16\", \"43.3.16-43.3.18\")\n"
    "rendered from the Bible text file BIBLE (several: a parallel passage of a chapter) with the\n"
    "display options of the settings section SECTION (\"tlbx.view1\").\n";

constexpr int BadArguments = 2;

void PrintLine(const QString& text) {
    std::fprintf(stdout, "%s\n", TerminalText(text).toLocal8Bit().constData());
}

struct TArguments {
    QString Section = QStringLiteral("tlbx.view1");
    QStringList Bibles;
    TBCVR Range;
};

std::optional<TArguments> ParseArguments(const QStringList& arguments) {
    TArguments result;
    QStringList rest;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--section") && i + 1 < arguments.size())
            result.Section = arguments[++i];
        else if (arguments[i].startsWith(QLatin1String("--")))
            return std::nullopt;
        else
            rest.append(arguments[i]);
    }
    if (rest.size() < 2)
        return std::nullopt;
    result.Range = DottedStrToBCVR(rest.takeLast().toStdString());
    const int book = BCVBook(result.Range.First), chapter = BCVChapter(result.Range.First);
    if (book < 1 || book > BibleBookCount || chapter < 1 || chapter > BookInfos(book).ChapterCount)
        return std::nullopt;
    result.Bibles = rest;
    return result;
}

QString Quoted(const QString& text) {
    QString out = text;
    out.replace(u'\\', QLatin1String("\\\\")).replace(u'"', QLatin1String("\\\""));
    out.replace(u'\n', QLatin1String("\\n")).replace(QChar(0x200B), QLatin1String("\\u200B"));
    return u'"' + out + u'"';
}

void PrintPart(const TRVDocument& part, const QString& indent) {
    for (int i = 0; i < part.ItemCount(); ++i) {
        QString line = indent + QStringLiteral("%1%2 s%3 p%4 ")
                                    .arg(i)
                                    .arg(part.IsParaStart(i) ? QStringLiteral("") : QStringLiteral("+"))
                                    .arg(part.GetItemStyle(i))
                                    .arg(part.GetItemPara(i));
        const TRVTableItem* table = part.GetTable(i);
        if (table)
            line += QStringLiteral("table %1 (%2 x %3)")
                        .arg(part.GetItemName(i))
                        .arg(table->RowCount())
                        .arg(table->ColCount());
        else if (part.GetItem(i).IsText())
            line += Quoted(part.GetItemText(i));
        else
            line += QStringLiteral("item ") + part.GetItemName(i);
        if (!part.GetItemTag(i).empty())
            line += QStringLiteral(" tag=") + QString::fromStdString(part.GetItemTag(i));
        if (const TRVCheckpoint* checkpoint = part.GetCheckpoint(i))
            line += QStringLiteral(" @") + checkpoint->Name;
        PrintLine(line);
        if (table) {
            table->ForEachCell([&](int row, int col, TRVTableCell& cell) {
                PrintLine(indent + QStringLiteral("  cell (%1,%2)").arg(row).arg(col));
                PrintPart(cell.Data(), indent + QStringLiteral("    "));
            });
        }
    }
    if (const TRVCheckpoint* checkpoint = part.TrailingCheckpoint())
        PrintLine(indent + QStringLiteral("@") + checkpoint->Name);
}

int Dump(const TArguments& arguments) {
    TVolumes volumes;
    for (const QString& path : arguments.Bibles) {
        const QString name = QFileInfo(path).completeBaseName();
        volumes.push_back(std::make_shared<TVolume>(std::make_unique<TBibleModule>(path, true),
                                                    TVolume::SettingsValues(name)));
    }
    TRVStyle sheet = MakeBibleDefStyle();
    TRVDocument document(sheet);
    TParsingHelper helper;
    RvBibleUtil::LoadDisplayOptions(helper.FormatOptions, helper, volumes.front(), arguments.Section,
                                    GetConfigIni());
    const TBCVR& range = arguments.Range;
    if (BCVVerse(range.First) == 0) {
        const int first =
            GlobalUtils::BookChapterVerseToVerseIndex(BCVBook(range.First), BCVChapter(range.First), 1);
        RvBibleUtil::RenderParallel(document, volumes, VerseIndexToVsRefArray(first), helper, {});
    } else {
        RvBibleUtil::PrepareBibleStyles(document, volumes.front(), helper);
        RvBibleUtil::RenderRange(document, volumes.front(), range, {}, helper, false);
    }
    PrintLine(QStringLiteral("header table item %1, verse table item %2")
                  .arg(helper.HeaderTableItemNo)
                  .arg(helper.TableItemNo));
    PrintPart(document, {});
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // The program's own command line is the executable alone.
    const std::unique_ptr<TProgramGlobals> globals = TProgramGlobals::Start(1, argv);
    if (!globals)
        return 1;
    QCoreApplication app(argc, argv);
    const std::optional<TArguments> arguments = ParseArguments(QCoreApplication::arguments());
    if (!arguments) {
        std::fputs(Usage, stderr);
        return BadArguments;
    }
    int result = 0;
    try {
        TConsoleStartup startup;
        const TScopedHook<IStartupServices*> registered(SetStartupServices, &startup);
        TFileManager::Initialize();
        result = Dump(*arguments);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", TerminalText(QString::fromUtf8(e.what())).toLocal8Bit().constData());
        result = 1;
    }
    TFileManager::Finalize();
    return result;
}
