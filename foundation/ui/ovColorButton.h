#pragma once
// A small drop-down colour picker: the button shows the current colour as a
// swatch (hatched for no colour); its menu holds the default entry, a colour
// palette and "Other...", which opens the colour dialog that all colour
// buttons share.

#include "foundation/base/ovColors.h"

#include <QToolButton>
#include <functional>

class QAction;
class QColorDialog;
class TColorPalette;
class TTntStringList;

class TOvColorButton : public QToolButton {
    Q_OBJECT
    // Names the language files use ("Caption" is the button's text, as for
    // every button).
    Q_PROPERTY(QString CaptionDefault READ CaptionDefault WRITE SetCaptionDefault)
    Q_PROPERTY(QString CaptionOther READ CaptionOther WRITE SetCaptionOther)
public:
    using TNotifyEvent = std::function<void(TOvColorButton& sender)>;

    explicit TOvColorButton(QWidget* parent = nullptr);
    ~TOvColorButton() override;

    QString CaptionDefault() const;
    void SetCaptionDefault(const QString& caption);
    QString CaptionOther() const;
    void SetCaptionOther(const QString& caption);

    TColor Color() const;
    void SetColor(TColor color);
    // What the default entry applies; may be clNone.
    TColor ColorDefault() const { return FColorDefault; }
    void SetColorDefault(TColor color) { FColorDefault = color; }

    // The user changed the colour.
    TNotifyEvent OnChange;
    // The user changed the custom colours in the colour dialog.
    TNotifyEvent OnCustomColorsChanged;
    // The colour dialog is about to open: the host fills the custom colours.
    TNotifyEvent OnPopuplateCustomColors;

    // The shared dialog and its custom colours as lines "ColorA=RRGGBB" to
    // "ColorP=..." (the colour's stored value in hexadecimal); both null
    // until some button has opened the dialog.
    static QColorDialog* ColorDialog();
    static TTntStringList* CustomColorsAccess();
    // The colour dialog's custom colours in the settings' form: the comma
    // text of those lines. Setting them also makes them the dialog's.
    static void SetDialogCustomColors(const QString& commaText);
    static QString DialogCustomColors();

    QAction* DefaultItem() const { return FDefaultItem; }
    TColorPalette* Palette() const { return FPalette; }
    QAction* OtherItem() const { return FOtherItem; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void DefaultClick();
    void OtherClick();

    QAction* FDefaultItem;
    TColorPalette* FPalette;
    QAction* FOtherItem;
    TColor FColorDefault = clNone;
};
