#pragma once
// What writes a picture out (the RTF, Word and HTML writers, the
// clipboard's HTML): the bytes it writes and the size the picture takes,
// or, where the target cannot carry the picture, what it says in its
// place. Never a picture left out without a word, never one at 0 x 0.
//
// The pixels a target needs (a metafile's drawing at the size it takes, a
// GIF, BMP or ICO as PNG at the size it takes, never larger than its own,
// or at its own where the writing is stored, a raster picture's own size
// alone, asked at a pixel) are the writing's
// (TWritingPictures), else asked through TRVPictureItem::Pixels; waited for
// as this thread waits: off the GUI thread for as long as it takes
// (platform/richview's TWaitingWork runs the writing so, behind a progress
// dialog). A picture that cannot be drawn
// (damaged, too complex) is written as its own bytes where the target
// carries them (a metafile in RTF and Word, at its header's size) and is
// said where it stands elsewhere. When this thread's
// PictureHelper::TGivingUp says so, the writing is given up
// (EWritingGivenUp): nothing of it is to be written.

#include "foundation/base/ovExceptions.h"

#include <QByteArray>
#include <QSize>
#include <QString>

#include <initializer_list>
#include <memory>

class TRVDocument;
class TRVPictureItem;

// The writing of a document was given up while it waited for a picture (a
// Cancel, the window closed, the program's end).
class EWritingGivenUp : public Exception {
public:
    EWritingGivenUp() : Exception("The writing was given up") {}
};

namespace RVPictureOut {

enum class TTarget { Rtf, Docx, Html };

// What a writing is for. Written out (a copy, an export, a drag) a GIF, BMP
// or ICO is the PNG of the size it takes, never larger than its own: the
// reader gets what it shows. Stored (a module's topics and About, the old
// notes migrated, all kept as RTF) it is the PNG of its own pixels, within
// PictureHelper::BoundedSize, with its own bytes beside it (TOut::Kept), so
// that a picture shown smaller than it is loses nothing for ever.
enum class TPurpose { WrittenOut, Stored };

struct TOut {
    // The bytes to write and their format ("png", "jpeg", "emf", "wmf");
    // empty when the picture is not written: Note says why, where it stands.
    QByteArray Data;
    QString Format;
    // The size the picture takes (its set size, else its own), pixels at
    // 96 dpi; a side 0 where it is not known: in HTML when nothing needed
    // to know it (the browser takes the picture's own), in RTF for bytes
    // written without their own size (still on their way where this thread
    // does not wait, or not decoded).
    QSize Size;
    // The own size in pixels of the bytes written (RTF's \picw and \pich):
    // the picture's, or the PNG's made of it; empty where it is not known.
    QSize Natural;
    QString Note;
    // Where RTF is stored, a GIF, BMP or ICO (which RTF has no form for)
    // keeps its own bytes beside its PNG, or alone where no PNG could be
    // made (damaged, still on its way): stored, the PNG alone lost the
    // picture's bytes for ever (its pixels beyond a picture's bounds, its
    // frames, or all of it for a note). KeptOwn is its own size where known.
    QByteArray Kept;
    QString KeptFormat;
    QSize KeptOwn;
};

// The picture as the target writes it, for what this thread's writing is
// for (written out outside one). Throws EWritingGivenUp when this thread's
// waits are given up.
TOut Out(const TRVPictureItem& picture, TTarget target);

// The pictures of one writing (a copy's RTF and HTML, an export's file, an
// RTF stored): what its targets draw of the document's pictures (its
// tables' cells and notes too), asked all at once before the writing so
// that as many helpers draw them together as may run (the program's
// pictures as shown keep them too), and kept for its length, as PNG where
// a target writes the drawing: one drawing serves every format written.
// While it lives, this thread's Out takes the pictures from it and writes
// them for its purpose. Throws EWritingGivenUp when this thread's waits are
// given up.
class TWritingPictures {
public:
    TWritingPictures(const TRVDocument& document, std::initializer_list<TTarget> targets,
                     TPurpose purpose = TPurpose::WrittenOut);
    ~TWritingPictures();
    TWritingPictures(const TWritingPictures&) = delete;
    TWritingPictures& operator=(const TWritingPictures&) = delete;

    // The drawings kept (answers that came, refusals too).
    int Count() const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> F;
    const void* FBefore = nullptr; // the writing this one is within
};

// Whether the part (its tables' cells and notes too) holds a picture with
// bytes from outside, whose writing may wait for the picture helper.
bool HasPicturesFromOutside(const TRVDocument& part);

// The pictures of the part, its tables' cells and notes (what a document
// read back from a writer's file is checked against).
int PictureCount(const TRVDocument& part);

// Throws EWritingGivenUp when this thread's waits are given up (a writer
// asks between pictures too, so that a Cancel ends it soon).
void ThrowIfGivenUp();

} // namespace RVPictureOut
