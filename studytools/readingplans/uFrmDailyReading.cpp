/*
 * Shows the day's reading plans and devotionals as a page of links and turns clicks on them into
 * calls to the host. BuildPage gathers the sections through the DailyReading rules and writes them
 * to the rich view, giving passages and captions a link as their tag. A click hands that tag to
 * FollowLink, which answers through OnVerseClick or OnTopicClick, so the host has to set these for
 * a link to open anything. The settings object carries state between showings: the last day shown,
 * when a devotional was opened, the unread filter and the window's placement.
 */
#include "studytools/readingplans/uFrmDailyReading.h"

#include "bibleview/BibleViewShell.h"
#include "foundation/base/ovColors.h"
#include "foundation/ini/TTntCustomIniFile.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/lang/TbsPolyglotManager.h"
#include "foundation/lang/TbsPolyglotTranslator.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/system/DebugLog.h"
#include "foundation/text/VersionsDates.h"
#include "foundation/ui/DrawnPicture.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/versification/BookNames.h"
#include "markup/links/ovURLs.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richview/TRichView.h"
#include "shell/api/MainMessages.h"
#include "store/ModuleClock.h"
#include "store/TModuleManager.h"
#include "store/TReadingPlan.h"
#include "studytools/readingplans/DailyReadingRules.h"
#include "studytools/readingplans/ReadingPlanPage.h"
#include "studytools/readingplans/ReadingPlansSettings.h"
#include "studytools/readingplans/uFrmDROptions.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Text styles of the page.
enum { tsHeading = 0, tsJump = 1, tsNormal = 2, tsSeparator = 3, tsJumpVRef = 4 };
// Paragraph styles.
enum { psHeading = 0, psItem = 1 };
// Pictures: not yet read, read, behind schedule.
enum { icUnread = 0, icRead = 1, icBehind = 3 };

constexpr qint64 WarningKey = 0x52445057; // what the shared pop-up shows for the warning

// Builds the style sheet that the page's items refer to by number. The entries must stay in the
// order of the ts and ps constants, because BuildPage passes those constants as indexes into these
// lists.
std::unique_ptr<TRVStyle> MakePageStyle() {
    auto sheet = std::make_unique<TRVStyle>();
    const auto text = [](const QString& name, int size, TColor color, bool jump) {
        TRVTextStyle style;
        style.StyleName = name;
        style.FontName = QStringLiteral("Tahoma");
        style.SetSize(size);
        style.Color = color;
        style.Jump = jump;
        if (jump)
            style.HoverEffects = rvheUnderline;
        return style;
    };
    sheet->TextStyles() = {
        text(QStringLiteral("Heading"), 11, RGB(18, 110, 0), false),
        text(QStringLiteral("Jump"), 8, RGB(0, 94, 203), true),
        text(QStringLiteral("Normal"), 8, clWindowText, false),
        text(QStringLiteral("Separator"), 10, RGB(219, 91, 36), false),
        text(QStringLiteral("Jump-VRef"), 8, RGB(66, 156, 255), true),
    };
    TRVParaStyle heading;
    heading.StyleName = QStringLiteral("Heading");
    heading.SpaceBefore = 15;
    TRVParaStyle item;
    item.StyleName = QStringLiteral("Normal-Idented");
    // A hanging indent: the first line starts at 25 - 20 = 5 and wrapped lines at 25, so the
    // status picture stands to the left of the text.
    item.FirstIndent = -20;
    item.LeftIndent = 25;
    item.SpaceBefore = 4;
    item.LineSpacing = 110;
    sheet->ParaStyles() = {heading, item};
    return sheet;
}

// The 16 x 16 pictures of the page, drawn in code.
QImage PageIcon(int index) {
    return DrawnPicture::Image(QSize(16, 16), [index](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        // The warning triangle is complete in itself and returns early; any other index gets the
        // book, and only icRead adds the tick.
        if (index == icBehind) {
            QPainterPath triangle;
            triangle.moveTo(8, 1.5);
            triangle.lineTo(15, 14.5);
            triangle.lineTo(1, 14.5);
            triangle.closeSubpath();
            p.fillPath(triangle, QColor(245, 180, 0));
            p.setPen(QPen(QColor(150, 90, 0), 1));
            p.drawPath(triangle);
            p.setPen(QPen(Qt::black, 2));
            p.drawLine(QPointF(8, 5.5), QPointF(8, 10));
            p.drawPoint(QPointF(8, 12.5));
            return;
        }
        // An open book; a green tick over it when read.
        p.setPen(QPen(QColor(60, 90, 140), 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1.5, 3.5, 6, 10));
        p.drawRect(QRectF(8.5, 3.5, 6, 10));
        // Drawn after the two pages so that the tick lies over them.
        if (index == icRead) {
            p.setPen(QPen(QColor(30, 150, 30), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(QPolygonF({QPointF(3, 8), QPointF(6.5, 12), QPointF(14, 3)}));
        }
    });
}

TTntCustomIniFile* ProgramSettings() {
    return GetConfigIni();
}

} // namespace

// sendEvent delivers at once, so the message can live on the stack and the windows have handled it
// when this returns. Hidden top-level windows are reached too.
void BroadcastReadingPlanChanged() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        TMainMessageEvent message(WM_OV_READINGPLANCHANGED, 0, 0);
        QApplication::sendEvent(window, &message);
    }
}

// Builds the three bands (title, page, buttons), then wires the signals, translates and scales. No
// page is built here: the window is not visible yet, and showEvent does that.
TfrmDailyReading::TfrmDailyReading(QWidget* mainWindow, TTntCustomIniFile* settings)
    : QWidget(mainWindow, Qt::Window), FSettings(settings), FStyle(MakePageStyle()) {
    setObjectName(QStringLiteral("TfrmDailyReading"));
    setWindowTitle(QStringLiteral("Daily Readings"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("pnlTop"));
    top->setAutoFillBackground(true);
    QPalette white = top->palette();
    white.setColor(QPalette::Window, Qt::white);
    top->setPalette(white);
    auto* topLayout = new QGridLayout(top);
    lblTitle = new QLabel(QStringLiteral("Today's Reading"), top);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont titleFont = lblTitle->font();
    titleFont.setBold(true);
    titleFont.setPointSize(titleFont.pointSize() + 3);
    lblTitle->setFont(titleFont);
    lblSubtitle =
        new QLabel(QStringLiteral("Click on a link to jump to the Reading Plan or Devotional Book. Click on "
                                  "a Verse Range to start reading immediately!"),
                   top);
    lblSubtitle->setObjectName(QStringLiteral("lblSubtitle"));
    lblSubtitle->setWordWrap(true);
    lblDate = new QLabel(top);
    lblDate->setObjectName(QStringLiteral("lblDate"));
    lblDate->setAlignment(Qt::AlignRight | Qt::AlignTop);
    topLayout->addWidget(lblTitle, 0, 0);
    topLayout->addWidget(lblDate, 0, 1);
    topLayout->addWidget(lblSubtitle, 1, 0, 1, 2);
    layout->addWidget(top);

    rvPage = new TRichView(this);
    rvPage->setObjectName(QStringLiteral("rvPage"));
    // The view only borrows the sheet; FStyle keeps ownership, which is why the destructor has to
    // detach it.
    rvPage->SetStyle(FStyle.get());
    rvPage->SetReadOnly(true);
    rvPage->SetOnJump([this](TRichView* view, int id) { FollowLink(view->JumpTag(id)); });
    // Without tracking, Qt reports mouse moves only while a button is held down, and the hover
    // over the warning picture would not come up by pointing alone.
    rvPage->viewport()->setMouseTracking(true);
    rvPage->viewport()->installEventFilter(this);
    layout->addWidget(rvPage, 1);

    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("pnlBottom"));
    auto* bottomLayout = new QGridLayout(bottom);
    chkUnreadOnly = new QCheckBox(QStringLiteral("Show unread only"), bottom);
    chkUnreadOnly->setObjectName(QStringLiteral("chkUnreadOnly"));
    lblNewPlan = new QLabel(QStringLiteral("<a href=\"newrdp\">Create a new Bible Reading Plan</a>"), bottom);
    lblNewPlan->setObjectName(QStringLiteral("lblNewPlan"));
    lblChooseDevotionals =
        new QLabel(QStringLiteral("<a href=\"dev\">Choose Devotionals to read daily</a>"), bottom);
    lblChooseDevotionals->setObjectName(QStringLiteral("lblChooseDevotionals"));
    cmdOptions = new QPushButton(QStringLiteral("Startup options..."), bottom);
    cmdOptions->setObjectName(QStringLiteral("cmdOptions"));
    cmdClose = new QPushButton(QStringLiteral("Close"), bottom);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    bottomLayout->addWidget(lblNewPlan, 0, 0);
    bottomLayout->addWidget(lblChooseDevotionals, 0, 1);
    bottomLayout->setColumnStretch(2, 1);
    bottomLayout->addWidget(chkUnreadOnly, 1, 0, 1, 2);
    bottomLayout->addWidget(cmdOptions, 1, 3);
    bottomLayout->addWidget(cmdClose, 1, 4);
    layout->addWidget(bottom);

    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    connect(cmdOptions, &QPushButton::clicked, this, [this] { RunStartupOptions(); });
    // Bound to clicked rather than toggled, so setting the box from the stored value in
    // AfterTranslate does not build the page.
    connect(chkUnreadOnly, &QCheckBox::clicked, this, [this] { BuildPage(); });
    // The label's own href is not parsed; activating it posts the same message that a "newrdp"
    // link on the page does in FollowLink.
    connect(lblNewPlan, &QLabel::linkActivated, this, [] { PostMainMessage(WM_OV_NEWREADINGPLAN); });
    connect(lblChooseDevotionals, &QLabel::linkActivated, this, [this] { RunChooseDevotionals(); });

    FTranslator = new TbsPolyglotTranslator(this);
    // Set before the first Translate, so that pass can already fill in the date and the check box.
    FTranslator->AfterTranslate = [this](TbsPolyglotTranslator&) { AfterTranslate(); };
    FTranslator->SetManager(GetPolyglotManager());
    FTranslator->Translate();
    GlobalUtils::ScaleToScreenDPI(this);
    // The window has not been shown yet, so the flag can be set directly, without the hiding and
    // showing again that ApplyOnTop has to deal with.
    if (Config::Read(Settings(), ReadingPlansSettings::kOnTop))
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
    resize(520, 560);
}

// FStyle is destroyed before the QWidget base deletes its children, so the view must let go of the
// sheet while it still exists. The filter goes first, so no event of the viewport reaches a
// half-destroyed window.
TfrmDailyReading::~TfrmDailyReading() {
    rvPage->viewport()->removeEventFilter(this);
    rvPage->SetStyle(nullptr);
}

// A window given no settings of its own needs the program's to exist before it is made, since the
// constructor already reads through here.
TTntCustomIniFile& TfrmDailyReading::Settings() const {
    return FSettings ? *FSettings : *ProgramSettings();
}

// Redoes what the translator does not supply: the date in the locale's long form and the stored
// filter choice. The page text comes from GetMessageText while building, so a visible page must be
// built again to change language.
void TfrmDailyReading::AfterTranslate() {
    lblDate->setText(GlobalUtils::FormatDateLocale(DATE_LONGDATE, ModuleClockNow()));
    const QSignalBlocker block(chkUnreadOnly);
    chkUnreadOnly->setChecked(Config::Read(Settings(), ReadingPlansSettings::kShowUnreadOnly));
    if (isVisible())
        BuildPage();
}

// Replaces the whole page in three fixed sections: today's plans, plans without a calendar, and
// devotionals. Each heading is written even when its section is empty, followed then by a line
// saying so. Format has to come last, after the items are in the document.
void TfrmDailyReading::BuildPage() {
    using namespace DailyReading;
    // Read once, so that the three sections are worked out for the same moment even if midnight
    // passes meanwhile.
    const TDateTime now = ModuleClockNow();
    TModules modules;
    if (TModuleManager* manager = ModuleManager())
        modules = manager->Modules();
    // The filter is taken from the box and not from the settings, because the stored value is only
    // updated when the window is hidden.
    const TPageSections sections = CollectSections(modules, Settings(), chkUnreadOnly->isChecked(), now);

    rvPage->Clear();
    TRVDocument& page = rvPage->Document();
    // The picture carries psItem and so opens a new paragraph; the items added after it without a
    // paragraph style continue on the same line.
    const auto startItem = [&page](bool read) {
        page.AddPicture(QString(), PageIcon(read ? icRead : icUnread), psItem);
        page.Add(QStringLiteral(" "), tsNormal);
    };
    // Passages and PassageLinks run in parallel, so there must be a link for each passage. With
    // two passages the line reads: caption | first | second, the bar after the caption being
    // written by the caller.
    const auto addPassages = [&page](const TPageItem& item) {
        for (int i = 0; i < item.Passages.size(); ++i) {
            if (i > 0)
                page.Add(QStringLiteral(" | "), tsSeparator);
            page.Add(ReadingPlanUtils::PassageText(item.Passages[i]), tsJumpVRef,
                     item.PassageLinks[size_t(i)]);
        }
    };

    page.AddNL(GetMessageText("rc_dr_rdp_for_today"), tsHeading, psHeading);
    for (const TPageItem& item : sections.Today) {
        startItem(item.Read);
        if (item.BehindSchedule) {
            // The paragraph number -1 keeps the triangle on the line already begun. Its tag
            // "rdp.warn" is what HoverAt looks for, so the two must change together.
            page.AddPicture(QString(), PageIcon(icBehind), -1, "rdp.warn");
            page.Add(QStringLiteral(" "), tsNormal);
        }
        page.Add(item.Module->GetCaption(), tsJump, item.Link);
        page.Add(QStringLiteral(" | "), tsSeparator);
        addPassages(item);
    }
    if (sections.Today.empty())
        page.AddNL(GetMessageText("rc_dr_no_readings"), tsNormal, psItem);

    page.AddNL(GetMessageText("rc_dr_rdp_no_cal"), tsHeading, psHeading);
    for (const TPageItem& item : sections.NoCalendar) {
        startItem(item.Read);
        page.Add(item.Module->GetCaption(), tsJump, item.Link);
        page.Add(QStringLiteral(" | "), tsSeparator);
        addPassages(item);
    }
    if (sections.NoCalendar.empty())
        page.AddNL(GetMessageText("rc_dr_no_more"), tsNormal, psItem);

    page.AddNL(GetMessageText("rc_dr_dev"), tsHeading, psHeading);
    for (const TPageItem& item : sections.Devotionals) {
        startItem(item.Read);
        page.Add(item.Module->GetCaption(), tsJump, item.Link);
    }
    if (sections.Devotionals.empty())
        page.AddNL(GetMessageText("rc_dr_no_dev"), tsNormal, psItem);
    rvPage->Format();
}

// Static, so the question can be answered before a window exists. Without a module manager the
// rules are asked about an empty list, and without any settings the answer is no.
bool TfrmDailyReading::ShouldShowAtStartup(TTntCustomIniFile* settings) {
    TModules modules;
    if (TModuleManager* manager = ModuleManager())
        modules = manager->Modules();
    TTntCustomIniFile* ini = settings ? settings : ProgramSettings();
    return ini && DailyReading::ShouldShowAtStartup(modules, *ini, ModuleClockNow());
}

bool TfrmDailyReading::GetDevotionalDue(TModule& module, int& topicId, TTntCustomIniFile* settings) {
    TTntCustomIniFile* ini = settings ? settings : ProgramSettings();
    // Cleared first, so the caller gets 0 and not an old id when there are no settings to ask.
    topicId = 0;
    return ini && DailyReading::DevotionalDue(module, *ini, ModuleClockNow(), topicId);
}

// Sorts a tag into three kinds, tested in this order: the command for a new plan, a link to a
// module, and a passage. An empty tag, one that does not parse, or a module that is not found ends
// without any call.
void TfrmDailyReading::FollowLink(const std::string& tag) {
    if (tag.empty())
        return;
    const IURLDataPtr link = ParseURL(tag, {});
    if (!link)
        return;
    if (link->GetCmd() == "newrdp") {
        PostMainMessage(WM_OV_NEWREADINGPLAN);
        return;
    }
    if (link->IsModuleLink()) {
        TModule* module = link->GetModule();
        if (!module)
            return;
        if (module->HasDevotions()) {
            // The moment of opening is stored under the module's own key, for example as
            // "2024-03-05 07:30:00". It is written before BuildPage so that the new page is worked
            // out from it.
            Config::Write(Settings(), ReadingPlansSettings::kDevotionalOpened.For(module->Id()),
                          QDateTime(DateOf(ModuleClockNow()), TimeOf(ModuleClockNow()))
                              .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
            BuildPage();
        }
        if (OnTopicClick)
            OnTopicClick(module, link->GetTopicId(), QStringLiteral("bkm-today"));
        return;
    }
    const TBCVR range = link->GetRange();
    // A range without a first verse names no passage, so there is nothing to open.
    if (range.First == 0)
        return;
    // A plan that is gone (or a session it no longer has): the passage alone.
    TReadingPlanSession session;
    const QString planId = DailyReading::PlanIdOfLink(tag);
    if (TModuleManager* manager = ModuleManager(); manager && !planId.isEmpty()) {
        if (auto* plan =
                dynamic_cast<TReadingPlan*>(manager->FindModule(planId, TModuleKind::ReadingPlan, false))) {
            // A failure to get the session is logged and goes no further: session.Plan stays
            // unset, and the passage is still opened below, with a null session.
            try {
                session = plan->GetSession(link->GetReadingPlanSessionId());
            } catch (const std::exception&) {
                DebugLogCaught(QStringLiteral("Daily reading: the session of a plan"));
            }
        }
    }
    // The expansion works on a copy of the link's range. If Last is still 0 afterwards, the first
    // verse also serves as the last.
    TBCVR whole = range;
    ExpandChapterBCVR(whole);
    const int first = BCVToVerseIndex(whole.First);
    const int last = whole.Last != 0 ? BCVToVerseIndex(whole.Last) : first;
    // The session is a local of this call, so a receiver that needs it later must copy it and not
    // keep the pointer.
    if (OnVerseClick)
        OnVerseClick(first, last, link->GetVolume(), session.Plan ? &session : nullptr);
}

// Runs on each mouse move over the page, so it gives up early unless the point is on the item
// tagged "rdp.warn". A pop-up that already exists is preferred to asking for the shared one.
void TfrmDailyReading::HoverAt(const QPoint& client) {
    IHoverPopup* hover = ExistingHoverPopup() ? ExistingHoverPopup() : SharedHoverPopup();
    if (!hover)
        return;
    TRVDocument* part = nullptr;
    int itemNo = -1, offset = 0;
    if (!rvPage->GetItemAt(client, part, itemNo, offset, true) || !part ||
        part->GetItemTag(itemNo) != "rdp.warn")
        return;
    THoverContent* content = hover->Content();
    // While the warning is already up, further moves over the picture leave it alone instead of
    // filling and placing it again.
    if (!content || (hover->PopupVisible() && content->Key == WarningKey) || !hover->CanShow())
        return;
    TRichView* popup = hover->PrepareContent(THoverContentKind::Book);
    if (!popup)
        return;
    popup->Document().AddNL(GetMessageText("rc_dr_missed_day_warning"), 0, 0);
    popup->Format();
    // The key lets the next mouse move recognise the warning. The pop-up is shared, so the module
    // and volume of an earlier hover are cleared and do not stay attached to this text.
    content->Key = WarningKey;
    content->Module = nullptr;
    content->Volume.reset();
    hover->PopupAtCursor(rvPage);
}

// ApplyOnTop runs whatever the dialog returns; after a cancel the setting equals the window's flag
// and nothing happens.
void TfrmDailyReading::RunStartupOptions() {
    TfrmDROptions dialog(this, FSettings);
    dialog.LoadSettings();
    ExecDialog ? ExecDialog(dialog) : dialog.exec();
    ApplyOnTop();
}

void TfrmDailyReading::RunChooseDevotionals() {
    TfrmChooseDevotionals dialog(this, FSettings);
    dialog.FillList();
    // Only an accepted choice can change the list of devotionals, so a cancelled dialog leaves the
    // page as it is.
    if ((ExecDialog ? ExecDialog(dialog) : dialog.exec()) == QDialog::Accepted)
        BuildPage();
}

void TfrmDailyReading::ApplyOnTop() {
    const bool onTop = Config::Read(Settings(), ReadingPlansSettings::kOnTop);
    if (onTop == bool(windowFlags() & Qt::WindowStaysOnTopHint))
        return;
    // Changing a window flag makes Qt hide the window, so its visibility has to be read beforehand
    // and the window shown again. That passes through hideEvent and showEvent, which save and
    // restore the placement and rebuild the page.
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (visible)
        show();
}

// Spontaneous events come from the window system, such as a return from the minimized state, and
// do not count as a new showing. Otherwise the day is recorded as displayed and the page is built
// afresh.
void TfrmDailyReading::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    RestoreFormPlacement(this, &Settings(), DailyReading::Section(), false);
    Config::Write(Settings(), ReadingPlansSettings::kLastDisplayed,
                  DateOf(ModuleClockNow()).toString(QStringLiteral("yyyy-MM-dd")));
    BuildPage();
}

// Counterpart of showEvent: the filter and placement are stored when the program hides the window,
// but not when it is merely minimized.
void TfrmDailyReading::hideEvent(QHideEvent* event) {
    if (!event->spontaneous()) {
        Config::Write(Settings(), ReadingPlansSettings::kShowUnreadOnly, chkUnreadOnly->isChecked());
        SaveFormPlacement(this, &Settings(), DailyReading::Section());
    }
    QWidget::hideEvent(event);
}

// Answers the message sent by BroadcastReadingPlanChanged by rebuilding at once, whether or not
// the window is visible.
bool TfrmDailyReading::event(QEvent* event) {
    if (event->type() == MainMessageEventType(WM_OV_READINGPLANCHANGED)) {
        BuildPage();
        return true;
    }
    return QWidget::event(event);
}

// Only watches: the move is passed on, so the view still handles it for its own links and cursor.
bool TfrmDailyReading::eventFilter(QObject* watched, QEvent* event) {
    if (watched == rvPage->viewport() && event->type() == QEvent::MouseMove)
        HoverAt(static_cast<QMouseEvent*>(event)->position().toPoint());
    return QWidget::eventFilter(watched, event);
}
