#pragma once
// The editors' insert-hyperlink action, as far as the platform goes: the
// steps that turn text into a link and back (the link at the selection, the
// link style made from a text style, a target as an item tag, a link set
// on the selection). How the target and the text are asked for is the
// business of the action built on it (ExecuteTarget).
//
// Link styles are the text style the link is made from with Jump set and
// the action's look: its colour, its hover colour and its font style bits
// added (underlined by default).

#include "foundation/base/ovColors.h"

#include <QAction>
#include <QPointer>
#include <cstdint>
#include <string>

class TRichViewEdit;
struct TRVTextStyle;

class TrvActionInsertHyperlink : public QAction {
    Q_OBJECT
public:
    explicit TrvActionInsertHyperlink(QObject* parent = nullptr);
    ~TrvActionInsertHyperlink() override;

    // The editor the action works on; without one, the focused editor.
    TRichViewEdit* Control() const;
    void SetControl(TRichViewEdit* editor);

    // Triggering runs ExecuteTarget on the editor while the action is
    // enabled and visible.
    virtual void ExecuteTarget(TRichViewEdit* editor) = 0;

    // The look of link text.
    TColor Color() const { return FColor; }
    void SetColor(TColor color) { FColor = color; }
    TColor HoverColor() const { return FHoverColor; }
    void SetHoverColor(TColor color) { FHoverColor = color; }
    std::uint8_t FontStyle() const { return FFontStyle; } // fsBold | fsUnderline ...
    void SetFontStyle(std::uint8_t style) { FFontStyle = style; }

    // The target of the first link among the selected items (with no
    // selection: of the item at the caret); empty when there is none.
    QString GetHyperlinkTarget(TRichViewEdit& editor) const;
    // The link style made from the text style (-1: the current one), added
    // to the sheet when it has no equal style; a link style stays itself.
    int GetHyperlinkStyleNo(TRichViewEdit& editor, int styleNo = -1) const;
    // The plain style a link style goes back to: Jump cleared, the colour of
    // text style 0, no hover look, and without the underline when the
    // action underlines links.
    int GetNormalStyleNo(TRichViewEdit& editor, int styleNo) const;
    // A target as the tag of a link item, and back (UTF-8).
    virtual std::string TargetToTag(const QString& target) const;
    virtual QString TagToTarget(const std::string& tag) const;
    // Makes the selected text a link to the target in one undo step: each
    // piece in the link style made from its own style. An empty target takes
    // the links of the selection away.
    void SetTags(TRichViewEdit& editor, const QString& target) const;

protected:
    // Gives a style the look of a link (Jump set). The action built on this
    // one may change the look after calling it.
    virtual void PrepareLinkStyle(TRVTextStyle& style) const;
    // Whether link styles come out underlined.
    virtual bool UnderlinesLinks() const;

private:
    QPointer<TRichViewEdit> FControl;
    TColor FColor = RGB(0, 0, 255);
    TColor FHoverColor = RGB(255, 0, 0);
    std::uint8_t FFontStyle;
};
