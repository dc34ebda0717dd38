#pragma once
// The format painter of the editors' formatting toolbars: executing it picks
// up the format at the caret or selection (character formatting from a
// selection; paragraph and character formatting from a caret or a selection
// of whole paragraphs) and arms it; the editor's next mouse release applies
// what was picked to what is then selected, as one undo step. Escape, or
// executing the action again, cancels. While armed the action is checked
// and the editor shows the format-painter cursor (screen cursor 58).

#include "platform/richview/TRichView.h"

#include <QAction>
#include <QPointer>

class QCursor;
class TRichViewEdit;

inline constexpr int crFormatPainter = 58;

// The format-painter cursor: an I-beam with a brush.
QCursor MakeFormatPainterCursor();
// Registers it as screen cursor 58 unless a cursor is registered there.
void RegisterFormatPainterCursor();

class TRvActionFormatPainter : public QAction {
    Q_OBJECT
public:
    explicit TRvActionFormatPainter(QObject* parent = nullptr);
    ~TRvActionFormatPainter() override;

    // The editor the action works on; without one, the focused editor.
    TRichViewEdit* Control() const { return FControl; }
    void SetControl(TRichViewEdit* editor) { FControl = editor; }

    // Arms the painter on the editor, or cancels when it is armed.
    virtual void ExecuteTarget(TRichViewEdit* editor);
    // Checked exactly while a style is picked.
    void UpdateTarget();
    // Cancels painting.
    void Reset();

    int PickedTextStyle() const { return FTextStyleNo; }
    int PickedParaStyle() const { return FParaStyleNo; }

private:
    void Apply(TRichView* sender, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int itemNo, int x, int y);
    void KeyDown(TRichView* sender, int& key, Qt::KeyboardModifiers modifiers);

    QPointer<TRichViewEdit> FControl;
    QPointer<TRichViewEdit> FEditor;
    int FTextStyleNo = -1;
    int FParaStyleNo = -1;
    TRVMouseEvent FSavedMouseUp;
    TRVKeyDownEvent FSavedKeyDown;
};

// The painter button of the Bible view's toolbar: executing it does nothing.
class TRvActionFormatPainter_BibleView : public TRvActionFormatPainter {
    Q_OBJECT
public:
    using TRvActionFormatPainter::TRvActionFormatPainter;
    void ExecuteTarget(TRichViewEdit*) override {}
};
