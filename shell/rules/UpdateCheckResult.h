#pragma once
// What the main window makes of the update check's result: the notice of
// new titles (modules added to the web service lately that are not
// installed) and the prompt that a newer program exists. The check itself
// (module management) stores the reply as "autoupd.dat" in the cache
// folder: [app.update] "latest" and [titles.updates] id = "yyyy-mm-dd|title".
//
// Settings ([general]): "check.for.new.titles", "new.titles.last.check"
// (ISO date-time), "check.for.updates", "last.check.for.update" (regional
// date-time text).

#include "foundation/base/ovDateTime.h"

#include <QString>
#include <functional>
#include <optional>

class TTntCustomIniFile;

struct TUpdateCheckContext {
    TTntCustomIniFile* Settings = nullptr;
    QString ReplyFile;
    TDateTime Now = 0;
    QString RunningVersion;
    // "last.check.for.update" as it stood before this check stored its own
    // time; none: read it from the settings.
    std::optional<QString> PreviousCheck;
    std::function<bool(const QString& id)> IsInstalled;
    std::function<void()> OpenUpdatePage;
    // The new-titles notice with its hint.
    std::function<void(const QString& hint)> ShowNewTitles;
};

// The steps after the check (the cursor and the command are the window's):
// a failed check the user asked for offers the update page; a reply lists
// new titles at most once a week, and asks about a newer version (at most
// once a week for an automatic check, never on the very first one); the
// reply file is deleted when done.
void HandleUpdateCheckResult(bool received, bool asked, const TUpdateCheckContext& context);

// Whether the version text (up to four dot-separated numbers) is greater
// than the running one, number by number; false for a text that is no
// version. A running version that is no version counts as 0.0.0.0.
bool IsGreaterVersion(const QString& latest, const QString& running);

// Whole days between two times, as the weekly and monthly rules count them.
int WholeDaysBetween(TDateTime a, TDateTime b);
