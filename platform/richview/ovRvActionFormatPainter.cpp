/*
 * Copies formatting from one place in an editor to what is selected there next. ExecuteTarget
 * reads the style numbers at the current position, keeps them in FTextStyleNo and FParaStyleNo,
 * and puts its own handlers in place of the editor's mouse-up and key-down ones. The next mouse
 * release goes to Apply, which applies the kept styles, and Escape goes to KeyDown; both end in
 * Reset, which gives the editor its old handlers back. A style number of -1 means nothing picked,
 * so the two numbers also tell whether the painter is armed.
 */
#include "platform/richview/ovRvActionFormatPainter.h"

#include "foundation/ui/ScreenCursors.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richview/TRichViewEdit.h"

#include <QCursor>
#include <QPainter>
#include <QPixmap>

QCursor MakeFormatPainterCursor() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The I-beam, with a white edge so that it shows on dark text.
    const auto beam = [&](const QColor& color, int grow) {
        painter.fillRect(QRect(2 - grow, 8 - grow, 7 + 2 * grow, 1 + 2 * grow), color);
        painter.fillRect(QRect(5 - grow, 8 - grow, 1 + 2 * grow, 16 + 2 * grow), color);
        painter.fillRect(QRect(2 - grow, 23 - grow, 7 + 2 * grow, 1 + 2 * grow), color);
    };
    // White goes first and one pixel wider on each side, then black covers the middle: the 7 by 1
    // bar at (2, 8) is first drawn as 9 by 3 at (1, 7), which leaves a white rim.
    beam(Qt::white, 1);
    beam(Qt::black, 0);
    // The brush: a handle and a head of bristles.
    painter.setPen(Qt::black);
    painter.setBrush(QColor(160, 96, 40));
    painter.drawRect(QRect(20, 2, 3, 9));
    painter.setBrush(QColor(200, 200, 200));
    painter.drawRect(QRect(16, 11, 11, 4));
    painter.setBrush(QColor(255, 220, 0));
    painter.drawRect(QRect(16, 15, 11, 7));
    painter.setPen(QColor(160, 130, 0));
    for (int x = 18; x < 27; x += 2)
        painter.drawLine(x, 16, x, 21);
    painter.end();
    // The hot spot lies on the stem of the I-beam (column 5, rows 8 to 23), not on the brush.
    return QCursor(pixmap, 5, 16);
}

void RegisterFormatPainterCursor() {
    if (!HasScreenCursor(crFormatPainter))
        RegisterScreenCursor(crFormatPainter, MakeFormatPainterCursor());
}

TRvActionFormatPainter::TRvActionFormatPainter(QObject* parent) : QAction(parent) {
    setCheckable(true);
    connect(this, &QAction::triggered, this, [this] {
        TRichViewEdit* target = FControl ? FControl.data() : qobject_cast<TRichViewEdit*>(TRichView::FocusedView());
        ExecuteTarget(target);
        // Qt has already flipped the check mark when triggered arrives, even if nothing could be
        // picked, so it is set again from the picked styles.
        UpdateTarget();
    });
}

// The editor may outlive the action and must not keep handlers that capture it.
TRvActionFormatPainter::~TRvActionFormatPainter() { Reset(); }

void TRvActionFormatPainter::UpdateTarget() { setChecked(FTextStyleNo >= 0 || FParaStyleNo >= 0); }

void TRvActionFormatPainter::ExecuteTarget(TRichViewEdit* editor) {
    if (FTextStyleNo >= 0 || FParaStyleNo >= 0) {
        Reset();
        return;
    }
    if (!editor)
        return;
    TRVDocument* part = editor->SelectionPart();
    int startItem = 0, startOffset = 0, endItem = 0, endOffset = 0;
    if (!part || !editor->GetSelectionBounds(startItem, startOffset, endItem, endOffset, true))
        return;
    int firstItem = startItem;
    while (firstItem > 0 && !part->IsParaStart(firstItem))
        --firstItem;
    int lastItem = endItem;
    while (lastItem + 1 < part->ItemCount() && !part->IsParaStart(lastItem + 1))
        ++lastItem;
    // Text offsets count from 1 and end one past the last character, other items run from 0 to 1:
    // the text item "Hello" is fully selected from 1 to 6.
    const auto offsetBefore = [&](int item) { return part->GetItem(item).IsText() ? 1 : 0; };
    const auto offsetAfter = [&](int item) {
        return part->GetItem(item).IsText() ? int(part->GetItemText(item).size()) + 1 : 1;
    };
    RegisterFormatPainterCursor();
    editor->SetCursor(ScreenCursor(crFormatPainter));
    const bool wholeParagraphs = startItem == firstItem && startOffset == offsetBefore(firstItem)
                                 && endItem == lastItem && endOffset == offsetAfter(lastItem);
    const bool selection = editor->SelectionExists();
    if (selection)
        FTextStyleNo = editor->CurTextStyleNo();
    // A selection of only part of a paragraph leaves FParaStyleNo at -1, so Apply then paints
    // character formatting alone.
    if (wholeParagraphs || !selection) {
        FParaStyleNo = editor->CurParaStyleNo();
        FTextStyleNo = editor->CurTextStyleNo();
    }
    FEditor = editor;
    FSavedMouseUp = editor->OnRVMouseUp();
    FSavedKeyDown = editor->OnKeyDown();
    editor->SetOnRVMouseUp([this](TRichView* sender, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                                  int itemNo, int x, int y) { Apply(sender, button, modifiers, itemNo, x, y); });
    editor->SetOnKeyDown(
        [this](TRichView* sender, int& key, Qt::KeyboardModifiers modifiers) { KeyDown(sender, key, modifiers); });
}

void TRvActionFormatPainter::Apply(TRichView* sender, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                                   int itemNo, int x, int y) {
    if (TRichViewEdit* editor = FEditor) {
        editor->BeginUndoGroup();
        if (FTextStyleNo >= 0 && editor->SelectionExists())
            editor->ApplyTextStyle(FTextStyleNo);
        if (FParaStyleNo >= 0)
            editor->ApplyParaStyle(FParaStyleNo);
        editor->EndUndoGroup();
    }
    // Reset clears FSavedMouseUp, so a copy is taken first; the editor's own handler runs after
    // the painter has let go.
    const TRVMouseEvent saved = FSavedMouseUp;
    Reset();
    if (saved)
        saved(sender, button, modifiers, itemNo, x, y);
}

void TRvActionFormatPainter::KeyDown(TRichView* sender, int& key, Qt::KeyboardModifiers modifiers) {
    if (key == Qt::Key_Escape) {
        Reset();
        // Escape is not handed to the saved handler, and the caller finds 0 in its key.
        key = 0;
        return;
    }
    if (FSavedKeyDown)
        FSavedKeyDown(sender, key, modifiers);
}

void TRvActionFormatPainter::Reset() {
    if (TRichViewEdit* editor = FEditor) {
        editor->SetCursor(editor->DefaultCursor());
        editor->SetOnRVMouseUp(FSavedMouseUp);
        editor->SetOnKeyDown(FSavedKeyDown);
    }
    FEditor = nullptr;
    FSavedMouseUp = nullptr;
    FSavedKeyDown = nullptr;
    FTextStyleNo = FParaStyleNo = -1;
    UpdateTarget();
}
