#pragma once
// Turns an ordinary combo box into a font chooser (the module properties'
// in-place font editor): on the first drop-down it fills itself with the
// program's font list (FontUtils::GetFontNames, English names for families
// that are not plain ASCII) without "Default", its list is at least 400
// pixels wide and kept inside its screen, and each entry shows the name
// small and again in its own face.

#include <QRect>
#include <QStyledItemDelegate>

class QComboBox;

class TDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // Owned by the combo box.
    explicit TDelegate(QComboBox* combo);

    bool FontsLoaded() const { return FFontsLoaded; }
    bool FirstDropDown() const { return FFirstDropDown; }

    // An entry "--name" (three characters or more) is a heading: "name"
    // centred, not repeated in its face.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // At least 16 pixels, or the height of the entry's face at 14 points.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void DropDown();

    QComboBox* FCombo;
    bool FFontsLoaded = false;
    bool FFirstDropDown = true;
};

// Makes the delegate of the combo box and wires it.
TDelegate* AttachComboDelegate(QComboBox* combo);

// The dropped list moved left so that its right edge is not beyond the
// right edge of the screen it opens on; otherwise unchanged.
QRect KeepDroppedListOnScreen(const QRect& list, const QRect& screen);
