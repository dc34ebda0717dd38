/*
 * Offers matching Bibles in a tiny edit and posts the chosen one to a receiver. Each change of the
 * list fills FListed and the proposals together, and a proposal carries its row in FListed,
 * through which the choice finds its volume again. Taking and losing the focus clears the text and
 * steps the width between rest and wide, blocking for at most about a tenth of a second. Emptied
 * text also marks a late choice as void.
 */
#include "bibleview/TBibleSearchBox.h"

#include "foundation/base/ProcessInfo.h"
#include "markup/ui/SharedImages.h"
#include "store/TVolume.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace BibleSearch {

QString CandidateText(const TVolume& volume) {
    const QString& title = volume.ShortTitle();
    const QString& description = volume.Properties().Description();
    if (description.isEmpty() || description == title)
        return title;
    return title + QStringLiteral(" (") + description + QLatin1Char(')');
}

TVolumes Candidates(const TVolumes& volumes, const QString& text) {
    TVolumes found;
    for (const TVolumePtr& volume : volumes) {
        // Comparing over the shorter length lets text run on past a title: typing "ABC 1" still
        // finds the title "ABC". Empty text compares nothing and so matches every volume.
        const qsizetype n = std::min(text.size(), volume->ShortTitle().size());
        if (QStringView(volume->ShortTitle()).left(n).compare(QStringView(text).left(n), Qt::CaseInsensitive) == 0)
            found.push_back(volume);
    }
    // The second pass adds matches inside the title or description after those of the first, so
    // the closer matches stay on top.
    for (const TVolumePtr& volume : volumes) {
        if (std::find(found.begin(), found.end(), volume) != found.end())
            continue;
        const QString candidate = CandidateText(*volume);
        if (!candidate.contains(text, Qt::CaseInsensitive))
            continue;
        // Two volumes may read alike; the list shows each line once.
        const bool listed = std::any_of(found.begin(), found.end(),
                                        [&](const TVolumePtr& v) { return CandidateText(*v) == candidate; });
        if (!listed)
            found.push_back(volume);
    }
    return found;
}

void AnimateWidth(int from, int to, int finalWidth, uint32_t limitMs, const std::function<void(int)>& setWidth) {
    const uint32_t start = GetTickCount();
    const int step = from <= to ? 1 : -1;
    // The end value is one step past the target so that the target itself is set: from 16 to 35
    // the loop stops at 36, from 34 to 15 at 14.
    for (int width = from; width != to + step; width += step) {
        // The unsigned difference stays right when the tick counter wraps: a start 16 ticks before
        // the wrap and a reading 16 after it give 32.
        if (GetTickCount() - start >= limitMs)
            break;
        setWidth(width);
    }
    // Reached on both ways out of the loop, so a slow screen skips steps but still ends at the
    // right width.
    setWidth(finalWidth);
}

} // namespace BibleSearch

TBibleSearchBox::TBibleSearchBox(QWidget* parent, std::function<TVolumes()> volumes, QObject* receiver)
    : TVerseSelectEdit(parent), FVolumes(std::move(volumes)), FReceiver(receiver) {
    setObjectName(QStringLiteral("edtVol"));
    setFixedSize(RestWidth, 21);
    setToolTip(QStringLiteral("Search for a Bible module (SHIFT+F3)"));
    QPalette colors = palette();
    colors.setColor(QPalette::Text, colors.color(QPalette::Highlight));
    setPalette(colors);
    // Only the completion list: the Bible menu's button has no place here.
    for (QAction* action : actions())
        removeAction(action);
    OnEnter = [this](TVerseSelectEdit&) { BoxEnter(); };
    OnExit = [this](TVerseSelectEdit&) { BoxExit(); };
    OnPopulate = [this](TVerseSelectEdit&, const QString& text, TTypedProposals& items) {
        items.clear();
        // Without a volume function the list is simply empty. The volumes are fetched anew each
        // time, so changes to the set show at the next keystroke.
        FListed = BibleSearch::Candidates(FVolumes ? FVolumes() : TVolumes(), text);
        for (size_t i = 0; i < FListed.size(); ++i)
            items.push_back({BibleSearch::CandidateText(*FListed[i]), int(i)});
    };
    OnSelectedItem = [this](TVerseSelectEdit&, const TTypedProposals& items, int index) {
        // A choice made after the text was emptied (Escape, the focus gone)
        // is none.
        if (text().isEmpty() || index < 0 || size_t(index) >= items.size())
            return;
        // The row is checked against the present FListed, since the proposals handed in are a
        // separate list.
        const int value = items[size_t(index)].Value;
        if (value < 0 || size_t(value) >= FListed.size())
            return;
        clear();
        repaint();
        // Posted, not sent: the view acts after this handler has returned. The event queue owns
        // and deletes the event, which holds its own pointer to the volume. The receiver must
        // outlive the box's use of it.
        if (FReceiver)
            QCoreApplication::postEvent(FReceiver, new TShowInVolumeEvent(FListed[size_t(value)]));
    };
}

void TBibleSearchBox::BoxEnter() {
    clear();
    repaint();
    // The steps run inside the focus handler without returning to the event loop, so each needs
    // repaint(), which draws at once, where update() would show only the last.
    BibleSearch::AnimateWidth(RestWidth + 1, WideWidth, WideWidth, 100, [this](int width) {
        setFixedWidth(width);
        repaint();
    });
}

void TBibleSearchBox::BoxExit() {
    // Clearing comes first, so a choice arriving from the closing list finds no text and is
    // dropped.
    clear();
    repaint();
    ClosePopup();
    BibleSearch::AnimateWidth(WideWidth - 1, RestWidth, RestWidth, 100, [this](int width) {
        setFixedWidth(width);
        repaint();
    });
}

void TBibleSearchBox::keyPressEvent(QKeyEvent* event) {
    // Escape is used up here, so neither the base edit nor a parent window reacts to it.
    if (event->key() == Qt::Key_Escape) {
        ClosePopup();
        clear();
        event->accept();
        return;
    }
    TVerseSelectEdit::keyPressEvent(event);
}

void TBibleSearchBox::paintEvent(QPaintEvent* event) {
    TVerseSelectEdit::paintEvent(event);
    if (hasFocus())
        return;
    // At rest: the shared search mark in the middle, as the button of the box.
    QPainter painter(this);
    // At rest the box is 15 by 21, which puts the mark at (1, 4). The image list must not be
    // empty, as front() takes its first image.
    painter.drawImage(QPoint((width() - 12) / 2, (height() - 12) / 2),
                      SharedImages::Images(SharedImages::TImageList::imgList10x10).front());
}
