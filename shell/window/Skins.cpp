/*
 * Turns the state of the program's skins into the entries of the "Skin" menu, and decides when a
 * resting pointer applies a skin and when closing the menu takes it back. BuildSkinMenu keeps
 * nothing between calls, so its result depends on the input alone. TSkinPreview does keep state:
 * Opened starts a round, Rest and TimerFired may follow any number of times, and Chosen has to
 * come before Closed for a choice to last.
 */
#include "shell/window/Skins.h"

namespace Skins {

bool SkinnedBorderOn(bool borderEnabled, bool borderWanted, const QString& currentSkin) {
    return borderEnabled && borderWanted && currentSkin != DefaultSkin;
}

namespace {

TSkinEntry Entry(TSkinEntry::TKind kind, const QString& name = QString(), const QString& caption = QString(),
                 bool checked = false, int index = -1) {
    TSkinEntry entry;
    entry.Kind = kind;
    entry.Name = name;
    entry.Caption = caption;
    entry.Checked = checked;
    entry.Index = index;
    return entry;
}

} // namespace

std::vector<TSkinEntry> BuildSkinMenu(const TSkinMenuInput& input) {
    std::vector<TSkinEntry> entries;
    const auto separator = [&] { entries.push_back(Entry(TSkinEntry::Separator)); };
    if (input.BorderEnabled) {
        entries.push_back(Entry(TSkinEntry::Border, QStringLiteral("cmd_skin_border_x1"),
                                QStringLiteral("rc_skin_border"), input.BorderOn));
        separator();
    }
    entries.push_back(Entry(TSkinEntry::Hint, QString(), QStringLiteral("rc_skin_hint")));
    separator();
    // A position, not an iterator, because the push_back and insert calls below may move the
    // vector's storage. The program's own skin goes in at noSkinAt + 1 wherever it stands in the
    // skin list.
    const qsizetype noSkinAt = qsizetype(entries.size());
    entries.push_back(Entry(TSkinEntry::Skin, QStringLiteral("cmd_skin_default_x2"), QStringLiteral("rc_skin_none"),
                            input.Current == DefaultSkin, int(input.Skins.indexOf(DefaultSkin))));
    entries.back().Bold = true;
    for (qsizetype i = 0; i < input.Skins.size(); ++i) {
        const QString& skin = input.Skins[i];
        if (skin == DefaultSkin)
            continue;
        // A skin loaded from a file is left to the second loop, which also records its file. With
        // Files holding index 2, i = 2 is skipped here and listed once, as "cmd_skin_xtra_2_2".
        bool fromFile = false;
        for (const auto& [file, index] : input.Files)
            fromFile = fromFile || index == i;
        if (fromFile)
            continue;
        TSkinEntry entry =
            Entry(TSkinEntry::Skin, QStringLiteral("cmd_skin_%1_%1").arg(i), skin, skin == input.Current, int(i));
        if (skin == ProgramSkin) {
            // The program's own skin stands right below "[No skin]".
            entry.Caption = QStringLiteral("rc_skin_ov3default");
            entry.Bold = true;
            entries.insert(entries.begin() + noSkinAt + 1, entry);
        } else {
            entries.push_back(entry);
        }
    }
    for (const auto& [file, index] : input.Files) {
        // Drops files whose loading failed (-1) and guards the list access below.
        if (index < 0 || index >= input.Skins.size())
            continue;
        const QString& skin = input.Skins[index];
        entries.push_back(Entry(TSkinEntry::Skin, QStringLiteral("cmd_skin_xtra_%1_%1").arg(index), skin,
                                skin == input.Current, index));
        entries.back().File = file;
    }
    return entries;
}

void TSkinPreview::Opened(int currentIndex) {
    FOpenedIndex = currentIndex;
    FChosen = false;
    FPending = -1;
}

void TSkinPreview::Rest(int index) {
    // Stopping first gives each new entry the full delay; a negative index leaves nothing pending.
    if (StopTimer)
        StopTimer();
    FPending = index;
    if (index >= 0 && StartTimer)
        StartTimer(PreviewDelayMs);
}

void TSkinPreview::TimerFired() {
    if (StopTimer)
        StopTimer();
    // Taken and cleared before Apply runs, so a second firing without a new Rest applies nothing.
    const int index = FPending;
    FPending = -1;
    if (index >= 0 && Apply)
        Apply(index);
}

void TSkinPreview::Chosen() {
    if (StopTimer)
        StopTimer();
    FPending = -1;
    FChosen = true;
}

void TSkinPreview::Closed() {
    if (StopTimer)
        StopTimer();
    FPending = -1;
    // The opening skin is applied again even when no preview was shown, since the class does not
    // track whether one was.
    if (!FChosen && FOpenedIndex != -1 && Apply)
        Apply(FOpenedIndex);
}

} // namespace Skins
