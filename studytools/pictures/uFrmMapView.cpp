#include "studytools/pictures/uFrmMapView.h"

#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/lang/TbsPolyglotTranslator.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/system/DebugLog.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/ui/SkinnedBorder.h"
#include "markup/render/TopicRenderer.h"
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
    resize(640, 480);

    connect(fmMapView->cmdNextImage, &QAction::triggered, this, [this] { NextImage(); });
    connect(fmMapView->cmdPrevImage, &QAction::triggered, this, [this] { PrevImage(); });
    connect(fmMapView->cmdOnTop, &QAction::triggered, this, [this](bool on) { SetOnTop(on); });
    fmMapView->OnClose = [this] { close(); };

    polTr = new TbsPolyglotTranslator(this);
    polTr->setObjectName(QStringLiteral("polTr"));
    polTr->SetManager(GetPolyglotManager());
    polTr->Translate();

    if (FSettings) {
        if (Config::Read(*FSettings, PicturesSettings::kOnTop))
            setWindowFlag(Qt::WindowStaysOnTopHint, true);
        fmMapView->LoadSettings(*FSettings);
        RestoreFormPlacement(this, FSettings, PicturesSettings::Section, false);
    }
    SetSource(nullptr, 0, 0);
}

TfrmMapView::~TfrmMapView() {
    if (!FSettings)
        return;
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
    const QString source = QStringLiteral("%1: %2 (#%3)")
                               .arg(FModule->Abbreviation(), FModule->GetTopicCaption(FTopicId))
                               .arg(FPictureNumber);
    // A picture that could not be drawn says why.
    fmMapView->SetStatusText(fmMapView->Viewer()->Bitmap().isNull() ? PictureNotShownText(source, FRefusal)
                                                                    : source);
}

void TfrmMapView::SetSource(TModule* module, int topicId, int pictureNumber, Metafile::TRefusal refusal) {
    FModule = module;
    FTopicId = topicId;
    FPictureNumber = pictureNumber;
    FRefusal = refusal;
    ShowStatus();
    UpdateNavigation(true, true);
}

void TfrmMapView::UpdateNavigation(bool next, bool previous) {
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
    struct TRestore {
        ~TRestore() { QApplication::restoreOverrideCursor(); }
    } restore;
    // Copies of both: a step that finds nothing leaves the source as it was.
    int topic = FTopicId;
    int number = FPictureNumber;
    QImage picture;
    Metafile::TRefusal refusal = Metafile::TRefusal::None;
    try {
        if (auto holder =
                RvBookUtil::StepPicture(*FModule, forward, true, topic, number, &picture, &refusal)) {
            FTopicId = topic;
            FPictureNumber = number;
            FRefusal = refusal;
            fmMapView->SetPicture(picture);
            ShowStatus();
        }
    } catch (const std::exception& e) {
        DebugLog(QStringLiteral("Graphics viewer: ") + QString::fromUtf8(e.what()));
    }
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

void TfrmMapView::closeEvent(QCloseEvent* event) {
    // Closing only hides the window; it lives to the end of the run.
    event->accept();
    hide();
}

QString PictureNotShownText(const QString& what, Metafile::TRefusal refusal) {
    return FormatMessage(GetMessageText(refusal == Metafile::TRefusal::TooComplex ? "rc_picture_too_complex"
                                        : refusal == Metafile::TRefusal::Pending  ? "rc_picture_pending"
                                                                                  : "rc_picture_damaged"),
                         {what});
}
