/*
 * Shows the keyboard document in a read-only rich-text view and turns clicked links into calls of
 * OnCharClick. SetVolume takes letters, title and font from a volume and hands them to SetLetters,
 * which rebuilds the document, formats it and sizes the window. showEvent formats and sizes again
 * for the width and position the window then has. The view shows its text through the style sheet
 * rvs, which has to outlive it.
 */
#include "prefs/appearance/uFrmVirtualKeyboard.h"

#include "markup/document/uDataMod.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richview/TRichView.h"
#include "prefs/appearance/VirtualKeyboard.h"
#include "store/TVolume.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

TfrmVirtualKeyboard::TfrmVirtualKeyboard(QWidget* parent)
    : TPopupForm(parent), lblTop(new QLabel(this)), rv(new TRichView(this)),
      rvs(std::make_unique<TRVStyle>()) {
    setObjectName(QStringLiteral("frmVirtualKeyboard"));
    lblTop->setObjectName(QStringLiteral("lblTop"));
    lblTop->setAlignment(Qt::AlignCenter);
    rv->setObjectName(QStringLiteral("rv"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    // The height is the keyboard's own (FitHeight): at the bottom of the
    // work area the window shrinks below what heading and view would ask.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->addWidget(lblTop);
    layout->addWidget(rv, 1);
    VirtualKeyboard::SetupStyles(*rvs);
    RvApplyTextEngine(rvs.get());
    rv->SetStyle(rvs.get());
    rv->SetReadOnly(true);
    rv->SetOnJump([this](TRichView*, int jumpId) { rvJump(jumpId); });
}

// Members are destroyed before the base class deletes child widgets, so without this delete rv
// would outlive rvs.
TfrmVirtualKeyboard::~TfrmVirtualKeyboard() {
    // The view goes before the sheet it shows.
    delete rv;
}

// A null volume gives no letters, which leaves just the delete and close links.
void TfrmVirtualKeyboard::SetVolume(const std::shared_ptr<TVolume>& volume, const QString& fallbackFontName) {
    QString letters, title, font;
    if (volume) {
        letters = volume->GetUsedLetters();
        title = volume->ShortTitle();
        font = volume->GetFontName();
    }
    SetLetters(letters, title, font.isEmpty() ? fallbackFontName : font);
}

void TfrmVirtualKeyboard::SetLetters(const QString& letters, const QString& shortTitle,
                                     const QString& fontName) {
    lblTop->setText(VirtualKeyboard::Heading(shortTitle));
    rv->Clear();
    VirtualKeyboard::BuildDocument(rv->Document(), letters, fontName);
    // Formatting comes first, as FitHeight reads the height of the laid-out document.
    rv->Format();
    FitHeight();
}

void TfrmVirtualKeyboard::FitHeight() {
    int top = isVisible() ? geometry().top() : 0;
    // A hidden window has no limit at the bottom yet; half of INT_MAX leaves room for sums without
    // overflow.
    int bottom = INT_MAX / 2;
    if (isVisible()) {
        QScreen* screen = QGuiApplication::screenAt(geometry().topLeft());
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        // QRect::bottom is the last row inside the area, so 1 is added for the exclusive limit:
        // 1039 becomes 1040.
        if (screen)
            bottom = screen->availableGeometry().bottom() + 1;
    }
    const int height =
        VirtualKeyboard::WindowHeight(rv->DocumentHeight(), lblTop->sizeHint().height(), top, bottom);
    resize(width(), height);
}

void TfrmVirtualKeyboard::showEvent(QShowEvent* event) {
    TPopupForm::showEvent(event);
    // The width is the host's now: the document wraps anew, and the window
    // ends at the work area's bottom.
    rv->Format();
    FitHeight();
}

void TfrmVirtualKeyboard::rvJump(int jumpId) {
    if (!OnCharClick)
        return;
    // Items whose tag gives 0 are no keys, so the host is not called for them.
    const int code = VirtualKeyboard::TagCode(rv->JumpTag(jumpId));
    if (code != 0)
        OnCharClick(code);
}
