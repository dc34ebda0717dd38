// What writes RTF or HTML on the GUI thread, which never waits for a
// picture (the pictures of a topic never shown are still to be drawn): the
// RTF and HTML of a drag and of the X11 selection and of a copy, and the
// old notes' migration from HTML. Each keeps every picture as a picture,
// none replaced by a note: RTF is stored (a migrated note), RTF and HTML
// are handed to other programs (the HTML's pictures inside it, as data
// addresses).

#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVItems.h"
#include "platform/richtext/RVRtfReader.h"
#include "platform/richtext/RVNativeFormat.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richview/RVClipboard.h"
#include "platform/richview/RVWaitingWork.h"
#include "platform/richview/THtml2RtfConverter.h"
#include "tests/support/MetafileBytes.h"
#include "tests/support/ModalAnswer.h"
#include "tests/support/SlowPictures.h"

#include <QImage>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct TPictureCase {
    const char* Name;
    QByteArray Bytes;
    QSize Set; // empty: none
};

std::vector<TPictureCase> Pictures() {
    const QColor green(0, 160, 0);
    return {
        {"GIF", SlowPictures::Raster(20, 10, green, "GIF"), {}},
        {"BMP", SlowPictures::Raster(20, 10, green, "BMP"), {}},
        {"PNG", SlowPictures::Raster(20, 10, green, "PNG"), {}},
        {"PNG at a set size", SlowPictures::Raster(20, 10, green, "PNG"), {60, 30}},
        {"EMF", MetafileBytes::Emf(2646, 1323, 0x0000A000), {}},
        {"WMF", MetafileBytes::Wmf(1500, 750, 1440, 0x0000A000), {}},
    };
}

// A document of text and the picture, as a topic read from its module:
// the picture's bytes, never shown.
std::string RvfWith(const TPictureCase& c) {
    TRVStyle sheet;
    TRVDocument doc(sheet);
    doc.AddNL(QStringLiteral("Before"), 0, 0);
    auto picture = std::make_unique<TRVPictureItem>();
    EXPECT_TRUE(picture->LoadFromData(c.Bytes, TRVPictureItem::FormatOf(c.Bytes)));
    if (!c.Set.isEmpty()) {
        picture->Width = c.Set.width();
        picture->Height = c.Set.height();
    }
    picture->Start = TRVItemStart::Continue;
    doc.AddItem({}, std::move(picture));
    doc.Add(QStringLiteral(" after"), 0);
    return SaveRVF(doc);
}

// The formats a drag (and the X11 selection) or a copy of the document
// offers.
std::unique_ptr<QMimeData> Offered(bool drag, const TPictureCase& c) {
    return std::unique_ptr<QMimeData>(drag ? RVClipboard::MakeDocumentMimeData(RvfWith(c))
                                           : RVClipboard::MakeCopyMimeData(RvfWith(c), nullptr));
}

std::string HtmlWith(const TPictureCase& c) {
    return "<html><body><p>Before <img src=\"data:image/x;base64," + c.Bytes.toBase64().toStdString() +
           "\"" +
           (c.Set.isEmpty() ? std::string()
                            : " width=\"" + std::to_string(c.Set.width()) + "\" height=\"" +
                                  std::to_string(c.Set.height()) + "\"") +
           "> after</p></body></html>";
}

int PictGroups(const std::string& rtf) {
    int count = 0;
    for (size_t at = rtf.find("{\\pict"); at != std::string::npos; at = rtf.find("{\\pict", at + 1))
        ++count;
    return count;
}

// The one picture of the RTF: its own size (\\picw, \\pich), its goals in
// pixels, its bytes decoded and the picture's own bytes kept beside them;
// empty where the RTF holds not one.
struct TPict {
    QSize Own, Goal;
    QImage Image;
    QByteArray Kept;
};

TPict OnlyPict(const std::string& rtf) {
    static const QRegularExpression pict(
        QStringLiteral(R"(\{\\pict\\pngblip\\picw(\d+)\\pich(\d+)\\picwgoal(\d+)\\pichgoal(\d+))"
                       R"((?:\{\\\*\\ovpictdata\\\w+blip(?:\\picw\d+\\pich\d+)?\s*([0-9a-f\s]*)\})?\s*([0-9a-f\s]*)\})"));
    auto matches = pict.globalMatch(QString::fromStdString(rtf));
    if (!matches.hasNext())
        return {};
    const QRegularExpressionMatch m = matches.next();
    if (matches.hasNext())
        return {};
    return {{m.captured(1).toInt(), m.captured(2).toInt()},
            {m.captured(3).toInt() / 15, m.captured(4).toInt() / 15},
            QImage::fromData(QByteArray::fromHex(m.captured(6).toLatin1()), "PNG"),
            QByteArray::fromHex(m.captured(5).toLatin1())};
}

int PicturesReadBack(const std::string& rtf) {
    TRVStyle sheet;
    TRVDocument doc(sheet);
    EXPECT_TRUE(LoadRTF(doc, rtf));
    int count = 0;
    for (int i = 0; i < doc.ItemCount(); ++i)
        count += dynamic_cast<const TRVPictureItem*>(&doc.GetItem(i)) != nullptr;
    return count;
}

} // namespace

TEST(GuiThreadWriters, KeepEveryPictureOfATopicNeverShown) {
    const SlowPictures::TStillBeingDrawn guiThread;
    // A copy waits behind its progress dialog, as the window's does.
    TModalAnswer answer(TModalAnswer::Of<QProgressDialog>([](QProgressDialog&) {}), 0);
    THtml2RtfConverter migration;
    enum class TRoad { Drag, Copy, Migration };
    const struct {
        TRoad Road;
        const char* Name;
    } roads[] = {{TRoad::Drag, "the RTF of a drag or the X11 selection"},
                 {TRoad::Copy, "the RTF of a copy"},
                 {TRoad::Migration, "an old note migrated from HTML"}};
    for (const auto& road : roads)
        for (TPictureCase c : Pictures()) {
            SCOPED_TRACE(std::string(c.Name) + " in " + road.Name);
            // Bytes of their own on each road (none drawn before), slow to
            // come from the tests' helper.
            c.Bytes = SlowPictures::Marked(c.Bytes + "\n" + road.Name, "slow 300");
            std::string rtf;
            if (road.Road == TRoad::Migration) {
                rtf = migration.Convert(HtmlWith(c));
            } else {
                const std::unique_ptr<QMimeData> data = Offered(road.Road == TRoad::Drag, c);
                ASSERT_TRUE(data);
                rtf = data->data(QLatin1String(RVClipboard::MimeRtf)).toStdString();
                const QString html = data->html();
                EXPECT_EQ(html.count(QStringLiteral("<img src=\"data:image/")), 1) << html.left(600).toStdString();
                EXPECT_FALSE(html.contains(QStringLiteral("rvpic:"))) << "no name only the view knows";
            }
            EXPECT_EQ(PictGroups(rtf), 1) << rtf.substr(0, 600);
            EXPECT_EQ(rtf.find("still being drawn"), std::string::npos) << "no note in the picture's place";
            EXPECT_EQ(PicturesReadBack(rtf), 1);
        }
}

// What stores RTF (a module's topics and About through SaveRTFWaiting, an
// old note migrated) keeps a GIF or BMP shown smaller than it is at its own
// pixels, for ever, and its own bytes beside them; what writes RTF out (a
// copy, a drag, the verse list's copy through SaveRTFWaiting) writes it at
// the size it takes. Read back, both take the size it is shown at.
TEST(GuiThreadWriters, StoredRtfKeepsAPicturesOwnPixelsWrittenOutTheSizeItTakes) {
    TModalAnswer answer(TModalAnswer::Of<QProgressDialog>([](QProgressDialog&) {}), 0);
    THtml2RtfConverter migration;
    enum class TRoad { SavedStored, Migration, SavedOut, Copy, Drag };
    const struct {
        TRoad Road;
        const char* Name;
        bool Stored;
    } roads[] = {{TRoad::SavedStored, "stored RTF waited for", true},
                 {TRoad::Migration, "an old note migrated from HTML", true},
                 {TRoad::SavedOut, "RTF written out waited for", false},
                 {TRoad::Copy, "the RTF of a copy", false},
                 {TRoad::Drag, "the RTF of a drag", false}};
    const QColor green(0, 160, 0);
    const QSize own(300, 200), shown(60, 40);
    for (const auto& road : roads)
        for (const char* kind : {"GIF", "BMP"}) {
            SCOPED_TRACE(std::string(kind) + " in " + road.Name);
            const TPictureCase c{kind, SlowPictures::Raster(own.width(), own.height(), green, kind), shown};
            std::string rtf;
            if (road.Road == TRoad::Migration) {
                rtf = migration.Convert(HtmlWith(c));
            } else if (road.Road == TRoad::SavedStored || road.Road == TRoad::SavedOut) {
                TRVStyle sheet;
                TRVDocument document(sheet);
                ASSERT_TRUE(LoadRVF(document, RvfWith(c)));
                TWaitingWork waiting(nullptr);
                ASSERT_TRUE(SaveRTFWaiting(waiting, document, rtf,
                                           road.Stored ? RVPictureOut::TPurpose::Stored
                                                       : RVPictureOut::TPurpose::WrittenOut));
            } else {
                const std::unique_ptr<QMimeData> data = Offered(road.Road == TRoad::Drag, c);
                ASSERT_TRUE(data);
                rtf = data->data(QLatin1String(RVClipboard::MimeRtf)).toStdString();
            }
            const TPict pict = OnlyPict(rtf);
            const QSize png = road.Stored ? own : shown;
            EXPECT_EQ(pict.Own, png) << rtf.substr(0, 600);
            EXPECT_EQ(pict.Image.size(), png);
            EXPECT_EQ(pict.Goal, shown);
            EXPECT_TRUE(pict.Kept == (road.Stored ? c.Bytes : QByteArray())) << "its own bytes, where stored";
            EXPECT_EQ(PicturesReadBack(rtf), 1);
            TRVStyle sheet;
            TRVDocument back(sheet);
            ASSERT_TRUE(LoadRTF(back, rtf));
            for (int i = 0; i < back.ItemCount(); ++i)
                if (const auto* picture = dynamic_cast<const TRVPictureItem*>(&back.GetItem(i))) {
                    EXPECT_EQ(QSize(picture->Width > 0 ? picture->Width : png.width(),
                                    picture->Height > 0 ? picture->Height : png.height()),
                              shown);
                }
        }
}

// A drag's format whose wait for its pictures was given up (its Cancel) is
// empty, and made whole when it is asked again.
TEST(GuiThreadWriters, ADragsFormatGivenUpIsMadeAtTheNextAsk) {
    const SlowPictures::TStillBeingDrawn guiThread;
    bool cancelled = false; // the first wait's Cancel clicked
    TModalAnswer answer(TModalAnswer::Of<QProgressDialog>([&](QProgressDialog& dialog) {
                            if (auto* button = dialog.findChild<QPushButton*>(); button && !cancelled) {
                                cancelled = true;
                                button->click();
                            }
                        }),
                        0);
    const QByteArray gif = SlowPictures::Raster(20, 10, Qt::green, "GIF");
    for (const char* mime : {RVClipboard::MimeHtml, RVClipboard::MimeRtf}) {
        SCOPED_TRACE(mime);
        cancelled = false;
        const std::unique_ptr<QMimeData> data(
            RVClipboard::MakeDocumentMimeData(RvfWith({"GIF", SlowPictures::Marked(gif + "\n" + mime, "slow 1000"), {}})));
        EXPECT_TRUE(data->data(QLatin1String(mime)).isEmpty()) << "given up";
        const QString again = QString::fromUtf8(data->data(QLatin1String(mime)));
        EXPECT_TRUE(again.contains(QLatin1String(QByteArray(mime) == RVClipboard::MimeRtf ? "\\pngblip"
                                                                                          : "data:image/png")))
            << again.left(600).toStdString();
    }
}

// A migration whose wait for a note's pictures is given up (its Cancel)
// converts that note and the later ones with pictures to nothing, which
// the migration keeps as they were (HTML); notes without pictures go on.
TEST(GuiThreadWriters, AMigrationsPicturesGivenUpLeaveTheirNotesUnconverted) {
    const SlowPictures::TStillBeingDrawn guiThread;
    int dialogs = 0;
    TModalAnswer answer(TModalAnswer::Of<QProgressDialog>([&](QProgressDialog& dialog) {
                            if (auto* button = dialog.findChild<QPushButton*>()) {
                                ++dialogs;
                                button->click();
                            }
                        }),
                        0);
    THtml2RtfConverter migration;
    const QByteArray gif = SlowPictures::Raster(20, 10, Qt::green, "GIF");
    EXPECT_EQ(migration.Convert(HtmlWith({"GIF", SlowPictures::Marked(gif + "\nfirst", "hang"), {}})), "");
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(migration.Convert(HtmlWith({"GIF", SlowPictures::Marked(gif + "\nlater", "slow 100"), {}})), "");
    EXPECT_EQ(dialogs, 1) << "given up without asking again";
    const std::string plain = migration.Convert("<p>Words alone</p>");
    EXPECT_NE(plain.find("Words alone"), std::string::npos);
}
