// The "Skin" menu with its preview.

#include "shell/window/WindowSkins.h"

#include "foundation/ini/SettingsSections.h"
#include "foundation/ini/TTntCustomIniFile.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/ui/SkinnedBorder.h"
#include "foundation/program/ovGlobals.h"
#include "shell/ShellSettings.h"
#include "shell/api/ShellServices.h"
#include "store/TFileManager.h"

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QWidgetAction>

using namespace ShellSettings;

namespace {

// Key of the dynamic property that carries an entry's .skn path. The action's data() is already
// taken by the skin index, so the path travels separately from cmdSkinPopup to SelectSkin.
constexpr const char* FileProperty = "skinFile";

bool BorderEnabled(TTntCustomIniFile& settings) {
    return Config::Read(settings, kSkinCaptionEnable);
}

bool BorderWanted(TTntCustomIniFile& settings) {
    return Config::Read(settings, kSkinCaption);
}

// The index an entry previews (-1: none).
int EntryIndex(const QAction* entry) {
    // The border entry, the hint and the separators get no data, so they yield -1 like a null
    // entry. The check for validity matters because toInt() on an empty variant would give 0, a
    // real skin index.
    return entry && entry->data().isValid() ? entry->data().toInt() : -1;
}

} // namespace

TWindowSkins::TWindowSkins(QWidget& window, TTntCustomIniFile& settings)
    : FWindow(window), FSettings(settings), FBorder(new TSkinnedBorder(window)) {}

QMenu* TWindowSkins::BuildMenu() {
    cmdSkin = new QMenu(QStringLiteral("Skin"), &FWindow);
    cmdSkin->setObjectName(QStringLiteral("cmdSkin"));
    connect(cmdSkin, &QMenu::aboutToShow, this, [this] { cmdSkinPopup(); });
    connect(cmdSkin, &QMenu::aboutToHide, this, [this] { cmdSkinClosePopup(); });
    connect(cmdSkin, &QMenu::hovered, this, [this](QAction* entry) { PreviewSkinLater(entry); });
    FPreviewTimer = new QTimer(&FWindow);
    FPreviewTimer->setObjectName(QStringLiteral("tmrSkinPreview"));
    FPreviewTimer->setSingleShot(true);
    connect(FPreviewTimer, &QTimer::timeout, this, [this] { PreviewSkin(); });
    // FPreview decides when to preview and reaches Qt through these three hooks. They must be set
    // before the menu opens, since its signals drive FPreview directly.
    FPreview.StartTimer = [this](int ms) { FPreviewTimer->start(ms); };
    FPreview.StopTimer = [this] { FPreviewTimer->stop(); };
    FPreview.Apply = [this](int index) {
        const QStringList skins = Appearance().SkinNames();
        // The index is looked up in the names as they are now, and one outside them is dropped.
        // With three skins 0 to 2 are applied, while -1 and 3 change nothing. No setting is
        // written here, so a preview does not replace the stored choice.
        if (index < 0 || index >= skins.size())
            return;
        Appearance().SelectSkin(skins[index], QString());
        // Menus repaint in the new colours.
        for (QMenu* open : {cmdSkin, qobject_cast<QMenu*>(cmdSkin->parent())})
            if (open && open->isVisible())
                open->update();
    };
    return cmdSkin;
}

// --- The skin menu ------------------------------------------------------------------------------

void TWindowSkins::cmdSkinPopup() {
    const QStringList skins = Appearance().SkinNames();
    // Tells the preview which skin is current before any entry can be hovered. The index is -1
    // when the current skin is not among the names.
    FPreview.Opened(int(skins.indexOf(Appearance().CurrentSkin())));
    const bool borderOn = Skins::SkinnedBorderOn(BorderEnabled(FSettings), BorderWanted(FSettings),
                                                 Appearance().CurrentSkin());
    // The entries are built once and kept. On later openings just the border's check mark is
    // brought up to date; the skin entries keep the marks that SelectSkin and their group
    // maintain. A menu that has been emptied falls through and is built again.
    if (cmdSkin->actions().size() >= 2) {
        if (QAction* border = cmdSkin->findChild<QAction*>(QStringLiteral("cmd_skin_border_x1")))
            border->setChecked(borderOn);
        return;
    }
    Skins::TSkinMenuInput input;
    input.BorderEnabled = BorderEnabled(FSettings);
    input.BorderOn = borderOn;
    input.Current = Appearance().CurrentSkin();
    QStringList files;
    TFileManager::GetFilesByExt(QStringLiteral(".skn"), files);
    FExtraSkinNames.clear();
    FExtraSkinFiles.clear();
    for (const QString& file : files) {
        const int index = Appearance().LoadSkinFile(file);
        input.Files.emplace_back(file, index);
        // A negative index marks a file that gave no skin. Its name is not recorded, but the pair
        // still goes into input.Files for BuildSkinMenu to judge.
        if (index >= 0) {
            FExtraSkinNames << Appearance().SkinNames().value(index);
            FExtraSkinFiles << file;
        }
    }
    // Read again because the list taken at the top predates LoadSkinFile, which may have added
    // names.
    input.Skins = Appearance().SkinNames();

    // The group of the entries a change of language cleared goes too.
    delete cmdSkin->findChild<QActionGroup*>(QString(), Qt::FindDirectChildrenOnly);
    // An action group is exclusive by default, so checking one skin unchecks the one before. The
    // border entry stays out of it and toggles on its own.
    auto* group = new QActionGroup(cmdSkin);
    for (const Skins::TSkinEntry& entry : Skins::BuildSkinMenu(input)) {
        switch (entry.Kind) {
        case Skins::TSkinEntry::Separator:
            cmdSkin->addSeparator();
            break;
        case Skins::TSkinEntry::Hint: {
            auto* label = new QLabel(GetMessageText("rc_skin_hint"), cmdSkin);
            label->setObjectName(QStringLiteral("lblSkinHint"));
            label->setAlignment(Qt::AlignCenter);
            label->setMinimumHeight(23);
            label->setStyleSheet(QStringLiteral("QLabel { color: palette(dark); font-style: italic; }"));
            auto* item = new QWidgetAction(cmdSkin);
            item->setDefaultWidget(label);
            cmdSkin->addAction(item);
            break;
        }
        case Skins::TSkinEntry::Border: {
            QAction* item = cmdSkin->addAction(GetMessageText("rc_skin_border"));
            item->setObjectName(entry.Name);
            item->setCheckable(true);
            item->setChecked(entry.Checked);
            // Qt flips a checkable action before it emits triggered, so ToggleSkinnedBorder
            // already finds the new state in isChecked().
            connect(item, &QAction::triggered, this, [this] { ToggleSkinnedBorder(); });
            break;
        }
        case Skins::TSkinEntry::Skin: {
            // A caption starting with "rc_" is a message key and is looked up in the current
            // language; other captions are shown as they are.
            const QString caption =
                entry.Caption.startsWith(QLatin1String("rc_")) ? GetMessageText(entry.Caption.toStdString()) : entry.Caption;
            QAction* item = cmdSkin->addAction(caption);
            item->setObjectName(entry.Name);
            item->setCheckable(true);
            item->setChecked(entry.Checked);
            item->setData(entry.Index);
            item->setProperty(FileProperty, entry.File);
            if (entry.Bold) {
                QFont font = item->font();
                font.setBold(true);
                item->setFont(font);
            }
            group->addAction(item);
            connect(item, &QAction::triggered, this, [this, item] { SelectSkin(item); });
            break;
        }
        }
    }
}

void TWindowSkins::cmdSkinClosePopup() { FPreview.Closed(); }

void TWindowSkins::PreviewSkinLater(QAction* entry) { FPreview.Rest(EntryIndex(entry)); }

void TWindowSkins::PreviewSkin() { FPreview.TimerFired(); }

void TWindowSkins::SelectSkin(QAction* entry) {
    // Tells the preview that a choice was made before the skin is applied, so that closing the
    // menu does not count as leaving without one.
    FPreview.Chosen();
    const QStringList skins = Appearance().SkinNames();
    // An entry without an index, or with one beyond the list, falls back to the default skin.
    const QString skin = skins.value(EntryIndex(entry), Skins::DefaultSkin);
    if (skin == Skins::DefaultSkin) {
        Appearance().SelectSkin(Skins::DefaultSkin, QString());
        Config::Write(FSettings, kSkin, Skins::DefaultSkin);
        // Name and path are written together in both branches, so the path of an earlier file skin
        // cannot stay behind beside a new name.
        Config::Write(FSettings, kSkinPath, QString());
    } else {
        Appearance().SelectSkin(skin, QString());
        Config::Write(FSettings, kSkin, skin);
        const QString file = entry->property(FileProperty).toString();
        // The path is stored relative to the program folder: with the program in C:/App,
        // C:/App/skins/a.skn becomes skins/a.skn. A skin that came without a file stores an empty
        // path.
        Config::Write(FSettings, kSkinPath,
                      file.isEmpty() ? QString() : QDir(GetProgramFolder()).relativeFilePath(file));
    }
    entry->setChecked(true);
    Config::Write(FSettings, kSkinUser, false);
    // Comes after SelectSkin on the appearance, because whether the border is on depends on the
    // skin that is current by then.
    UpdateBorder();
}

void TWindowSkins::ToggleSkinnedBorder() {
    auto* border = cmdSkin->findChild<QAction*>(QStringLiteral("cmd_skin_border_x1"));
    // Without a border entry in the menu there is no state to read, so the setting is left as it
    // was.
    if (!border)
        return;
    Config::Write(FSettings, kSkinCaption, border->isChecked());
    UpdateBorder();
}

void TWindowSkins::UpdateBorder() {
    // Worked out afresh from the settings and the current skin on each call, so callers must store
    // their change first. The one result goes to both windows, which keeps them alike.
    const bool on =
        Skins::SkinnedBorderOn(BorderEnabled(FSettings), BorderWanted(FSettings), Appearance().CurrentSkin());
    FBorder->SetOn(on);
    StudyTools().SetPictureViewerSkinnedBorder(on);
}
