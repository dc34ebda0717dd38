// Pictures in the book view: the floating picture button with the Image
// menu, pictures fitted to the view as it resizes, the per-picture sizes
// and fitting allowance of user modules, and the picture viewer.

#include "bibleview/BibleViewPainting.h"
#include "bookview/uFmBookView.h"
#include "foundation/system/DebugLog.h"
#include "markup/document/ovRvDocFuncs.h"
#include "markup/ui/ovRvBibleView.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVItems.h"
#include "platform/richtext/RVTable.h"
#include "platform/richview/ovRichViewEditEx.h"
#include "shell/api/ShellServices.h"
#include "store/TModule.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMenu>
#include <QScopedValueRollback>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <cmath>

using namespace BookViewRules;

namespace {

// Entry in a picture item's tag that holds its fitting allowance: "1" is always, "0" is never, and
// no entry leaves the choice to the module's own property.
const QString AutosizeKey = QStringLiteral("autosize");

// Whether the part is the document or a cell of one of its tables, at any
// depth (a remembered picture may be gone with a new topic).
bool PartOf(TRVDocument& document, const TRVDocument* part) {
    // The pointer is only compared here, never dereferenced, so a part deleted since it was
    // remembered can still be passed. Null matches nothing and gives false.
    if (&document == part)
        return true;
    bool found = false;
    RvForEachItem(document, 0, -1, true, [&](TRVDocument& each, int) {
        // Overwritten for each item, so the walk has to stop at the first match; going on would
        // reset it to false.
        found = &each == part;
        return !found;
    });
    return found;
}

} // namespace

// Builds the Image menu once and shares it between the menu action and the floating button. The
// reader must exist already, because the button is a child of its viewport.
void TFmBookView::CreatePictureCommands() {
    cmdImage = new QMenu(QStringLiteral("Image"), this);
    cmdImage->menuAction()->setObjectName(QStringLiteral("cmdImage"));
    cmdImageView = cmdImage->addAction(QStringLiteral("Display in Graphics Viewer"));
    cmdImageView->setObjectName(QStringLiteral("cmdImageView"));
    cmdImageOriginalSize = cmdImage->addAction(QStringLiteral("Original size"));
    cmdImageOriginalSize->setObjectName(QStringLiteral("cmdImageOriginalSize"));
    cmdImageFitToPage = cmdImage->addAction(QStringLiteral("Fit to page"));
    cmdImageFitToPage->setObjectName(QStringLiteral("cmdImageFitToPage"));
    cmdAutosizeImage = cmdImage->addMenu(QStringLiteral("Auto resizing allowance"));
    cmdAutosizeImage->menuAction()->setObjectName(QStringLiteral("cmdAutosizeImage"));
    cmdAutosizeImageFollowMod =
        Command("cmdAutosizeImageFollowMod",
                QStringLiteral("Allow auto-resizing according to module level property"), true);
    cmdAutosizeImageAlways =
        Command("cmdAutosizeImageAlways", QStringLiteral("Always allow auto-resizing this image"), true);
    cmdAutosizeImageNever =
        Command("cmdAutosizeImageNever", QStringLiteral("Never allow auto-resizing this image"), true);
    // An action group is exclusive by default, so checking one of the three allowances unchecks
    // the others; cmdAutosizeImagePopup counts on this.
    auto* allowance = new QActionGroup(this);
    for (QAction* item : {cmdAutosizeImageFollowMod, cmdAutosizeImageAlways, cmdAutosizeImageNever})
        cmdAutosizeImage->addAction(allowance->addAction(item));
    // Enabled and checked states are worked out just before each menu opens, so nothing has to
    // update them when the topic or the picture changes.
    connect(cmdImage, &QMenu::aboutToShow, this, [this] { cmdImagePopup(); });
    connect(cmdAutosizeImage, &QMenu::aboutToShow, this, [this] { cmdAutosizeImagePopup(); });
    // The part and item are read when the action fires, not when it is connected, so the command
    // applies to the picture remembered at that moment.
    connect(cmdImageView, &QAction::triggered, this, [this] { ShowImageInViewer(FImagePart, FImageItem); });
    connect(cmdImageOriginalSize, &QAction::triggered, this, [this] { cmdZoomPicture(false); });
    connect(cmdImageFitToPage, &QAction::triggered, this, [this] { cmdZoomPicture(true); });
    connect(cmdAutosizeImageFollowMod, &QAction::triggered, this,
            [this] { cmdAutosizeImageClick(std::nullopt); });
    connect(cmdAutosizeImageAlways, &QAction::triggered, this, [this] { cmdAutosizeImageClick(true); });
    connect(cmdAutosizeImageNever, &QAction::triggered, this, [this] { cmdAutosizeImageClick(false); });

    // The button over a picture, with the same menu.
    cmdImgView = new QToolButton(reader->viewport());
    cmdImgView->setObjectName(QStringLiteral("cmdImgView"));
    cmdImgView->setIcon(BibleViewPainting::TextIcon(QStringLiteral("\u25A7")));
    cmdImgView->setToolTip(QStringLiteral("Image"));
    cmdImgView->setAutoRaise(false);
    // The button has no action of its own: pressing it opens the menu at once.
    cmdImgView->setPopupMode(QToolButton::InstantPopup);
    cmdImgView->setMenu(cmdImage);
    cmdImgView->setCursor(Qt::ArrowCursor);
    cmdImgView->hide();
    tmrImageButton = new QTimer(this);
    tmrImageButton->setObjectName(QStringLiteral("tmrImageButton"));
    // Polls five times a second, but only while the button is shown: PictureHover starts the timer
    // and HidePictureButton stops it.
    tmrImageButton->setInterval(200);
    connect(tmrImageButton, &QTimer::timeout, this, [this] {
        // Gone as soon as the pointer leaves the reader (its menu open
        // keeps it).
        const QPoint at = reader->viewport()->mapFromGlobal(QCursor::pos());
        if (cmdImage->isVisible())
            return;
        if (at.x() < 0 || at.y() < 0 || at.x() > reader->viewport()->width() ||
            at.y() > reader->viewport()->height())
            HidePictureButton();
    });
}

// Leaves FImagePart and FImageItem alone, so hiding the button does not forget the picture.
void TFmBookView::HidePictureButton() {
    cmdImgView->hide();
    tmrImageButton->stop();
}

// Remembers the picture the menu commands work on, or clears both fields if the item is not a
// picture, so they never hold half a position. The part is dereferenced, so a remembered one must
// pass PartOf first. The index is checked before the item is fetched: in a part of 3 items, index
// 3 is refused.
bool TFmBookView::SetImageItem(TRVDocument* part, int itemNo) {
    const bool picture = part && itemNo >= 0 && itemNo < part->ItemCount() &&
                         dynamic_cast<TRVPictureItem*>(&part->GetItem(itemNo));
    FImagePart = picture ? part : nullptr;
    FImageItem = picture ? itemNo : -1;
    return picture;
}

void TFmBookView::PictureHover(TRVDocument* part, int itemNo) {
    if (!SetImageItem(part, itemNo)) {
        // An open menu hangs from the button, so the button stays until the menu has closed.
        if (!cmdImage->isVisible())
            HidePictureButton();
        return;
    }
    const std::optional<QRect> box = reader->GetItemRect(*part, itemNo);
    if (!box)
        return;
    const QPoint corner = reader->DocumentToClient(box->topLeft());
    cmdImgView->adjustSize();
    // A picture scrolled partly out of view has a negative corner. Clamping it to 0 keeps the
    // button visible: a corner at (20, -40) puts the button at (25, 5).
    cmdImgView->move(std::max(0, corner.x()) + 5, std::max(0, corner.y()) + 5);
    cmdImgView->show();
    cmdImgView->raise();
    tmrImageButton->start();
}

// ---- Automatic fitting --------------------------------------------------------------------------

void TFmBookView::UpdateAutoResizeCommand() {
    // The command is offered only for a module that is not a user module and whose topic has a
    // picture that may be fitted. AutoResizeImages also tests this visibility, so it has to be
    // brought up to date before fitting.
    TModule* module = FCurrentModule;
    bool found = false;
    if (module && !module->GetIsUserModule()) {
        const bool allowed = module->GetImagesAllowAutoResize();
        RvForEachItem(reader->Document(), 0, -1, true, [&](TRVDocument& part, int itemNo) {
            if (!dynamic_cast<TRVPictureItem*>(&part.GetItem(itemNo)))
                return true;
            // A picture tagged "1" is enough to offer the command even where the module disallows
            // fitting.
            found = allowed || TagValue(part.GetItemTag(itemNo), AutosizeKey) == QStringLiteral("1");
            return !found;
        });
    }
    cmdAutoResizeImages->setVisible(found);
}

// Returns whether any picture changed size. Only a call from a resize also posts the reformat
// event; other callers have the result to act on.
bool TFmBookView::AutoResizeImages(bool fromResize) {
    TModule* module = FCurrentModule;
    // Fitting and reformatting can themselves resize the reader, which leads back here through
    // readerResize; the flag ends that loop.
    if (FFormatting || !module)
        return false;
    if (!cmdAutoResizeImages->isVisible() || !cmdAutoResizeImages->isChecked() || module->GetIsUserModule())
        return false;
    // 2 fits by width, 3 by height and 1 is used when neither is checked; width wins if both are.
    const int mode = cmdAutoResizeWidth->isChecked() ? 2 : cmdAutoResizeHeight->isChecked() ? 3 : 1;
    bool changed = false;
    {
        const QScopedValueRollback formatting(FFormatting, true);
        try {
            changed = RvBibleUtil::FitPicturesToView(*reader, module->GetImagesAllowAutoResize(), mode);
        } catch (const std::exception&) {
            // After an exception changed is still false, so no reformat is posted.
            DebugLogCaught(QStringLiteral("Book view: fitting pictures"));
        }
    }
    // Posted rather than done here, so the new layout waits until the current resize has been
    // handled. The event queue takes ownership of the event.
    if (changed && fromResize)
        QApplication::postEvent(this, new QEvent(QEvent::Type(QEvent::User + WM_OV_BKV_REFORMAT)));
    return changed;
}

void TFmBookView::readerResize() {
    // The button was placed for the old layout; the next hover over a picture places it afresh.
    HidePictureButton();
    AutoResizeImages(true);
}

void TFmBookView::ReformatAfterFit() {
    // Held during the reformat so that a resize it causes, such as a scroll bar appearing, does
    // not start another fitting.
    const QScopedValueRollback formatting(FFormatting, true);
    reader->Reformat();
}

// ---- The Image menu -----------------------------------------------------------------------------

namespace {

// The room a picture may take in the editor: its client area less a scroll
// bar each way and 5 pixels.
QSize PictureRoom(TRichView& editor) {
    // With a viewport of 800 by 600 and a bar of 17 pixels, the room is 778 by 578.
    const int bar = editor.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    return {editor.viewport()->width() - bar - 5, editor.viewport()->height() - bar - 5};
}

} // namespace

void TFmBookView::cmdImagePopup() {
    const bool user = FCurrentModule && FCurrentModule->GetIsUserModule();
    for (QAction* item : {cmdImageOriginalSize, cmdImageFitToPage, cmdAutosizeImage->menuAction()})
        item->setVisible(user);
    // Disabled first, so that the early return below leaves both off when there is no picture to
    // act on.
    cmdImageOriginalSize->setEnabled(false);
    cmdImageFitToPage->setEnabled(false);
    // The order matters: PartOf confirms that the part still belongs to the document before
    // SetImageItem dereferences it.
    if (!PartOf(reader->Document(), FImagePart) || !SetImageItem(FImagePart, FImageItem))
        return;
    auto& picture = static_cast<TRVPictureItem&>(FImagePart->GetItem(FImageItem));
    // A stored size of 0 stands for the natural size, so there is something to restore only when
    // either side is set.
    cmdImageOriginalSize->setEnabled(picture.Width != 0 || picture.Height != 0);
    const int width = picture.Width != 0 ? picture.Width : picture.NaturalWidth();
    const int height = picture.Height != 0 ? picture.Height : picture.NaturalHeight();
    const QSize room = PictureRoom(*reader);
    // Offered when either side exceeds the room; a picture that exactly fills it does not count.
    cmdImageFitToPage->setEnabled(room.width() < width || room.height() < height);
}

// Stores a size in the picture: one scale for both sides when fitting, which keeps the
// proportions, or 0 by 0 for the original size. A natural size of 1000 by 500 at scale 0.5 becomes
// 500 by 250.
void TFmBookView::cmdZoomPicture(bool fitToPage) {
    if (!PartOf(reader->Document(), FImagePart) || !SetImageItem(FImagePart, FImageItem))
        return;
    const QSize room = PictureRoom(*reader);
    const QScopedValueRollback formatting(FFormatting, true);
    reader->EditDocument([&](TRVDocument&, TRVStyle&) {
        auto& picture = static_cast<TRVPictureItem&>(FImagePart->GetItem(FImageItem));
        const double scale = fitToPage
                                 ? FitToPageScale(picture.NaturalWidth(), picture.NaturalHeight(),
                                                  room.width(), room.height(), reader->viewport()->width())
                                 : 0;
        const int width = int(std::lround(scale * picture.NaturalWidth()));
        const int height = int(std::lround(scale * picture.NaturalHeight()));
        // Returning false tells EditDocument that nothing was changed.
        if (width == picture.Width && height == picture.Height)
            return false;
        picture.Width = width;
        picture.Height = height;
        return true;
    });
}

void TFmBookView::cmdAutosizeImagePopup() {
    if (!PartOf(reader->Document(), FImagePart) || !SetImageItem(FImagePart, FImageItem))
        return;
    const std::optional<QString> value = TagValue(FImagePart->GetItemTag(FImageItem), AutosizeKey);
    // The default for a tag with no entry or an unknown value; "1" or "0" then moves the check
    // mark within the exclusive group.
    cmdAutosizeImageFollowMod->setChecked(true);
    if (value == QStringLiteral("1"))
        cmdAutosizeImageAlways->setChecked(true);
    else if (value == QStringLiteral("0"))
        cmdAutosizeImageNever->setChecked(true);
}

// No value means following the module; true and false are written as "1" and "0".
void TFmBookView::cmdAutosizeImageClick(std::optional<bool> always) {
    if (!PartOf(reader->Document(), FImagePart) || !SetImageItem(FImagePart, FImageItem))
        return;
    const std::optional<QString> value =
        always ? std::optional<QString>(*always ? QStringLiteral("1") : QStringLiteral("0")) : std::nullopt;
    // Written into the editor's text as well, so that later edits keep it.
    reader->EditDocument([&](TRVDocument&, TRVStyle&) {
        const std::string tag = SetTagValue(FImagePart->GetItemTag(FImageItem), AutosizeKey, value);
        // Choosing the allowance already in force leaves the tag as it is and reports no change.
        if (tag == FImagePart->GetItemTag(FImageItem))
            return false;
        FImagePart->SetItemTag(FImageItem, tag);
        return true;
    });
}

// ---- The picture viewer -------------------------------------------------------------------------

void TFmBookView::ShowImageInViewer(TRVDocument* part, int itemNo) {
    // Works on its arguments alone and leaves the remembered picture untouched, so it makes its
    // own checks, again with PartOf before any use of the part.
    if (!PartOf(reader->Document(), part) || itemNo < 0 || itemNo >= part->ItemCount())
        return;
    const auto* picture = dynamic_cast<const TRVPictureItem*>(&part->GetItem(itemNo));
    if (!picture)
        return;
    // Its place among the topic's pictures, table cells included; the part
    // is compared too, so a picture in a cell is not taken for one of the
    // document with the same index.
    int number = 0, counted = 0;
    RvForEachItem(reader->Document(), 0, -1, true, [&](TRVDocument& each, int i) {
        if (!dynamic_cast<const TRVPictureItem*>(&each.GetItem(i)))
            return true;
        ++counted;
        // The number counts from 1 and stays 0 until the picture is met, which is also what ends
        // the walk. If two pictures come before it, it gets 3.
        if (&each == part && i == itemNo)
            number = counted;
        return number == 0;
    });
    StudyTools().ShowPicture(*picture, FCurrentModule, FCurrentTopic, number);
}
