/*
 * Fills an ordinary combo box with fonts when its list first appears and draws each entry in its
 * own face. The delegate also filters events of the list's window, so a single object both paints
 * the entries and notices the drop-down. The window's Show event leads to DropDown, which loads
 * the names once, and then the window is widened and moved. The first showing also queues a close
 * and reopen, so the combo box lays out its list again with the fonts in it.
 */
#include "foundation/ui/ovSpTbxFontCombo.h"

#include "foundation/text/TTntStringList.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/ui/ovFontUtils.h"
#include "foundation/ui/ovSpTbxFontComboBox.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <algorithm>

namespace {

constexpr int DroppedWidth = 400;

// "--" alone is an ordinary entry; with at least one more character, as in "--Sans", it is a
// heading, painted as "Sans".
bool IsHeading(const QString& text) {
    return text.size() >= 3 && text.startsWith(QLatin1String("--"));
}

} // namespace

TDelegate::TDelegate(QComboBox* combo) : QStyledItemDelegate(combo), FCombo(combo) {}

TDelegate* AttachComboDelegate(QComboBox* combo) {
    auto* delegate = new TDelegate(combo);
    combo->setItemDelegate(delegate);
    // The list's window: its showing is the drop-down.
    combo->view()->window()->installEventFilter(delegate);
    return delegate;
}

// Only the position changes, never the width. On a screen whose right() is 1919, a list at x 1700
// that is 400 wide has right() 2099 and moves to x 1520.
QRect KeepDroppedListOnScreen(const QRect& list, const QRect& screen) {
    QRect moved = list;
    if (moved.right() > screen.right())
        moved.moveRight(screen.right());
    return moved;
}

void TDelegate::DropDown() {
    if (FFirstDropDown) {
        // The list was measured for the entries it had before the fonts came
        // in: open it once more.
        FFirstDropDown = false;
        // The flag is cleared first because showPopup sends another Show event, which would
        // otherwise queue a reopening again. The timer fires only after the fill below has
        // finished, and FCombo as its context drops the call if the combo box is gone.
        QTimer::singleShot(0, FCombo, [combo = FCombo] {
            combo->hidePopup();
            combo->showPopup();
        });
    }
    if (!FFontsLoaded) {
        // Clearing the combo box also empties its edit field, so the text is kept here and put
        // back after the fill.
        const QString current = FCombo->currentText();
        FCombo->clear();
        // The program's font list, where a family that is not plain ASCII
        // goes by its English name as the stored fonts do; "Default" is no
        // font of the module's own.
        const TTntStringList& fonts = FontUtils::GetFontNames();
        for (int i = 0; i < fonts.Count(); ++i)
            if (fonts[i] != QLatin1String("Default"))
                FCombo->addItem(fonts[i]);
        // Edited text may be a name that is not in the list. Without an edit field such a name
        // gives index -1, which leaves nothing selected.
        if (FCombo->isEditable())
            FCombo->setEditText(current);
        else
            FCombo->setCurrentIndex(FCombo->findText(current));
        FFontsLoaded = true;
    }
}

bool TDelegate::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched == FCombo->view()->window()) {
        DropDown();
        auto* list = static_cast<QWidget*>(watched);
        QRect rect = list->geometry();
        // A list already wider than 400 keeps its width. Widening comes before the screen check,
        // since it is what can push the right edge out.
        rect.setWidth(std::max(rect.width(), DroppedWidth));
        if (const QScreen* screen = FCombo->screen())
            rect = KeepDroppedListOnScreen(rect, screen->geometry());
        list->setGeometry(rect);
    }
    return QStyledItemDelegate::eventFilter(watched, event);
}

void TDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QRect r = option.rect;
    painter->save();
    PaintFontItemBackground(*painter, option, option.palette.color(QPalette::Text));

    QString name = index.data(Qt::DisplayRole).toString();
    const bool heading = IsHeading(name);
    if (heading)
        name = name.mid(2);
    const QFont small = NamedFont(QStringLiteral("Default"), 8);
    const int left = r.left() + (heading ? 2 : 5);
    // QRect's right() is left plus width minus 1, hence the + 1 to reach the last pixel.
    const QRect nameRect(left, r.top(), r.right() - left + 1, r.height());
    painter->setFont(small);
    painter->drawText(nameRect, (heading ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextSingleLine,
                      name);
    if (!heading) {
        // The sample takes what the small name leaves. With r from 0 to 399 and a name 60 wide, it
        // starts at 5 + 60 + 2 = 67 and is 331 wide, ending two pixels before the edge; if nothing
        // is left, it is dropped.
        const int restLeft = left + QFontMetrics(small).horizontalAdvance(name) + 2;
        const QRect rest(restLeft, r.top(), r.right() - 2 - restLeft + 1, r.height());
        if (rest.width() > 0) {
            const QFont face = NamedFont(name, 13);
            painter->setFont(face);
            painter->drawText(rest, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                              QFontMetrics(face).elidedText(name, Qt::ElideRight, rest.width()));
        }
    }
    painter->restore();
}

QSize TDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QString name = index.data(Qt::DisplayRole).toString();
    // Measured one size above the 13 used in paint, so the sample has some room in its row.
    const int height = std::max(16, QFontMetrics(NamedFont(name, 14)).height());
    return {QStyledItemDelegate::sizeHint(option, index).width(), height};
}
