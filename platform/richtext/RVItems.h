#pragma once
// Items of a rich-text document part. A text item's style number is the
// index of its text style (0 or more); every other kind has a fixed negative
// style number. Each item carries its paragraph style, how it starts (a new
// paragraph, a new line inside the paragraph, or on the same line), a tag
// string, an optional checkpoint and a name.

#include "platform/metafile/Metafile.h"
#include "platform/metafile/PictureHelper.h"
#include "platform/richtext/RVStyle.h"

#include <QByteArray>
#include <QImage>
#include <QPointer>
#include <QSize>
#include <QString>
#include <memory>
#include <optional>
#include <string>

class QObject;

// Style numbers of the items that are not text.
enum : int {
    rvsBreak = -1,     // a horizontal line
    rvsPicture = -3,
    rvsComponent = -5, // a control
    rvsTab = -12,
    rvsTable = -60,
};

enum class TRVItemStart : std::uint8_t {
    ParaStart, // first item of a paragraph
    NewLine,   // starts a new line inside the paragraph (a line break before it)
    Continue,  // continues the line of the item before
};

// A named anchor attached to an item. The name is compared as text; the tag
// is free 8-bit (UTF-8) text.
struct TRVCheckpoint {
    QString Name;
    std::string Tag;
    bool RaiseEvent = false;
    bool operator==(const TRVCheckpoint&) const = default;
};

class TRVItem {
public:
    virtual ~TRVItem();
    virtual int StyleNo() const = 0;
    // A deep copy; a control item's copy holds no control.
    virtual std::unique_ptr<TRVItem> Clone() const = 0;
    bool IsText() const { return StyleNo() >= 0; }

    int ParaNo = 0;
    TRVItemStart Start = TRVItemStart::ParaStart;
    std::string Tag; // UTF-8
    QString ItemName;
    std::optional<TRVCheckpoint> Checkpoint;

protected:
    TRVItem() = default;
    TRVItem(const TRVItem&) = default;
    TRVItem& operator=(const TRVItem&) = default;
};

class TRVTextItem final : public TRVItem {
public:
    TRVTextItem(const QString& text, int textStyleNo) : TextStyleNo(textStyleNo), Text(text) {}
    int StyleNo() const override { return TextStyleNo; }
    std::unique_ptr<TRVItem> Clone() const override { return std::make_unique<TRVTextItem>(*this); }

    int TextStyleNo;
    QString Text;
};

// A tab; its text style gives the font of the tab leader.
class TRVTabItem final : public TRVItem {
public:
    explicit TRVTabItem(int textStyleNo) : TextStyleNo(textStyleNo) {}
    int StyleNo() const override { return rvsTab; }
    std::unique_ptr<TRVItem> Clone() const override { return std::make_unique<TRVTabItem>(*this); }

    int TextStyleNo;
};

// A picture. Data and Format keep the bytes it was read from ("png",
// "jpeg" (read also as "jpg"), "gif", "bmp", "ico", or the metafile kinds
// "emf" and "wmf") and no pixels of them: a view draws them from the
// program's pictures as shown (Metafile::TDrawings) at the size it shows
// them, what writes or prints it asks for them at its own size (Pixels).
// Natural is the picture's own size once an answer gave it (a metafile's
// header gives it before: HeaderSize), Refusal why it cannot be drawn once
// an answer said so (damaged, too complex); a picture that cannot be drawn
// shows as a placeholder of its size. Too complex belongs to the size it
// was asked at (RefusedAt): a smaller size is asked again; damaged holds at
// every size. A picture made from an image alone has no data, holds its
// image and is saved as PNG.
class TRVPictureItem final : public TRVItem {
public:
    TRVPictureItem() = default;
    explicit TRVPictureItem(const QImage& image) : Image(image), Natural(image.size()) {}
    int StyleNo() const override { return rvsPicture; }
    std::unique_ptr<TRVItem> Clone() const override { return std::make_unique<TRVPictureItem>(*this); }

    // Takes the bytes as a picture of the format, decoding and drawing
    // nothing; false for a format not known, or bytes that are no picture
    // of a known kind by their header (FormatOf).
    bool LoadFromData(const QByteArray& data, const QString& format);
    static bool IsMetafileFormat(const QString& format);
    static bool IsKnownFormat(const QString& format);
    // The known format the bytes are by their header (a metafile's, else
    // what Qt's readers make of them); empty when they are none of these.
    static QString FormatOf(const QByteArray& data);

    // A metafile's size by its header; invalid for other pictures and
    // headers that give none.
    QSize HeaderSize() const;
    // The picture's own size: Natural once known, else its header's;
    // invalid while neither is known (a raster picture not yet decoded).
    QSize NaturalSize() const;
    int NaturalWidth() const { return NaturalSize().isValid() ? NaturalSize().width() : 0; }
    int NaturalHeight() const { return NaturalSize().isValid() ? NaturalSize().height() : 0; }
    // What is asked for the picture's pixels at the size (device pixels;
    // empty: its natural size): its bytes, kind and format.
    PictureHelper::TAsk Ask(QSize size = QSize()) const;
    // What is asked to learn the picture's own size alone: a raster picture
    // at a pixel (PictureHelper::OwnSizeAsk), a metafile at its natural
    // size (its header tells it, or its drawing, within the drawing's bounds).
    PictureHelper::TAsk OwnSizeAsk() const;
    // The picture at the size (device pixels; empty: its natural size), for
    // what writes or prints it: the image held, else what the program's
    // pictures keep, else drawn or decoded from its bytes, waited for as
    // this thread may wait (off the GUI thread, or within
    // PictureHelper::TWaitingFully behind a progress dialog).
    PictureHelper::TAnswer Pixels(QSize size = QSize()) const;
    // Whether an answer said the picture cannot be drawn at the size (device
    // pixels; empty: its natural size): damaged at any, too complex at the
    // size it was refused at and every size not smaller on either side.
    bool CannotBeDrawnAt(QSize size) const;
    // An answer's refusal at the size asked (empty: the natural size) noted;
    // true when it tells the picture something new (a first refusal, or too
    // complex at a size smaller than the one noted).
    bool LearnRefusal(Metafile::TRefusal why, QSize size);
    // The bytes to save and their format: the original ones, or PNG of the image.
    QByteArray SaveData(QString& format) const;
    // The image held as PNG (a picture made from an image alone, or one
    // whose bytes are of no known format); empty without one. Bytes from
    // outside are never decoded for it: their pixels are asked at the size
    // they are shown or written at.
    QByteArray PngData() const;

    QImage Image; // a picture made from an image alone
    QByteArray Data;
    QString Format;
    Metafile::TRefusal Refusal = Metafile::TRefusal::None; // why it cannot be drawn, once known
    QSize RefusedAt; // the size too complex was said at; empty: at every size
    QSize Natural; // its own size, once known
    // Natural is the size a file kept for it (RTF's \picw and \pich, the
    // native format's natwidth and natheight), not yet told by an answer: a
    // view lays the picture out at it but asks its own size alone before
    // its pixels, and gives the kept size up where the answer says another.
    bool NaturalKept = false;
    int Width = 0;  // set size in pixels; 0 is the natural size
    int Height = 0;
    // The own size the set size was fitted from (a view's pictures fitted
    // to its room); empty when the set size was not fitted. Where the
    // picture's own size turns out another (a size a file kept that its
    // answer contradicts), the fitted size is none the picture was given.
    QSize FittedFrom;
};

class TRVBreakItem final : public TRVItem {
public:
    int StyleNo() const override { return rvsBreak; }
    std::unique_ptr<TRVItem> Clone() const override { return std::make_unique<TRVBreakItem>(*this); }

    TColor Color = clNone; // clNone: the text colour
    int Width = 1;
};

// A control (a widget of the view). The item owns it unless it has been
// destroyed elsewhere first.
class TRVControlItem final : public TRVItem {
public:
    explicit TRVControlItem(QObject* control = nullptr) : FControl(control) {}
    ~TRVControlItem() override;
    TRVControlItem(const TRVControlItem&) = delete;
    TRVControlItem& operator=(const TRVControlItem&) = delete;
    int StyleNo() const override { return rvsComponent; }
    std::unique_ptr<TRVItem> Clone() const override;

    QObject* Control() const { return FControl.data(); }
    // Gives the control up: the item no longer owns it (an editor moving the
    // control to the item that replaces this one).
    QObject* ReleaseControl();

private:
    QPointer<QObject> FControl;
};
