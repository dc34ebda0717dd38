/*
 * Runs a top-level window around the picture frame and remembers which module, topic and picture
 * number the shown picture came from. ShowPicture and Step hand a picture to the frame and record
 * its source; the status line and the two navigation buttons are then worked out from that source
 * and from the frame's state. The frame reports back through callbacks, which close the window or
 * refresh the status once a picture has come. Settings are read in the constructor and written in
 * the destructor, so the settings object must outlive the window.
 */
#include "studytools/pictures/uFrmMapView.h"

#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/lang/TbsPolyglotTranslator.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/system/DebugLog.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/ui/SkinnedBorder.h"
#include "markup/render/TopicRenderer.h"
#include "markup/ui/PictureNotShown.h"
#include "platform/richtext/RVItems.h"
#include "store/TModule.h"
#include "studytools/pictures/PicturesSettings.h"
#include "studytools/pictures/uFmMapView.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QVBoxLayout>

TfrmMapView::TfrmMapView(TTntCustomIniFile* settings, QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Window), FBorder(new TSkinnedBorder(*this)),
      FSettings(settings ? settings : GetConfigIni()) {
    setObjectName(QStringLiteral("TfrmMapView"));
    setWindowTitle(QStringLiteral("Graphics viewer"));
    // Its own taskbar button: a window of its own, not a tool window.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    fmMapView = new TfmMapView(this);
    layout->addWidget(fmMapView);
    // Only a starting size: RestoreFormPlacement runs later, so a saved placement can replace it.
    resize(640, 480);

    connect(fmMapView->cmdNextImage, &QAction::triggered, this, [this] { NextImage(); });
    connect(fmMapView->cmdPrevImage, &QAction::triggered, this, [this] { PrevImage(); });
    connect(fmMapView->cmdOnTop, &QAction::triggered, this, [this](bool on) { SetOnTop(on); });
    fmMapView->OnClose = [this] { close(); };
    // The refusal is kept because the status line may be rebuilt later, when the frame no longer
    // passes the reason along.
    fmMapView->OnPictureCame = [this](Metafile::TRefusal refusal) {
        FRefusal = refusal;
        ShowStatus();
    };

    polTr = new TbsPolyglotTranslator(this);
    polTr->setObjectName(QStringLiteral("polTr"));
    polTr->SetManager(GetPolyglotManager());
    polTr->Translate();

    if (FSettings) {
        // The window has not been shown yet, so the flag can be set directly, without the second
        // show() that SetOnTop needs.
        if (Config::Read(*FSettings, PicturesSettings::kOnTop))
            setWindowFlag(Qt::WindowStaysOnTopHint, true);
        fmMapView->LoadSettings(*FSettings);
        RestoreFormPlacement(this, FSettings, PicturesSettings::Section, false);
    }
    // Starts without a source, which empties the status text and disables both navigation buttons.
    SetSource(nullptr, 0, 0);
}

TfrmMapView::~TfrmMapView() {
    if (!FSettings)
        return;
    // An exception leaving a destructor would end the program, so a failed save is only logged.
    // The frame is a child widget and is still alive here, as Qt deletes children after this body.
    try {
        fmMapView->SaveSettings(*FSettings);
        SaveFormPlacement(this, FSettings, PicturesSettings::Section);
    } catch (const std::exception& e) {
        DebugLog(QStringLiteral("Graphics viewer settings: ") + QString::fromUtf8(e.what()));
    }
}

void TfrmMapView::ShowStatus() {
    if (!FModule || FTopicId == 0) {
        fmMapView->SetStatusText(QString());
        return;
    }
    // With abbreviation "ABC", caption "Intro" and picture 2 the text is "ABC: Intro (#2)".
    const QString source = QStringLiteral("%1: %2 (#%3)")
                               .arg(FModule->Abbreviation(), FModule->GetTopicCaption(FTopicId))
                               .arg(FPictureNumber);
    // A picture on its way says so, one that could not be drawn why.
    fmMapView->SetStatusText(fmMapView->PictureComing()
                                 ? PictureNotShownText(source, Metafile::TRefusal::Pending)
                             : !fmMapView->Viewer()->HasPicture() ? PictureNotShownText(source, FRefusal)
                                                                      : source);
}

void TfrmMapView::SetSource(TModule* module, int topicId, int pictureNumber) {
    FModule = module;
    FTopicId = topicId;
    FPictureNumber = pictureNumber;
    ShowStatus();
    UpdateNavigation(true, true);
}

void TfrmMapView::ShowPicture(const TRVPictureItem& picture, TModule* module, int topicId,
                              int pictureNumber) {
    // The frame gets the picture first because SetSource builds the status from the frame's state
    // (coming, shown or refused).
    fmMapView->ShowPictureOf(picture);
    SetSource(module, topicId, pictureNumber);
}

void TfrmMapView::UpdateNavigation(bool next, bool previous) {
    // Searches with copies of topic and number, since StepPicture moves the values it is given;
    // asking whether a neighbour exists must not move the window's own source. A failed search
    // counts as no neighbour.
    auto exists = [this](bool forward) {
        if (!FModule || FTopicId == 0)
            return false;
        int topic = FTopicId;
        int number = FPictureNumber;
        try {
            return RvBookUtil::StepPicture(*FModule, forward, false, topic, number, nullptr) != nullptr;
        } catch (const std::exception& e) {
            DebugLog(QStringLiteral("Graphics viewer: ") + QString::fromUtf8(e.what()));
            return false;
        }
    };
    if (next)
        fmMapView->cmdNextImage->setEnabled(exists(true));
    if (previous)
        fmMapView->cmdPrevImage->setEnabled(exists(false));
}

void TfrmMapView::Step(bool forward) {
    if (!FModule || FTopicId == 0)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor gives the cursor back on each way out, and only after UpdateNavigation below,
    // whose search can take time too.
    struct TRestore {
        ~TRestore() { QApplication::restoreOverrideCursor(); }
    } restore;
    // Copies of both: a step that finds nothing leaves the source as it was.
    int topic = FTopicId;
    int number = FPictureNumber;
    TRVPictureItem picture;
    try {
        if (auto holder = RvBookUtil::StepPicture(*FModule, forward, true, topic, number, &picture)) {
            // The source moves before the frame gets the picture, so a status built from here on
            // names the new picture.
            FTopicId = topic;
            FPictureNumber = number;
            // The picture shown before, if still coming, is given up.
            fmMapView->ShowPictureOf(picture);
            ShowStatus();
        }
    } catch (const std::exception& e) {
        DebugLog(QStringLiteral("Graphics viewer: ") + QString::fromUtf8(e.what()));
    }
    // Only the direction of travel needs a search: after a successful step, the picture just left
    // lies the other way.
    UpdateNavigation(forward, !forward);
    (forward ? fmMapView->cmdPrevImage : fmMapView->cmdNextImage)->setEnabled(true);
}

void TfrmMapView::NextImage() {
    Step(true);
}

void TfrmMapView::PrevImage() {
    Step(false);
}

void TfrmMapView::SetOnTop(bool onTop) {
    // Read before the flag changes, as the change itself hides the window. A window that was
    // hidden stays hidden.
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (shown)
        show(); // changing the flags hides the window
}

void TfrmMapView::SetSkinnedBorder(bool on) {
    FBorder->SetOn(on);
}

void TfrmMapView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Nothing is saved here; that waits for the destructor. The source is kept too, so the window can
// be shown again where it was.
void TfrmMapView::closeEvent(QCloseEvent* event) {
    // Closing only hides the window; it lives to the end of the run.
    event->accept();
    hide();
}
