#include "platform/richtext/RVPictureOut.h"

#include "foundation/lang/ovMessages.h"
#include "platform/metafile/PictureHelper.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVItems.h"
#include "platform/richtext/RVNotes.h"
#include "platform/richtext/RVTable.h"

#include <QBuffer>
#include <QImage>

namespace RVPictureOut {

namespace {

using Metafile::TRefusal;

QByteArray Png(const QImage& image) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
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
                                                      : "rc_picture_out_damaged");
}

// The picture's pixels, waited for as this thread waits; a wait given up
// gives the writing up.
PictureHelper::TAnswer PixelsOf(const TRVPictureItem& picture) {
    PictureHelper::TAnswer answer = picture.Pixels();
    ThrowIfGivenUp();
    if (!answer.Image.isNull() && !Usable(answer.Natural))
        answer.Natural = answer.Image.size();
    return answer;
}

} // namespace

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
    for (int i = 0; i < part.ItemCount(); ++i) {
        const TRVItem& item = part.GetItem(i);
        if (dynamic_cast<const TRVPictureItem*>(&item)) {
            ++count;
        } else if (const auto* table = dynamic_cast<const TRVTableItem*>(&item)) {
            for (int row = 0; row < table->RowCount(); ++row)
                for (int col = 0; col < table->ColCount(); ++col)
                    if (const TRVTableCell* cell = table->Cells(row, col))
                        count += PictureCount(cell->Data());
        } else if (const TRVNoteItem* note = NoteOf(item)) {
            count += PictureCount(note->Document());
        }
    }
    return count;
}

void ThrowIfGivenUp() {
    if (PictureHelper::GivingUp())
        throw EWritingGivenUp();
}

TOut Out(const TRVPictureItem& picture, TTarget target) {
    ThrowIfGivenUp();
    TOut out;
    const QString format = picture.Format == QLatin1String("jpg") ? QStringLiteral("jpeg") : picture.Format;
    const bool bytes = !picture.Data.isEmpty() && TRVPictureItem::IsKnownFormat(format);
    const auto keep = [&](QSize natural) {
        out.Data = picture.Data;
        out.Format = format;
        out.Natural = natural;
        out.Size = Taken(picture, natural);
    };
    const auto drawn = [&](const PictureHelper::TAnswer& answer) {
        out.Data = Png(answer.Image);
        out.Format = QStringLiteral("png");
        out.Natural = answer.Natural;
        out.Size = Taken(picture, answer.Natural);
    };

    if (bytes && TRVPictureItem::IsMetafileFormat(format)) {
        const QSize header = picture.HeaderSize();
        const bool sizeSet = picture.Width > 0 && picture.Height > 0;
        // RTF carries a metafile as it is: no drawing needed where its
        // header or its set size tells its size.
        if (target == TTarget::Rtf && (Usable(header) || sizeSet)) {
            keep(header);
            return out;
        }
        const PictureHelper::TAnswer answer = PixelsOf(picture);
        if (!answer.Image.isNull() && target != TTarget::Rtf) {
            drawn(answer);
            return out;
        }
        // Not drawn: its own bytes where the target carries them, at its
        // header's size (or the one it was drawn at, or its set size). RTF
        // carries them also without a size to give (its reader takes the
        // size the picture has), so that a document stored as RTF keeps
        // them.
        const QSize natural = Usable(header) ? header : answer.Natural;
        if (target == TTarget::Rtf || (target != TTarget::Html && Usable(Taken(picture, natural)))) {
            keep(natural);
            return out;
        }
        out.Note = Note(answer.Refusal);
        return out;
    }

    if (bytes && (format == QLatin1String("png") || format == QLatin1String("jpeg"))) {
        // Every target carries PNG and JPEG as they are; their own size is
        // asked only where it is needed (a side not set; a browser takes
        // the picture's own when neither is). RTF gives their own size only
        // where it is known: read back, a size given that is not the
        // picture's own is its set size.
        const bool sizeSet = picture.Width > 0 && picture.Height > 0;
        const QSize known = picture.NaturalSize();
        if (sizeSet || Usable(known) || (target == TTarget::Html && picture.Width <= 0 && picture.Height <= 0)) {
            keep(known);
            return out;
        }
        const PictureHelper::TAnswer answer = PixelsOf(picture);
        if (!answer.Image.isNull()) {
            keep(answer.Natural);
            return out;
        }
        // Still on its way (this thread does not wait) or not decoded: RTF
        // keeps its bytes with the sides that are set, the size the reader
        // gives it is its own, as before.
        if (target == TTarget::Rtf) {
            keep(QSize());
            return out;
        }
        out.Note = Note(answer.Refusal);
        return out;
    }

    // GIF, BMP and ICO, and a picture made from an image alone: PNG of it.
    const PictureHelper::TAnswer answer = PixelsOf(picture);
    if (answer.Image.isNull()) {
        out.Note = Note(answer.Refusal);
        return out;
    }
    drawn(answer);
    return out;
}

} // namespace RVPictureOut
