// readingplan [PLAN] [--topic N] [--width W] [--screenshot PNG]: shows a page of a
// reading plan as the book view does: topic 1 the calendar view (the
// default), 2 the list view, 3 statistics and actions. PLAN is a plan file
// (".rdp.ovm"); when it does not exist a sample plan is made there first (in
// a temporary folder without PLAN): one session a day from 20 days ago to
// 40 days on, the first ten read, every third with a psalm and every ninth
// with a third passage. --width makes the window W pixels wide (760 by
// default), as narrow as a book view beside a Bible may be. With
// --screenshot the window is drawn into the picture and the tool ends. Book
// names are those of the built-in English language file.

#include "foundation/lang/BookPatterns.h"
#include "foundation/lang/TbsPolyglotManager.h"
#include "foundation/versification/ovConst.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richview/ovRichViewEditEx.h"
#include "store/ModuleClock.h"
#include "store/ModuleFormat.h"
#include "store/TReadingPlan.h"
#include "studytools/readingplans/ReadingPlanPage.h"
#include "studytools/readingplans/uFmReadingPlanProperties.h"

#include <QApplication>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

std::unique_ptr<TReadingPlan> MakeSample(const QString& path) {
    auto plan = TReadingPlan::CreateNew(path, QStringLiteral("Sample"), QStringLiteral("Sample plan"),
                                        QStringLiteral("Gospels and Psalms"), "rvf");
    std::vector<TBCVRs> ranges;
    std::vector<TDateTime> dates;
    const QDate today = DateOf(ModuleClockNow());
    for (int i = -20; i <= 40; ++i) {
        const int n = i + 21; // 1..61
        TBCVRs passages{{MakeBCV(40, (n - 1) % 28 + 1, 0), 0}};
        if (n % 3 == 0)
            passages.push_back({MakeBCV(19, n, 1), MakeBCV(19, n, 6)});
        if (n % 9 == 0)
            passages.push_back({MakeBCV(20, n % 31 + 1, 0), 0});
        ranges.push_back(passages);
        dates.push_back(FromQDate(today.addDays(i)));
    }
    plan->BuildSchedule(ranges, dates);
    const TReadingPlanSessions sessions = plan->LoadSessions(true);
    for (size_t i = 0; i < 10 && i < sessions.size(); ++i)
        plan->SetSessionsStatus(sessions[i].Sid, true);
    plan->LoadSessions(true);
    return plan;
}

// The built-in English file as the language, for the book names.
void UseEnglish(const QTemporaryDir& folder, TbsPolyglotManager& manager) {
    QFile resource(QStringLiteral(":/default_lng"));
    QFile english(folder.filePath(QStringLiteral("english.lng")));
    if (!resource.open(QIODevice::ReadOnly) || !english.open(QIODevice::WriteOnly))
        return;
    english.write(resource.readAll());
    english.close();
    manager.SetLangsDir(folder.path());
    manager.SetCurrentLang(QStringLiteral("english"));
    ApplyLanguageBookNames("", folder.filePath(QStringLiteral("book.patterns.dat")));
}

std::unique_ptr<TReadingPlan> Open(const QString& path) {
    TSqlConnection db = sql_open(path);
    TModuleConfig config = ReadModuleConfig(db.get());
    return std::make_unique<TReadingPlan>(std::move(db), std::move(config), path);
}

} // namespace

int main(int argc, char** argv) {
    const QTemporaryDir languages; // outlives the application, which may write there at its end
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int shot = int(args.indexOf(QStringLiteral("--screenshot")));
    const int topicAt = int(args.indexOf(QStringLiteral("--topic")));
    const int topic = topicAt > 0 && topicAt + 1 < args.size() ? args[topicAt + 1].toInt() : 1;
    const int widthAt = int(args.indexOf(QStringLiteral("--width")));
    const int width =
        widthAt > 0 && widthAt + 1 < args.size() ? std::max(args[widthAt + 1].toInt(), 60) : 760;
    QString path = args.size() > 1 && !args[1].startsWith(QLatin1String("--")) ? args[1] : QString();
    QTemporaryDir temporary;
    TbsPolyglotManager language;
    UseEnglish(languages, language);
    if (path.isEmpty())
        path = temporary.filePath(QStringLiteral("sample.rdp.ovm"));
    std::unique_ptr<TReadingPlan> plan;
    try {
        plan = QFileInfo::exists(path) ? Open(path) : MakeSample(path);
        plan->LoadSessions(true);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "readingplan: %s: %s\n", qPrintable(path), e.what());
        return 1;
    }

    TRichViewEditEx view;
    view.setWindowTitle(plan->Title());
    view.resize(width, 640);
    if (topic == 3) {
        auto* frame = new TfmReadingPlanProperties;
        frame->SetPlan(plan.get());
        view.Document().AddControl(QStringLiteral("frm"), frame, 0);
    } else {
        ReadingPlanUtils::RenderPlan(view, *plan, topic == 2);
    }
    view.Format();
    view.show();
    for (int i = 0; i < 5; ++i)
        app.processEvents();
    if (topic != 3)
        view.ScrollToCheckpoint(QStringLiteral("bkm-today"));
    for (int i = 0; i < 5; ++i)
        app.processEvents();
    if (shot > 0 && shot + 1 < args.size()) {
        const bool saved = view.grab().save(args[shot + 1]);
        view.Clear();
        return saved ? 0 : 1;
    }
    const int result = app.exec();
    view.Clear();
    return result;
}
