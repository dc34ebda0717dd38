// rvview FILE [--edit] [--do COMMAND]... [--save FILE] [--print PDF]
//        [--screenshot PNG] [--pictures PNG]:
// shows an RTF, native ("rvf") or HTML document in the rich-text view; links
// report their tag on the console. With --edit (implied by --do) the view is
// the editor, and each --do runs one editor command in order (see
// RunCommand; "help" lists them). --save writes the document (RTF for a
// name ending in ".rtf", else the native format). --print prints it into a
// PDF file on A4 as the view prints (margins of 20 mm). With --screenshot
// the view is drawn into the picture as its first paint shows it and the
// tool ends; with --pictures too, another is taken once the pictures that
// paint asked for came, and the console says when the text was on screen,
// when the pictures came and the longest the window took to answer meanwhile.

#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVNativeFormat.h"
#include "platform/richtext/RVRtfReader.h"
#include "platform/richtext/RVRtfWriter.h"
#include "platform/richtext/RVTable.h"
#include "platform/richview/RVHtmlImport.h"
#include "platform/richview/RVListTableCommands.h"
#include "platform/richview/TRichView.h"
#include "platform/richview/TRichViewEdit.h"

#include "platform/metafile/PictureHelper.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPrinter>
#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>

namespace {

// One editor command: its words after the name are numbers or names.
bool RunCommand(TRichViewEdit& editor, const QStringList& words) {
    const QString name = words.value(0);
    const auto number = [&](int i) { return words.value(i).toInt(); };
    TRVDocument& doc = editor.Document();
    const auto itemEnd = [&](TRVDocument& part, int item) { return int(part.GetItemText(item).size()) + 1; };
    const auto cellOf = [&](int tableItem, int row, int col) -> TRVDocument* {
        if (tableItem < 0 || tableItem >= doc.ItemCount() || !doc.GetTable(tableItem))
            return nullptr;
        TRVTableCell* cell = doc.GetTable(tableItem)->Cells(row, col);
        return cell ? &cell->Data() : nullptr;
    };
    static const std::map<QString, TRVTableCommand> tableCommands = {
        {QStringLiteral("insert-row-above"), TRVTableCommand::InsertRowAbove},
        {QStringLiteral("insert-row-below"), TRVTableCommand::InsertRowBelow},
        {QStringLiteral("insert-col-left"), TRVTableCommand::InsertColLeft},
        {QStringLiteral("insert-col-right"), TRVTableCommand::InsertColRight},
        {QStringLiteral("delete-rows"), TRVTableCommand::DeleteRows},
        {QStringLiteral("delete-cols"), TRVTableCommand::DeleteCols},
        {QStringLiteral("delete-table"), TRVTableCommand::DeleteTable},
        {QStringLiteral("merge"), TRVTableCommand::MergeCells},
        {QStringLiteral("split"), TRVTableCommand::SplitCells}};
    static const QStringList kinds = {QStringLiteral("none"),        QStringLiteral("bullet"),
                                      QStringLiteral("decimal"),     QStringLiteral("lower-alpha"),
                                      QStringLiteral("upper-alpha"), QStringLiteral("lower-roman"),
                                      QStringLiteral("upper-roman")};
    if (name == QLatin1String("para") && number(1) < doc.ItemCount()) { // para ITEM: caret at its start
        editor.SetSelectionBounds(doc, number(1), 1, number(1), 1);
    } else if (name == QLatin1String("paras") && number(2) < doc.ItemCount()) { // paras FIRST LAST
        editor.SetSelectionBounds(doc, number(1), 1, number(2), itemEnd(doc, number(2)));
    } else if (name == QLatin1String("cell")) { // cell TABLEITEM ROW COL
        TRVDocument* cell = cellOf(number(1), number(2), number(3));
        if (!cell)
            return false;
        editor.SetSelectionBounds(*cell, 0, 1, 0, 1);
    } else if (name == QLatin1String("cells")) { // cells TABLEITEM ROW COL ROWS COLS
        editor.BeginEditing(doc);
        editor.SelectTableCells(number(1), number(2), number(3), number(4) - 1, number(5) - 1);
    } else if (name == QLatin1String("tab") || name == QLatin1String("shift-tab")) {
        return editor.ChangeListLevel(name == QLatin1String("tab") ? 1 : -1);
    } else if (name == QLatin1String("list") && kinds.contains(words.value(1))) { // list KIND [START]
        return editor.ApplyListFormat(TRVListKind(kinds.indexOf(words.value(1))), std::max(number(2), 1));
    } else if (tableCommands.count(name)) {
        return editor.TableCommand(tableCommands.at(name));
    } else if (name == QLatin1String("rotate")) { // rotate 0|90|270
        return RVCommands::SetCellRotation(editor, number(1));
    } else if (name == QLatin1String("cell-color")) { // cell-color R G B
        return RVCommands::SetCellColor(editor, RGB(number(1), number(2), number(3)));
    } else if (name == QLatin1String("borders")) { // borders SIDES (1 left, 2 top, 4 right, 8 bottom)
        return RVCommands::SetCellBorderSides(editor, std::uint8_t(number(1) & rvbAll));
    } else if (name == QLatin1String("valign")) { // valign top|middle|bottom
        const QString where = words.value(1);
        return editor.AlignCells(where == QLatin1String("bottom")   ? TRVCellVAlign::Bottom
                                 : where == QLatin1String("middle") ? TRVCellVAlign::Center
                                                                    : TRVCellVAlign::Top,
                                 std::nullopt);
    } else if (name == QLatin1String("undo")) {
        editor.Undo();
    } else {
        std::fprintf(stderr,
                     "rvview: commands: para ITEM, paras FIRST LAST, cell TABLE ROW COL, cells TABLE ROW COL ROWS "
                     "COLS, tab, shift-tab, list KIND [START] (%s), %s, rotate DEG, cell-color R G B, borders SIDES, "
                     "valign top|middle|bottom, undo\n",
                     qPrintable(kinds.join(u'|')), "insert-row-above|insert-row-below|insert-col-left|insert-col-right|"
                                                  "delete-rows|delete-cols|delete-table|merge|split");
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: rvview FILE [--print PDF] [--screenshot PNG]\n");
        return 2;
    }
    const QString fileName = args[1];
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "rvview: cannot read %s\n", qPrintable(fileName));
        return 1;
    }
    const QByteArray data = file.readAll();
    QElapsedTimer started;
    started.start();

    const bool edit = args.contains(QStringLiteral("--edit")) || args.contains(QStringLiteral("--do"));
    std::unique_ptr<TRichView> shown = edit ? std::make_unique<TRichViewEdit>() : std::make_unique<TRichView>();
    TRichView& view = *shown;
    view.resize(800, 600);
    view.setWindowTitle(QFileInfo(fileName).fileName());
    view.SetOptions(view.Options() | rvoShowCheckpoints);
    TRVDocument& doc = view.Document();
    const std::string bytes = data.toStdString();
    QString error;
    bool read = false;
    if (IsRVFData(bytes))
        read = LoadRVF(doc, bytes, &error);
    else if (data.startsWith("{\\rtf"))
        read = LoadRTF(doc, bytes) || !doc.IsEmpty();
    else
        read = ImportHtml(doc, QString::fromUtf8(data), QFileInfo(fileName).absolutePath());
    if (!read) {
        std::fprintf(stderr, "rvview: %s could not be read%s%s\n", qPrintable(fileName), error.isEmpty() ? "" : ": ",
                     qPrintable(error));
        return 1;
    }
    doc.Normalize();
    view.SetOnJump([](TRichView* sender, int jumpId) {
        std::printf("link %d: %s\n", jumpId, sender->JumpTag(jumpId).c_str());
        std::fflush(stdout);
    });
    view.Format();

    if (auto* editor = dynamic_cast<TRichViewEdit*>(&view)) {
        view.show();
        app.processEvents();
        for (int i = 1; i + 1 < args.size(); ++i)
            if (args[i] == QLatin1String("--do") && !RunCommand(*editor, args[i + 1].split(u' ', Qt::SkipEmptyParts)))
                std::fprintf(stderr, "rvview: \"%s\" changed nothing\n", qPrintable(args[i + 1]));
    }
    const int save = int(args.indexOf(QStringLiteral("--save")));
    if (save > 0 && save + 1 < args.size()) {
        const QString target = args[save + 1];
        const std::string data = target.endsWith(QLatin1String(".rtf"), Qt::CaseInsensitive) ? SaveRTF(view.Document())
                                                                                               : SaveRVF(view.Document());
        QFile out(target);
        if (!out.open(QIODevice::WriteOnly) || out.write(data.data(), qint64(data.size())) != qint64(data.size())) {
            std::fprintf(stderr, "rvview: cannot write %s\n", qPrintable(target));
            return 1;
        }
    }

    const int print = int(args.indexOf(QStringLiteral("--print")));
    if (print > 0 && print + 1 < args.size()) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(args[print + 1]);
        printer.setPageSize(QPageSize(QPageSize::A4));
        view.Print(printer);
    }

    const int shot = int(args.indexOf(QStringLiteral("--screenshot")));
    if (shot > 0 && shot + 1 < args.size()) {
        view.show();
        app.processEvents();
        view.viewport()->repaint();
        std::printf("text on screen after %lld ms\n", static_cast<long long>(started.elapsed()));
        if (!view.grab().save(args[shot + 1]))
            return 1;
        const int pictures = int(args.indexOf(QStringLiteral("--pictures")));
        if (pictures < 0 || pictures + 1 >= args.size())
            return 0;
        // The window's longest answer to a timer of 10 ms while they come.
        QElapsedTimer since, came;
        qint64 longest = 0;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&tick, &QTimer::timeout, [&] { longest = std::max(longest, since.restart()); });
        since.start();
        came.start();
        tick.start(10);
        while (PictureHelper::Counts().OnTheirWay > 0)
            app.processEvents(QEventLoop::AllEvents, 10);
        app.processEvents();
        std::printf("pictures came after %lld ms more; the window answered within %lld ms\n",
                    static_cast<long long>(came.elapsed()), static_cast<long long>(longest));
        std::fflush(stdout);
        return view.grab().save(args[pictures + 1]) ? 0 : 1;
    }
    view.show();
    return app.exec();
}
