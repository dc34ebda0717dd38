#include "platform/richtext/RVPictureOut.h"

#include "foundation/lang/ovMessages.h"
#include "platform/metafile/MetafileCache.h"
#include "platform/metafile/PictureHelper.h"
#include "platform/metafile/PictureOrientation.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVItems.h"
#include "platform/richtext/RVNotes.h"
#include "platform/richtext/RVTable.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QSet>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace RVPictureOut {

namespace {

using Metafile::TRefusal;

// A turned photo's JPEG made anew upright: close to what it was, a fraction
// of its PNG's bytes.
constexpr int UprightJpegQuality = 92;

// The pixels encoded in the format ("png", "jpeg").
QByteArray Encoded(const QImage& image, const QString& format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (format == QLatin1String("jpeg"))
        image.save(&buffer, "JPEG", UprightJpegQuality);
    else
        image.save(&buffer, "PNG");
    return bytes;
}

bool Usable(QSize size) {
    return size.isValid() && !size.isEmpty();
}

// The size the picture takes: each side its set one, else its own (0 when
// that is not known).
QSize Taken(const TRVPictureItem& picture, QSize natural) {
    const bool known = Usable(natural);
    return {picture.Width > 0 ? picture.Width : known ? natural.width() : 0,
            picture.Height > 0 ? picture.Height : known ? natural.height() : 0};
}

// What is said where a picture stands that is not written.
QString Note(TRefusal why) {
    return GetMessageText(why == TRefusal::TooComplex ? "rc_picture_out_too_complex"
                          : why == TRefusal::Pending  ? "rc_picture_out_pending"
                          : why == TRefusal::Failed   ? "rc_picture_out_failed"
                                                      : "rc_picture_out_damaged");
}

QString FormatOf(const TRVPictureItem& picture) {
    return picture.Format == QLatin1String("jpg") ? QStringLiteral("jpeg") : picture.Format;
}

bool HasBytes(const TRVPictureItem& picture) {
    return !picture.Data.isEmpty() && TRVPictureItem::IsKnownFormat(FormatOf(picture));
}

bool SizeSet(const TRVPictureItem& picture) {
    return picture.Width > 0 && picture.Height > 0;
}

// What a target needs drawn of a picture: the ask, and whether the drawing
// is written (as PNG) or only tells the picture's own size.
struct TNeed {
    PictureHelper::TAsk Ask;
    bool Written = false;
    QString Encoding = QStringLiteral("png"); // of what is written: a JPEG made upright stays JPEG
};

// The size a metafile is drawn at to be written: the size it takes, within
// a drawing's bounds (a map shown at 2000 x 1500 is written so, not at the
// size the library gives a WMF of no size of its own, at most 1024 a
// side); its own where it takes no size known.
QSize DrawnAt(const TRVPictureItem& picture) {
    const QSize taken = Taken(picture, picture.HeaderSize());
    return Usable(taken) ? PictureHelper::BoundedSize(taken) : QSize();
}

// The size a GIF, BMP or ICO is decoded at to be written as PNG: written
// out, the size it takes, never larger than its own on a side (a target
// scales it up as well as we would); stored, its own (shown smaller, it is
// kept whole). Within a picture's bounds. own is known.
QSize WrittenAt(const TRVPictureItem& picture, QSize own, TPurpose purpose) {
    if (purpose == TPurpose::Stored)
        return PictureHelper::BoundedSize(own);
    const QSize taken = Taken(picture, own);
    return PictureHelper::BoundedSize(
        {std::min(taken.width(), own.width()), std::min(taken.height(), own.height())});
}

bool IsPngOrJpeg(const QString& format) {
    return format == QLatin1String("png") || format == QLatin1String("jpeg");
}

// Whether the target writes the PNG or JPEG upright, made anew from its
// pixels, rather than its bytes: a picture stored turned (its Exif's
// orientation) written out as RTF or Word, whose readers may show it as
// stored. A browser turns it as we do (HTML keeps the bytes), and what is
// stored keeps them whole for this program.
bool MadeUpright(const TRVPictureItem& picture, TTarget target, TPurpose purpose) {
    return target != TTarget::Html && purpose == TPurpose::WrittenOut && IsPngOrJpeg(FormatOf(picture)) &&
           PictureHelper::Turns(PictureHelper::OrientationOf(picture.Data));
}

// The picture's own size where it is known, but a size a file kept for a
// turned PNG or JPEG: written before such a picture was shown upright, it
// may be the stored pixels' (sideways), so its own is asked.
QSize KnownOwn(const TRVPictureItem& picture) {
    if (picture.NaturalKept && IsPngOrJpeg(FormatOf(picture)) &&
        PictureHelper::Turns(PictureHelper::OrientationOf(picture.Data)))
        return {};
    return picture.NaturalSize();
}

// What the target draws of the picture; none where it writes its bytes as
// they are with a size it knows. own is the picture's own size as far as
// it is known (a GIF, BMP or ICO, or a PNG or JPEG made upright, is asked
// its own size alone before its drawing). A picture made from an image
// alone is written as PNG of it, drawn by nobody.
std::optional<TNeed> NeedOf(const TRVPictureItem& picture, TTarget target, QSize own, TPurpose purpose) {
    const QString format = FormatOf(picture);
    if (!HasBytes(picture))
        return TNeed{PictureHelper::TAsk(), true};
    if (TRVPictureItem::IsMetafileFormat(format)) {
        // RTF carries a metafile as it is: drawn only to learn its own size
        // where neither its header nor a set size tells it.
        if (target == TTarget::Rtf)
            return Usable(picture.HeaderSize()) || SizeSet(picture)
                       ? std::nullopt
                       : std::optional(TNeed{picture.OwnSizeAsk(), false});
        return TNeed{picture.Ask(DrawnAt(picture)), true};
    }
    if (IsPngOrJpeg(format) && !MadeUpright(picture, target, purpose)) {
        // Every target carries PNG and JPEG as they are; their own size is
        // asked only where it is needed (a side not set; a browser takes
        // the picture's own when neither is), and alone: a pixel.
        if (SizeSet(picture) || Usable(KnownOwn(picture)) ||
            (target == TTarget::Html && picture.Width <= 0 && picture.Height <= 0))
            return std::nullopt;
        return TNeed{picture.OwnSizeAsk(), false};
    }
    // GIF, BMP and ICO (and a PNG or JPEG made upright): PNG (JPEG) at the
    // size they are written at, once their own size is known.
    if (!Usable(own))
        return TNeed{picture.OwnSizeAsk(), false};
    return TNeed{picture.Ask(WrittenAt(picture, own, purpose)), true,
                 format == QLatin1String("jpeg") ? format : QStringLiteral("png")};
}

// What a writing keeps of an answer: the drawing encoded where it is
// written (PNG, JPEG for a JPEG made upright) and the drawing's size, the
// picture's own size, why it was not drawn.
struct TDrawn {
    bool Drawn = false;
    QByteArray Encoded;
    QString Format;
    QSize Pixels;
    QSize Natural;
    TRefusal Refusal = TRefusal::None;
};

TDrawn Made(const PictureHelper::TAnswer& answer, const TNeed& need) {
    TDrawn drawn;
    drawn.Drawn = !answer.Image.isNull();
    drawn.Refusal = answer.Refusal;
    drawn.Pixels = answer.Image.size();
    // A drawing at its natural size is its own size; one asked at a size
    // (a pixel, to learn its own) is not.
    drawn.Natural = drawn.Drawn && !Usable(answer.Natural) && !Usable(need.Ask.Size) ? answer.Image.size()
                                                                                    : answer.Natural;
    if (drawn.Drawn && need.Written) {
        drawn.Format = need.Encoding;
        drawn.Encoded = Encoded(answer.Image, drawn.Format);
    }
    return drawn;
}

// The key of an ask among a writing's pictures.
QByteArray KeyOf(const PictureHelper::TAsk& ask) {
    return PictureHelper::BytesKey(ask.Data) + '/' + QByteArray::number(int(ask.Kind)) + '/' +
           QByteArray::number(ask.Size.width()) + 'x' + QByteArray::number(ask.Size.height()) +
           (ask.OwnSizeAlone ? "/own/" : "/") + ask.Format;
}

void ForEachPicture(const TRVDocument& part, const std::function<void(const TRVPictureItem&)>& each) {
    for (int i = 0; i < part.ItemCount(); ++i) {
        const TRVItem& item = part.GetItem(i);
        if (const auto* picture = dynamic_cast<const TRVPictureItem*>(&item)) {
            each(*picture);
        } else if (const auto* table = dynamic_cast<const TRVTableItem*>(&item)) {
            for (int row = 0; row < table->RowCount(); ++row)
                for (int col = 0; col < table->ColCount(); ++col)
                    if (const TRVTableCell* cell = table->Cells(row, col))
                        ForEachPicture(cell->Data(), each);
        } else if (const TRVNoteItem* note = NoteOf(item)) {
            ForEachPicture(note->Document(), each);
        }
    }
}

using TDrawnSet = QHash<QByteArray, TDrawn>;

// A writing's pictures and what it is for.
struct TWriting {
    TDrawnSet Drawn;
    TPurpose Purpose = TPurpose::WrittenOut;
};

// This thread's writing, none outside one.
thread_local const TWriting* Writing = nullptr;

TPurpose PurposeHere() {
    return Writing ? Writing->Purpose : TPurpose::WrittenOut;
}

// The picture's own size as far as it is known: its own, else what the
// drawings' answer to its own size's ask told (not of a damaged one).
QSize OwnOf(const TRVPictureItem& picture, const TDrawnSet* drawn) {
    if (const QSize own = KnownOwn(picture); Usable(own))
        return own;
    if (drawn && HasBytes(picture))
        if (const auto found = drawn->constFind(KeyOf(picture.OwnSizeAsk())); found != drawn->cend())
            if (found->Refusal != TRefusal::Damaged && Usable(found->Natural))
                return found->Natural;
    return {};
}

} // namespace

struct TWritingPictures::TImpl : TWriting {};

TWritingPictures::TWritingPictures(const TRVDocument& document, std::initializer_list<TTarget> targets,
                                   TPurpose purpose)
    : F(std::make_unique<TImpl>()) {
    F->Purpose = purpose;
    ThrowIfGivenUp();
    // In rounds: what is asked first may tell a picture's own size, which
    // its drawing's size needs (a GIF, BMP or ICO whose own size is not
    // known yet), asked in the next. No ask is made twice (one still on its
    // way where this thread does not wait is left to the writer).
    QSet<QByteArray> asked;
    for (;;) {
        std::vector<PictureHelper::TAsk> asks;
        std::vector<QByteArray> keys;
        std::vector<TNeed> needs;
        QHash<QByteArray, size_t> index;
        ForEachPicture(document, [&](const TRVPictureItem& picture) {
            if (!HasBytes(picture))
                return;
            const QSize own = OwnOf(picture, &F->Drawn);
            for (const TTarget target : targets)
                if (const std::optional<TNeed> need = NeedOf(picture, target, own, purpose)) {
                    const QByteArray key = KeyOf(need->Ask);
                    if (asked.contains(key))
                        continue;
                    if (const auto found = index.constFind(key); found != index.cend()) {
                        needs[*found].Written = needs[*found].Written || need->Written;
                        continue;
                    }
                    index.insert(key, asks.size());
                    asks.push_back(need->Ask);
                    keys.push_back(key);
                    needs.push_back(*need);
                }
        });
        if (asks.empty())
            break;
        for (const QByteArray& key : keys)
            asked.insert(key);
        Metafile::Drawings().AnswerEach(asks, [&](size_t i, const PictureHelper::TAnswer& answer) {
            // Not there yet (a thread that does not wait) or given up: left
            // to the writer.
            if (answer.Refusal != TRefusal::Pending)
                F->Drawn.insert(keys[i], Made(answer, needs[i]));
        });
        ThrowIfGivenUp();
    }
    FBefore = std::exchange(Writing, F.get());
}

TWritingPictures::~TWritingPictures() {
    Writing = static_cast<const TWriting*>(FBefore);
}

int TWritingPictures::Count() const {
    return int(F->Drawn.size());
}

bool HasPicturesFromOutside(const TRVDocument& part) {
    for (int i = 0; i < part.ItemCount(); ++i) {
        const TRVItem& item = part.GetItem(i);
        if (const auto* picture = dynamic_cast<const TRVPictureItem*>(&item)) {
            if (!picture->Data.isEmpty() && TRVPictureItem::IsKnownFormat(picture->Format))
                return true;
        } else if (const auto* table = dynamic_cast<const TRVTableItem*>(&item)) {
            for (int row = 0; row < table->RowCount(); ++row)
                for (int col = 0; col < table->ColCount(); ++col)
                    if (const TRVTableCell* cell = table->Cells(row, col); cell && HasPicturesFromOutside(cell->Data()))
                        return true;
        } else if (const TRVNoteItem* note = NoteOf(item); note && HasPicturesFromOutside(note->Document())) {
            return true;
        }
    }
    return false;
}

int PictureCount(const TRVDocument& part) {
    int count = 0;
    ForEachPicture(part, [&count](const TRVPictureItem&) { ++count; });
    return count;
}

void ThrowIfGivenUp() {
    if (PictureHelper::GivingUp())
        throw EWritingGivenUp();
}

namespace {

// What the target needs drawn of the picture: the writing's drawing where
// this thread writes within one, else asked and waited for as this thread
// waits; a wait given up gives the writing up.
TDrawn PixelsOf(const TRVPictureItem& picture, const TNeed& need) {
    std::optional<TDrawn> drawn;
    if (Writing && HasBytes(picture))
        if (const auto found = Writing->Drawn.constFind(KeyOf(need.Ask)); found != Writing->Drawn.cend())
            drawn = *found;
    if (!drawn) {
        const PictureHelper::TAnswer answer = picture.Pixels(need.Ask.Size);
        ThrowIfGivenUp();
        drawn = Made(answer, need);
    }
    // A metafile too complex at a size it takes larger than its own:
    // written at its own, as it was before a size was asked (never the same
    // asked twice). A raster picture is never asked larger than its own.
    const QSize own = picture.HeaderSize();
    if (drawn->Refusal == TRefusal::TooComplex && need.Written && Usable(need.Ask.Size) &&
        TRVPictureItem::IsMetafileFormat(FormatOf(picture)) &&
        (!Usable(own) || need.Ask.Size.width() > own.width() || need.Ask.Size.height() > own.height())) {
        TNeed atOwnSize = need;
        atOwnSize.Ask.Size = QSize();
        return PixelsOf(picture, atOwnSize);
    }
    return *drawn;
}

// The picture's own size, asked alone (a pixel) where neither the picture
// nor the writing knows it; invalid, with why, where it cannot be told.
QSize LearnedOwn(const TRVPictureItem& picture, TRefusal& why) {
    if (const QSize own = OwnOf(picture, Writing ? &Writing->Drawn : nullptr); Usable(own))
        return own;
    const TDrawn learned = PixelsOf(picture, TNeed{picture.OwnSizeAsk(), false});
    why = learned.Refusal == TRefusal::None ? TRefusal::Damaged : learned.Refusal;
    return learned.Refusal == TRefusal::Damaged ? QSize() : learned.Natural;
}

} // namespace

TOut Out(const TRVPictureItem& picture, TTarget target) {
    ThrowIfGivenUp();
    TOut out;
    const QString format = FormatOf(picture);
    const bool bytes = HasBytes(picture);
    const auto keep = [&](QSize natural) {
        out.Data = picture.Data;
        out.Format = format;
        out.Natural = natural;
        out.Size = Taken(picture, natural);
    };
    // The PNG (or JPEG) of a drawing: its own size is the drawing's, the
    // size it takes the picture's.
    const auto drawn = [&](const TDrawn& pixels, QSize own) {
        out.Data = pixels.Encoded;
        out.Format = pixels.Format;
        out.Natural = pixels.Pixels;
        out.Size = Taken(picture, own);
    };

    if (bytes && TRVPictureItem::IsMetafileFormat(format)) {
        const QSize header = picture.HeaderSize();
        // RTF carries a metafile as it is: no drawing needed where its
        // header or its set size tells its size.
        const std::optional<TNeed> need = NeedOf(picture, target, header, PurposeHere());
        if (!need) {
            keep(header);
            return out;
        }
        const TDrawn pixels = PixelsOf(picture, *need);
        if (pixels.Drawn && need->Written) {
            drawn(pixels, pixels.Natural);
            return out;
        }
        // Not drawn: its own bytes where the target carries them, at its
        // header's size (or the one it was drawn at, or its set size). RTF
        // carries them also without a size to give (its reader takes the
        // size the picture has), so that a document stored as RTF keeps
        // them.
        const QSize natural = Usable(header) ? header : pixels.Natural;
        if (target == TTarget::Rtf || (target != TTarget::Html && Usable(Taken(picture, natural)))) {
            keep(natural);
            return out;
        }
        out.Note = Note(pixels.Refusal);
        return out;
    }

    if (bytes && IsPngOrJpeg(format) && !MadeUpright(picture, target, PurposeHere())) {
        // RTF gives their own size only where it is known: read back, a size
        // given that is not the picture's own is its set size.
        if (!NeedOf(picture, target, KnownOwn(picture), PurposeHere())) {
            keep(KnownOwn(picture));
            return out;
        }
        // Their bytes are written whole wherever their own size is told,
        // also where they cannot be decoded in the program's bounds (too
        // complex: a picture of 10000 x 10000 the helper's memory refuses).
        TRefusal why = TRefusal::None;
        if (const QSize own = LearnedOwn(picture, why); Usable(own)) {
            keep(own);
            return out;
        }
        // Still on its way (this thread does not wait) or not decoded: RTF
        // keeps its bytes with the sides that are set, the size the reader
        // gives it is its own, as before.
        if (target == TTarget::Rtf) {
            keep(QSize());
            return out;
        }
        out.Note = Note(why);
        return out;
    }

    // A picture made from an image alone: PNG of it, at its own size (its
    // pixels are the program's already).
    if (!bytes) {
        const TDrawn pixels = PixelsOf(picture, TNeed{picture.Ask(), true});
        if (!pixels.Drawn) {
            out.Note = Note(pixels.Refusal);
            return out;
        }
        drawn(pixels, pixels.Natural);
        return out;
    }

    // GIF, BMP and ICO: PNG at the size they are written at for this
    // writing's purpose, their own size learned first; so is a turned PNG
    // or JPEG made upright (a JPEG as JPEG). Stored RTF keeps the own bytes
    // of a GIF, BMP or ICO too, with the size the picture takes where it is
    // set (a turned photo is stored as its own bytes above).
    if (target == TTarget::Rtf && PurposeHere() == TPurpose::Stored) {
        out.Kept = picture.Data;
        out.KeptFormat = format;
        out.Size = Taken(picture, QSize());
    }
    TRefusal why = TRefusal::None;
    const QSize own = LearnedOwn(picture, why);
    if (!Usable(own)) {
        out.Note = Note(why);
        return out;
    }
    if (!out.Kept.isEmpty())
        out.KeptOwn = own;
    const TDrawn pixels = PixelsOf(picture, *NeedOf(picture, target, own, PurposeHere()));
    if (!pixels.Drawn) {
        out.Note = Note(pixels.Refusal);
        if (!out.Kept.isEmpty())
            out.Size = Taken(picture, own);
        return out;
    }
    drawn(pixels, own);
    return out;
}

} // namespace RVPictureOut
