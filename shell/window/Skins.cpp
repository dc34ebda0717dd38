#include "shell/window/Skins.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>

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
    const qsizetype noSkinAt = qsizetype(entries.size());
    entries.push_back(Entry(TSkinEntry::Skin, QStringLiteral("cmd_skin_default_x2"), QStringLiteral("rc_skin_none"),
                            input.Current == DefaultSkin, int(input.Skins.indexOf(DefaultSkin))));
    entries.back().Bold = true;
    for (qsizetype i = 0; i < input.Skins.size(); ++i) {
        const QString& skin = input.Skins[i];
        if (skin == DefaultSkin)
            continue;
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
    if (StopTimer)
        StopTimer();
    FPending = index;
    if (index >= 0 && StartTimer)
        StartTimer(PreviewDelayMs);
}

void TSkinPreview::TimerFired() {
    if (StopTimer)
        StopTimer();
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
    if (!FChosen && FOpenedIndex != -1 && Apply)
        Apply(FOpenedIndex);
}

} // namespace Skins

namespace {

// Office-like blues: a pale window, white fields, a deep blue selection.
QPalette ProgramPalette() {
    QPalette palette = QApplication::style()->standardPalette();
    const QColor window(0xDF, 0xE9, 0xF5);
    const QColor button(0xD5, 0xE3, 0xF4);
    const QColor text(0x15, 0x42, 0x8B);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Window, window);
        palette.setColor(group, QPalette::Button, button);
        palette.setColor(group, QPalette::Base, Qt::white);
        palette.setColor(group, QPalette::AlternateBase, QColor(0xF0, 0xF5, 0xFB));
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::ButtonText, text);
        palette.setColor(group, QPalette::Text, Qt::black);
        palette.setColor(group, QPalette::Highlight, QColor(0x3D, 0x7B, 0xC8));
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
        palette.setColor(group, QPalette::Light, Qt::white);
        palette.setColor(group, QPalette::Midlight, QColor(0xC5, 0xD9, 0xF1));
        palette.setColor(group, QPalette::Mid, QColor(0x9E, 0xBB, 0xE0));
        palette.setColor(group, QPalette::Dark, QColor(0x6F, 0x94, 0xC9));
    }
    return palette;
}

} // namespace

QString TBuiltInSkins::SelectSkin(const QString& name, const QString& path) {
    QString skin = name;
    if (!SkinNames().contains(skin) && !path.isEmpty() && LoadSkinFile(path) < 0)
        skin.clear();
    if (!SkinNames().contains(skin))
        return FCurrent;
    FCurrent = skin;
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::setPalette(skin == Skins::ProgramSkin ? ProgramPalette()
                                                            : QApplication::style()->standardPalette());
    return FCurrent;
}

QStringList TBuiltInSkins::SkinNames() { return {Skins::DefaultSkin, Skins::ProgramSkin}; }

int TBuiltInSkins::LoadSkinFile(const QString&) {
    // Skin files need a skin engine the program does not have.
    return -1;
}
