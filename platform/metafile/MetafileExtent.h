#pragma once
// A Windows metafile's own extent as its header gives it, in hundredths of
// a millimetre: what RTF's \picw and \pich say of a metafile (its size in
// pixels is Metafile::NaturalSize).

#include <QByteArray>
#include <QSize>

namespace Metafile {

// An EMF's frame as it stands (else its bounds at 96 dpi), a placeable
// WMF's bounding box at its units per inch. Invalid where the header gives
// none (a WMF without the placeable header) or the bytes are no metafile.
QSize ExtentHundredths(const QByteArray& data);

} // namespace Metafile
