#pragma once
// The WMF and EMF targets: a metafile of the kind is played through its
// player onto a small picture and at its own size, without a crash, never
// larger than the largest picture, and one refused is a null image. Every
// picture target draws within small bounds (DrawSmall), so that each input
// is decided in a few milliseconds under the sanitizers, the fuzzer gets
// past its seeds and mutates: what is drawn is the same code, what a
// drawing may ask is less.

#include "FuzzSupport.h"
#include "platform/metafile/Metafile.h"

namespace Fuzz {

// The bounds of the fuzzed drawings, set once at the target's start through
// the library's own means (as the budget's tests make theirs small): a
// budget of work of a millisecond or two (a two-thousandth of the
// program's), the memory of a small bitmap or two, pictures at most 128
// pixels a side. Every image and bitmap then stays within the sanitizer's
// cached allocations (128 KB), which the large ones (mapped and unmapped at
// each input, the page tables flushed on every processor) made ten times
// slower. Text's first uses (a face, a font, a script met, a code page's
// converter, new glyphs) have work of their own, ten times that: within
// the work alone no text got past the charge of its first face, and the
// text code went unfuzzed. It buys a text in a few code pages and scripts
// (a WMF without a window pays them twice: measured, then drawn), so every
// seed of text draws as the program draws it. What they buy is done for
// real here too (a face no one asked for before is fontconfig's match of
// it, some 2 ms under load), so their own is kept to some 28 faces.
inline Metafile::TBounds SmallBounds() {
    return {Metafile::MaxWork / 2000, 128 * 1024, 128, Metafile::MaxWork / 200};
}

inline void DrawSmall() {
    Metafile::SetBounds(SmallBounds());
}

// What the picture targets draw of an input: the wmf and emf targets a
// small picture and one at its own size (no size), the part target parts
// of a picture larger than a whole drawing, across its middle and at its
// edge, and a part of the picture at its own size.
struct TDrawing {
    QSize Size;
    QRect Part; // none: the whole picture
};
inline const TDrawing WholeDrawings[] = {{{64, 48}, {}}, {{}, {}}};
inline const TDrawing PartDrawings[] = {
    {{6000, 4500}, {4060, 2200, 64, 48}},
    {{6000, 4500}, {5990, 4490, 40, 40}},
    {{}, {3, 5, 32, 24}},
};

inline QImage Draw(const QByteArray& bytes, const TDrawing& drawing, Metafile::TRefusal* why = nullptr) {
    return drawing.Part.isEmpty() ? Metafile::Render(bytes, drawing.Size, why)
                                  : Metafile::RenderPart(bytes, drawing.Size, drawing.Part, why);
}

inline void DrawMetafile(const uint8_t* data, size_t size, Metafile::TKind kind) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (Metafile::KindOf(bytes) != kind)
        return;
    (void)Metafile::NaturalSize(bytes);
    const QImage small = Draw(bytes, WholeDrawings[0]);
    FUZZ_CHECK(small.isNull() || small.size() == WholeDrawings[0].Size);
    const QImage image = Draw(bytes, WholeDrawings[1]);
    const int side = Metafile::Bounds().Side;
    FUZZ_CHECK(image.isNull() || (image.width() <= side && image.height() <= side));
    FUZZ_CHECK(image.isNull() || qint64(image.width()) * image.height() <= Metafile::MaxPixels);
}

} // namespace Fuzz
