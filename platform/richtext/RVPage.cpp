/*
 * Works out the room a page leaves for text and pictures, and shrinks sizes to it. Paper and
 * margins in millimetres become pixels in TextPixels, PictureRoom takes off the indents, and
 * FittedTo scales to a room.
 */
#include "platform/richtext/RVPage.h"

#include "platform/richtext/RVStyle.h"

#include <QLocale>
#include <QPageSize>
#include <algorithm>
#include <cmath>

namespace {

constexpr double PixelsPerMM = 96 / 25.4;
constexpr double PrintMarginMM = 20;

} // namespace

QSizeF TRVPage::TextPixels() const {
    // Kept at 1 or more even when margins exceed the paper, because FittedTo leaves a size
    // unscaled if the room is not positive.
    return {std::max(1.0, (PaperMM.width() - MarginsMM.left() - MarginsMM.right()) * PixelsPerMM),
            std::max(1.0, (PaperMM.height() - MarginsMM.top() - MarginsMM.bottom()) * PixelsPerMM)};
}

QSizeF TRVPage::PictureRoom(const TRVParaProps& paragraph) const {
    const QSizeF text = TextPixels();
    // A negative indent counts as 0, so a hanging first line never widens the room.
    const double indents =
        std::max(0, paragraph.LeftIndent) + std::max(0, paragraph.RightIndent) + std::max(0, paragraph.FirstIndent);
    return {std::max(1.0, text.width() - indents), text.height()};
}

TRVPage DefaultPage() {
    const QPageSize paper(QLocale::system().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter
                                                                                             : QPageSize::A4);
    const double margin = PrintMarginMM;
    return {paper.size(QPageSize::Millimeter), QMarginsF(margin, margin, margin, margin)};
}

QSize FittedTo(QSize size, QSizeF room) {
    if (size.width() <= 0 || size.height() <= 0 || room.width() <= 0 || room.height() <= 0)
        return size;
    // The tighter side decides: 1000 x 500 in a room of 600 x 900 scales by 0.6 to 600 x 300.
    const double scale = std::min({1.0, room.width() / size.width(), room.height() / size.height()});
    if (scale >= 1.0)
        return size;
    return {std::max(1, int(std::floor(size.width() * scale))), std::max(1, int(std::floor(size.height() * scale)))};
}
