#pragma once
// The custom welcome page's rules that need no window: which settings file
// holds its section [welcome], which topic of which module it shows, where
// it stands over the main window and how its check box starts. The page
// itself is shell/window/uFrmCustomWelcome.h.

#include <functional>
#include <memory>

class QRect;
class QString;
class TModule;
class TTntCustomIniFile;

// The welcome settings of this run: the file named by "-welcome", else
// "welcome.ini" beside the settings file, each only when it exists and has
// a section "welcome"; else the settings file itself (none only before it
// exists). Chosen at the first call and kept for the run.
TTntCustomIniFile* GetWelcomeIni();

namespace CustomWelcome {

// The first two steps of that choice: the file opened in memory, or none
// when neither file exists with a section "welcome".
std::unique_ptr<TTntCustomIniFile> OpenWelcomeFile(const QString& commandLineFile, const QString& settingsFile);

// What the page shows; Module none: nothing is due.
struct TWelcomeTopic {
    TModule* Module = nullptr;
    int TopicId = 0;
};
// welcome: the welcome settings; settings: the settings file, whose
// [welcome] "hide" keeps the page away unless forced. The module is
// "module.id" (else the one of id "welcome"), the topic "topic.id" (else
// its first topic with content); a topic the module lacks shows nothing.
TWelcomeTopic ChooseTopic(TTntCustomIniFile& welcome, TTntCustomIniFile& settings, bool forced,
                          const std::function<TModule*(const QString& id)>& findModule);

// The page over the main window's bounds, inset by the margins; a margin of
// a third of the extent or more becomes a quarter of it.
QRect PageBounds(const QRect& mainBounds, int xmargin, int ymargin);

// Whether "Show this welcome screen on startup" starts ticked: as the
// welcome settings say, unless the user chose to hide the page.
bool ShowOnStartupChecked(TTntCustomIniFile& welcome, TTntCustomIniFile& settings);

} // namespace CustomWelcome
