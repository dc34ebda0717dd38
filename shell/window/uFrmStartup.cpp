/*
 * Draws the splash window and serves the stores as their start-up services while they scan. The
 * constructor paints the picture, cuts the window to its shape and places the labels and gauge;
 * ShowSplash then forces it onto the screen at once. Progress and status calls repaint straight
 * away, since the event loop may not be running at that time. Reports and questions go to message
 * boxes, and a request to end the program is just remembered for the owner to look up.
 */
#include "shell/window/uFrmStartup.h"

#include "foundation/base/ProcessInfo.h"
#include "foundation/lang/TbsPolyglotManager.h"
#include "foundation/lang/TbsPolyglotTranslator.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/text/VersionsDates.h"
#include "shell/window/ProgramMain.h"

#include <QApplication>
#include <QBitmap>
#include <QFileDialog>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QRegion>
#include <QProgressBar>
#include <QScreen>
#include <algorithm>

namespace {

constexpr int SplashWidth = 534;
constexpr int SplashHeight = 344;
const QColor SkyBlue(135, 206, 235);

int ProblemBoxFlags(TStartupProblem problem) {
    // Each known problem is listed without a default branch, so a compiler can point out a new one
    // that has no case. Those that break out, and any value outside the list, get the error icon.
    switch (problem) {
    case TStartupProblem::ModulesDisabled:
    case TStartupProblem::BibleRequiresNewer:
    case TStartupProblem::ModuleRequiresNewer:
    case TStartupProblem::CacheNotWritable:
    case TStartupProblem::UserFileDamaged:
    case TStartupProblem::SettingsNotRead:
        return MB_OK | MB_ICONWARNING;
    case TStartupProblem::MigrationGuide:
        return MB_OK | MB_ICONINFORMATION;
    case TStartupProblem::BibleNotOpened:
    case TStartupProblem::NoValidBibles:
    case TStartupProblem::UserFileNotOpened:
    case TStartupProblem::MigrationFailed:
        break;
    }
    return MB_OK | MB_ICONERROR;
}

} // namespace

QPixmap TfrmStartup::SplashPicture() {
    // Drawn rather than shipped: a dark-blue card with rounded corners, the
    // corners outside it pure blue so that they are cut away.
    QPixmap picture(SplashWidth, SplashHeight);
    // Must come before the card is drawn: the rounded rectangle leaves this blue standing in the
    // four corners, and the constructor looks for exactly this colour.
    picture.fill(Qt::blue);
    QPainter painter(&picture);
    // Smoothing would blend the card's edge with the blue. Such mixed pixels no longer equal pure
    // blue, would escape the mask and would show as a bluish fringe.
    painter.setRenderHint(QPainter::Antialiasing, false);
    QLinearGradient shade(0, 0, 0, SplashHeight);
    shade.setColorAt(0, QColor(28, 52, 110));
    shade.setColorAt(1, QColor(6, 16, 48));
    painter.setPen(Qt::NoPen);
    painter.setBrush(shade);
    painter.drawRoundedRect(QRect(0, 0, SplashWidth, SplashHeight), 14, 14);
    QFont title = painter.font();
    title.setPixelSize(54);
    title.setBold(true);
    painter.setPen(QColor(236, 228, 190));
    painter.setFont(title);
    painter.drawText(QRect(0, 90, SplashWidth, 80), Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("Orvanto"));
    QFont line = painter.font();
    line.setPixelSize(16);
    line.setBold(false);
    painter.setFont(line);
    painter.setPen(QColor(170, 190, 225));
    painter.drawText(QRect(0, 170, SplashWidth, 30), Qt::AlignHCenter | Qt::AlignVCenter,
                     QStringLiteral("Bible study"));
    return picture;
}

TfrmStartup::TfrmStartup(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmStartup"));
    // Closing just hides the splash; deleting it is left to its owner, who can still ask
    // Terminated() afterwards.
    setAttribute(Qt::WA_DeleteOnClose, false);
    const QPixmap picture = SplashPicture();
    // The picture plus the panel's 1-pixel border on each side.
    setFixedSize(picture.width() + 2, picture.height() + 2);
    // The black window background shows around the picture label as the one-pixel border.
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::black);
    setPalette(colours);

    auto* img = new QLabel(this);
    img->setObjectName(QStringLiteral("img"));
    img->setPixmap(picture);
    img->setGeometry(1, 1, picture.width(), picture.height());
    // The pure blue of the picture is see-through. Taken from the image as
    // it is: the pixmap's own mask would convert it to another format first.
    const QBitmap blue =
        QBitmap::fromImage(picture.toImage().createMaskFromColor(QColor(Qt::blue).rgb(), Qt::MaskOutColor));
    // The bitmap counts from the picture's corner, but the label sits at (1, 1), so the region is
    // shifted by one pixel before it is cut out of the window.
    setMask(QRegion(rect()) - QRegion(blue).translated(1, 1));

    const auto label = [this](const char* name, const QColor& colour, int pixels) {
        auto* item = new QLabel(this);
        item->setObjectName(QLatin1String(name));
        QPalette p = item->palette();
        p.setColor(QPalette::WindowText, colour);
        item->setPalette(p);
        QFont font = item->font();
        font.setPixelSize(pixels);
        item->setFont(font);
        return item;
    };
    lblVersion = label("lblVersion", Qt::white, 13);
    lblVersion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The window is 536 wide by now, so the label runs from x 276 to 516 and its right-aligned
    // text ends 20 pixels before the edge.
    lblVersion->setGeometry(width() - 260, 12, 240, 18);
    lblStatus = label("lblStatus", SkyBlue, 12);
    lblStatus->setText(QStringLiteral("Initializing. Please wait..."));
    // Status text is shown literally, so a name containing angle brackets is not read as markup.
    lblStatus->setTextFormat(Qt::PlainText);
    // Starts at 16 and is 366 wide, so it ends at 382 and stays clear of the gauge, which begins
    // at 396.
    lblStatus->setGeometry(16, height() - 34, width() - 170, 18);
    auto* lblWeb = label("lblWeb", SkyBlue, 11);
    lblWeb->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblWeb->setText(QStringLiteral("orvanto.org"));
    lblWeb->setGeometry(width() - 140, height() - 56, 120, 16);

    prBar = new QProgressBar(this);
    prBar->setObjectName(QStringLiteral("prBar"));
    prBar->setRange(0, 100);
    prBar->setValue(0);
    prBar->setTextVisible(false);
    prBar->setGeometry(width() - 140, height() - 34, 120, 18);
    prBar->setStyleSheet(QStringLiteral("QProgressBar { border: none; background: rgb(8, 24, 90); }"
                                        "QProgressBar::chunk { background: rgb(41, 70, 140); }"));

    polTr = new TbsPolyglotTranslator(this);
    polTr->setObjectName(QStringLiteral("polTr"));
    polTr->SetManager(GetPolyglotManager());
    polTr->Translate();

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TfrmStartup::~TfrmStartup() = default;

void TfrmStartup::showEvent(QShowEvent* event) {
    // Filled in before the base handler and on each showing, so the message is taken in the
    // language current at that time.
    lblVersion->setText(GetMessageText("rc_version") + QLatin1Char(' ') +
                        GlobalUtils::GetFileVersionText(RunningExecutable()));
    QWidget::showEvent(event);
}

void TfrmStartup::ShowSplash() {
    show();
    raise();
    // Paints at once instead of waiting for the event loop. User input is left out of the event
    // handling that follows, so no click or key acts in the middle of start-up.
    repaint();
    // The window system shows it only once its events have been handled.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfrmStartup::AddProgress(int steps) {
    // Held within the range: at 95, ten more steps give 100, and a negative step cannot go below
    // 0.
    prBar->setValue(std::clamp(prBar->value() + steps, prBar->minimum(), prBar->maximum()));
    // The scan may keep the event loop from running, so a plain update would not be seen until
    // later.
    if (isVisible())
        prBar->repaint();
}

void TfrmStartup::SetStatusText(const QString& text) {
    lblStatus->setText(text);
    if (isVisible())
        lblStatus->repaint();
}

void TfrmStartup::ReportProblem(TStartupProblem problem, const QString& message) {
    AppMessageBox(message, ProblemBoxFlags(problem));
}

bool TfrmStartup::AskForBibleFolder(const QString& question) {
    // Yes alone counts as consent; any other result is a refusal.
    return AppMessageBox(question, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

QString TfrmStartup::BrowseForFolder(const QString& prompt) {
    // With no one to answer a dialog, the result is empty, the same as when the user cancels it.
    if (Headless())
        return {};
    return QFileDialog::getExistingDirectory(nullptr, prompt);
}

// Does not stop anything itself. The code that runs the start-up has to check Terminated() after
// calling the stores.
void TfrmStartup::TerminateApplication() { FTerminated = true; }
