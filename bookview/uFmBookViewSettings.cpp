// The book view's settings: its section's "bkv." keys, its toolbar
// positions and tab layout, and the small commands whose only work is one
// of those values (the reader's colour and margins, the tree's hover and
// expanding, the zoom reset).

#include "bookview/TModuleTabBar.h"
#include "bookview/layouts/uTabsLayout.h"
#include "bookview/uFmBookTopics.h"
#include "bookview/uFmBookView.h"
#include "foundation/base/ovColors.h"
#include "foundation/ini/SettingsSections.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/system/DebugLog.h"
#include "foundation/text/MarkupEscapes.h"
#include "foundation/ui/SystemColors.h"
#include "markup/ui/ovRvFuncs.h"
#include "platform/docking/DockPositions.h"
#include "platform/docking/DockablePanel.h"
#include "platform/docking/MultiDock.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richview/ovRichViewEditEx.h"
#include "store/TModuleManager.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QToolBar>
#include <QWidget>

namespace {

using SettingsSections::General;
const QRect DefaultMargins(QPoint(5, 5), QPoint(5, 0));
constexpr int DefaultPpi = 96;

// The checked commands kept by name, in the order they are read.
struct TBoolKey {
    const char* Key;
    QAction* TFmBookView::*Command;
    bool Default;
};
constexpr TBoolKey BoolKeys[] = {
    {"bkv.tree.show.popup", &TFmBookView::cmdTreeShowPopup, false},
    {"bkv.auto.expand", &TFmBookView::cmdTreeAutoExpand, false},
    {"bkv.fuzzy", &TFmBookView::cmdFuzzyMatching, true},
    {"bkv.highlight.matching.buttons", &TFmBookView::cmdHighlightButtons, true},
    {"bkv.multirowtabs", &TFmBookView::cmdTabsInMultipleRows, true},
    {"bkv.chevronmove", &TFmBookView::cmdMoveChevronItems, true},
    {"bkv.link.evenifinactive", &TFmBookView::cmdLinkEvenIfInactive, true},
    {"bkv.link", &TFmBookView::cmdLink, true},
    {"bkv.link.cmts", &TFmBookView::cmdLinkCmt, true},
    {"bkv.link.dcts", &TFmBookView::cmdLinkDct, true},
    {"bkv.show.toc", &TFmBookView::cmdToggleEntries, true},
    {"bkv.topics.tree.expanded", &TFmBookView::cmdExpandAll, true},
};

QString Key(const char* key) {
    return QLatin1String(key);
}

// The dockable panel holding the view, when the program put it in one.
TDockablePanel* HostPanel(QWidget* view) {
    for (QWidget* up = view->parentWidget(); up; up = up->parentWidget())
        if (auto* panel = qobject_cast<TDockablePanel*>(up))
            return panel;
    return nullptr;
}

// Docks left, right, top, bottom in the order of their numbers.
TMultiDock* TFmBookView::*const TopicDocks[] = {&TFmBookView::mcdckBookLeft, &TFmBookView::mcdckBookRight,
                                                    &TFmBookView::mcdckBookTop, &TFmBookView::mcdckBookBottom};

QIcon ColorIcon(TColor color) {
    QPixmap swatch(12, 12);
    swatch.fill(ToQColor(color));
    return QIcon(swatch);
}

} // namespace

// ---- Commands ---------------------------------------------------------------------------------

void TFmBookView::CreateSettingsCommands(QMenu* options) {
    cmdShowBCVButtons = Command("cmdShowBCVButtons", QStringLiteral("Show 'B', 'C', 'V' button in topic selector box"),
                                true, true);
    mnuReaderColor = new QMenu(QStringLiteral("Reader's color"), this);
    mnuReaderColor->menuAction()->setObjectName(QStringLiteral("mnuReaderColor"));
    static const TColor palette[] = {RGB(255, 255, 255), RGB(255, 251, 240), RGB(250, 240, 215), RGB(240, 248, 255),
                                     RGB(240, 255, 240), RGB(245, 245, 245), RGB(224, 224, 224), RGB(255, 239, 213)};
    for (const TColor color : palette) {
        QAction* item = mnuReaderColor->addAction(ColorIcon(color), QString());
        connect(item, &QAction::triggered, this, [this, color] { SetReaderColor(color); });
    }
    mnuReaderColor->addSeparator();
    QAction* none = mnuReaderColor->addAction(QStringLiteral("None"));
    none->setObjectName(QStringLiteral("cmdReaderColorNone"));
    connect(none, &QAction::triggered, this, [this] { SetReaderColor(clNone); });
    QAction* other = mnuReaderColor->addAction(QStringLiteral("Other color..."));
    other->setObjectName(QStringLiteral("cmdReaderColorOther"));
    connect(other, &QAction::triggered, this, [this] {
        TTntCustomIniFile* ini = GetConfigIni();
        const QStringList custom =
            ini ? ini->ReadString(General, QStringLiteral("custom.colors"), QString()).split(u',', Qt::SkipEmptyParts)
                : QStringList();
        for (int i = 0; i < custom.size() && i < QColorDialog::customCount(); ++i)
            QColorDialog::setCustomColor(i, QColor::fromString(custom[i]));
        const QColor chosen = QColorDialog::getColor(ToQColor(reader->Color()), this);
        if (!chosen.isValid())
            return;
        SetReaderColor(FromQColor(chosen));
        QStringList kept;
        for (int i = 0; i < QColorDialog::customCount(); ++i)
            kept << QColorDialog::customColor(i).name();
        if (ini)
            ini->WriteString(General, QStringLiteral("custom.colors"), kept.join(u','));
    });
    cmdReaderMargins = Command("cmdReaderMargins", QStringLiteral("Reader's margins..."));
    connect(cmdReaderMargins, &QAction::triggered, this, [this] {
        if (ShowMarginsDialog)
            ShowMarginsDialog(this);
    });
    options->addSeparator();
    options->addActions({mnuReaderColor->menuAction(), CreateBackgroundMenu()->menuAction(), cmdReaderMargins,
                         cmdShowBCVButtons});

    // A right click on a zoom button brings the size back to 100 %.
    for (QAction* zoom : {cmdZoomIn, cmdZoomOut})
        if (QWidget* button = tlbxMain->widgetForAction(zoom))
            button->installEventFilter(this);
}

void TFmBookView::SetReaderColor(TColor color) {
    reader->SetColor(color);
    QPalette palette = fmTopics->vt->palette();
    palette.setColor(QPalette::Base,
                     color == clNone ? QApplication::palette().color(QPalette::Base) : ToQColor(color));
    fmTopics->vt->setPalette(palette);
    // The picture is drawn over the colour.
    RvSetBackgroundImage(*reader, FBackgroundImage.isEmpty() ? QString() : QDir(ProgramFolder()).absoluteFilePath(FBackgroundImage));
}

void TFmBookView::SetBackgroundImage(const QString& path) {
    // Settings of old keep "\\" between the folders.
    QString stored = QString(path).replace(u'\\', u'/');
    if (!stored.isEmpty() && QDir::isAbsolutePath(stored)) {
        // Inside the program folder it is kept relative, so a portable copy
        // moved elsewhere still finds it.
        const QString relative = QDir(ProgramFolder()).relativeFilePath(stored);
        if (!relative.startsWith(QLatin1String("../")) && relative != QLatin1String(".."))
            stored = relative;
    }
    FBackgroundImage = stored;
    const QString full = stored.isEmpty() ? QString() : QDir(ProgramFolder()).absoluteFilePath(stored);
    reader->SetBackgroundBitmap(QImage());
    if (!full.isEmpty() && QFileInfo::exists(full))
        RvSetBackgroundImage(*reader, full);
}

// ---- Load and save --------------------------------------------------------------------------------

void TFmBookView::LoadSettings(TTntCustomIniFile& ini, const QString& section) {
    TTntCustomIniFile* global = GetConfigIni();
    LoadDockPositions(this, global ? *global : ini, section, 1);

    const bool floating = ini.ReadBool(section, QStringLiteral("bkv.always.floating"), false);
    if (TDockablePanel* host = HostPanel(this); floating && host && host->Floating())
        host->SetDockableTo({});
    for (const TBoolKey& key : BoolKeys)
        (this->*key.Command)->setChecked(ini.ReadBool(section, Key(key.Key), key.Default));
    // What the commands' handlers do, once, whether their state changed or not.
    fmTopics->SetHoverMode(cmdTreeShowPopup->isChecked() ? 1 : 2);
    tlbxModules->SetWrapping(cmdTabsInMultipleRows->isChecked());
    tlbxModules->SetChevronMoveItems(cmdMoveChevronItems->isChecked());
    cmdCollapseAll->setChecked(!cmdExpandAll->isChecked());
    cmdToggleEntriesClick(cmdToggleEntries->isChecked());

    SetReaderColor(ini.ReadInteger(section, QStringLiteral("bkv.reader.color"), clNone));
    const int ppi = ini.ReadInteger(section, QStringLiteral("bkv.ppi"), DefaultPpi);
    rvsDyna->SetPixelsPerInch(ppi);
    rvsDefault->SetPixelsPerInch(ppi);
    if (!rvsDyna->TextStyles().empty()) {
        TRVTextStyle& text = rvsDyna->TextStyles()[0];
        text.FontName = ConfigReadString(QStringLiteral("default.bkv.user.font.name"), General, QStringLiteral("Tahoma"));
        text.SizeDouble = 2 * ConfigReadInteger(QStringLiteral("default.bkv.user.font.size"), General, 10);
    }
    cmdGrabMode->setChecked(ini.ReadBool(section, QStringLiteral("bkv.grab.mode"), false));
    cmdGrabModeClick();

    const int side = ini.ReadInteger(section, QStringLiteral("bkv.topics.pos"), 0);
    if (side >= 0 && side < int(std::size(TopicDocks)))
        dckPnlBookContents->DockTo(this->*TopicDocks[side]);
    dckPnlBookContents->SetDockedWidth(ini.ReadInteger(section, QStringLiteral("bkv.topics.width"), 152));
    dckPnlBookContents->SetDockedHeight(ini.ReadInteger(section, QStringLiteral("bkv.topics.height"), 300));

    cmdAutoResizeImages->setChecked(ini.ReadBool(section, QStringLiteral("image.autosize"), true));
    const int fit = ini.ReadInteger(section, QStringLiteral("image.autosize.mode"), 1);
    cmdAutoResizeBoth->setChecked(fit == 1);
    cmdAutoResizeWidth->setChecked(fit == 2);
    cmdAutoResizeHeight->setChecked(fit == 3);
    cmdShowBCVButtons->setChecked(ini.ReadBool(section, QStringLiteral("bkv.show.bcv.buttons"), true));

    const QRect margins =
        GlobalUtils::StrToRect(ini.ReadString(section, QStringLiteral("bkv.page.margins"), QString()), DefaultMargins);
    int left = 0, top = 0, right = 0, bottom = 0;
    margins.getCoords(&left, &top, &right, &bottom);
    reader->SetMargins(left, top, right, bottom);

    // The placements the reader has; the others are kept as they were read.
    FBackgroundStyle = ini.ReadInteger(section, QStringLiteral("bkv.background.style"), 0);
    if (FBackgroundStyle >= 0 && FBackgroundStyle <= int(TBackgroundStyle::bsCentered))
        reader->SetBackgroundStyle(TBackgroundStyle(FBackgroundStyle));
    SetBackgroundImage(ini.ReadString(section, QStringLiteral("bkv.background.image"), QString()));

    auto layout = std::make_unique<TTabsLayout>();
    try {
        const QString name = ini.ReadString(section, QStringLiteral("bkv.layout"), QString());
        layout->LoadFromIni(ini, name.isEmpty() ? section : TTabsLayout::LayoutPrefix + name,
                            TTabsLayout::LayoutPrefix);
    } catch (...) {
        DebugLogCaught(QStringLiteral("Book view: reading the tab layout"));
    }
    if (layout->Items().empty() && layout->Name().isEmpty()) {
        layout = std::make_unique<TTabsLayout>();
        layout->BuildFlat(0);
    }
    ApplyLayout(std::move(layout));

    const QString moduleId = ini.ReadString(section, QStringLiteral("bkv.active.module"), QString());
    if (!moduleId.isEmpty()) {
        TModule* module = ModuleManager() ? ModuleManager()->FindModule(moduleId, TModuleKind::Any, false) : nullptr;
        // A module that is gone shows nothing.
        if (module && SelectTab(module)) {
            DisplayTopic(ini.ReadInteger(section, QStringLiteral("bkv.active.module.tid"), -1), module, dtForce);
            try {
                reader->SetVScrollPos(ini.ReadInteger(section, QStringLiteral("bkv.active.module.vscrollpos"), 0));
            } catch (...) {
                DebugLogCaught(QStringLiteral("Book view: restoring the scroll position"));
            }
        }
    }
    TopicChanged(FCurrentModule, FCurrentTopic);
}

void TFmBookView::SaveSettings(TTntCustomIniFile& ini, const QString& section) {
    if (TDockablePanel* host = HostPanel(this))
        ini.WriteBool(section, QStringLiteral("bkv.always.floating"), host->DockableTo() == TDockableTo());
    for (const TBoolKey& key : BoolKeys)
        ini.WriteBool(section, Key(key.Key), (this->*key.Command)->isChecked());

    ini.DeleteKey(section, QStringLiteral("bkv.layout"));
    if (!FLayout->Name().isEmpty())
        ini.WriteString(section, QStringLiteral("bkv.layout"), FLayout->Name());
    else
        FLayout->SaveToIni(ini, section);

    ini.WriteInteger(section, QStringLiteral("bkv.reader.color"), reader->Color());
    ini.WriteInteger(section, QStringLiteral("bkv.ppi"), rvsDyna->PixelsPerInch() > 0 ? rvsDyna->PixelsPerInch() : DefaultPpi);
    ini.WriteBool(section, QStringLiteral("bkv.grab.mode"), cmdGrabMode->isChecked());
    ini.WriteBool(section, QStringLiteral("bkv.show.bcv.buttons"), cmdShowBCVButtons->isChecked());
    // Without a module shown the last one stays.
    if (FDisplayedModule) {
        ini.WriteString(section, QStringLiteral("bkv.active.module"), FDisplayedModule->Id());
        ini.WriteInteger(section, QStringLiteral("bkv.active.module.tid"), FCurrentTopic);
        ini.WriteInteger(section, QStringLiteral("bkv.active.module.vscrollpos"), reader->VScrollPos());
    }

    int side = 0;
    for (int i = 0; i < int(std::size(TopicDocks)); ++i)
        if (!dckPnlBookContents->Floating() && dckPnlBookContents->CurrentDock() == this->*TopicDocks[i])
            side = i;
    const int width = dckPnlBookContents->DockedWidth(), height = dckPnlBookContents->DockedHeight();
    ini.WriteInteger(section, QStringLiteral("bkv.topics.pos"), side);
    ini.WriteInteger(section, QStringLiteral("bkv.topics.width"), width);
    ini.WriteInteger(section, QStringLiteral("bkv.topics.height"), height);
    // The panel fits inside the reader again; what was written is its size
    // before.
    if (reader->height() > 0 && reader->width() > 0) {
        dckPnlBookContents->SetDockedHeight(std::min(height, reader->height() - 20));
        if (width > reader->width())
            dckPnlBookContents->SetDockedWidth(reader->width() - 10);
    }

    ini.WriteBool(section, QStringLiteral("image.autosize"), cmdAutoResizeImages->isChecked());
    ini.WriteInteger(section, QStringLiteral("image.autosize.mode"),
                     cmdAutoResizeBoth->isChecked() ? 1 : cmdAutoResizeWidth->isChecked() ? 2 : 3);
    ini.WriteString(section, QStringLiteral("bkv.background.image"), FBackgroundImage);
    ini.WriteInteger(section, QStringLiteral("bkv.background.style"), FBackgroundStyle & 0x7FFFFFFF);
    QRect margins;
    margins.setCoords(reader->LeftMargin(), reader->TopMargin(), reader->RightMargin(), reader->BottomMargin());
    ini.WriteString(section, QStringLiteral("bkv.page.margins"), GlobalUtils::RectToStr(margins));

    TTntCustomIniFile* global = GetConfigIni();
    SaveDockPositions(this, global ? *global : ini, section, 1);
    CommitEdits();
}

bool TFmBookView::ZoomButtonReleased(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::MouseButtonRelease || static_cast<QMouseEvent*>(event)->button() != Qt::RightButton)
        return false;
    if (watched != tlbxMain->widgetForAction(cmdZoomIn) && watched != tlbxMain->widgetForAction(cmdZoomOut))
        return false;
    if (reader->PixelsPerInch() != DefaultPpi) {
        const int offset = reader->VScrollPos();
        rvsDyna->SetPixelsPerInch(DefaultPpi);
        rvsDefault->SetPixelsPerInch(DefaultPpi);
        reader->Reformat();
        reader->SetVScrollPos(offset);
        UpdateWheelStep();
    }
    return true;
}
