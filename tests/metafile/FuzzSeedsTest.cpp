// The seeds of the picture fuzz targets that hold text are drawn within the
// targets' small bounds as the program draws them: refused alike, and the
// same picture wherever both draw one of a size. Else the targets' run over
// their seeds would stop at a text's first face or code page, and the text
// code (and what the seeds of text faults were kept to check) would go
// unchecked.

#include "fuzz/support/FuzzMetafile.h"
#include "tests/support/BudgetFiles.h"

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <gtest/gtest.h>

namespace FuzzSeedsTest {
namespace {

// Whether the records hold a text: WMF TEXTOUT or EXTTEXTOUT, EMF
// EXTTEXTOUTA, EXTTEXTOUTW or SMALLTEXTOUT (walked as far as they can be).
bool HoldsText(const QByteArray& bytes, Metafile::TKind kind) {
    const auto u32 = [&](qsizetype at) { return qFromLittleEndian<quint32>(bytes.constData() + at); };
    const auto u16 = [&](qsizetype at) { return qFromLittleEndian<quint16>(bytes.constData() + at); };
    if (kind == Metafile::TKind::Emf) {
        for (qsizetype at = 0; at + 8 <= bytes.size();) {
            const quint32 type = u32(at), size = u32(at + 4);
            if (type == 83 || type == 84 || type == 108)
                return true;
            if (size < 8)
                return false;
            at += size;
        }
        return false;
    }
    const qsizetype placeable = u32(0) == 0x9AC6CDD7u ? 22 : 0;
    for (qsizetype at = placeable + 18; at + 6 <= bytes.size();) {
        const quint32 words = u32(at);
        const quint16 function = u16(at + 4);
        if (function == 0x0521 || function == 0x0A32)
            return true;
        if (words < 3)
            return false;
        at += qsizetype(words) * 2;
    }
    return false;
}

const char* Shown(Metafile::TRefusal why) {
    switch (why) {
    case Metafile::TRefusal::None:
        return "drawn";
    case Metafile::TRefusal::NoMetafile:
        return "no metafile";
    case Metafile::TRefusal::Damaged:
        return "damaged";
    case Metafile::TRefusal::TooComplex:
        return "too complex";
    case Metafile::TRefusal::Pending:
        return "pending";
    case Metafile::TRefusal::Failed:
        return "failed";
    }
    return "?";
}

TEST(FuzzSeeds, TextIsDrawnWithinTheTargetsBoundsAsTheProgramDrawsIt) {
    std::vector<Fuzz::TDrawing> drawings(std::begin(Fuzz::WholeDrawings), std::end(Fuzz::WholeDrawings));
    drawings.insert(drawings.end(), std::begin(Fuzz::PartDrawings), std::end(Fuzz::PartDrawings));
    int seeds = 0;
    for (const char* target : {"wmf", "emf", "metafile_part"}) {
        const QDir corpus(QStringLiteral(ORVANTO_FUZZ_CORPUS "/%1").arg(QLatin1String(target)));
        for (const QString& name : corpus.entryList(QDir::Files, QDir::Name)) {
            QFile file(corpus.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(file.fileName());
            const QByteArray bytes = file.readAll();
            const Metafile::TKind kind = Metafile::KindOf(bytes);
            // A seed kept for the slow input it was ("-slow") is hostile: its
            // units refuse it within the targets' bounds.
            if (kind == Metafile::TKind::None || !HoldsText(bytes, kind) || name.contains(QLatin1String("-slow")))
                continue;
            ++seeds;
            for (const Fuzz::TDrawing& drawing : drawings) {
                SCOPED_TRACE(qPrintable(QStringLiteral("%1/%2 at %3x%4, part %5,%6 %7x%8")
                                            .arg(QLatin1String(target), name)
                                            .arg(drawing.Size.width())
                                            .arg(drawing.Size.height())
                                            .arg(drawing.Part.x())
                                            .arg(drawing.Part.y())
                                            .arg(drawing.Part.width())
                                            .arg(drawing.Part.height())));
                Metafile::TRefusal inProgram = Metafile::TRefusal::None, fuzzed = Metafile::TRefusal::None;
                const QImage program = Fuzz::Draw(bytes, drawing, &inProgram);
                const QSize programSize = Metafile::DrawnNaturalSize(bytes);
                QImage small;
                QSize smallSize;
                {
                    BudgetFiles::TSmallBounds bounds(Fuzz::SmallBounds());
                    small = Fuzz::Draw(bytes, drawing, &fuzzed);
                    smallSize = Metafile::DrawnNaturalSize(bytes);
                }
                EXPECT_STREQ(Shown(fuzzed), Shown(inProgram));
                // The same picture where it is drawn at one size (a picture
                // larger than the targets' side is drawn smaller there).
                if (!small.isNull() && (!drawing.Size.isEmpty() || smallSize == programSize)) {
                    EXPECT_TRUE(small == program) << "drawn otherwise within the targets' bounds";
                }
            }
        }
    }
    // The seeds of text are there to be checked (several dozen).
    EXPECT_GE(seeds, 30);
}

} // namespace
} // namespace FuzzSeedsTest
