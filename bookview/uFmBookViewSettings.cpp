// The book view's settings: its section's "bkv." keys, its toolbar
// positions and tab layout, and the small commands whose only work is one
// of those values (the reader's colour and margins, the tree's hover and
// expanding, the zoom reset).

#include "bookview/BookViewSettings.h"
#include "bookview/TModuleTabBar.h"
#include "bookview/layouts/uTabsLayout.h"
#include "bookview/uFmBookTopics.h"
#include "bookview/uFmBookView.h"
#include "bookview/uFrmBookMargins.h"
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

namespace S = BookViewSettings;
// The rectangle only carries four numbers: left 5, top 5, right 5, bottom 0. They are its corners,
// so width and height mean nothing here.
const QRect DefaultMargins(QPoint(5, 5), QPoint(5, 0));
// Taken from the key itself, so the zoom reset and the value saved in place of a non-positive
// resolution agree with what an absent key reads as.
const int DefaultPpi = S::kPixelsPerInch.Default();

// The checked commands kept by name, in the order they are read.
struct TBoolKey {
    // A pattern, not a finished key: For(section) turns it into the key of one view's section.
    const Config::TBoolPattern* Key;
    // A pointer to member, so one static table serves every view; it is resolved with this->* on
    // the view being loaded or saved.
    QAction* TFmBookView::*Command;
};
// LoadSettings and SaveSettings both walk this table, so a row added here is read and written
// without further code. A command that also needs an effect applied at load must get its own call
// after the loop in LoadSettings.
const TBoolKey BoolKeys[] = {
    {&S::kTreeShowPopup, &TFmBookView::cmdTreeShowPopup},
    {&S::kTreeAutoExpand, &TFmBookView::cmdTreeAutoExpand},
    {&S::kFuzzy, &TFmBookView::cmdFuzzyMatching},
    {&S::kHighlightMatchingButtons, &TFmBookView::cmdHighlightButtons},
    {&S::kMultiRowTabs, &TFmBookView::cmdTabsInMultipleRows},
    {&S::kChevronMove, &TFmBookView::cmdMoveChevronItems},
    {&S::kLinkEvenIfInactive, &TFmBookView::cmdLinkEvenIfInactive},
    {&S::kLink, &TFmBookView::cmdLink},
    {&S::kLinkCommentaries, &TFmBookView::cmdLinkCmt},
    {&S::kLinkDictionaries, &TFmBookView::cmdLinkDct},
    {&S::kShowToc, &TFmBookView::cmdToggleEntries},
    {&S::kTopicsTreeExpanded, &TFmBookView::cmdExpandAll},
};

// The dockable panel holding the view, when the program put it in one.
TDockablePanel* HostPanel(QWidget* view) {
    // The search starts at the parent and climbs, so the nearest enclosing panel wins.
    for (QWidget* up = view->parentWidget(); up; up = up->parentWidget())
        if (auto* panel = qobject_cast<TDockablePanel*>(up))
            return panel;
    // Null means no panel encloses the view; both callers then skip the floating setting.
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
        // The colour is captured by copy, since the loop variable is gone by the time the item is
        // triggered.
        connect(item, &QAction::triggered, this, [this, color] { SetReaderColor(color); });
    }
    mnuReaderColor->addSeparator();
    QAction* none = mnuReaderColor->addAction(QStringLiteral("None"));
    none->setObjectName(QStringLiteral("cmdReaderColorNone"));
    connect(none, &QAction::triggered, this, [this] { SetReaderColor(clNone); });
    QAction* other = mnuReaderColor->addAction(QStringLiteral("Other color..."));
    other->setObjectName(QStringLiteral("cmdReaderColorOther"));
    connect(other, &QAction::triggered, this, [this] {
        // The dialog's custom colours are shared by the whole application, so they are filled in
        // from the settings each time before it opens. The text is a comma-separated list of names
        // such as "#fffbf0", and entries beyond the dialog's own slots are ignored.
        const QStringList custom = Config::Read(S::kCustomColors).split(u',', Qt::SkipEmptyParts);
        for (int i = 0; i < custom.size() && i < QColorDialog::customCount(); ++i)
            QColorDialog::setCustomColor(i, QColor::fromString(custom[i]));
        const QColor chosen = QColorDialog::getColor(ToQColor(reader->Color()), this);
        // Cancelling yields an invalid colour; then neither the reader nor the stored custom
        // colours change.
        if (!chosen.isValid())
            return;
        SetReaderColor(FromQColor(chosen));
        QStringList kept;
        for (int i = 0; i < QColorDialog::customCount(); ++i)
            kept << QColorDialog::customColor(i).name();
        Config::Write(S::kCustomColors, kept.join(u','));
    });
    cmdReaderMargins = Command("cmdReaderMargins", QStringLiteral("Reader's margins..."));
    // The function is looked up when the command runs, so ShowMarginsDialog can be replaced after
    // this setup, or emptied to make the command do nothing.
    connect(cmdReaderMargins, &QAction::triggered, this, [this] {
        if (ShowMarginsDialog)
            ShowMarginsDialog(this);
    });
    // The default takes the view as its argument instead of capturing this. It creates the dialog
    // on first use, keeps it for later calls and attaches it to the view again before each
    // showing.
    ShowMarginsDialog = [](TFmBookView* view) {
        if (!view->FMarginsDialog)
            view->FMarginsDialog = new TfrmBookMargins(view);
        view->FMarginsDialog->AttachToView(view);
        view->FMarginsDialog->show();
    };
    options->addSeparator();
    options->addActions({mnuReaderColor->menuAction(), CreateBackgroundMenu()->menuAction(), cmdReaderMargins,
                         cmdShowBCVButtons});

    // A right click on a zoom button brings the size back to 100 %.
    for (QAction* zoom : {cmdZoomIn, cmdZoomOut})
        if (QWidget* button = tlbxMain->widgetForAction(zoom))
            button->installEventFilter(this);
}

// Applies one colour to both the reader and the topic tree, then sets the background picture
// again. The margins, zoom and other settings are left alone.
void TFmBookView::SetReaderColor(TColor color) {
    reader->SetColor(color);
    // Works on a copy of the tree's palette so that only the Base role changes. With clNone the
    // tree goes back to the application's own base colour.
    QPalette palette = fmTopics->vt->palette();
    palette.setColor(QPalette::Base,
                     color == clNone ? QApplication::palette().color(QPalette::Base) : ToQColor(color));
    fmTopics->vt->setPalette(palette);
    // The picture is drawn over the colour.
    RvSetBackgroundImage(*reader, FBackgroundImage.isEmpty() ? QString() : QDir(ProgramFolder()).absoluteFilePath(FBackgroundImage),
                         TBackgroundTime::AfterFirstPaint);
}

// Normalises the path, remembers it for SaveSettings and shows the picture. With the program in
// C:/App, "C:\App\img\p.jpg" is kept as "img/p.jpg", while "C:/Pics/p.jpg" would become
// "../Pics/p.jpg" and therefore stays absolute. A file on another drive has no relative form, so
// it stays absolute too.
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
    // absoluteFilePath returns an absolute path unchanged, so both stored forms resolve here.
    const QString full = stored.isEmpty() ? QString() : QDir(ProgramFolder()).absoluteFilePath(stored);
    // Drops the present picture at once, so it does not linger while the new one waits for the
    // first paint or when the new path is blank.
    reader->SetBackgroundBitmap(QImage());
    // Blank or missing, it only cancels a picture still waiting for the
    // view's first paint.
    RvSetBackgroundImage(*reader, full, TBackgroundTime::AfterFirstPaint);
}

// ---- Load and save --------------------------------------------------------------------------------

void TFmBookView::LoadSettings(TTntCustomIniFile& ini, const QString& section) {
    // Dock positions go through the global settings file when there is one, even if the caller
    // passed another; SaveSettings makes the same choice, and the two must match.
    TTntCustomIniFile* global = GetConfigIni();
    LoadDockPositions(this, global ? *global : ini, section, 1);

    // An empty set of docks is what keeps the panel floating. It is set only on a host that floats
    // at this moment; a docked one is left as it is.
    const bool floating = Config::Read(ini, S::kAlwaysFloating.For(section));
    if (TDockablePanel* host = HostPanel(this); floating && host && host->Floating())
        host->SetDockableTo({});
    // setChecked signals only a change of state, so a command already in the stored state would
    // apply nothing by itself; hence the direct calls after the loop.
    for (const TBoolKey& key : BoolKeys)
        (this->*key.Command)->setChecked(Config::Read(ini, key.Key->For(section)));
    // What the commands' handlers do, once, whether their state changed or not.
    fmTopics->SetHoverMode(cmdTreeShowPopup->isChecked() ? 1 : 2);
    tlbxModules->SetWrapping(cmdTabsInMultipleRows->isChecked());
    tlbxModules->SetChevronMoveItems(cmdMoveChevronItems->isChecked());
    // Not stored on its own: it is derived as the opposite of cmdExpandAll.
    cmdCollapseAll->setChecked(!cmdExpandAll->isChecked());
    cmdToggleEntriesClick(cmdToggleEntries->isChecked());

    // FBackgroundImage still holds the earlier path here; the SetBackgroundImage call further down
    // replaces it.
    SetReaderColor(Config::Read(ini, S::kReaderColor.For(section)));
    // Both style sheets get the same resolution, as they do in ZoomButtonReleased.
    const int ppi = Config::Read(ini, S::kPixelsPerInch.For(section));
    rvsDyna->SetPixelsPerInch(ppi);
    rvsDefault->SetPixelsPerInch(ppi);
    if (!rvsDyna->TextStyles().empty()) {
        TRVTextStyle& text = rvsDyna->TextStyles()[0];
        text.FontName = Config::Read(S::kDefaultUserFontName);
        // The style holds twice the size, so a setting of 12 is stored as 24.
        text.SizeDouble = 2 * Config::Read(S::kDefaultUserFontSize);
    }
    cmdGrabMode->setChecked(Config::Read(ini, S::kGrabMode.For(section)));
    cmdGrabModeClick();

    // The number indexes TopicDocks: 0 left, 1 right, 2 top, 3 bottom. It is applied after
    // LoadDockPositions, and a number outside that range moves nothing.
    const int side = Config::Read(ini, S::kTopicsPosition.For(section));
    if (side >= 0 && side < int(std::size(TopicDocks)))
        dckPnlBookContents->DockTo(this->*TopicDocks[side]);
    dckPnlBookContents->SetDockedWidth(Config::Read(ini, S::kTopicsWidth.For(section)));
    dckPnlBookContents->SetDockedHeight(Config::Read(ini, S::kTopicsHeight.For(section)));

    cmdAutoResizeImages->setChecked(Config::Read(ini, S::kImageAutoSize.For(section)));
    // 1 checks both, 2 width, 3 height; any other number unchecks all three.
    const int fit = Config::Read(ini, S::kImageAutoSizeMode.For(section));
    cmdAutoResizeBoth->setChecked(fit == 1);
    cmdAutoResizeWidth->setChecked(fit == 2);
    cmdAutoResizeHeight->setChecked(fit == 3);
    cmdShowBCVButtons->setChecked(Config::Read(ini, S::kShowBcvButtons.For(section)));

    const QRect margins =
        GlobalUtils::StrToRect(Config::Read(ini, S::kPageMargins.For(section)), DefaultMargins);
    int left = 0, top = 0, right = 0, bottom = 0;
    // getCoords gives back the corners as they were put in. For the defaults that is 5, 5, 5, 0,
    // whereas width() and height() would give 1 and -4.
    margins.getCoords(&left, &top, &right, &bottom);
    reader->SetMargins(left, top, right, bottom);

    // The placements the reader has; the others are kept as they were read.
    FBackgroundStyle = Config::Read(ini, S::kBackgroundStyle.For(section));
    // The range check precedes the cast, so the reader is never handed a number outside the
    // enumeration; FBackgroundStyle keeps such a number for SaveSettings.
    if (FBackgroundStyle >= 0 && FBackgroundStyle <= int(TBackgroundStyle::bsCentered))
        reader->SetBackgroundStyle(TBackgroundStyle(FBackgroundStyle));
    SetBackgroundImage(Config::Read(ini, S::kBackgroundImage.For(section)));

    // A named layout is read from a section of its own, the prefix followed by the name; an
    // unnamed one lies in the view's section.
    auto layout = std::make_unique<TTabsLayout>();
    // A layout that fails to load is logged and must not stop the remaining settings from being
    // read.
    try {
        const QString name = Config::Read(ini, S::kLayout.For(section));
        layout->LoadFromIni(ini, name.isEmpty() ? section : TTabsLayout::LayoutPrefix + name,
                            TTabsLayout::LayoutPrefix);
    } catch (...) {
        DebugLogCaught(QStringLiteral("Book view: reading the tab layout"));
    }
    // Only a layout with neither tabs nor a name is replaced by the flat one; a named layout
    // without tabs is kept. The fresh object makes sure nothing from a failed read carries over.
    if (layout->Items().empty() && layout->Name().isEmpty()) {
        layout = std::make_unique<TTabsLayout>();
        layout->BuildFlat(0);
    }
    // Hands over ownership, so layout is empty afterwards. It has to come before SelectTab, which
    // looks for the stored module among these tabs.
    ApplyLayout(std::move(layout));

    const QString moduleId = Config::Read(ini, S::kActiveModule.For(section));
    if (!moduleId.isEmpty()) {
        // Without a module manager the module counts as not found.
        TModule* module = ModuleManager() ? ModuleManager()->FindModule(moduleId, TModuleKind::Any, false) : nullptr;
        // A module that is gone shows nothing.
        if (module && SelectTab(module)) {
            DisplayTopic(Config::Read(ini, S::kActiveTopic.For(section)), module, dtForce);
            try {
                // Comes after DisplayTopic, because the position refers to the text just shown. A
                // failure here costs only the position, not the topic.
                reader->SetVScrollPos(Config::Read(ini, S::kActiveScrollPos.For(section)));
            } catch (...) {
                DebugLogCaught(QStringLiteral("Book view: restoring the scroll position"));
            }
        }
    }
    // Runs whether or not a module was restored, with whatever module and topic are current by
    // now.
    TopicChanged(FCurrentModule, FCurrentTopic);
}

// Writes the keys LoadSettings reads. It also changes the view: the topics panel may be shrunk,
// and CommitEdits runs at the end.
void TFmBookView::SaveSettings(TTntCustomIniFile& ini, const QString& section) {
    // Without a host panel the key is left as it stands in the file.
    if (TDockablePanel* host = HostPanel(this))
        Config::Write(ini, S::kAlwaysFloating.For(section), host->DockableTo() == TDockableTo());
    for (const TBoolKey& key : BoolKeys)
        Config::Write(ini, key.Key->For(section), (this->*key.Command)->isChecked());

    // The old name goes first. Left behind, it would make the next load follow that named layout
    // instead of the tabs saved in this section. For a named layout only the name is written here,
    // not its tabs.
    Config::Delete(ini, S::kLayout.For(section));
    if (!FLayout->Name().isEmpty())
        Config::Write(ini, S::kLayout.For(section), FLayout->Name());
    else
        FLayout->SaveToIni(ini, section);

    Config::Write(ini, S::kReaderColor.For(section), reader->Color());
    Config::Write(ini, S::kPixelsPerInch.For(section),
                  rvsDyna->PixelsPerInch() > 0 ? rvsDyna->PixelsPerInch() : DefaultPpi);
    Config::Write(ini, S::kGrabMode.For(section), cmdGrabMode->isChecked());
    Config::Write(ini, S::kShowBcvButtons.For(section), cmdShowBCVButtons->isChecked());
    // The tab chosen and its topic, also while its page shows none of its
    // own: a topic still to choose, a verse without a note, a note or a
    // subject begun and being typed into. Without a tab the last one stays.
    if (FCurrentModule) {
        Config::Write(ini, S::kActiveModule.For(section), FCurrentModule->Id());
        Config::Write(ini, S::kActiveTopic.For(section), FCurrentTopic);
        // While no module is displayed the scroll position belongs to no topic, so 0 is written.
        Config::Write(ini, S::kActiveScrollPos.For(section), FDisplayedModule ? reader->VScrollPos() : 0);
    }

    // Stays 0, the left dock, when the panel floats or sits in none of the four docks.
    int side = 0;
    for (int i = 0; i < int(std::size(TopicDocks)); ++i)
        if (!dckPnlBookContents->Floating() && dckPnlBookContents->CurrentDock() == this->*TopicDocks[i])
            side = i;
    // Both sizes are read before the panel is shrunk below, so the file gets the unshrunk ones.
    const int width = dckPnlBookContents->DockedWidth(), height = dckPnlBookContents->DockedHeight();
    Config::Write(ini, S::kTopicsPosition.For(section), side);
    Config::Write(ini, S::kTopicsWidth.For(section), width);
    Config::Write(ini, S::kTopicsHeight.For(section), height);
    // The panel fits inside the reader again; what was written is its size
    // before.
    if (reader->height() > 0 && reader->width() > 0) {
        // With a reader 600 high, a panel of 700 becomes 580 and one of 400 stays. The width
        // changes only when it exceeds the reader's: at 800 wide, 900 becomes 790 but 795 stays.
        dckPnlBookContents->SetDockedHeight(std::min(height, reader->height() - 20));
        if (width > reader->width())
            dckPnlBookContents->SetDockedWidth(reader->width() - 10);
    }

    Config::Write(ini, S::kImageAutoSize.For(section), cmdAutoResizeImages->isChecked());
    // Height is the remaining case: 3 is written whenever neither of the other two is checked.
    Config::Write(ini, S::kImageAutoSizeMode.For(section),
                  cmdAutoResizeBoth->isChecked()    ? 1
                  : cmdAutoResizeWidth->isChecked() ? 2
                                                    : 3);
    Config::Write(ini, S::kBackgroundImage.For(section), FBackgroundImage);
    // The mask clears the sign bit, so the number written is never negative: -1 becomes
    // 2147483647, which the next load also finds out of range and does not pass to the reader.
    Config::Write(ini, S::kBackgroundStyle.For(section), FBackgroundStyle & 0x7FFFFFFF);
    QRect margins;
    // The counterpart of getCoords in LoadSettings: the four margins travel as corners and come
    // back unchanged.
    margins.setCoords(reader->LeftMargin(), reader->TopMargin(), reader->RightMargin(), reader->BottomMargin());
    Config::Write(ini, S::kPageMargins.For(section), GlobalUtils::RectToStr(margins));

    TTntCustomIniFile* global = GetConfigIni();
    SaveDockPositions(this, global ? *global : ini, section, 1);
    CommitEdits();
}

// Handles an event from the filter installed on the zoom buttons. True means the click was used up
// here; false leaves the event to others.
bool TFmBookView::ZoomButtonReleased(QObject* watched, QEvent* event) {
    // The type is tested first, because the cast is valid only for a mouse event.
    if (event->type() != QEvent::MouseButtonRelease || static_cast<QMouseEvent*>(event)->button() != Qt::RightButton)
        return false;
    if (watched != tlbxMain->widgetForAction(cmdZoomIn) && watched != tlbxMain->widgetForAction(cmdZoomOut))
        return false;
    // At the default size already, the costly reformatting is skipped, yet the click still counts
    // as handled.
    if (reader->PixelsPerInch() != DefaultPpi) {
        // Read before Reformat and set again after it, since the text is laid out anew in between.
        const int offset = reader->VScrollPos();
        rvsDyna->SetPixelsPerInch(DefaultPpi);
        rvsDefault->SetPixelsPerInch(DefaultPpi);
        reader->Reformat();
        reader->SetVScrollPos(offset);
        UpdateWheelStep();
    }
    return true;
}

// Null until the dialog has been created, which the default ShowMarginsDialog does on its first
// call.
TfrmBookMargins* TFmBookView::MarginsDialog() const {
    return FMarginsDialog;
}
