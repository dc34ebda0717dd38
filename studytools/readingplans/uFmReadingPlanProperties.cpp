/*
 * Adds up a plan's sessions, shows the totals as an HTML table and a pie, and offers two actions
 * that change the plan. SetPlan stores the plan and builds the page; each action asks first,
 * changes the plan and builds the page again, so the figures come fresh from the plan. BuildPage
 * passes one set of totals to the HTML writer and the pie, and their dates decide whether catching
 * up is enabled. Exceptions thrown while loading or changing the plan are logged here.
 */
#include "studytools/readingplans/uFmReadingPlanProperties.h"

#include "foundation/lang/TbsPolyglotManager.h"
#include "foundation/lang/TbsPolyglotTranslator.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/system/DebugLog.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/text/VersionsDates.h"
#include "markup/document/uDataMod.h"
#include "markup/ui/uHtmlViewer.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVTable.h"
#include "platform/richview/TRichView.h"
#include "studytools/readingplans/uFrmDailyReading.h"
#include "studytools/readingplans/uReadingPlanUtils.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <cmath>

namespace {

// Nearest whole number, halves to even.
QString Rounded(double value) {
    return QString::number(qint64(std::nearbyint(value)));
}

QString Message(const char* key, const QStringList& arguments) {
    return FormatMessage(GetMessageText(key), arguments);
}

QString DateText(TDateTime date) {
    return GlobalUtils::FormatDatePattern(QStringLiteral("ddd, dd MMM yyyy"), date);
}

} // namespace

// Passages are counted one by one, so verses that two of them share count twice. A passage that
// cannot be resolved drops out, while its session still counts.
TReadingPlanStats ComputeReadingPlanStats(const TReadingPlanSessions& sessions) {
    TReadingPlanStats stats;
    stats.Sessions = int(sessions.size());
    // The start values lie at the wrong ends, so the first dated session replaces both.
    TDateTime first = EncodeDate(9999, 12, 31), last = EncodeDate(100, 1, 1);
    for (const TReadingPlanSession& session : sessions) {
        if (session.Done)
            ++stats.Completed;
        for (const QString& passage : session.Urls) {
            int from = 0, to = 0;
            try {
                const TBCVR range = ReadingPlanUtils::CompletedRange(DottedStrToBCVR(passage.toStdString()));
                from = BCVToVerseIndex(range.First);
                to = BCVToVerseIndex(range.Last);
            } catch (const std::exception&) {
                // A damaged passage counts nothing.
            }
            // Both indexes start at 0: a passage that threw before from was set stops here, and so
            // does one that threw on its last verse, since to is then below from. Reversed ranges
            // stop too, which keeps negative counts out of the totals.
            if (from <= 0 || to < from)
                continue;
            // Both ends count: indexes 100 to 104 are 5 verses.
            const int verses = to - from + 1;
            // A chapter touched in part counts as a whole one: a passage within one chapter gives
            // 0 + 1 = 1, one from chapter index 12 into 14 gives 3.
            const int chapters =
                GlobalUtils::ChapterIndexOfVerseIndex(to) - GlobalUtils::ChapterIndexOfVerseIndex(from) + 1;
            stats.TotalVerses += verses;
            stats.TotalChapters += chapters;
            if (session.Done) {
                stats.CompletedVerses += verses;
                stats.CompletedChapters += chapters;
            }
        }
        // Date 0 marks a session without a day; let through, it would pull first down to 0.
        if (session.Date != 0) {
            first = std::min(first, session.Date);
            last = std::max(last, session.Date);
        }
    }
    // Untouched start values mean that no session had a date; HasDates then reports false.
    if (first != EncodeDate(9999, 12, 31) && last != EncodeDate(100, 1, 1)) {
        stats.FirstDate = first;
        stats.LastDate = last;
    }
    return stats;
}

std::string ReadingPlanStatsHtml(const TReadingPlanStats& stats, TDateTime createDate) {
    // The divisor for averages and percentage is at least 1, so a plan without sessions does not
    // divide by zero. The counts shown still come from stats.
    const int sessions = std::max(stats.Sessions, 1);
    QString html = QStringLiteral("<table>");
    html += QStringLiteral("<tr><td><b>") + GetMessageText("rc_rdp_prev_sessions") +
            QStringLiteral("</b></td><td width=90%>") +
            Message("rc_rdp_props_sessions_msg",
                    {QString::number(stats.Completed), QString::number(stats.Sessions)}) +
            QStringLiteral("</td></tr>");
    html += QStringLiteral("<tr><td><b>") + GetMessageText("rc_rdp_props_verses") +
            QStringLiteral(": </b></td><td>") +
            Message("rc_rdp_props_verses_msg",
                    {QString::number(stats.CompletedVerses), QString::number(stats.TotalVerses),
                     Rounded(double(stats.TotalVerses) / sessions)}) +
            QStringLiteral("</td></tr>");
    html += QStringLiteral("<tr><td><b>") + GetMessageText("rc_rdp_props_chapters") +
            QStringLiteral(": </b></td><td>") +
            Message("rc_rdp_props_chapters_msg",
                    {QString::number(stats.CompletedChapters), QString::number(stats.TotalChapters),
                     Rounded(double(stats.TotalChapters) / sessions)}) +
            QStringLiteral("</td></tr>");
    const auto dateRow = [&html](const char* key, TDateTime date) {
        html += QStringLiteral("<tr><td><b>") + GetMessageText(key) + QStringLiteral("</b></td><td>") +
                DateText(date) + QStringLiteral("</td></tr>");
    };
    // Session dates win over the creation date, which can give only a start. With neither, the
    // date rows are left out.
    if (stats.HasDates()) {
        dateRow("rc_rdp_prev_starton", stats.FirstDate);
        dateRow("rc_rdp_finishon", stats.LastDate);
    } else if (createDate != 0) {
        dateRow("rc_rdp_prev_starton", createDate);
    }
    // 30 of 120 sessions done give 25.0% here and 100 - 25.0 = 75.0% in the last row.
    const double percentage = stats.Completed * 100.0 / sessions;
    const QString word = GetMessageText("rc_rdp_props_sessions");
    html += QStringLiteral("<tr><td><b><font color=\"green\">") + GetMessageText("rc_rdp_props_completed") +
            QStringLiteral(": </b></font></td><td><font color=\"green\">") +
            QStringLiteral("<b>%1</b> %2, ").arg(stats.Completed).arg(word) +
            QString::asprintf("%2.1f%%", percentage) + QStringLiteral("</font></td></tr>");
    html += QStringLiteral("<tr><td><b><font color=\"red\">") + GetMessageText("rc_rdp_props_remaining") +
            QStringLiteral(": </b></font></td><td><font color=\"red\">") +
            QStringLiteral("<b>%1</b> %2, ").arg(stats.Sessions - stats.Completed).arg(word) +
            QString::asprintf("%2.1f%%", 100 - percentage) + QStringLiteral("</font></td></tr>");
    html += QStringLiteral("</table>");
    return html.toStdString();
}

// ---- The pie --------------------------------------------------------------------------------------

TReadingPlanPie::TReadingPlanPie(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("chtProgress"));
    setFixedSize(123, 121);
}

// Negative counts become 0, so no slice can turn backwards.
void TReadingPlanPie::SetValues(int completed, int remaining) {
    FCompleted = std::max(0, completed);
    FRemaining = std::max(0, remaining);
    update();
}

void TReadingPlanPie::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setRenderHint(QPainter::Antialiasing);
    const int total = FCompleted + FRemaining;
    // The fixed 123 x 121 widget leaves 111 x 109 inside the margins; the smaller side becomes the
    // diameter, so the pie stays round.
    const QRectF circle = QRectF(rect()).adjusted(6, 6, -6, -6);
    const qreal side = std::min(circle.width(), circle.height());
    const QRectF pie(circle.center().x() - side / 2, circle.center().y() - side / 2, side, side);
    painter.setPen(QPen(Qt::white, 1));
    // Without sessions the widget stays white and the division by total is not reached.
    if (total == 0)
        return;
    // Completed from the top, clockwise.
    const int completedSpan = int(std::lround(-360.0 * 16 * FCompleted / total));
    painter.setBrush(QColor(0, 128, 0));
    // Qt measures pie angles in sixteenths of a degree, counter-clockwise from three o'clock: 90 *
    // 16 is the top and a negative span runs clockwise. One of four done spans -1440.
    painter.drawPie(pie, 90 * 16, completedSpan);
    painter.setBrush(QColor(255, 0, 0));
    // This slice starts where the first ended and takes the rest of the circle, so rounding leaves
    // no gap: with one of four done it starts at 1440 - 1440 = 0 and spans -5760 + 1440 = -4320.
    painter.drawPie(pie, 90 * 16 + completedSpan, -360 * 16 - completedSpan);
}

// ---- The frame ------------------------------------------------------------------------------------

TfmReadingPlanProperties::TfmReadingPlanProperties(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("TfmReadingPlanProperties"));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    const auto title = [this](const char* name, const QString& text) {
        auto* label = new QLabel(text, this);
        label->setObjectName(QString::fromLatin1(name));
        QFont font = label->font();
        font.setBold(true);
        font.setPointSize(font.pointSize() + 2);
        label->setFont(font);
        return label;
    };
    const auto tip = [this](const char* name, const QString& text) {
        auto* label = new QLabel(text, this);
        label->setObjectName(QString::fromLatin1(name));
        label->setWordWrap(true);
        return label;
    };
    lblProgress = title("lblProgress", QStringLiteral("Current Progress"));
    rvStats = new TRichView(this);
    rvStats->setObjectName(QStringLiteral("rvStats"));
    rvStats->setStyleSheet(QStringLiteral("QTextEdit { border: none; }"));
    RvApplyTextEngine(&rvStats->Style());
    chtProgress = new TReadingPlanPie(this);
    lblBehind = title("lblBehind", QStringLiteral("Falling behind on your schedule?"));
    lblBehindTip =
        tip("lblBehindTip", QStringLiteral("Move every reading you have not done yet on to the days from "
                                           "today, keeping the plan's reading days."));
    cmdCatchUp = new QPushButton(QStringLiteral("Catch Up..."), this);
    cmdCatchUp->setObjectName(QStringLiteral("cmdCatchUp"));
    lblRestart = title("lblRestart", QStringLiteral("Want to restart?"));
    lblRestartTip =
        tip("lblRestartTip", QStringLiteral("Clear every reading done and start the plan again from "
                                            "today."));
    cmdRestart = new QPushButton(QStringLiteral("Restart Plan..."), this);
    cmdRestart->setObjectName(QStringLiteral("cmdRestart"));
    connect(cmdCatchUp, &QPushButton::clicked, this, [this] { CatchUp(); });
    connect(cmdRestart, &QPushButton::clicked, this, [this] { Restart(); });

    // Designed at 440 x 440.
    lblProgress->setGeometry(10, 8, 290, 24);
    // The left edge is 440 - 123 - 8 = 309, just right of the figures, which end at 10 + 295 =
    // 305. These positions are absolute and do not follow a resize.
    chtProgress->move(440 - 123 - 8, 8);
    rvStats->setGeometry(10, 34, 295, 172);
    lblBehind->setGeometry(10, 216, 420, 22);
    lblBehindTip->setGeometry(10, 238, 420, 32);
    cmdCatchUp->setGeometry(10, 272, 120, 26);
    lblRestart->setGeometry(10, 312, 420, 22);
    lblRestartTip->setGeometry(10, 334, 420, 32);
    cmdRestart->setGeometry(10, 368, 120, 26);
    resize(440, 440);

    // Translation comes last, when the labels and buttons exist with their English captions.
    FTranslator = new TbsPolyglotTranslator(this);
    FTranslator->SetManager(GetPolyglotManager());
    FTranslator->Translate();
}

TfmReadingPlanProperties::~TfmReadingPlanProperties() = default;

// The plan is kept as a plain pointer and not deleted here, so it must outlive its use by this
// frame. A null plan turns both actions into no-ops and leaves the page as it was.
void TfmReadingPlanProperties::SetPlan(TReadingPlan* plan) {
    FPlan = plan;
    BuildPage();
}

// Without a plan, after a failed load or with no sessions this returns before touching the table,
// pie or button, so they keep their former state.
void TfmReadingPlanProperties::BuildPage() {
    if (!FPlan)
        return;
    TReadingPlanSessions sessions;
    try {
        sessions = FPlan->LoadSessions(false);
    } catch (const std::exception&) {
        DebugLogCaught(QStringLiteral("Reading plan properties"));
        return;
    }
    if (sessions.empty())
        return;
    const TReadingPlanStats stats = ComputeReadingPlanStats(sessions);
    rvStats->Clear();
    TfrmHtmlViewer viewer;
    viewer.ShowText(ReadingPlanStatsHtml(stats, FPlan->GetCreateDate()), rvStats);
    // The text engine breaks a word that does not fit its column, where a
    // browser widens the column: the figures' column takes what the labels
    // leave instead of nine tenths of the table.
    TRVDocument& document = rvStats->Document();
    for (int i = 0; i < document.ItemCount(); ++i)
        if (TRVTableItem* table = document.GetTable(i))
            table->ForEachCell([](int, int col, TRVTableCell& cell) {
                if (col > 0)
                    cell.BestWidth = 0;
            });
    // The column widths changed after the text was put in, so the layout has to be computed again.
    rvStats->Format();
    chtProgress->SetValues(stats.Completed, stats.Sessions - stats.Completed);
    cmdCatchUp->setEnabled(stats.HasDates());
}

// One question serves both actions. No is the default button, so pressing Enter at once changes
// nothing.
bool TfmReadingPlanProperties::Ask() {
    return AppMessageBox(GetMessageText("rc_rdp_props_ask_update"),
                         MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, this) == IDYES;
}

void TfmReadingPlanProperties::CatchUp() {
    if (!FPlan || !Ask())
        return;
    try {
        FPlan->Reschedule(true);
    } catch (const std::exception&) {
        DebugLogCaught(QStringLiteral("Reading plan: catching up"));
    }
    // This is reached after a failure too: the page then shows what the plan now holds, and the
    // broadcast goes out either way.
    BuildPage();
    BroadcastReadingPlanChanged();
}

void TfmReadingPlanProperties::Restart() {
    if (!FPlan || !Ask())
        return;
    try {
        FPlan->Restart();
        // The returned sessions are dropped, as BuildPage loads its own. Inside the try, the call
        // is skipped when Restart throws.
        FPlan->LoadSessions(true);
    } catch (const std::exception&) {
        DebugLogCaught(QStringLiteral("Reading plan: restarting"));
    }
    BuildPage();
}
