#pragma once
// The font picker of the formatting toolbars and option dialogs: an edit box
// with a drop-down button whose resizable popup lists every font family,
// each drawn in its own face, under up to ten recently chosen fonts. Typing
// completes font names; Enter or a click in the list chooses.

#include "foundation/base/TObject.h"
#include "foundation/text/TTntStringList.h"

#include <QLineEdit>
#include <QStyledItemDelegate>
#include <functional>
#include <memory>

class QAction;
class QListView;
class TFontComboPopup;
class TFontListModel;
class TSpTbxFontComboBox;

// Marks the recent fonts at the top of the list.
class TRecentFontStub : public TObject {};

using TOnFontChangedEvent = std::function<void(TSpTbxFontComboBox& sender, const QString& newFont)>;

// The item whose first characters equal the typed text (without regard to
// case), the shortest one, the first of equally short ones; -1 when none.
int FontCompletionIndex(const TTntStringList& items, const QString& typed);

// Keys that type (space, left, right, digits, letters, the number pad,
// punctuation): they count as held while down, and only then does a change
// of the text complete it. Deleting keys are not among them.
bool IsTypingKey(int key, Qt::KeyboardModifiers modifiers, const QString& text);

// The popup's size: the wanted one, at most half the work area's height less
// the control's height and 5, at most half its width less 5.
QSize FontPopupSize(QSize wanted, const QRect& workArea, int controlHeight);

// A colour with the amount added to red, green and blue, each capped at 255.
QColor LightenColor(const QColor& color, int amount);

// The background of a font-list entry: a gradient of the lightened highlight
// colour when selected (the pen then takes the highlighted text colour),
// else the list's background with the pen in the given colour.
void PaintFontItemBackground(QPainter& painter, const QStyleOptionViewItem& option, const QColor& textColor);

class TSpTbxFontComboBox : public QLineEdit {
    Q_OBJECT
public:
    explicit TSpTbxFontComboBox(QWidget* parent = nullptr);
    ~TSpTbxFontComboBox() override;

    // The recent fonts, most recent first.
    const TTntStringList& GetRecentFonts() const { return FRecent; }
    // Replaces the recent fonts and rebuilds the list's top.
    void SetRecentFonts(const TTntStringList& fonts);
    // Puts the name first among the recent fonts (the current text leaves
    // them; at most ten are kept) and rebuilds the list's top. An empty name
    // only rebuilds.
    void AddRecentFont(const QString& name);

    // The list's entries: the recent fonts (with a TRecentFontStub), then the
    // program's font list (with TFontData).
    const TTntStringList& Items() const { return FItems; }
    int RecentCount() const { return FRecent.Count(); }

    // The popup's size, which the user may change; the host keeps it.
    int PopupWidth() const { return FPopupWidth; }
    void SetPopupWidth(int width) { FPopupWidth = width; }
    int PopupHeight() const { return FPopupHeight; }
    void SetPopupHeight(int height) { FPopupHeight = height; }

    void OpenPopup();
    void ClosePopup();
    bool PopupVisible() const;
    QListView* List() const { return FList; }

    // A font was chosen (Enter on a changed name, or a click in the list).
    TOnFontChangedEvent OnFontChanged;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TFontComboPopup;
    void TextChanged();
    void Validate();
    void ChooseListItem(int row);
    void SelectItemOfText();
    bool OverDropDownButton(QPoint globalPos) const;

    TTntStringList FItems;
    TTntStringList FRecent;
    std::unique_ptr<TRecentFontStub> FStub; // one marker serves every recent entry
    TFontListModel* FModel;
    TFontComboPopup* FPopup;
    QListView* FList;
    QAction* FDropDown;
    bool FChanging = false;
    int FTypedKeys = 0;
    QString FSavedText;
    bool FMouseSelectAll = false;
    int FPopupWidth = 300;
    int FPopupHeight = 450;
};

// Draws the entries of the font list: the name in its own face (English and
// local names both when they differ), recent fonts in blue above a line.
class TFontListItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// Closes the control's popup when it is a font combo box (an in-place
// editor that ends).
void CloseComboPopupForm(QWidget* control);
