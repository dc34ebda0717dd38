#pragma once
// The program's skins and the rules of the "Skin" menu.
//
// The skin list (IAppearance's) holds "Default" (the platform's own style)
// first, then the program's own "Office 2010 Blue", then the skins loaded
// from files.
//
// The menu's rules: which entries the menu lists and in which order
// (BuildSkinMenu), and the preview of a skin while the pointer rests on its
// entry, undone when the menu closes without a choice (TSkinPreview). The
// timer is the caller's: the preview says when to start and stop it, the
// caller reports when it fires.

#include "shell/api/ShellServices.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace Skins {

inline const QString DefaultSkin = QStringLiteral("Default");
inline const QString ProgramSkin = QStringLiteral("Office 2010 Blue");
// How long the pointer rests on an entry before its skin shows.
constexpr int PreviewDelayMs = 600;

// The skinned window border is on exactly when it is offered at all, the
// user wants it and a skin other than "Default" is current.
bool SkinnedBorderOn(bool borderEnabled, bool borderWanted, const QString& currentSkin);

// One entry of the menu, top to bottom.
struct TSkinEntry {
    enum TKind { Border, Hint, Separator, Skin };
    TKind Kind = Skin;
    QString Name;    // the entry's object name
    QString Caption; // a message key for the border, hint, "[No skin]" and program entries
    bool Bold = false;
    bool Checked = false;
    // The skin's place in the skin list; -1 for entries that stand for none.
    int Index = -1;
    // The file of a skin loaded from one.
    QString File;
};

// What the menu is built from: the skin list ("Default" first), the current
// skin, the border settings, and the skin files the program knows with the
// list index loading each gave (-1: it failed).
struct TSkinMenuInput {
    QStringList Skins;
    QString Current;
    bool BorderEnabled = false;
    bool BorderOn = false;
    // The skin files, with the index loading gave each.
    std::vector<std::pair<QString, int>> Files;
};

std::vector<TSkinEntry> BuildSkinMenu(const TSkinMenuInput& input);

// The preview while the menu is open. Apply is called with a list index.
class TSkinPreview {
public:
    std::function<void(int index)> Apply;
    std::function<void(int ms)> StartTimer;
    std::function<void()> StopTimer;

    // The menu opens on the current skin's index (-1: not listed).
    void Opened(int currentIndex);
    // The pointer comes to an entry or leaves it: a pending preview stops;
    // an entry with a skin (index 0 or more) starts another.
    void Rest(int index);
    void TimerFired();
    // A skin was chosen: the preview stays.
    void Chosen();
    // The menu closes: without a choice the skin of the opening comes back,
    // unless it was not listed.
    void Closed();

    int PendingIndex() const { return FPending; }

private:
    int FOpenedIndex = -1;
    int FPending = -1;
    bool FChosen = false;
};

} // namespace Skins
