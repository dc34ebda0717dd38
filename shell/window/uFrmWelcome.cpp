/*
 * Lets the user pick one of three predefined layouts, try it on the live window and then keep it
 * or go back. Pointing at a tab makes it the choice and shows its sketch and description; Preview
 * applies the choice provisionally, Go applies it for good, and the other ways out pass through
 * CloseScreen, which restores the layout saved when the screen was shown. The labels serve as tabs
 * and buttons, so one event filter turns their mouse events into these calls. FChoice, FPreviewed,
 * FSavedLayout and FClosing carry the state between them.
 */
#include "shell/window/uFrmWelcome.h"

#include "foundation/lang/TbsPolyglotManager.h"
#include "foundation/lang/TbsPolyglotTranslator.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/ui/GradientFill.h"
#include "foundation/ui/SystemColors.h"
#include "markup/document/uDataMod.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richview/RVHtmlImport.h"
#include "platform/richview/TRichView.h"
#include "shell/window/WelcomePictures.h"
#include "shell/rules/WelcomeRules.h"

#include <QApplication>
#include <QCursor>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QWindow>

namespace {

constexpr TColor White = RGB(255, 255, 255);
constexpr TColor LinkBlue = RGB(0, 0, 255);
constexpr TColor TipGrey = RGB(128, 128, 128);

// The preview tip comes once per run.
bool PreviewTipShown = false;

// Matched to FTabs by position, so the order must stay that of the table of tabs in the
// constructor: beginner, basic, default.
const char* const DescriptionSections[] = {"welcome-begginner-description", "welcome-basic-description",
                                           "welcome-default-description"};

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QRect& place, TColor color,
                  int pixels, bool bold = false, Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(place);
    label->setAlignment(align);
    QFont font = label->font();
    // Sized in pixels rather than points, because the labels have fixed rectangles that text
    // growing with the screen's resolution would outrun.
    font.setPixelSize(pixels);
    font.setBold(bold);
    label->setFont(font);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, ToQColor(color));
    label->setPalette(colours);
    label->setAttribute(Qt::WA_TranslucentBackground);
    return label;
}

QLabel* MakePicture(QWidget* parent, const char* name, const QImage& image, QPoint at) {
    auto* picture = new QLabel(parent);
    picture->setObjectName(QLatin1String(name));
    picture->setPixmap(QPixmap::fromImage(image));
    // The label is exactly as large as the image, so its position can be used directly to line up
    // other pictures, as the button highlight does.
    picture->setGeometry(QRect(at, image.size()));
    return picture;
}

} // namespace

TfrmWelcome::TfrmWelcome(IWelcomeLayouts& layouts, QWidget* owner)
    : TOVForm(owner), FLayouts(layouts), rvS2(std::make_unique<TRVStyle>()) {
    setObjectName(QStringLiteral("frmWelcome"));
    setWindowTitle(QStringLiteral("Welcome to Orvanto!"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // The positions below are absolute and chosen for this size, so changing it means moving the
    // children and the shapes in paintEvent too.
    setFixedSize(805, 614);
    setModal(true);

    lblTopTitle = MakeLabel(this, "lblTopTitle", QStringLiteral("Welcome to Orvanto Bible Software"),
                            QRect(10, 7, 560, 24), White, 17);
    lblTopTitle2 = MakeLabel(this, "lblTopTitle2", QStringLiteral("Please take a moment to read through"),
                             QRect(378, 13, 390, 18), White, 12, false, Qt::AlignRight | Qt::AlignTop);
    lblSubtitle = MakeLabel(this, "lblSubtitle", QStringLiteral("Choose your initial layout - Quick start guide"),
                            QRect(15, 42, 770, 24), RGB(48, 81, 156), 19);
    lblSubtitle2 = MakeLabel(
        this, "lblSubtitle2",
        QStringLiteral("Orvanto is a versatile program which can be tailored to be as simple or complex as you would "
                       "like it to be! Please select the initial layout that you would like to use. You can create "
                       "and close individual views at any time and switch to pre-configured arrangements from the "
                       "View menu (View->Layouts)."),
        QRect(15, 65, 763, 40), RGB(48, 81, 156), 12);
    lblSubtitle2->setWordWrap(true);

    const QImage marker = WelcomePictures::TabMarker();
    // Placed by its lower edge: whatever the marker's height, its last row lies at y 160, on the
    // line paintEvent draws under the tabs. HoverTab later changes just its x.
    imgTab = MakePicture(this, "imgTab", marker, QPoint(40, 161 - marker.height()));
    // The row order must match DescriptionSections. The captions are 126 wide and start 130 apart,
    // which leaves a gap of 4 pixels between them.
    const struct {
        int LayoutId;
        const char* Name;
        const char* Screenshot;
        const char* Caption;
        int Left;
    } tabs[] = {{Welcome::BeginnerLayout, "lblTabBeginner", "imgSSBeginner", "Beginner", 35},
                {Welcome::BasicLayout, "lblTabBasic", "imgSSBasic", "Basic", 165},
                {Welcome::DefaultLayout, "lblTabDefault", "imgSSDefault", "Default", 295}};
    for (size_t i = 0; i < FTabs.size(); ++i) {
        QLabel* caption = MakeLabel(this, tabs[i].Name, QString::fromLatin1(tabs[i].Caption),
                                    QRect(tabs[i].Left, 117, 126, 36), RGB(38, 40, 125), 13, true, Qt::AlignCenter);
        // Without tracking, move events would come only while a button is held, and eventFilter
        // wants them for plain hovering.
        caption->setMouseTracking(true);
        caption->installEventFilter(this);
        QLabel* screenshot =
            MakePicture(this, tabs[i].Screenshot, WelcomePictures::LayoutSketch(tabs[i].LayoutId), QPoint(40, 175));
        // The sketches all lie at the same spot, so they start hidden and HoverTab shows the one
        // that belongs to the choice.
        screenshot->hide();
        FTabs[i] = {tabs[i].LayoutId, caption, screenshot};
    }

    // The description pane: "Normal text" in the default face, 8 pt.
    RvApplyTextEngine(rvS2.get());
    // Changes the sheet's first text style in place, so the sheet must already hold one at this
    // point; the same goes for the first paragraph style below.
    TRVTextStyle& normal = rvS2->TextStyles().front();
    normal.StyleName = QStringLiteral("Normal text");
    normal.FontName = QApplication::font().family();
    normal.SetSize(8);
    normal.Color = RGB(68, 89, 55);
    normal.Unicode = true;
    TRVParaStyle& first = rvS2->ParaStyles().front();
    first.SpaceAfter = 5;
    first.LineSpacing = 110;
    TRVParaStyle centered;
    centered.StyleName = QStringLiteral("Centered");
    centered.Alignment = TRVAlignment::Center;
    rvS2->AddParaStyle(centered);
    rvD = new TRichView(this);
    rvD->setObjectName(QStringLiteral("rvD"));
    // The pane refers to the sheet owned by rvS2, so the sheet has to outlive it; the destructor
    // sees to that order.
    rvD->SetStyle(rvS2.get());
    rvD->SetColor(White);
    rvD->setGeometry(445, 165, 351, 431);

    imgBPreview = MakePicture(this, "imgBPreview", WelcomePictures::Button(), QPoint(100, 545));
    imgBGo = MakePicture(this, "imgBGo", WelcomePictures::Button(), QPoint(225, 545));
    imgBHL = MakePicture(this, "imgBHL", WelcomePictures::ButtonHighlight(), QPoint(100, 545));
    // The highlight lies over the button while the mouse is there. If it took mouse events, the
    // label beneath would get a Leave as soon as it appeared and the highlight would flicker.
    imgBHL->setAttribute(Qt::WA_TransparentForMouseEvents);
    imgBHL->hide();
    // Created after the button picture and thus on top of it. The label is larger than the 110 x
    // 50 picture, reaching 5 pixels above and 6 below, so the mouse events arrive at the label.
    lblPreview = MakeLabel(this, "lblPreview", QStringLiteral("Preview"), QRect(100, 540, 111, 61), White, 16,
                           false, Qt::AlignCenter);
    lblGo = MakeLabel(this, "lblGo", QStringLiteral("Go"), QRect(225, 540, 111, 61), White, 16, false,
                      Qt::AlignCenter);
    lblCancel = MakeLabel(this, "lblCancel", QStringLiteral("Cancel"), QRect(10, 583, 100, 18), LinkBlue, 12);
    QFont link = lblCancel->font();
    link.setUnderline(true);
    lblCancel->setFont(link);
    lblBottomTip = MakeLabel(this, "lblBottomTip",
                             QStringLiteral("This screen is accessible from the menu 'Help'->'Welcome screen'"),
                             QRect(329, 596, 466, 16), TipGrey, 10, false, Qt::AlignRight | Qt::AlignTop);
    // Labels have no clicked signal, so their events are filtered. The two title labels are there
    // for dragging the window and therefore get no hand cursor.
    for (QLabel* button : {lblPreview, lblGo, lblCancel, lblTopTitle, lblTopTitle2}) {
        button->installEventFilter(this);
        if (button != lblTopTitle && button != lblTopTitle2)
            button->setCursor(Qt::PointingHandCursor);
    }

    cmdClose = new QToolButton(this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setGeometry(774, 3, 28, 15);
    cmdClose->setAutoRaise(true);
    cmdClose->setIconSize(QSize(28, 15));
    QIcon closeIcon;
    // Qt picks the picture by icon mode, so the three drawn states are filed under the modes
    // normal, active and selected.
    closeIcon.addPixmap(QPixmap::fromImage(WelcomePictures::CloseButton(0)), QIcon::Normal);
    closeIcon.addPixmap(QPixmap::fromImage(WelcomePictures::CloseButton(1)), QIcon::Active);
    closeIcon.addPixmap(QPixmap::fromImage(WelcomePictures::CloseButton(2)), QIcon::Selected);
    cmdClose->setIcon(closeIcon);
    cmdClose->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; background: transparent; }"));
    cmdClose->installEventFilter(this);
    connect(cmdClose, &QToolButton::clicked, this, &TfrmWelcome::CloseScreen);

    timerButtons = new QTimer(this);
    timerButtons->setObjectName(QStringLiteral("timerButtons"));
    timerButtons->setInterval(100);
    // Backs up the Leave event, which may not arrive, for instance when a message box opens over
    // the button. Every 100 ms the highlight goes if the cursor is over neither button.
    connect(timerButtons, &QTimer::timeout, this, [this] {
        const QPoint at = mapFromGlobal(QCursor::pos());
        if (!lblPreview->geometry().contains(at) && !lblGo->geometry().contains(at))
            imgBHL->hide();
    });
    timerButtons->start();

    // Set before Translate() so that the first translation already loads the descriptions; later
    // translations load them again. LoadDescriptions uses the tabs and the pane, so both must
    // exist by now.
    polTr->AfterTranslate = [this](TbsPolyglotTranslator&) { LoadDescriptions(); };
    polTr->SetManager(GetPolyglotManager());
    polTr->Translate();

    HoverTab(Welcome::BeginnerLayout);
}

TfrmWelcome::~TfrmWelcome() {
    // The description pane's sheet goes after the pane.
    delete rvD;
}

const QString& TfrmWelcome::DescriptionText(int layoutId) const {
    for (size_t i = 0; i < FTabs.size(); ++i)
        if (FTabs[i].LayoutId == layoutId)
            return FDescriptions[i];
    // The function returns a reference, so an unknown layout needs an empty string that lives on
    // after the call.
    static const QString none;
    return none;
}

void TfrmWelcome::LoadDescriptions() {
    for (size_t i = 0; i < FDescriptions.size(); ++i)
        FDescriptions[i] = QString::fromStdString(GetMessageBlock(DescriptionSections[i]));
    // The pane holds text that is already formatted, so new descriptions show only after the
    // chosen tab's one is imported again.
    for (const TTab& tab : FTabs)
        if (tab.LayoutId == FChoice)
            ShowLayoutDescription(tab);
}

void TfrmWelcome::ShowLayoutDescription(const TTab& tab) {
    // Emptied first, as otherwise the import would follow the text of the tab shown before.
    rvD->Clear();
    const QString html = Welcome::FormatDescription(DescriptionText(tab.LayoutId), tab.Caption->text());
    // Pictures are named by the screen's own pictures; a path's file name
    // counts, and a name the screen lacks gives no picture.
    const auto picture = [](const QUrl& source) {
        // The folder part is dropped but an extension is kept: "pictures/gear" finds "gear", while
        // "gear.png" matches none of the names.
        return WelcomePictures::Named(QFileInfo(source.path()).fileName());
    };
    ImportHtml(rvD->Document(), html, QString(), {}, picture);
    // Runs after the import so that it also reaches paragraph styles added by it, and replaces the
    // line spacing of 110 set in the constructor. Format() must follow, since the layout depends
    // on these values.
    for (TRVParaStyle& para : rvS2->ParaStyles()) {
        para.SpaceAfter = 5;
        para.LineSpacing = 120;
    }
    rvD->Format();
}

// Compares addresses only, so any watched object may be passed; null means it is not a tab
// caption. The result points into FTabs and is valid as long as the form.
const TfrmWelcome::TTab* TfrmWelcome::TabOf(const QObject* object) const {
    for (const TTab& tab : FTabs)
        if (tab.Caption == object)
            return &tab;
    return nullptr;
}

void TfrmWelcome::HoverTab(int layoutId) {
    for (const TTab& tab : FTabs) {
        // Visits every tab, so showing one sketch hides the others. An id without a tab would hide
        // them all and leave FChoice unchanged.
        tab.Screenshot->setVisible(tab.LayoutId == layoutId);
        if (tab.LayoutId == layoutId) {
            // The marker starts 5 pixels left of its caption: for the middle tab at 165 it moves
            // to 160. Its height on the form stays as set.
            imgTab->move(tab.Caption->x() - 5, imgTab->y());
            FChoice = layoutId;
            ShowLayoutDescription(tab);
        }
    }
}

void TfrmWelcome::Preview() {
    if (FFirstRunMode && !PreviewTipShown) {
        PreviewTipShown = true;
        AppMessageBox(GetMessageText("rc_welcome_preview"), MB_OK | MB_ICONINFORMATION, this);
    }
    // Makes CloseScreen put the saved layout back. Go does not look at it, so a layout that was
    // previewed and then accepted stays.
    FPreviewed = true;
    FLayouts.ApplyLayoutById(FChoice, true);
}

void TfrmWelcome::Go() {
    // The false tells this call apart from the preview's true. The screen is hidden before the
    // closing message, which is why that box is not given this form as its parent.
    FLayouts.ApplyLayoutById(FChoice, false);
    hide();
    Finish();
    if (FFirstRunMode)
        AppMessageBox(GetMessageText("rc_welcome_info"), MB_OK | MB_ICONINFORMATION);
}

void TfrmWelcome::CloseScreen() {
    // Only a first run asks for confirmation, and No keeps the screen open with the preview still
    // in place.
    if (FFirstRunMode &&
        AppMessageBox(GetMessageText("rc_welcome_cancel"), MB_YESNO | MB_ICONINFORMATION, this) == IDNO)
        return;
    // Without a preview the layout was not touched by this screen, so there is nothing to restore.
    // An empty saved text is not applied either.
    if (FPreviewed && !FSavedLayout.isEmpty())
        FLayouts.ApplyLayout(FSavedLayout);
    Finish();
}

void TfrmWelcome::Finish() {
    // Set before done(), so that a close event from here on passes through closeEvent instead of
    // starting CloseScreen again.
    FClosing = true;
    done(QDialog::Accepted);
}

void TfrmWelcome::MoveByCaption() {
    // A widget that holds the mouse would keep receiving its events, so the grab is given up
    // before the window system takes over the move.
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    if (QWindow* window = windowHandle())
        window->startSystemMove();
}

// ---------------------------------------------------------------------------
// Events

void TfrmWelcome::showEvent(QShowEvent* event) {
    TOVForm::showEvent(event);
    // Centred on the main window, else on the screen.
    const QWidget* main = parentWidget() ? parentWidget()->window() : nullptr;
    // Falls back from the main window to the screen's free area, and to an empty rectangle if
    // there is no screen; that one is invalid and leaves the window where it is.
    const QRect around = main ? main->frameGeometry() : (screen() ? screen()->availableGeometry() : QRect());
    if (around.isValid())
        move(around.center() - rect().center());
    // Taken as the screen appears, before a preview can change the layout, as this is the text
    // CloseScreen goes back to.
    FSavedLayout = FLayouts.BuildLayoutText();
    // The constructor begins with the beginner tab, but each showing moves the choice to the
    // default one, so Go without any hovering applies that.
    HoverTab(Welcome::DefaultLayout);
}

void TfrmWelcome::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int w = width();
    const int h = height();
    p.fillRect(rect(), Qt::white);
    FillGradientRect(p, RGB(168, 190, 214), White, QRect(0, 0, w, 130), 5);
    // The title band in three parts, the last taking the rest.
    const TColor band[] = {RGB(136, 156, 207), RGB(36, 65, 145), RGB(18, 48, 134), RGB(34, 70, 164)};
    // Whole division gives 11, so the parts cover y 0 to 11, 11 to 22 and 22 to 35; the last is 13
    // high and takes up the remainder. Each part starts in the colour the one above ends with,
    // which hides the joins.
    const int part = 35 / 3;
    for (int i = 0; i < 3; ++i) {
        const int top = i * part;
        const int bottom = i == 2 ? 35 : top + part;
        FillGradientRect(p, band[i], band[i + 1], QRect(0, top, w, bottom - top), 5);
    }
    // Reaches far beyond the left and lower edges, so just a part of the yellow glow is seen; the
    // rest is clipped.
    FillGradientRect(p, White, RGB(255, 255, 150), QRect(QPoint(-300, h - 150), QPoint(600, h + 500)), 3);
    p.setPen(ToQColor(RGB(47, 69, 121)));
    p.setBrush(Qt::NoBrush);
    // A one-pixel pen draws the right and lower sides at x + width and y + height, so 1 is taken
    // off to keep them inside the window.
    p.drawRect(0, 0, w - 1, h - 1);
    const QColor line = ToQColor(RGB(168, 190, 214));
    p.setPen(line);
    p.drawLine(25, 160, w - 20, 160);
    // Painted over the last 20 pixels of the line just drawn, so that it fades into the white; the
    // upright line gets the same at its lower end.
    FillGradientRect(p, RGB(168, 190, 214), White, QRect(QPoint(w - 40, 160), QPoint(w - 20, 161)), 0);
    p.drawLine(20, 165, 20, h - 100);
    FillGradientRect(p, RGB(168, 190, 214), White, QRect(QPoint(20, h - 150), QPoint(21, h - 100)), 5);
    p.setRenderHint(QPainter::Antialiasing);
    // Angles count in sixteenths of a degree, anticlockwise from three o'clock. Starting at 90 and
    // spanning 90 gives the upper left quarter, which joins the lines starting at (25, 160) and
    // (20, 165).
    p.drawArc(QRect(20, 160, 10, 10), 90 * 16, 90 * 16);
}

void TfrmWelcome::keyPressEvent(QKeyEvent* event) {
    // Esc acts when it is let go, not through the dialog's own rejection.
    if (event->key() == Qt::Key_Escape) {
        // Taken here because the dialog would otherwise reject itself, which would skip the
        // question and the restoring in CloseScreen.
        event->accept();
        return;
    }
    TOVForm::keyPressEvent(event);
}

void TfrmWelcome::keyReleaseEvent(QKeyEvent* event) {
    // A key held down can send repeated releases; ignoring those makes CloseScreen run once, when
    // the key is really let go.
    if (event->key() == Qt::Key_Escape && !event->isAutoRepeat()) {
        event->accept();
        CloseScreen();
        return;
    }
    TOVForm::keyReleaseEvent(event);
}

// Presses that no child has taken arrive here, so the window can be dragged by its bare areas as
// well as by the title.
void TfrmWelcome::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        MoveByCaption();
    TOVForm::mousePressEvent(event);
}

void TfrmWelcome::closeEvent(QCloseEvent* event) {
    // A close from outside (the window manager) goes the close button's way.
    if (!FClosing) {
        // Ignored first, so the window stays if the user answers No. Otherwise CloseScreen ends in
        // Finish, which sets FClosing and closes it.
        event->ignore();
        CloseScreen();
        return;
    }
    TOVForm::closeEvent(event);
}

bool TfrmWelcome::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (const TTab* tab = TabOf(watched)) {
        if (type == QEvent::Enter)
            HoverTab(tab->LayoutId);
        else if (type == QEvent::MouseMove)
            imgTab->move(tab->Caption->x() - 5, imgTab->y());
        // The event is looked at but not consumed, so the caption still handles it as usual.
        return false;
    }
    if (watched == lblPreview || watched == lblGo) {
        if (type == QEvent::Enter) {
            // The one highlight serves both buttons, so it moves to the picture under the mouse.
            // It is raised above that picture, and then the label above it, or the highlight would
            // cover the text.
            imgBHL->move((watched == lblPreview ? imgBPreview : imgBGo)->pos());
            imgBHL->show();
            imgBHL->raise();
            static_cast<QWidget*>(watched)->raise();
        } else if (type == QEvent::Leave) {
            imgBHL->hide();
        } else if (type == QEvent::MouseButtonRelease) {
            if (watched == lblPreview)
                Preview();
            else
                Go();
            // Consumed, so the release of a click that has been acted on goes no further.
            return true;
        }
        return false;
    }
    if (watched == lblCancel && type == QEvent::MouseButtonRelease) {
        CloseScreen();
        return true;
    }
    if ((watched == lblTopTitle || watched == lblTopTitle2) && type == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        MoveByCaption();
        // Consumed because a label passes an unhandled press on to its parent, where
        // mousePressEvent would start a second move.
        return true;
    }
    return TOVForm::eventFilter(watched, event);
}
