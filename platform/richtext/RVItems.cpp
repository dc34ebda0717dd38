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
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    const QString format = QString::fromLatin1(QImageReader::imageFormat(&buffer)).toLower();
    return IsKnownFormat(format) ? format : QString();
}

bool TRVPictureItem::LoadFromData(const QByteArray& data, const QString& format) {
    Image = QImage();
    Data = data;
    Format = format == QLatin1String("jpg") ? QStringLiteral("jpeg") : format;
    Refusal = Metafile::TRefusal::None;
    // A metafile keeps its bytes also when it cannot be drawn (no image then,
    // and the reason). The same picture read again (another topic, the view
    // shown again) is the drawing already made.
    if (IsMetafileFormat(format)) {
        Image = Metafile::RenderOnce(data, QSize(), &Refusal);
        return true;
    }
    if (!IsKnownFormat(format))
        return false;
    // Decoded by the picture helper (in this process without one). A
    // picture its readers cannot read (or that ended the helper, or is
    // beyond its bounds) is none, as before; one still on its way after the
    // GUI thread's wait keeps its bytes, as a metafile does, and comes at a
    // later ask (AskAgain).
    Image = PictureHelper::Decode(data, Format.toLatin1(), &Refusal);
    return !Image.isNull() || Refusal == Metafile::TRefusal::Pending;
}

QSize TRVPictureItem::HeaderSize() const {
    return IsMetafileFormat(Format) ? Metafile::BoundedNaturalSize(Data) : QSize();
}

PictureHelper::TAnswer TRVPictureItem::Pixels(QSize size) const {
    if (Data.isEmpty() || !IsKnownFormat(Format)) {
        PictureHelper::TAnswer held{Image, Image.isNull() ? Refusal : Metafile::TRefusal::None, Image.size()};
        if (!Image.isNull() && size.isValid() && !size.isEmpty() && size != Image.size())
            held.Image = Image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return held;
    }
    PictureHelper::TAsk ask;
    ask.Kind = IsMetafileFormat(Format) ? PictureHelper::TPictureKind::Metafile : PictureHelper::TPictureKind::Raster;
    ask.Data = Data;
    if (ask.Kind == PictureHelper::TPictureKind::Raster)
        ask.Format = Format.toLatin1();
    ask.Size = size;
    return PictureHelper::Answer(ask);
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
