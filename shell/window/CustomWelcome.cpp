/*
 * Chooses where the welcome page's values come from, which module topic the page shows and how
 * much of the main window it covers. The values come from the first usable separate welcome file,
 * else from the program's settings. The wish to hide the page is read from the settings object,
 * apart from the values that describe the page.
 */
#include "shell/window/CustomWelcome.h"

#include "foundation/ini/SettingsSections.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/program/ovGlobals.h"
#include "shell/ShellSettings.h"
#include "shell/window/ProgramMain.h"
#include "store/TModule.h"

#include <QDir>
#include <QFileInfo>
#include <QRect>
#include <QString>
#include <algorithm>
#include <set>

using namespace ShellSettings;

namespace {

std::unique_ptr<TTntCustomIniFile> OpenWithSection(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return nullptr;
    auto file = std::make_unique<TTntMemIniFileEx>(path);
    // A file without the welcome section counts as no file, so the caller moves on to its next
    // candidate.
    if (!file->SectionExists(SettingsSections::Welcome))
        return nullptr;
    return file;
}

} // namespace

TTntCustomIniFile* GetWelcomeIni() {
    static bool chosen = false;
    static std::unique_ptr<TTntCustomIniFile> own;
    // The choice waits until the settings exist, because the second candidate lies beside their
    // file. It is then made once; the chosen file stays open, and finding none leaves the settings
    // as the answer for good.
    if (!chosen && GetConfigIni()) {
        own = CustomWelcome::OpenWelcomeFile(WelcomeFilePath(), ConfigFileName());
        chosen = true;
    }
    return own ? own.get() : GetConfigIni();
}

namespace CustomWelcome {

std::unique_ptr<TTntCustomIniFile> OpenWelcomeFile(const QString& commandLineFile, const QString& settingsFile) {
    if (auto file = OpenWithSection(commandLineFile))
        return file;
    if (settingsFile.isEmpty())
        return nullptr;
    return OpenWithSection(QFileInfo(settingsFile).absoluteDir().filePath(QStringLiteral("welcome.ini")));
}

TWelcomeTopic ChooseTopic(TTntCustomIniFile& welcome, TTntCustomIniFile& settings, bool forced,
                          const std::function<TModule*(const QString& id)>& findModule) {
    TModule* module = nullptr;
    int topic = 0;
    if (welcome.SectionExists(SettingsSections::Welcome)) {
        // Hiding counts only when the welcome section exists, and a forced call overrides it.
        if (Config::Read(settings, kWelcomeHide) && !forced)
            return {};
        module = findModule(Config::Read(welcome, kWelcomeModuleId));
        topic = Config::Read(welcome, kWelcomeTopicId);
    }
    if (!module)
        module = findModule(QStringLiteral("welcome"));
    if (!module)
        return {};
    // Topic 0 means none was named: the first topic with content is taken. A named topic only has
    // to exist.
    if (topic == 0) {
        // A damaged topic tree must not walk in a circle.
        std::set<int> seen;
        topic = module->GetFirstTopicId();
        while (topic != 0 && !module->TopicHasContent(topic) && seen.insert(topic).second)
            topic = module->GetNextTopicId(topic, true);
        // The walk can also end on a repeated topic. If 1 leads to 2 and 2 back to 1, both without
        // content, it stops at the second 1, which is dropped here.
        if (topic != 0 && !module->TopicHasContent(topic))
            topic = 0;
    }
    if (topic == 0 || !module->TopicExists(topic))
        return {};
    return {module, topic};
}

QRect PageBounds(const QRect& mainBounds, int xmargin, int ymargin) {
    const int width = mainBounds.width(), height = mainBounds.height();
    // A negative margin would make the page larger than the window.
    xmargin = std::max(0, xmargin);
    ymargin = std::max(0, ymargin);
    // A third of the window or more leaves a quarter instead (compared
    // without multiplying: a margin from the settings may be very large).
    const int x = xmargin > width / 3 ? width / 4 : xmargin;
    const int y = ymargin > height / 3 ? height / 4 : ymargin;
    // In a window 900 wide a margin of 200 leaves 500, while 301 exceeds 300, becomes 225 and
    // leaves 450.
    return {mainBounds.left() + x, mainBounds.top() + y, width - 2 * x, height - 2 * y};
}

bool ShowOnStartupChecked(TTntCustomIniFile& welcome, TTntCustomIniFile& settings) {
    // Both must agree: the welcome values ask for the tick and the settings do not hide the page.
    return Config::Read(welcome, kWelcomeShowOnStartupChecked) && !Config::Read(settings, kWelcomeHide);
}

} // namespace CustomWelcome
