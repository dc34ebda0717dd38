/*
 * Carries the code of the item kinds that needs more than a line, mostly how a picture item comes
 * by its pixels, its size and its refusals. LoadFromData stores bytes and a format name and
 * decodes nothing; Pixels later looks for a finished drawing in Metafile::Drawings() and otherwise
 * has PictureHelper::Answer make one. LearnRefusal notes why an answer failed and CannotBeDrawnAt
 * reads that back, both through Refusal and RefusedAt. A control item deletes its control unless
 * that is already gone or was released.
 */
#include "platform/richtext/RVItems.h"

#include "platform/metafile/Metafile.h"
#include "platform/metafile/MetafileCache.h"
#include "platform/metafile/PictureHelper.h"

#include <QBuffer>
#include <QImageReader>
#include <QObject>

TRVItem::~TRVItem() = default;

bool TRVPictureItem::IsMetafileFormat(const QString& format) {
    return format == QLatin1String("emf") || format == QLatin1String("wmf");
}

bool TRVPictureItem::IsKnownFormat(const QString& format) {
    static const char* const known[] = {"png", "jpeg", "jpg", "gif", "bmp", "ico", "emf", "wmf"};
    for (const char* k : known)
        if (format == QLatin1String(k))
            return true;
    return false;
}

QString TRVPictureItem::FormatOf(const QByteArray& data) {
    switch (Metafile::KindOf(data)) {
    case Metafile::TKind::Wmf:
        return QStringLiteral("wmf");
    case Metafile::TKind::Emf:
        return QStringLiteral("emf");
    case Metafile::TKind::None:
        break;
    }
    // Metafile headers were tried first, so Qt's readers see only what is left. Where they
    // recognise nothing the name is empty, which IsKnownFormat refuses.
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    const QString format = QString::fromLatin1(QImageReader::imageFormat(&buffer)).toLower();
    return IsKnownFormat(format) ? format : QString();
}

bool TRVPictureItem::LoadFromData(const QByteArray& data, const QString& format) {
    // Everything learnt from earlier bytes is reset first, so a failed load does not keep an old
    // image, size or refusal.
    Image = QImage();
    Data = data;
    Format = format == QLatin1String("jpg") ? QStringLiteral("jpeg") : format;
    Refusal = Metafile::TRefusal::None;
    RefusedAt = QSize();
    Natural = QSize();
    NaturalKept = false;
    if (!IsKnownFormat(Format))
        return false;
    // A metafile keeps its bytes also when they cannot be drawn: a view
    // shows it as such once the helper said so. Raster bytes whose header
    // no reader knows are none.
    if (IsMetafileFormat(Format))
        return true;
    // The kind found need not equal Format: PNG bytes given as "gif" pass, and Format stays "gif".
    const QString kind = FormatOf(data);
    return !kind.isEmpty() && !IsMetafileFormat(kind);
}

QSize TRVPictureItem::HeaderSize() const {
    return IsMetafileFormat(Format) ? Metafile::BoundedNaturalSize(Data) : QSize();
}

QSize TRVPictureItem::NaturalSize() const {
    if (Natural.isValid() && !Natural.isEmpty())
        return Natural;
    if (!Image.isNull())
        return Image.size();
    return HeaderSize();
}

PictureHelper::TAsk TRVPictureItem::Ask(QSize size) const {
    PictureHelper::TAsk ask;
    ask.Kind = IsMetafileFormat(Format) ? PictureHelper::TPictureKind::Metafile : PictureHelper::TPictureKind::Raster;
    ask.Data = Data;
    if (ask.Kind == PictureHelper::TPictureKind::Raster)
        ask.Format = Format.toLatin1();
    ask.Size = size;
    return ask;
}

PictureHelper::TAsk TRVPictureItem::OwnSizeAsk() const {
    return IsMetafileFormat(Format) ? Ask(QSize()) : PictureHelper::OwnSizeAsk(Ask(QSize()));
}

PictureHelper::TAnswer TRVPictureItem::Pixels(QSize size) const {
    // Without usable bytes only the held image can answer; it is scaled to the size asked, without
    // keeping its proportions.
    if (Data.isEmpty() || !IsKnownFormat(Format)) {
        PictureHelper::TAnswer held{Image, Image.isNull() ? Refusal : Metafile::TRefusal::None, Image.size()};
        if (!Image.isNull() && size.isValid() && !size.isEmpty() && size != Image.size())
            held.Image = Image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return held;
    }
    const PictureHelper::TAsk ask = Ask(size);
    if (std::optional<PictureHelper::TAnswer> shown = Metafile::Drawings().Find(ask))
        return *shown;
    return PictureHelper::Answer(ask);
}

namespace {

// Pending means that an answer is still to come, so it does not count as a refusal.
bool Refused(Metafile::TRefusal why) {
    return why != Metafile::TRefusal::None && why != Metafile::TRefusal::Pending;
}

bool Usable(QSize size) {
    return size.isValid() && !size.isEmpty();
}

} // namespace

bool TRVPictureItem::CannotBeDrawnAt(QSize size) const {
    if (!Refused(Refusal))
        return false;
    if (Refusal != Metafile::TRefusal::TooComplex || !Usable(RefusedAt))
        return true;
    // Refused at 800 x 600, a picture counts as refused at 1000 x 600 too, but not at 400 x 900,
    // whose width is smaller.
    const QSize at = Usable(size) ? size : NaturalSize();
    // Not known at this size: a size smaller on a side is asked again.
    return !Usable(at) || (at.width() >= RefusedAt.width() && at.height() >= RefusedAt.height());
}

bool TRVPictureItem::LearnRefusal(Metafile::TRefusal why, QSize size) {
    if (!Refused(why))
        return false;
    if (why != Metafile::TRefusal::TooComplex) {
        // Also news when a size was noted before: the refusal now holds at every size.
        const bool news = Refusal != why || Usable(RefusedAt);
        Refusal = why;
        RefusedAt = QSize();
        return news;
    }
    if (Refused(Refusal) && Refusal != Metafile::TRefusal::TooComplex)
        return false; // damaged stays damaged
    // Refused at a size not told (its own, not known): at every size.
    const QSize at = Usable(size) ? size : NaturalSize();
    if (Refusal == Metafile::TRefusal::TooComplex && CannotBeDrawnAt(at))
        return false;
    Refusal = why;
    // One size is kept, so the new one replaces the one noted before.
    RefusedAt = Usable(at) ? at : QSize();
    return true;
}

QByteArray TRVPictureItem::SaveData(QString& format) const {
    if (!Data.isEmpty() && IsKnownFormat(Format)) {
        format = Format;
        return Data;
    }
    format = QStringLiteral("png");
    return PngData();
}

QByteArray TRVPictureItem::PngData() const {
    QByteArray png;
    if (!Image.isNull()) {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        Image.save(&buffer, "PNG");
    }
    return png;
}

TRVControlItem::~TRVControlItem() {
    // The QPointer is null once the control was destroyed elsewhere or released, and deleting null
    // does nothing.
    delete FControl.data();
}

QObject* TRVControlItem::ReleaseControl() {
    QObject* control = FControl.data();
    FControl.clear();
    return control;
}

std::unique_ptr<TRVItem> TRVControlItem::Clone() const {
    auto copy = std::make_unique<TRVControlItem>();
    copy->ParaNo = ParaNo;
    copy->Start = Start;
    copy->Tag = Tag;
    copy->ItemName = ItemName;
    copy->Checkpoint = Checkpoint;
    return copy;
}
