// The requests of other instances.

#include "shell/rules/InstanceRequests.h"

#include "foundation/base/FileIO.h"
#include "foundation/versification/ovConst.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// --- Requests of other instances ----------------------------------------------------------------------

QByteArray Bytes(std::initializer_list<int> values) {
    // Builds raw wire data from numbers, zero bytes included, which a plain string literal would
    // end at. The cast to char lets values above 0x7F such as 0xFC be written as they appear on
    // the wire.
    QByteArray bytes;
    for (const int v : values)
        bytes.append(char(v));
    return bytes;
}

// Feeds each row to DecodeInstanceRequest and compares kind, text and verse together. A refused
// request must come back as None with an empty text and verse 0, so a decoder that refuses but
// leaves a half-read text behind fails here.
TEST(InstanceRequests, DecodesWhatEachRequestAsks) {
    QTemporaryDir dir;
    const QString file = dir.filePath(u"Bible ü.ont"_s);
    // The file has to exist: the relative name in the table then leads to a real file, and its
    // refusal rests on the form of the name alone.
    WriteFileAtomically(file, "x");
    const QString missing = dir.filePath(u"gone.ovm"_s);
    // A request carries a book, chapter and verse code, while the decoded request carries a verse
    // index, so the expected values are converted here. The chapter-only row, sent with verse 0,
    // expects the index of verse 1.
    const int john316 = BCVToVerseIndex(MakeBCV(43, 3, 16));
    const int john31 = BCVToVerseIndex(MakeBCV(43, 3, 1));
    QByteArray word = EncodeLookupWordRequest(u"grace"_s);
    // Longer than a look-up block on purpose: 600 bytes would give 300 units, so a decoder that
    // read past byte 510 would return 45 units too many.
    QByteArray unterminated(600, 'a'); // no null within the block: 255 units of U+6161

    struct Case {
        const char* name;
        uint32_t kind;
        QByteArray data;
        TInstanceRequest::TKind expected;
        QString text;
        int verse;
    };
    // The kinds treat poor data differently. An install path takes 2n + 1 bytes, so 3 is the least
    // for one character and the 2-byte row is refused; a verse code cut to 3 bytes is refused as
    // well. A look-up is never refused in these rows: with no data it is still a LookupWord, with
    // an empty text.
    const Case cases[] = {
        {"install: the path", OV_CD_INSTALLFILE, EncodeInstallFileRequest(file),
         TInstanceRequest::InstallFile, file, 0},
        // Taken: the window tells the user that it is not there.
        {"install: a missing file", OV_CD_INSTALLFILE, EncodeInstallFileRequest(missing),
         TInstanceRequest::InstallFile, missing, 0},
        // Named from the sender's folder, not this one's: refused although
        // it names a file from here.
        {"install: a relative name",
         OV_CD_INSTALLFILE,
         EncodeInstallFileRequest(QDir::current().relativeFilePath(file)),
         TInstanceRequest::None,
         {},
         0},
        {"install: empty",
         OV_CD_INSTALLFILE,
         EncodeInstallFileRequest(QString()),
         TInstanceRequest::None,
         {},
         0},
        {"install: under 3 bytes", OV_CD_INSTALLFILE, Bytes({'/', 0}), TInstanceRequest::None, {}, 0},
        {"install: no data", OV_CD_INSTALLFILE, {}, TInstanceRequest::None, {}, 0},
        {"verse: valid, low byte ignored",
         OV_CD_GOTOVERSE,
         EncodeGotoVerseRequest(MakeBCV(43, 3, 16) | 7),
         TInstanceRequest::GotoVerse,
         {},
         john316},
        {"verse: a whole chapter",
         OV_CD_GOTOVERSE,
         EncodeGotoVerseRequest(MakeBCV(43, 3, 0)),
         TInstanceRequest::GotoVerse,
         {},
         john31},
        {"verse: book 67",
         OV_CD_GOTOVERSE,
         EncodeGotoVerseRequest(MakeBCV(67, 1, 1)),
         TInstanceRequest::None,
         {},
         0},
        {"verse: chapter 0",
         OV_CD_GOTOVERSE,
         EncodeGotoVerseRequest(MakeBCV(43, 0, 1)),
         TInstanceRequest::None,
         {},
         0},
        {"verse: beyond the chapter",
         OV_CD_GOTOVERSE,
         EncodeGotoVerseRequest(MakeBCV(43, 3, 37)),
         TInstanceRequest::None,
         {},
         0},
        {"verse: 3 bytes",
         OV_CD_GOTOVERSE,
         EncodeGotoVerseRequest(MakeBCV(43, 3, 16)).left(3),
         TInstanceRequest::None,
         {},
         0},
        {"look-up: the word", OV_CD_LOOKUPWORD, word, TInstanceRequest::LookupWord, u"grace"_s, 0},
        {"look-up: empty", OV_CD_LOOKUPWORD, QByteArray(510, '\0'), TInstanceRequest::LookupWord, {}, 0},
        {"look-up: short, odd byte dropped", OV_CD_LOOKUPWORD, Bytes({'a', 0, 'b', 0, 'c'}),
         TInstanceRequest::LookupWord, u"ab"_s, 0},
        {"look-up: no null, read to 510 bytes", OV_CD_LOOKUPWORD, unterminated, TInstanceRequest::LookupWord,
         QString(255, QChar(0x6161)), 0},
        {"look-up: no data", OV_CD_LOOKUPWORD, {}, TInstanceRequest::LookupWord, {}, 0},
        {"show: no data", OV_CD_SHOWWINDOW, {}, TInstanceRequest::ShowWindow, {}, 0},
        {"show: data is not read", OV_CD_SHOWWINDOW, EncodeInstallFileRequest(file), TInstanceRequest::ShowWindow,
         {}, 0},
        {"unknown kind", 0x12345678, EncodeInstallFileRequest(file), TInstanceRequest::None, {}, 0},
    };
    for (const Case& c : cases) {
        const TInstanceRequest request = DecodeInstanceRequest(c.kind, c.data);
        EXPECT_EQ(request.Kind, c.expected) << c.name;
        EXPECT_EQ(request.Text, c.text) << c.name;
        EXPECT_EQ(request.VerseIndex, c.verse) << c.name;
    }
}

// Compares the encoders with literal bytes. The table above mostly decodes what the encoders made,
// so a mistake made the same way on both sides would go unnoticed there.
TEST(InstanceRequests, WireFormsAreLittleEndian) {
    // Two characters give four bytes, low byte first (ü is U+00FC, so FC 00), and a single zero
    // byte ends the data: 2 * 2 + 1 = 5.
    EXPECT_EQ(EncodeInstallFileRequest(u"/ü"_s), Bytes({'/', 0, 0xFC, 0, 0})) << "2n + 1 bytes";
    EXPECT_EQ(EncodeGotoVerseRequest(0x2B031000), Bytes({0x00, 0x10, 0x03, 0x2B}));
    const QByteArray block = EncodeLookupWordRequest(QString(300, u'x'));
    EXPECT_EQ(block.size(), 510);
    // The 510 bytes hold 255 units and the last one is the ending null, so 254 of the 300
    // characters survive.
    EXPECT_EQ(DecodeInstanceRequest(OV_CD_LOOKUPWORD, block).Text, QString(254, u'x'));
}

} // namespace
