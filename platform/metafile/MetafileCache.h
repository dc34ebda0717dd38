#pragma once
// Metafile drawings made once: a picture drawn at one size is kept and given
// again while its bytes and the size asked for are the same, so that the
// pictures of topics, the picture viewer, book views and the views'
// background pictures share one drawing. A drawing refused (a null image:
// damaged, or beyond the bounds of Metafile::Render) is kept too, so that it
// is not tried again.
//
// The key is two 64-bit hashes of the bytes under seeds drawn once a run,
// with the bytes' length and the size asked for (an empty size is the
// natural size); the bytes themselves are not kept. The drawings held are bounded by their pixel bytes (and a small
// charge for every entry, refused ones included): before a new drawing is
// added, the least recently used go until the rest fit the limit. The newest
// stays even when it alone is larger.
//
// Thread-safe: a drawing asked for while another thread makes it waits for
// that one, so one key is drawn once. The GUI thread waits at most
// PictureHelper's bound (PictureHelper::WaitBoundMs): a drawing not there by
// then is refused as Pending, which is not kept; it goes on, and the next
// ask once it is there gets it (and keeps it).

#include "platform/metafile/Metafile.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <memory>

namespace Metafile {

class TDrawings {
public:
    static constexpr qint64 DefaultLimit = 20 * 1024 * 1024; // bytes of pixels
    // What an entry costs besides its pixels (its key and bookkeeping).
    static constexpr qint64 EntryCost = 256;

    explicit TDrawings(qint64 limit = DefaultLimit);
    ~TDrawings();
    TDrawings(const TDrawings&) = delete;
    TDrawings& operator=(const TDrawings&) = delete;

    // Metafile::Render(data, size, refusal), drawn once per bytes and size
    // in the picture helper (PictureHelper::Render, which draws in this
    // process when there is no helper; a refusal is kept with its reason).
    // Bytes that are no metafile or longer than MaxBytes are refused at once
    // and not kept.
    QImage Render(const QByteArray& data, QSize size = QSize(), TRefusal* refusal = nullptr);

    struct TCounts {
        qint64 Hits = 0;
        qint64 Misses = 0; // drawings made
        qint64 Bytes = 0;  // held, entry costs included
        int Entries = 0;
    };
    TCounts Counts() const;
    qint64 Limit() const;
    void Clear();

private:
    struct TState;
    std::unique_ptr<TState> F;
};

// A key of the bytes: two 64-bit hashes under seeds drawn once a run, and
// their length.
QByteArray BytesKey(const QByteArray& data);

// The program's drawings, made on first use.
TDrawings& Drawings();

// Drawn through the program's drawings.
QImage RenderOnce(const QByteArray& data, QSize size = QSize(), TRefusal* refusal = nullptr);

} // namespace Metafile
