// The paper sources of a CUPS printer from its PPD, and the page setup that
// lists them, stores "paper.source" and shows it again.

#include "foundation/ini/TTntMemIniFileEx.h"
#include "platform/richview/RVPrint.h"
#include "prefs/print/PrintSettings.h"
#include "prefs/print/PrinterTrays.h"
#include "prefs/print/Printers.h"
#include "prefs/print/uFrmPageSetup.h"

#include <QComboBox>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A PPD as a printer driver ships it, with the given "InputSlot" lines.
QString WritePpd(const QTemporaryDir& dir, const QString& name, const QByteArray& slots) {
    // The header goes in with or without slots, so the "no tray option" file differs from the
    // office one just by the missing option block.
    QByteArray ppd = "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
                     "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n*PCFileName: \"TEST.PPD\"\n"
                     "*Manufacturer: \"Test\"\n*Product: \"(Test)\"\n*ModelName: \"Test Printer\"\n"
                     "*ShortNickName: \"Test Printer\"\n*NickName: \"Test Printer\"\n";
    // Empty slots leave out the whole option block, not just its choices, which gives a PPD that
    // lacks "InputSlot" altogether.
    if (!slots.isEmpty())
        ppd += "*OpenUI *InputSlot/Media Source: PickOne\n*OrderDependency: 10 AnySetup *InputSlot\n"
               "*DefaultInputSlot: Auto\n" + slots + "*CloseUI: *InputSlot\n";
    const QString path = dir.filePath(name);
    QFile file(path);
    // A function that returns a value can't use ASSERT_TRUE, so a failed open is recorded here and
    // the path still goes back.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ppd);
    // The QFile closes as the function returns, so the bytes are on disk before a caller parses
    // the path.
    return path;
}

// Auto, Manual and Envelope are expected to get the numbers 7, 4 and 5; the others get 256 plus
// their zero-based place in this list: Tray1 256 + 1 = 257, Tray2 258, AutoSelect 256 + 4 = 260.
// Reordering the lines changes the expected numbers. Envelope has no text after a slash, so its
// keyword doubles as its name.
const QByteArray OfficeSlots = "*InputSlot Auto/Automatically Select: \"\"\n"
                               "*InputSlot Tray1/Tray 1: \"\"\n"
                               "*InputSlot Tray2/Tray 2: \"\"\n"
                               "*InputSlot Manual/Manual Feed: \"\"\n"
                               "*InputSlot AutoSelect/Auto again: \"\"\n"
                               "*InputSlot Envelope: \"\"\n";

QString Entries(const QList<TPaperEntry>& entries) {
    QStringList parts;
    for (const TPaperEntry& e : entries)
        parts << QStringLiteral("%1=%2(%3)").arg(e.Name).arg(e.Number).arg(e.Choice);
    // An empty list joins to an empty string, which equals the null QString() that the cases
    // without trays expect.
    return parts.join(u' ');
}

TEST(PrinterTrays, FromAPpd) {
    QTemporaryDir dir;
    const struct {
        const char* Name;
        QString Path;
        QString Expected;
    } cases[] = {
        {"office printer", WritePpd(dir, QStringLiteral("office.ppd"), OfficeSlots),
         QStringLiteral("Automatically Select=7(Auto) Tray 1=257(Tray1) Tray 2=258(Tray2) Manual Feed=4(Manual) "
                        "Auto again=260(AutoSelect) Envelope=5(Envelope)")},
        {"no tray option", WritePpd(dir, QStringLiteral("plain.ppd"), {}), QString()},
        {"no PPD", dir.filePath(QStringLiteral("missing.ppd")), QString()},
        {"empty name", QString(), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Entries(PrinterTrays::FromPpd(c.Path)), c.Expected);
    }
    // The second line is a well-formed slot, so an empty result shows that the bad first line
    // rejects the whole file.
    QFile garbage(dir.filePath(QStringLiteral("garbage.ppd")));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("not a PPD\n*InputSlot Tray1/Tray 1: \"\"\n");
    garbage.close();
    EXPECT_TRUE(PrinterTrays::FromPpd(garbage.fileName()).isEmpty());
    EXPECT_TRUE(PrinterTrays::OfPrinter(QStringLiteral("no such queue")).isEmpty());
}

// A printer whose trays its PPD gives.
class TPpdPrinters : public TSystemPrinters {
public:
    explicit TPpdPrinters(QString ppd) : FPpd(std::move(ppd)) {}
    bool HasDeviceMode(const QPrinter&) const override { return true; }
    // The PPD is parsed again on each call, so the temporary directory must outlive the use of
    // this object. The printer argument plays no part.
    QList<TPaperEntry> PaperSources(const QPrinter&) const override { return PrinterTrays::FromPpd(FPpd); }

private:
    QString FPpd;
};

TEST(PrinterTrays, PageSetupListsStoresAndRestoresTheSource) {
    QTemporaryDir dir;
    TPpdPrinters trays(WritePpd(dir, QStringLiteral("office.ppd"), OfficeSlots));
    // The registered object is a local of this test, so the previous one has to be put back before
    // it goes out of scope.
    IPrinters* previous = SetPrinters(&trays);
    TTntMemIniFileEx ini(dir.filePath(QStringLiteral("config.ini")));
    QPrinter printer;
    TRVPrint print;
    {
        TfrmPageSetup setup;
        ASSERT_TRUE(setup.Init(print, printer, ini));
        ASSERT_EQ(setup.cbSource->count(), 6);
        EXPECT_EQ(setup.cbSource->itemText(2), QStringLiteral("Tray 2"));
        EXPECT_EQ(setup.cbSource->currentIndex(), 0) << "nothing stored: the first";
        // Index 2 is "Tray 2"; what gets stored is its number, 258, and not the index.
        setup.cbSource->setCurrentIndex(2);
        setup.Apply(print, printer, ini);
    }
    EXPECT_EQ(Config::Read(ini, PrintSettings::kPaperSource), 258);
    {
        // A fresh dialog, so the choice can't come from the first one's widgets.
        TfrmPageSetup again;
        ASSERT_TRUE(again.Init(print, printer, ini));
        EXPECT_EQ(again.cbSource->currentText(), QStringLiteral("Tray 2"));
    }
    // A PDF file takes no CUPS option and keeps its own source.
    const QPrinter::PaperSource before = printer.paperSource();
    ApplyPaperToPrinter(printer, 0, 258);
    EXPECT_EQ(printer.paperSource(), before);
    EXPECT_TRUE(PrinterTrays::CupsOptions(printer).isEmpty());
    SetPrinters(previous);
}

} // namespace
