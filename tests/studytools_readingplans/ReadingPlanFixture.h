#pragma once
// A portable program whose module folder holds reading plans and devotional
// books made by the test, opened by the module manager as at start-up, and
// a module clock the test sets.

#include "foundation/base/ScopedHook.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVTable.h"
#include "store/ModuleClock.h"
#include "store/TReadingPlan.h"
#include "tests/bookview_layouts/BookModulesFixture.h"

#include <map>
#include <optional>
#include <stdexcept>

class ReadingPlanFixture : public BookModulesFixture {
protected:
    void SetNow(int year, int month, int day, int hour) {
        clock.reset();
        const TDateTime now = EncodeDate(year, month, day) + hour / 24.0;
        clock.emplace(SetModuleClock, [now] { return now; });
    }
    static TDateTime Now() { return ModuleClockNow(); }
    // The day so many days from the clock's.
    static TDateTime Day(int offset) { return FromQDate(DateOf(ModuleClockNow()).addDays(offset)); }

    // A plan file "<id>.ovm" with the title, one session per range
    // list (dated when dates are given) and the sessions of the positions
    // given read.
    void MakePlan(const QString& id, const QString& title, const std::vector<TBCVRs>& sessions,
                  const std::vector<TDateTime>& dates, const std::vector<int>& done,
                  const QString& bible = {}) {
        const QString path = Program(QStringLiteral("Modules/") + id + QStringLiteral(".ovm"));
        QDir().mkpath(QFileInfo(path).path());
        auto plan = TReadingPlan::CreateNew(path, id, title, {}, "rvf");
        planIds[id] = plan->Id();
        plan->BuildSchedule(sessions, dates);
        if (!bible.isEmpty())
            plan->SetDefaultModuleId(bible);
        const TReadingPlanSessions made = plan->LoadSessions(true);
        for (int i : done)
            plan->SetSessionsStatus(made.at(size_t(i)).Sid, true);
    }
    static std::string DevotionSql(const std::string& rows) {
        return "create table devotion(topic_id integer, monthOfYear integer, dayOfMonth integer, "
               "morningOrEvening "
               "integer); insert into devotion values" +
               rows + ";";
    }
    // A book with topics 1..3 and the devotion rows "(topic, month, day,
    // 1 morning / 0 evening / NULL all day)".
    void MakeDevotional(const QString& id, const std::string& rows) {
        MakeModuleFile({.Name = id,
                        .Kind = TModuleKind::Book,
                        .Subjects = {"First", "Second", "Third"},
                        .Sql = DevotionSql(rows)});
    }
    void OpenModuleManager() {
        TFileManager::Initialize();
        CreateModuleManager();
    }
    // A plan by the file name it was made with (its module id is new).
    TReadingPlan& Plan(const QString& name) const {
        auto* plan = dynamic_cast<TReadingPlan*>(
            ModuleManager()->FindModule(planIds.at(name), TModuleKind::ReadingPlan, false));
        if (!plan)
            throw std::runtime_error("no plan " + name.toStdString());
        return *plan;
    }

    // The texts of the part, table cells included, one item after another.
    static QString PageText(const TRVDocument& part) {
        QString text;
        for (int i = 0; i < part.ItemCount(); ++i) {
            if (TRVTableItem* table = part.GetTable(i))
                table->ForEachCell(
                    [&text](int, int, TRVTableCell& cell) { text += PageText(cell.Data()) + u'\n'; });
            else if (part.GetItemStyle(i) >= 0)
                text += part.GetItemText(i);
            if (i + 1 < part.ItemCount() && part.IsParaStart(i + 1))
                text += u'\n';
        }
        return text;
    }

    std::optional<TScopedHook<TModuleClock>> clock;
    std::map<QString, QString> planIds;
};
