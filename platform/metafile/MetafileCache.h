#pragma once
// The program's pictures as shown: the answers of the picture helper
// (PictureHelper.h) for pictures of both kinds, metafiles drawn and raster
// pictures decoded, each kept under its bytes' key, kind, format, size and
// part, so that what a view shows, a picture read again (a topic shown
// anew, the same picture in another topic, the picture viewer, a book
// view, a background) and a view painted again are the answer already
// there. The only place where the program holds the pixels of pictures
// from outside: a document keeps the bytes, a view finds what it paints
// here and asks for what it lacks.
//
// Refused pictures (damaged, too complex) are kept too, so that they are
// not tried again; Pending (given up, or not there yet) never. The bytes
// themselves are not kept. What is held is bounded as a whole by its
// pixels' bytes (and a small charge for every entry, refused ones
// included): before an answer is added, the least recently used go until
// the rest fit the limit; the newest stays even when it alone is larger.
//
// Thread-safe. Find never waits. AskFor answers from what is kept, else
// asks (one request however many ask) and keeps what comes. Answer and
// Render wait as the thread may (PictureHelper::MayWait); on the GUI thread
// outside a TWaitingFully they answer what is kept, else ask and answer
// Pending at once.

#include "platform/metafile/Metafile.h"
#include "platform/metafile/PictureHelper.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QObject;

namespace Metafile {

class TDrawings {
public:
    // The pixels kept: twice what a screen of 3840 x 2160 shows at 32 bits
    // (32 MiB), so that every view on screen finds its pictures and the
    // ones just scrolled away are there when they come back; pictures are
    // asked at the size shown, each within MaxSide and MaxPixels (64 MiB).
    static constexpr qint64 DefaultLimit = 64LL * 1024 * 1024;
    // What an entry costs besides its pixels (its key and bookkeeping).
    static constexpr qint64 EntryCost = 256;

    explicit TDrawings(qint64 limit = DefaultLimit);
    ~TDrawings();
    TDrawings(const TDrawings&) = delete;
    TDrawings& operator=(const TDrawings&) = delete;

    // The answer kept for the ask, without waiting (a hash of the bytes,
    // none when the ask carries their DataKey, and a look-up); none when
    // it is not kept (never asked, let go, or still on its way).
    std::optional<PictureHelper::TAnswer> Find(const PictureHelper::TAsk& ask);

    // As PictureHelper::AskFor: done queued to the receiver once, with the
    // answer kept (never within AskFor), else with what comes, kept on the
    // way (unless every ticket went first).
    PictureHelper::TTicket AskFor(const PictureHelper::TAsk& ask, QObject* receiver, PictureHelper::TDone done);

    // done called at once with the answer kept (and no ticket), else as
    // AskFor: what shows a picture of the moment (an icon, a page's
    // picture) has it in the same paint when it is kept.
    PictureHelper::TTicket FindOrAskFor(const PictureHelper::TAsk& ask, QObject* receiver,
                                        const PictureHelper::TDone& done);

    // The answer kept, else asked and waited for as this thread may wait,
    // and kept; a thread that may not wait gets Pending at once while the
    // picture is asked for and kept once it comes.
    PictureHelper::TAnswer Answer(const PictureHelper::TAsk& ask);

    // Several answers, as Answer gives each: those kept at once, the rest
    // asked all together (PictureHelper::AnswerEach: as many helpers draw
    // them at once as may run) and kept as they come; each(index, answer)
    // called on this thread for every ask.
    void AnswerEach(const std::vector<PictureHelper::TAsk>& asks,
                    const std::function<void(size_t index, const PictureHelper::TAnswer& answer)>& each);

    // A metafile's drawing at the size (empty: its natural size), as
    // Metafile::Render draws it, through Answer. Bytes that are no metafile
    // or longer than MaxBytes are refused at once and not kept.
    QImage Render(const QByteArray& data, QSize size = QSize(), TRefusal* refusal = nullptr);

    struct TCounts {
        qint64 Hits = 0;
        qint64 Misses = 0; // asked for, not kept
        qint64 Bytes = 0;  // held, entry costs included
        int Entries = 0;
    };
    TCounts Counts() const;
    qint64 Limit() const;
    void Clear();

private:
    struct TState;
    // Shared with the keepers of answers on their way, which may outlive
    // a drawings object (the tests' are local).
    std::shared_ptr<TState> F;
};

using PictureHelper::BytesKey;

// The program's pictures as shown, made on first use.
TDrawings& Drawings();

} // namespace Metafile
