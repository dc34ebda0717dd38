#pragma once
// The verse-select edit: a one-line text box with a drop-down completion
// list and a button that opens the Bible menu. It is the reference box of
// the main window and of the verse pickers, and a plain completion box
// where the candidates are not verses (module search boxes). The edit knows
// nothing of references: on every key that changes the text it asks its
// owner, through OnPopulate, for the candidate lines, shows them under the
// edit in a pop-up that never takes the focus, lets the user move through
// them with the keyboard or the mouse, and reports the choice through
// OnSelectedItem.
//
// The key rules run when a key goes down, after the edit has changed its
// text. A choice (Enter, or a left click on a row) is reported once, by an
// event the edit posts to itself, so it reaches the owner after the key or
// mouse handler has finished. Enter and Escape that the list uses go no
// further (a dialog's default and cancel buttons do not see them).

#include "store/TTypedReferences.h"

#include <QEvent>
#include <QLineEdit>
#include <QListWidget>
#include <functional>

class TBibleMenu;
class TPopupForm;

// Posted to the edit: report the choice of a row (QEvent::User + 1159);
// select all of the text (QEvent::User + 1025).
constexpr QEvent::Type ChooseItemEvent = QEvent::Type(QEvent::User + 1159);
constexpr QEvent::Type SelectAllLaterEvent = QEvent::Type(QEvent::User + 1025);

// The completion list: one row of fixed height per candidate, each with the
// value its owner attached.
class TVSEListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TVSEListBox(QWidget* parent);

    TTypedProposals Items() const;
    void SetItems(const TTypedProposals& items);
    int ItemHeight() const { return FItemHeight; }
    void SetItemHeight(int height);
    // The highlighted row, -1 for none.
    int ItemIndex() const;

private:
    int FItemHeight = 17;
};

class TVerseSelectEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TVerseSelectEdit(QWidget* parent = nullptr);
    ~TVerseSelectEdit() override;

    // The most rows the list shows at once.
    int RowLimit() const { return FRowLimit; }
    TBibleMenu& BibleMenu() const { return *FBibleMenu; }
    TVSEListBox& ListBox() const { return *FListBox; }
    TPopupForm& Popup() const { return *FPopup; }
    bool PopupVisible() const;

    // Shown as the text while the edit is empty and not focused.
    QString TextWhenEmpty() const { return FTextWhenEmpty; }
    void SetTextWhenEmpty(const QString& value);
    // Empties the list, then sets the text (nothing is populated).
    void SetTextEx(const QString& value);
    void ClosePopup();
    // Selects all of the text once the current handler has finished.
    void SelectAllLater();
    // The widest row's text, the scroll bar and the list's frames.
    int GetListWidth() const;

    // The default handlers of the edit's own events.
    void EditEnter();
    void EditExit();
    void EditMouseDown();

    // Called with the typed text and the list's current lines; the handler
    // replaces them with the candidates.
    std::function<void(TVerseSelectEdit& sender, const QString& text, TTypedProposals& items)> OnPopulate;
    // The lines shown and the index of the chosen one.
    std::function<void(TVerseSelectEdit& sender, const TTypedProposals& items, int itemIndex)> OnSelectedItem;
    std::function<void(TVerseSelectEdit& sender)> OnAfterPaint;
    // The edit's events, by default EditEnter and EditExit; a form may put
    // its own in their place.
    std::function<void(TVerseSelectEdit& sender)> OnEnter;
    std::function<void(TVerseSelectEdit& sender)> OnExit;
    // A key released in the edit, before nothing else.
    std::function<void(TVerseSelectEdit& sender, int key, Qt::KeyboardModifiers modifiers)> OnKeyUp;
    // The drop-down button clicked; when set, in place of the Bible menu.
    std::function<void(TVerseSelectEdit& sender)> OnButtonClick;
    // A verse chosen in the Bible menu (book, chapter, verse).
    void
    SetOnVerseClick(std::function<void(TVerseSelectEdit& sender, int book, int chapter, int verse)> handler);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class TChooseItemEvent;
    // Enter with lines in the list: the highlighted line (the first when
    // none is) becomes the text, the list closes, the choice is posted.
    void ChooseFromList();
    // Any other key: the owner's candidates, shown under the edit.
    void Populate();
    void ForwardKeyToList(int key);
    void ListMouseMove(const QPoint& pos);
    void ListMouseUp(Qt::MouseButton button);
    void ButtonClicked();

    TPopupForm* FPopup;
    TVSEListBox* FListBox;
    TBibleMenu* FBibleMenu;
    int FRowLimit = 17;
    QString FTextWhenEmpty;
};
