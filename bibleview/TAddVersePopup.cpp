/*
 * Asks for a verse reference in a small pop-up at a screen position, using one window kept for the
 * whole run. ShowAt clears the earlier choice and opens it; typed text goes through vsePopulate to
 * become proposals, and picking a proposal or clicking a verse puts the result in FRange, sets
 * FChosen and closes the pop-up. Escape closes it with FChosen still false, which is how a cancel
 * differs from a choice.
 */
#include "bibleview/TAddVersePopup.h"

#include "bibleview/TVerseSelectEdit.h"
#include "foundation/base/ovExceptions.h"
#include "foundation/lang/TbsPolyglotTranslator.h"
#include "foundation/system/DebugLog.h"
#include "foundation/ui/GradientFill.h"
#include "foundation/ui/SystemColors.h"
#include "foundation/versification/BookNames.h"
#include "foundation/ui/uUtilsUI.h"
#include "store/TVolume.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int PopupHeight = 60;
constexpr int DesignWidth = 300;
// Turns null by itself when the window is deleted, so EnsureCreated would then make a new one and
// the clean-up at exit deletes nothing twice.
QPointer<TfrmAddVerse> Instance;

// Clamped because a light colour would leave the range: 240 moved by 30 gives 255, not 270.
TColor Shifted(const QColor& color, int delta) {
    const auto channel = [delta](int value) { return std::clamp(value + delta, 0, 255); };
    return RGB(channel(color.red()), channel(color.green()), channel(color.blue()));
}

} // namespace

TfrmAddVerse::TfrmAddVerse(QWidget* parent) : TPopupForm(parent, true) {
    setObjectName(QStringLiteral("frmAddVerse"));
    setWindowTitle(QStringLiteral("frmAddVerse"));
    setWindowOpacity(240 / 255.0);
    resize(DesignWidth, PopupHeight);

    lblVerse = new QLabel(QStringLiteral("Enter verse reference:"), this);
    lblVerse->setObjectName(QStringLiteral("lblVerse"));
    vse = new TVerseSelectEdit(this);
    vse->setObjectName(QStringLiteral("vse"));
    vse->setToolTip(
        QStringLiteral("Enter a verse reference (e.g. Jn 3:16) or a verse range (e.g. Jn 3:16-4:2). "
                       "Select from the list the entry you want and press enter"));
    lblTip = new QLabel(QStringLiteral("(press escape to cancel)"), this);
    lblTip->setObjectName(QStringLiteral("lblTip"));
    lblTip->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont small = lblTip->font();
    // One and a half points smaller than normal but not below 6: 9 becomes 7.5, while 7 stops at
    // 6.
    small.setPointSizeF(std::max(6.0, small.pointSizeF() - 1.5));
    lblTip->setFont(small);
    QPalette grey = lblTip->palette();
    grey.setColor(QPalette::WindowText, Qt::gray);
    lblTip->setPalette(grey);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 3, 6, 2);
    layout->setSpacing(1);
    layout->addWidget(lblVerse);
    layout->addWidget(vse);
    layout->addWidget(lblTip);

    vse->OnKeyUp = [this](TVerseSelectEdit&, int key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_Escape)
            ClosePopup();
    };
    vse->OnPopulate = [this](TVerseSelectEdit&, const QString& text, TTypedProposals& items) {
        vsePopulate(text, items);
    };
    vse->OnSelectedItem = [this](TVerseSelectEdit&, const TTypedProposals& items, int index) {
        vseSelectedItem(items, index);
    };
    vse->SetOnVerseClick(
        [this](TVerseSelectEdit&, int book, int chapter, int verse) { vseVerseClick(book, chapter, verse); });

    polTr = new TbsPolyglotTranslator(this);
    polTr->setObjectName(QStringLiteral("polTr"));
    polTr->SetManager(GetPolyglotManager());
    polTr->Translate();
}

TfrmAddVerse::~TfrmAddVerse() = default;

TfrmAddVerse& TfrmAddVerse::EnsureCreated() {
    if (!Instance) {
        {
            const Utils::TWaitCursor wait;
            Instance = new TfrmAddVerse();
        }
        // Kept for the rest of the run; gone before the application object.
        qAddPostRoutine([] { delete Instance.data(); });
    }
    return *Instance;
}

void TfrmAddVerse::ShowAtCursor(QWidget* ownerForm) {
    ShowAt(ownerForm, QCursor::pos());
}

void TfrmAddVerse::ShowAt(QWidget* ownerForm, const QPoint& globalPos) {
    // FRange keeps its old value, so it counts only when FChosen is true.
    FChosen = false;
    PopupAt(ownerForm, globalPos.x(), globalPos.y(), width(), PopupHeight);
    activateWindow();
    vse->setFocus(Qt::OtherFocusReason);
    vse->selectAll();
}

void TfrmAddVerse::vsePopulate(const QString& text, TTypedProposals& items) {
    // Stays null without a volume or when opening its module throws, and the text is then parsed
    // without one.
    const TBibleModule* module = nullptr;
    try {
        if (FVolume)
            module = &FVolume->Module();
    } catch (const Exception& e) {
        // A text that cannot be opened: the language's book names serve.
        DebugLogCaught(QString::fromUtf8(e.what()));
    }
    TBCVR range;
    int chapter = 0, verse = 0;
    TTypedReferences::ParseTypedReference(text, module, range, false, chapter, verse, items);
}

void TfrmAddVerse::vseSelectedItem(const TTypedProposals& items, int itemIndex) {
    // The choice and its range are in place before ClosePopup, so code that runs on closing
    // already finds them.
    FChosen = true;
    TTypedReferences::GetCompletionRange(items, itemIndex, FRange, false, nullptr);
    ClosePopup();
}

void TfrmAddVerse::vseVerseClick(int book, int chapter, int verse) {
    // A single verse is stored as a range too, so both ways of choosing leave the same kind of
    // result.
    FRange = BCVToBCVR(MakeBCV(book, chapter, verse));
    vse->setText(GlobalUtils::BCVRToDisplayText(FRange, 3));
    vse->end(false);
    FChosen = true;
    ClosePopup();
}

void TfrmAddVerse::PopupClosed() {
    TPopupForm::PopupClosed();
    // The edit has a pop-up of its own, which is closed along with this window.
    vse->ClosePopup();
}

void TfrmAddVerse::paintEvent(QPaintEvent* event) {
    {
        // The inner block ends the painter before the base class paints, as a widget can't have
        // two active painters; the base's drawing lands on top of the gradient.
        const QColor view = palette().color(QPalette::Window);
        QPainter painter(this);
        FillGradientRect(painter, Shifted(view, -5), Shifted(view, 30), rect(), 5);
    }
    TPopupForm::paintEvent(event);
}
