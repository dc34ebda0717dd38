/*
 * Drives the row of tabs over a Bible view: volume tabs first, then a compare tab and a list tab.
 * A tab is a checkable action that carries the address of a record owned by FData, so the two are
 * made together in Build and go together there. Clicks end in TabClick, which asks the host view
 * to show the choice here or, with Ctrl, in a new view. Looks such as icons, caption colours and
 * sticky flags are read from the view's section of the settings, and icon and colour choices are
 * written back there. Icon pictures are decoded through tickets, so an answer may come after the
 * tabs have been rebuilt.
 */
#include "bibleview/BibleViewTabs.h"

#include "bibleview/BibleViewHosts.h"
#include "bibleview/BibleViewRules.h"
#include "bibleview/BibleViewSettings.h"
#include "bibleview/TBibleSearchBox.h"
#include "bibleview/TBibleTabBar.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/program/uUtils.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/ui/DrawnPicture.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/ui/HintPause.h"
#include "foundation/ui/MyToolPalette.h"
#include "foundation/ui/SystemColors.h"
#include "foundation/ui/uUtilsUI.h"
#include "markup/document/LanguageTable.h"
#include "markup/document/uDataMod.h"
#include "markup/ui/DataModDialogs.h"
#include "platform/docking/MenuItems.h"
#include "platform/metafile/MetafileCache.h"
#include "platform/metafile/PictureHelper.h"
#include "store/TVolume.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QHelpEvent>
#include <QIcon>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QToolTip>
#include <QWidget>
#include <cmath>

namespace {

using namespace BibleViewTabs;

constexpr TColor TabColors[8] = {0x000000C2, 0x00C60095, 0x00B62B00, 0x001F7A00,
                                 0x00007C6E, 0x00136FB0, 0x004F4F4F, 0x0050775F};
// The bytes run blue, green, red from the high end: blue F0, green CA, red A6.
constexpr TColor GlowColor = 0xF0CAA6; // sky blue
constexpr int TitleHeight = 23;

// The bar's painting stays off while every tab changes.
class TBarUpdates {
public:
    // The lock is taken here and released by the destructor, so an early return cannot leave the
    // bar frozen. Guards nest: Build holds one while it calls LoadLooks, which takes its own.
    explicit TBarUpdates(QWidget* bar) : FBar(bar) { Utils::LockRedraw(FBar, true); }
    ~TBarUpdates() { Utils::LockRedraw(FBar, false); }
    TBarUpdates(const TBarUpdates&) = delete;
    TBarUpdates& operator=(const TBarUpdates&) = delete;

private:
    QWidget* FBar;
};

// The form in which icons go into the settings; LoadLooks reads them back as PNG. A null image
// cannot be saved and gives an empty array.
QByteArray PngBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Makes one colour of the picture transparent: that of its bottom-left pixel, (0, 15) in a 16 x 16
// icon. The parameter is a copy, so the caller's picture stays as it was. Pixels inside the
// drawing that have exactly this colour go transparent too.
QImage WithTransparentBottomLeft(QImage image) {
    if (image.isNull())
        return image;
    // The format must have an alpha channel before transparent pixels can be written.
    image = image.convertToFormat(QImage::Format_ARGB32);
    // Kept in a variable because the loop overwrites the corner pixel itself.
    const QRgb key = image.pixel(0, image.height() - 1);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == key)
                image.setPixel(x, y, qRgba(0, 0, 0, 0));
    return image;
}

// Adds a caption row to a menu, which owns the label. With titleHeight off, the label keeps its
// own alignment and height, as the title over the bar colours does.
TLabelItem* AddTitle(QMenu* menu, const QString& caption, bool titleHeight = true) {
    auto* label = new TLabelItem(menu);
    label->SetCaption(caption);
    label->SetGlowColor(GlowColor);
    if (titleHeight) {
        label->SetAlignment(Qt::AlignCenter);
        if (QWidget* widget = label->defaultWidget())
            widget->setMinimumHeight(TitleHeight);
    }
    menu->addAction(label);
    return label;
}

QString Message(const char* key) { return GetMessageText(key); }

QString WithoutAmpersands(QString text) { return text.remove(u'&'); }

} // namespace

// ---------------------------------------------------------------------------

TColor BibleViewTabs::TabColor(int index) { return TabColors[((index % 8) + 8) % 8]; }

// Drawn on the first call and then kept, so the list has one address for the whole run. SetTabIcon
// relies on that address to tell a coloured icon from a flag.
const QList<QImage>& BibleViewTabs::ColoredIcons() {
    static const QList<QImage> icons = [] {
        QList<QImage> list;
        for (int i = 0; i < ColoredIconCount; ++i)
            list.append(DrawnPicture::Image(QSize(16, 16), [i](QPainter& p) {
                const QColor color = ToQColor(TabColor(i));
                p.setPen(color.darker(130));
                p.setBrush(color);
                // TabColor repeats after eight colours, so the shape tells the rounds apart: icon
                // 0 is a disc and icon 8 a rounded square of the same colour.
                if (i < 8)
                    p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
                else
                    p.drawRoundedRect(QRectF(2.5, 2.5, 11, 11), 3, 3);
            }));
        return list;
    }();
    return icons;
}

// The cells stand in the order SetBarColorCell expects: a cell's index is its tab colour, and the
// last, NoBarColorCell, is white with a red stroke and takes the colour off. The swatches have a
// fixed luminance of 210, while the bar itself takes its luminance from a setting.
const QList<QImage>& BibleViewTabs::BarColorSwatches() {
    static const QList<QImage> swatches = [] {
        QList<QImage> list;
        for (int i = 0; i <= NoBarColorCell; ++i)
            list.append(DrawnPicture::Image(QSize(16, 16), [i](QPainter& p) {
                p.setPen(QColor(120, 120, 120));
                p.setBrush(i == NoBarColorCell ? QColor(Qt::white)
                                               : ToQColor(Utils::SetColorLuminance(TabColor(i), 210)));
                p.drawRect(QRectF(1.5, 1.5, 13, 13));
                if (i == NoBarColorCell) {
                    p.setPen(QPen(QColor(200, 0, 0), 1.5));
                    p.drawLine(QPointF(3, 13), QPointF(13, 3));
                }
            }));
        return list;
    }();
    return swatches;
}

QImage BibleViewTabs::NoIconMark() {
    return DrawnPicture::Image(QSize(16, 16), [](QPainter& p) {
        p.setPen(QPen(QColor(200, 0, 0), 1.8));
        p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
        p.drawLine(QPointF(4.5, 11.5), QPointF(11.5, 4.5));
    });
}

// The position counts volume tabs from zero: position 0 gives Alt+1 and position 8 gives Alt+9,
// while later tabs get no shortcut text. The description is preferred and the short title stands
// in when it is empty.
QString BibleViewTabs::VolumeTabHint(const TVolume& volume, int position) {
    static const char* const Testaments[] = {"rc_tab_ot_only", "rc_tab_nt_only", "rc_tab_ont"};
    // Kept within 0 to 2, since it indexes the three message keys above.
    const int testaments = std::clamp(volume.GetTestaments(), 0, 2);
    const QString alt = position < 9 ? QStringLiteral(" (Alt+%1)").arg(position + 1) : QString();
    const QString& description = volume.Properties().Description();
    return (description.isEmpty() ? volume.ShortTitle() : description) + alt + QLatin1Char('\r') + QLatin1Char('(')
         + Message(Testaments[testaments]) + QLatin1Char(')') + Message("rc_tab_extra_info");
}

// Adds the mark of the default volume to a hint. BaseHint is stored without it, so
// SetDefaultVolume can take the mark off again by putting BaseHint back.
QString BibleViewTabs::DefaultHint(const QString& baseHint) {
    return baseHint + QStringLiteral("\r -[ ") + Message("rc_tab_hint_default") + QStringLiteral(" ]-");
}

// Answers nothing for an extension other than png, bmp or ico. A file that cannot be opened still
// gives an ask, with no data, so that failure shows up in the decoding and not here.
std::optional<PictureHelper::TAsk> BibleViewTabs::IconFileAsk(const QString& path) {
    const QString extension = QFileInfo(path).suffix().toLower();
    if (extension != QLatin1String("png") && extension != QLatin1String("bmp") &&
        extension != QLatin1String("ico"))
        return std::nullopt;
    QFile file(path);
    PictureHelper::TAsk ask;
    ask.Kind = PictureHelper::TPictureKind::Raster;
    // One byte more than the limit is read: a larger file is then longer than the limit instead of
    // being cut to a length that looks allowed, and a huge file is not read whole.
    ask.Data = file.open(QIODevice::ReadOnly) ? file.read(PictureHelper::MaxRasterBytes + 1) : QByteArray();
    ask.Format = extension.toUpper().toLatin1();
    return ask;
}

// Gives a decoded picture the transparency its kind of file calls for, chosen by the extension. A
// png keeps its own, and a null picture passes through as null, which the caller takes as a
// failure.
QImage BibleViewTabs::IconOfFile(const QString& path, const QImage& decoded) {
    const QString extension = QFileInfo(path).suffix().toLower();
    if (decoded.isNull() || extension == QLatin1String("png"))
        return decoded;
    if (extension == QLatin1String("bmp"))
        return WithTransparentBottomLeft(decoded);
    // An ico is first laid on a white 16 x 16 canvas from the top left. Where the bottom-left
    // pixel of the result is white, the white around the drawing then goes transparent.
    QImage canvas(16, 16, QImage::Format_ARGB32);
    canvas.fill(QColor(Qt::white));
    QPainter(&canvas).drawImage(0, 0, decoded);
    return WithTransparentBottomLeft(canvas);
}

// ---------------------------------------------------------------------------

TBibleViewTabs::TBibleViewTabs(IBibleViewTabsHost& view)
    : QObject(view.Frame()), FView(view), FBar(new TBibleTabBar(view.Frame())), FDropDown(new QToolButton(FBar)),
      FSearchBox(new TBibleSearchBox(FBar, [&view] { return view.Volumes(); }, view.Frame())),
      FDropDownMenu(new QMenu(FDropDown)), FCompareMenu(new QMenu(FBar)), FGroup(new QActionGroup(this)) {
    FBar->setFont(QApplication::font("QMenu"));
    FDropDown->setObjectName(QStringLiteral("tbitemTabContext"));
    FDropDown->setAutoRaise(true);
    FDropDown->setArrowType(Qt::DownArrow);
    FDropDown->setPopupMode(QToolButton::InstantPopup);
    FDropDownMenu->setObjectName(QStringLiteral("mnuTabContext"));
    FDropDown->setMenu(FDropDownMenu);
    // The menu is filled each time it opens, because its items depend on the tab checked at that
    // moment. With no tab checked it is emptied.
    connect(FDropDownMenu, &QMenu::aboutToShow, this, [this] {
        QAction* checked = CheckedTab();
        if (TTlbxTabData* data = TabData(checked))
            FillTabMenu(FDropDownMenu, *data, checked->text());
        else
            FDropDownMenu->clear();
    });
    // The drop-down button and the search box must be added first and in this order: they are
    // items 0 and 1, which Build keeps with RemoveItemsFrom(2) and RaiseFixedItems raises by
    // number.
    FBar->AddWidget(FDropDown);
    FBar->AddWidget(FSearchBox);
    // Checking one tab unchecks the one before, so CheckedTab has one answer at most.
    FGroup->setExclusive(true);

    FCompareMenu->setObjectName(QStringLiteral("mnuCompare"));
    FCompareMenu->addAction(FView.ParHorizontalAction());
    FCompareMenu->addAction(FView.ParVerticalAction());
    FCompareMenu->addSeparator();
    FCompareMenu->addAction(FView.ParallelSelectAction());
    FCompareMenu->addSeparator();
    // The host fills in its sets when the menu opens, so the list is current then.
    connect(FCompareMenu, &QMenu::aboutToShow, this,
            [this] { FView.FillSetMenu(FCompareMenu); });

    // These callbacks hold this object's address, which is why the destructor takes them off the
    // bar again.
    FBar->OnResize = [this] { RaisePriorities(); };
    FBar->OnMouseDown = [this] { FView.TabBarPressed(); };
    FBar->OnItemContextMenu = [this](int item, const QPoint& global) { ShowTabMenu(item, global); };
    // Read from the settings at each question, so a change of the option works without building
    // the bar again.
    FBar->ShowHints = [] { return Config::Read(BibleViewSettings::kShowTabHints); };

    // The second button, Cancel, is the default, so pressing Enter by habit changes nothing.
    Confirm = [this](const QString& text) {
        return AppMessageBox(text, MB_OKCANCEL | MB_DEFBUTTON2, FView.Frame()) == IDOK;
    };
    BrowseIconFile = [this] {
        return DataModule::ChooseFileToOpen(
            FView.Frame(), QStringLiteral("PNG images (*.png)|*.png|Bitmap images (*.bmp)|*.bmp|"
                                          "Icon images (*.ico)|*.ico"));
    };
    Modifiers = [] { return QGuiApplication::keyboardModifiers(); };
}

TBibleViewTabs::~TBibleViewTabs() {
    // The bar outlives this object by a moment when the view goes.
    FBar->OnResize = nullptr;
    FBar->OnMouseDown = nullptr;
    FBar->OnItemContextMenu = nullptr;
    FBar->ShowHints = nullptr;
}

// The key uses the volume's Name and not its short title, which the user can edit in the tab menu.
// A record without a volume gives an empty name.
Config::TString TBibleViewTabs::IconSetting(const QString& section, const TTlbxTabData& data) {
    return BibleViewSettings::kViewTabIcon.For(section, data.Volume ? data.Volume->Name() : QString());
}

Config::TInt TBibleViewTabs::ColorSetting(const QString& section, const TTlbxTabData& data) {
    return BibleViewSettings::kViewTabColor.For(section, data.Volume ? data.Volume->Name() : QString());
}

// Makes the action and its record as a pair. The action holds the bare address and FData owns the
// record; moving the unique_ptr leaves the record where it is, so the address stays good until
// FData is cleared.
void TBibleViewTabs::AddTab(std::unique_ptr<TTlbxTabData> data, const QString& caption, const QString& hint,
                            QMenu* menu) {
    // An action whose parent is an action group joins that group by itself, at the end. Build
    // counts on this when it takes the last action as the tab just added.
    auto* tab = new QAction(caption, FGroup);
    tab->setCheckable(true);
    tab->setToolTip(hint);
    tab->setData(QVariant::fromValue<void*>(data.get()));
    // The signal is triggered, which setChecked does not send, so checking a tab from code does
    // not load anything. The modifier keys are read at the moment of the click.
    connect(tab, &QAction::triggered, this, [this, tab] { TabClick(tab, Modifiers ? Modifiers() : Qt::NoModifier); });
    FData.push_back(std::move(data));
    FBar->AddTab(tab, menu);
}

// Makes the whole row anew. The order of adding is the order in the group: the volumes as given,
// then compare, then list.
void TBibleViewTabs::Build(const TVolumes& volumes, const TVolumePtr& defaultVolume) {
    TBarUpdates updates(FBar);
    // The items leave the bar before their actions are deleted, and the actions go before the
    // records they point to.
    FBar->RemoveItemsFrom(2);
    for (QAction* action : FGroup->actions())
        delete action;
    FData.clear();

    for (const TVolumePtr& volume : volumes) {
        auto data = std::make_unique<TTlbxTabData>();
        data->Volume = volume;
        data->Kind = tkVolume;
        AddTab(std::move(data), volume->ShortTitle(), QString(), nullptr);
        if (volume == defaultVolume) {
            // The underline is more than decoration: SetDefaultVolume finds the old default tab by
            // it.
            QAction* tab = FGroup->actions().back();
            QFont font = tab->font();
            font.setUnderline(true);
            tab->setFont(font);
        }
    }
    // Bold sets the compare and list tabs apart from volumes, and SetDefaultVolume passes over
    // bold tabs.
    const auto bold = [](QAction* tab) {
        QFont font = tab->font();
        font.setBold(true);
        tab->setFont(font);
    };
    const QString& section = FView.IniSection();
    auto compare = std::make_unique<TTlbxTabData>();
    compare->Kind = tkCompare;
    // A first value for a view whose section is not known yet; LoadLooks replaces it once there is
    // a section.
    compare->Sticky = Config::Read(BibleViewSettings::kViewTabParallelSticky.For(BibleViewSettings::ViewSectionOrGeneral(section)));
    AddTab(std::move(compare), QString(), QString(), FCompareMenu);
    bold(FGroup->actions().back());
    FGroup->actions().back()->setObjectName(QStringLiteral("tabCompare"));

    auto list = std::make_unique<TTlbxTabData>();
    list->Kind = tkList;
    list->Sticky = Config::Read(BibleViewSettings::kViewTabListSticky.For(BibleViewSettings::ViewSectionOrGeneral(section)));
    AddTab(std::move(list), QString(), QString(), nullptr);
    bold(FGroup->actions().back());
    FGroup->actions().back()->setObjectName(QStringLiteral("tabList"));

    // Fills in the captions of the compare and list tabs, which were added empty, and the hints of
    // all tabs.
    UpdateTexts();
    // Without a section there is nowhere to read this view's own looks from, so the tabs keep the
    // general flags and have no icons.
    if (TTntMemIniFileEx* ini = GetConfigIni(); ini && !section.isEmpty())
        LoadLooks(*ini, section);
    RaisePriorities();
}

// Answers null for no action and for an action outside the group, such as one belonging to the
// fixed items of the bar. Callers use this to tell tabs from the rest.
TTlbxTabData* TBibleViewTabs::TabData(const QAction* tab) const {
    if (!tab || tab->actionGroup() != FGroup)
        return nullptr;
    return static_cast<TTlbxTabData*>(tab->data().value<void*>());
}

// Compares addresses of records, not contents. A null record finds no tab.
QAction* TBibleViewTabs::FindTabItem(const TTlbxTabData* data) const {
    for (QAction* tab : FGroup->actions())
        if (data && TabData(tab) == data)
            return tab;
    return nullptr;
}

// An empty volume finds nothing, so the compare and list tabs, whose records have no volume,
// cannot match it.
QAction* TBibleViewTabs::FindVolumeTab(const TVolumePtr& volume) const {
    for (QAction* tab : FGroup->actions())
        if (const TTlbxTabData* data = TabData(tab); volume && data->Kind == tkVolume && data->Volume == volume)
            return tab;
    return nullptr;
}

QAction* TBibleViewTabs::FindTabOfKind(int kind) const {
    for (QAction* tab : FGroup->actions())
        if (TabData(tab)->Kind == kind)
            return tab;
    return nullptr;
}

QAction* TBibleViewTabs::CheckedTab() const { return FGroup->checkedAction(); }

// The colour is kept as a property of the tab's button. Without a button, or without the property,
// the answer is an invalid colour, which stands for no colour of its own.
QColor TBibleViewTabs::CaptionColor(const QAction* tab) const {
    const QToolButton* button = FBar->TabButton(tab);
    return button ? button->property("captionColor").value<QColor>() : QColor();
}

// Called after the other raises, so that the drop-down and the search box are the ones raised last
// and no tab comes ahead of them.
void TBibleViewTabs::RaiseFixedItems() {
    FBar->RaisePriority(0);
    FBar->RaisePriority(1);
}

// Puts the priorities in order by raising from the least to the most important: sticky tabs, then
// the checked tab if used items move, then the fixed items. Changing the order of the calls
// changes which items stay in a narrow bar.
void TBibleViewTabs::RaisePriorities() {
    for (const int kind : {int(tkCompare), int(tkList)})
        if (QAction* tab = FindTabOfKind(kind); tab && TabData(tab)->Sticky)
            FBar->RaisePriority(FBar->IndexOfAction(tab));
    if (FBar->ChevronMoveItems() && CheckedTab())
        FBar->RaisePriority(FBar->IndexOfAction(CheckedTab()));
    RaiseFixedItems();
    FBar->Relayout();
}

// Makes the bar agree with what the view already shows. It checks the tab without a click, so the
// view is not asked to load again. The volume matters for tkVolume alone; a tab that is not there
// is ignored.
void TBibleViewTabs::SelectTab(int kind, const TVolumePtr& volume) {
    QAction* tab = kind == tkVolume ? FindVolumeTab(volume) : FindTabOfKind(kind);
    if (!tab)
        return;
    tab->setChecked(true);
    FBar->RaisePriority(FBar->IndexOfAction(tab));
    RaiseFixedItems();
    FBar->Relayout();
}

void TBibleViewTabs::TabClick(QAction* tab, Qt::KeyboardModifiers modifiers) {
    TTlbxTabData* data = TabData(tab);
    if (!data)
        return;
    tab->setChecked(true);
    const TViewType type = FView.ViewType();
    // A click on what is shown already does nothing, with Ctrl as well, since this test comes
    // before the one for Ctrl. The compare and list kinds have the same numbers as their view
    // types, which the comparison needs.
    if ((data->Kind == tkVolume && type == TViewType::vtSingle && data->Volume == FView.CurrentVolume())
        || (data->Kind != tkVolume && int(type) == data->Kind))
        return;
    // The list tab acts in this view even with Ctrl held.
    if (!(modifiers & Qt::ControlModifier) || data->Kind == tkList) {
        // The current verse goes plain; the search marks go along, each
        // record marking only the Bible it was found in.
        TVsRefArray refs = FView.VsRef();
        BibleViewRules::PlainCurrentVerse(refs);
        if (data->Kind == tkVolume)
            FView.ShowChapter(refs, data->Volume);
        else if (data->Kind == tkCompare)
            FView.ShowParallel(refs, FView.ParallelVolumes(), {});
        else
            FView.EnsureVerseList(false);
        for (const int kind : {int(tkCompare), int(tkList)})
            if (QAction* sticky = FindTabOfKind(kind); sticky && TabData(sticky)->Sticky)
                FBar->RaisePriority(FBar->IndexOfAction(sticky));
        RaiseFixedItems();
        FBar->Relayout();
        return;
    }
    // Ctrl: this view stays as it is; a new one shows the tab's choice.
    if (type == TViewType::vtSingle)
        SelectTab(tkVolume, FView.CurrentVolume());
    else
        SelectTab(int(type), nullptr);
    // The click had checked the new tab; by now the check is back on the tab of what this view
    // still shows. For compare the volume passed is empty and the kind says what to open.
    FView.OpenTabInNewView(data->Volume, TViewType(data->Kind));
}

// Moves the underline and the hint mark from the old default tab to the new one. If the volume has
// no tab it answers false and the old mark stays.
bool TBibleViewTabs::SetDefaultVolume(const TVolumePtr& volume) {
    QAction* tab = FindVolumeTab(volume);
    if (!tab)
        return false;
    for (QAction* other : FGroup->actions()) {
        QFont font = other->font();
        // The old default is known by its font alone: underlined and nothing else. At most one tab
        // is marked so, hence the break after the first.
        if (font.underline() && !font.bold() && !font.italic() && !font.strikeOut()) {
            font.setUnderline(false);
            other->setFont(font);
            other->setToolTip(TabData(other)->BaseHint);
            break;
        }
    }
    QFont font = tab->font();
    font.setUnderline(true);
    tab->setFont(font);
    tab->setToolTip(DefaultHint(TabData(tab)->BaseHint));
    FBar->Relayout();
    return true;
}

void TBibleViewTabs::UpdateVolumeTabCaption(const TVolumePtr& volume) {
    if (QAction* tab = FindVolumeTab(volume)) {
        tab->setText(volume->ShortTitle());
        // The new caption may have another width, so the tabs must be placed again.
        FBar->Relayout();
    }
}

// Rewrites captions and hints in place, so the tabs, their records and their icons stay. Records
// are used without a null test because the group holds tabs made by AddTab, and those have one.
void TBibleViewTabs::UpdateTexts() {
    int position = 0;
    for (QAction* tab : FGroup->actions()) {
        TTlbxTabData& data = *TabData(tab);
        switch (data.Kind) {
        case tkVolume:
            // The position moves on at volume tabs alone, so the Alt numbers have no gaps whatever
            // other tabs there are.
            data.BaseHint = VolumeTabHint(*data.Volume, position++);
            tab->setToolTip(data.Volume == FView.DefaultVolume() ? DefaultHint(data.BaseHint) : data.BaseHint);
            break;
        case tkCompare:
            tab->setText(Message("rc_tab_volumes_parallel"));
            // The caption keeps its ampersand as the mark of the access key; a hint would show it
            // as a character, so it is taken out there.
            data.BaseHint = WithoutAmpersands(Message("rc_tab_volumes_parallel") + QStringLiteral(" (Alt+P)")
                                              + Message("rc_tab_extra_info"));
            tab->setToolTip(data.BaseHint);
            break;
        case tkList:
            tab->setText(Message("rc_tab_volumes_list"));
            data.BaseHint = WithoutAmpersands(Message("rc_tab_volumes_list") + QStringLiteral(" (Alt+L)"));
            tab->setToolTip(data.BaseHint);
            break;
        default:
            break;
        }
    }
    FBar->Relayout();
}

bool TBibleViewTabs::Sticky(int kind) const {
    const QAction* tab = FindTabOfKind(kind);
    return tab && TabData(tab)->Sticky;
}

// Reads sticky flags, caption colours and icons for the tabs that stand now. Icons may arrive
// after the return, since they go through AskIcon.
void TBibleViewTabs::LoadLooks(TTntCustomIniFile& ini, const QString& section) {
    TBarUpdates updates(FBar);
    bool stickyChanged = false;
    for (QAction* tab : FGroup->actions()) {
        TTlbxTabData& d = *TabData(tab);
        if (d.Kind == tkCompare || d.Kind == tkList) {
            const bool sticky = Config::Read(ini, d.Kind == tkCompare
                                                      ? BibleViewSettings::kViewTabParallelSticky.For(section)
                                                      : BibleViewSettings::kViewTabListSticky.For(section));
            // Remembers whether a flag really changed, because resetting the priorities also
            // forgets which Bibles the reader has used.
            stickyChanged = stickyChanged || sticky != d.Sticky;
            d.Sticky = sticky;
        }
        if (d.Kind != tkVolume)
            continue;
        d.ColorIndex = Config::Read(ini, ColorSetting(section, d));
        // Not stored, as the value has just come from the settings.
        ApplyColorIndex(d, false);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // Nothing stored gives no bytes, and then the tab is left without an icon.
        if (const Config::TString stored = IconSetting(section, d);
            ini.ReadBinaryStream(stored.Section(), stored.Key(), buffer) > 0) {
            // A picture that does not load is left out without a word.
            PictureHelper::TAsk ask;
            ask.Kind = PictureHelper::TPictureKind::Raster;
            ask.Data = bytes;
            ask.Format = "PNG";
            // A stored icon had its transparency worked out before it was saved, so it is taken as
            // it comes and not written back.
            AskIcon(d.Volume, ask, false, [](const QImage& icon) { return icon; });
        }
    }
    // The bar is built before the view reads its section, with the flags
    // of a view without one: a Compare or List raised by those and not
    // kept by these would stay ahead of the Bibles the reader keeps.
    if (stickyChanged)
        FBar->ResetPriorities();
    RaisePriorities();
}

// ---------------------------------------------------------------------------
// Icons

void TBibleViewTabs::ApplyColorIndex(TTlbxTabData& data, bool store) {
    // Sets the caption colour from ColorIndex. An index outside the coloured icons means no
    // colour: when storing, the setting is then deleted, so -1 is not written.
    QAction* tab = FindTabItem(&data);
    const bool coloured = data.ColorIndex >= 0 && data.ColorIndex < ColoredIconCount;
    FBar->UpdateTab(tab, coloured ? ToQColor(TabColor(data.ColorIndex)) : QColor());
    if (!store)
        return;
    if (TTntMemIniFileEx* ini = GetConfigIni()) {
        if (coloured)
            Config::Write(*ini, ColorSetting(FView.IniSection(), data), data.ColorIndex);
        else
            Config::Delete(*ini, ColorSetting(FView.IniSection(), data));
    }
}

// Shows the record's icon on its tab; a null icon clears it. The present caption colour is passed
// back to UpdateTab, since that call sets the colour as well.
void TBibleViewTabs::ShowIcon(TTlbxTabData& data) {
    QAction* tab = FindTabItem(&data);
    if (!tab)
        return;
    tab->setIcon(data.Icon.isNull() ? QIcon() : QIcon(QPixmap::fromImage(data.Icon)));
    FBar->UpdateTab(tab, CaptionColor(tab));
}

// Sets an icon from a list or, with index -1, no list or an index outside it, takes the icon off.
// The tab and the settings are changed together.
void TBibleViewTabs::SetTabIcon(TTlbxTabData& data, const QList<QImage>* list, int index) {
    // The choice made now, not an icon still coming.
    const bool coming = data.Volume && FIconsComing.erase(data.Volume->Name()) > 0;
    TTntMemIniFileEx* ini = GetConfigIni();
    const QString& section = FView.IniSection();
    if (index == -1 || !list || index < 0 || index >= list->size()) {
        // A stored icon may still be decoding, and then Icon is null although the settings hold
        // one. Testing the ticket too makes the removal go through; otherwise the stored icon
        // would be back at the next load.
        if (data.Icon.isNull() && !coming)
            return;
        data.ColorIndex = -1;
        data.Icon = QImage();
        if (ini) {
            Config::Delete(*ini, ColorSetting(section, data));
            Config::Delete(*ini, IconSetting(section, data));
        }
        // The settings were cleared just above, so this changes the tab alone.
        ApplyColorIndex(data, false);
        ShowIcon(data);
        return;
    }
    // With icons switched off the choice would not be seen.
    if (!FBar->ShowIcons())
        FBar->SetShowIcons(true);
    // The list is recognised by its address. Coloured icon 5 gives ColorIndex 5, which colours the
    // caption and is stored; flag 5 gives -1, which clears the colour and deletes its setting.
    data.ColorIndex = list == &ColoredIcons() ? index : -1;
    ApplyColorIndex(data, true);
    data.Icon = list->at(index);
    if (ini) {
        QByteArray bytes = PngBytes(data.Icon);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        ini->WriteBinaryStream(section, IconSetting(section, data).Key(), buffer);
    }
    ShowIcon(data);
}

// True means that the decoding was asked for, not that the picture loaded. A file of another kind,
// or a tab without a volume, gives false.
bool TBibleViewTabs::SetIconFromFile(TTlbxTabData& data, const QString& path) {
    const std::optional<PictureHelper::TAsk> ask = IconFileAsk(path);
    if (!ask || !data.Volume)
        return false;
    AskIcon(data.Volume, *ask, true, [path](const QImage& decoded) { return IconOfFile(path, decoded); });
    return true;
}

// Decodes a picture for a volume's tab in two steps, sized and then came. The make function turns
// the decoded picture into the icon, and store says whether the result goes into the settings.
void TBibleViewTabs::AskIcon(const TVolumePtr& volume, const PictureHelper::TAsk& ask, bool store,
                             std::function<QImage(const QImage&)> make) {
    // Tickets are kept by volume name, one for each, so a newer ask takes the place of an older
    // one for the same tab.
    const QString name = volume->Name();
    const auto came = [this, volume, name, make = std::move(make),
                       store](const PictureHelper::TAnswer& answer) {
        FIconsComing.erase(name);
        const QImage icon = make(answer.Image);
        // The tab is looked up again by volume, because Build may have replaced the records since
        // the ask. A failed picture or a tab that is gone leaves things as they are.
        TTlbxTabData* data = TabData(FindVolumeTab(volume));
        if (icon.isNull() || !data)
            return;
        if (TTntMemIniFileEx* ini = GetConfigIni(); ini && store) {
            QByteArray bytes = PngBytes(icon);
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::ReadOnly);
            ini->WriteBinaryStream(FView.IniSection(), IconSetting(FView.IniSection(), *data).Key(), buffer);
            // An icon from a file has no caption colour, so a stored colour must not come back
            // with it at the next load.
            Config::Delete(*ini, ColorSetting(FView.IniSection(), *data));
        }
        data->Icon = icon;
        ShowIcon(*data);
    };
    // Its own size alone first (a pixel, its header read), then the
    // picture at that size made smaller to fit the tab's icon box: its whole
    // pixels never come (a picture of 8000 x 8000 chosen as an icon came
    // whole, 244 MB, and was stored so in the settings). Each kept among the
    // program's pictures (the bar built again), at once.
    const PictureHelper::TAsk own = PictureHelper::OwnSizeAsk(ask);
    // Takes the natural size from the first answer and asks again at the fitted size. If there is
    // no picture or no usable size, came gets a null image, so the ticket is still cleared in one
    // place.
    const auto sized = [this, name, ask, came](const PictureHelper::TAnswer& answer) {
        PictureHelper::TAsk shown = ask;
        shown.Size = PictureHelper::FittedSize(answer.Natural, BibleViewTabs::IconBox);
        if (answer.Image.isNull() || shown.Size.isEmpty()) {
            came(PictureHelper::TAnswer{QImage(), answer.Refusal, answer.Natural});
            return;
        }
        // The second ticket replaces the first under the same name, so SetTabIcon can drop the ask
        // at either step. No ticket is kept when none is handed back.
        if (PictureHelper::TTicket ticket = Metafile::Drawings().FindOrAskFor(shown, this, came))
            FIconsComing[name] = std::move(ticket);
    };
    if (PictureHelper::TTicket ticket = Metafile::Drawings().FindOrAskFor(own, this, sized))
        FIconsComing[name] = std::move(ticket);
}

void TBibleViewTabs::BrowseForIcon(TTlbxTabData& data) {
    const QString path = BrowseIconFile ? BrowseIconFile() : QString();
    if (!path.isEmpty())
        SetIconFromFile(data, path);
    // SetIconFromFile does not switch icons on as SetTabIcon does, so it is done here, whatever
    // came of the dialog.
    if (!FBar->ShowIcons())
        FBar->SetShowIcons(true);
}

// Asks first, then runs the action on the volume records with the bar's painting held until the
// last one is done. With no Confirm function set it goes ahead without asking.
void TBibleViewTabs::RunIconAction(const char* confirmKey, const std::function<void(TTlbxTabData&)>& action) {
    if (Confirm && !Confirm(Message(confirmKey)))
        return;
    Utils::TWaitCursor wait;
    TBarUpdates updates(FBar);
    for (const std::unique_ptr<TTlbxTabData>& data : FData)
        if (data->Kind == tkVolume)
            action(*data);
}

void TBibleViewTabs::AssignFlags() {
    RunIconAction("rc_tabvolume_assignflags_confirm", [this](TTlbxTabData& data) {
        const int flag = LanguageFlagIndex(QString::fromStdString(data.Volume->Properties().Lang()));
        // A volume whose language has no flag keeps the icon it has.
        if (flag >= 0)
            SetTabIcon(data, &dataMod().imgListPNGFlags, flag);
    });
}

void TBibleViewTabs::RemoveAllIcons() {
    RunIconAction("rc_tabvolume_removeallicons_confirm", [this](TTlbxTabData& data) { SetTabIcon(data, nullptr, -1); });
}

// ---------------------------------------------------------------------------
// The tab menu

void TBibleViewTabs::ShowTabMenu(int item, const QPoint& global) {
    QAction* tab = FBar->ItemAction(item);
    TTlbxTabData* data = TabData(tab);
    // The fixed items of the bar have no record and so get no tab menu.
    if (!data)
        return;
    // The menu of the last time is deleted now and not after use: popup returns at once, while the
    // menu is still open.
    delete FTabMenu;
    FTabMenu = new QMenu(FView.Frame());
    FTabMenu->setObjectName(QStringLiteral("mnuTab"));
    FillTabMenu(FTabMenu, *data, tab->text());
    FTabMenu->popup(global + QPoint(0, 5));
}

// Fills both the drop-down's menu and the right-click menu. Clearing does not delete the host's
// layout actions, since the compare menu shows them too.
void TBibleViewTabs::FillTabMenu(QMenu* menu, TTlbxTabData& data, const QString& name) {
    menu->clear();
    menu->setFont(NamedFont(QStringLiteral("Default"), menu->font().pointSize()));
    if (data.Kind == tkVolume)
        FillVolumeItems(menu, data, name);
    if (data.Kind == tkCompare) {
        menu->addAction(FView.ParHorizontalAction());
        menu->addAction(FView.ParVerticalAction());
        menu->addSeparator();
        menu->addAction(FView.ParallelSelectAction());
        menu->addSeparator();
    }
    FillGeneralItems(menu);
}

void TBibleViewTabs::FillVolumeItems(QMenu* menu, TTlbxTabData& data, const QString& name) {
    // The handlers below hold their own copy of this pointer and do not depend on the record.
    const TVolumePtr volume = data.Volume;
    AddTitle(menu, FormatMessage(Message("rc_tabvolume_mnu_optionsfor"), {name}));
    connect(menu->addAction(FormatMessage(Message("rc_tabvolume_make_default"), {name})), &QAction::triggered, this,
            [this, volume] { FView.MakeDefaultVolume(volume); });
    auto* title = new TEditItem(menu);
    title->setObjectName(QStringLiteral("edtTitle"));
    title->SetEditCaption(Message("rc_tabvolume_mnu_title"));
    title->SetText(name);
    // An empty or unchanged title is accepted and changes nothing. That matters because Enter can
    // lead here twice, by itself and through editingFinished; the second time the text already
    // equals the short title.
    title->OnAcceptText = [this, volume](TEditItem&, QString& text) {
        if (text.isEmpty() || text == volume->ShortTitle())
            return true;
        // The title is set first, since the tab caption is read back from the volume.
        volume->SetShortTitle(text);
        UpdateVolumeTabCaption(volume);
        FView.VolumeRenamed(volume);
        return true;
    };
    // Leaving the box accepts it as Enter does.
    connect(title->Editor(), &QLineEdit::editingFinished, title, [title] { title->AcceptText(); });
    menu->addAction(title);
    connect(menu->addAction(FormatMessage(Message("rc_tabvolume_info"), {name})), &QAction::triggered, this,
            [this, volume] { FView.ShowVolumeInfo(volume); });

    QMenu* icons = menu->addMenu(Message("rc_tabvolume_mnu_seticon"));
    icons->setObjectName(QStringLiteral("mnuSetIcon"));
    AddTitle(icons, Message("rc_tabvolume_mnu_setcoloredicon"));
    // The icon items keep the address of the record itself, so they belong to the tabs as built
    // now; Build replaces the records.
    TTlbxTabData* d = &data;
    auto* colored = new TMyToolPalette(icons);
    colored->setObjectName(QStringLiteral("palColoredIcons"));
    QList<QPixmap> coloredPixmaps;
    for (const QImage& image : ColoredIcons())
        coloredPixmaps.append(QPixmap::fromImage(image));
    colored->SetImages(coloredPixmaps);
    // Cells are added in list order, so the index a click reports is the index of the icon.
    for (int i = 0; i < ColoredIconCount; ++i)
        colored->AddItem(QString(), nullptr, i);
    colored->SetTopToBottom(false);
    colored->SetMinCellWidth(0);
    colored->SetMarginWidth(4);
    colored->ArrangeRows(2);
    colored->OnItemClick = [this, d](TMyToolPalette&, const QString&, TObject*, int index) {
        SetTabIcon(*d, &ColoredIcons(), index);
    };
    icons->addAction(colored);

    AddTitle(icons, Message("rc_tabvolume_mnu_setflag"));
    const QList<QImage>& flags = dataMod().imgListPNGFlags;
    const int flag = LanguageFlagIndex(QString::fromStdString(volume->Properties().Lang()));
    QAction* bibleFlag = icons->addAction(Message("rc_tabvolume_mnu_setbibleflag"));
    // Off for a language without a flag; the test also guards the list access that follows.
    bibleFlag->setEnabled(flag >= 0 && flag < flags.size());
    if (bibleFlag->isEnabled())
        bibleFlag->setIcon(QIcon(QPixmap::fromImage(flags[flag])));
    connect(bibleFlag, &QAction::triggered, this, [this, d, flag] { SetTabIcon(*d, &dataMod().imgListPNGFlags, flag); });
    QMenu* otherFlags = icons->addMenu(Message("rc_tabvolume_mnu_setotherflag"));
    auto* flagPalette = new TMyToolPalette(otherFlags);
    flagPalette->setObjectName(QStringLiteral("palFlags"));
    QList<QPixmap> flagPixmaps;
    for (const QImage& image : flags)
        flagPixmaps.append(QPixmap::fromImage(image));
    flagPalette->SetImages(flagPixmaps);
    for (int i = 0; i < flags.size(); ++i)
        flagPalette->AddItem(QString(), nullptr, i);
    flagPalette->SetTopToBottom(false);
    flagPalette->SetMinCellWidth(0);
    flagPalette->SetMarginWidth(4);
    // The square root rounded up makes the palette about square: 30 flags give 5.48 and so 6. The
    // lower bound of 1 covers an empty list.
    const int columns = int(std::ceil(std::sqrt(double(std::max<qsizetype>(1, flags.size())))));
    flagPalette->ArrangeRows(columns);
    flagPalette->OnItemClick = [this, d](TMyToolPalette&, const QString&, TObject*, int index) {
        SetTabIcon(*d, &dataMod().imgListPNGFlags, index);
    };
    // The language of the cell under the pointer as its hint.
    if (QWidget* cells = flagPalette->defaultWidget()) {
        cells->setMouseTracking(true);
        cells->installEventFilter(this);
        // Lets eventFilter get from the watched widget back to its palette.
        cells->setProperty("flagPalette", QVariant::fromValue<void*>(flagPalette));
    }
    otherFlags->addAction(flagPalette);

    AddTitle(icons, Message("rc_tabvolume_mnu_setothericon"));
    connect(icons->addAction(Message("rc_tabvolume_mnu_browseforicon")), &QAction::triggered, this,
            [this, d] { BrowseForIcon(*d); });
    AddTitle(icons, Message("rc_tabvolume_mnu_noicontitle"));
    QAction* noIcon = icons->addAction(QIcon(QPixmap::fromImage(NoIconMark())), Message("rc_tabvolume_mnu_noicon"));
    // Off when the tab has no icon to take away.
    noIcon->setEnabled(!data.Icon.isNull());
    connect(noIcon, &QAction::triggered, this, [this, d] { SetTabIcon(*d, nullptr, -1); });
}

void TBibleViewTabs::FillGeneralItems(QMenu* menu) {
    AddTitle(menu, Message("rc_tabvolume_mnu_generaloptions"));
    if (QAction* options = FView.OptionsAction())
        menu->addAction(options);
    // The number ties an item to its case in TabOption. The check mark shows the state when the
    // menu was filled; a click passes on the number alone, and TabOption flips the real state.
    const auto option = [this](QMenu* into, const QString& caption, int number, bool checkable, bool checked) {
        QAction* item = into->addAction(caption);
        SetItemTag(item, number);
        item->setCheckable(checkable);
        item->setChecked(checked);
        connect(item, &QAction::triggered, this, [this, number] { TabOption(number); });
        return item;
    };
    option(menu, Message("rc_tabvolume_selbibles"), 1, false, false);
    QMenu* tabOptions = menu->addMenu(Message("rc_tabvolume_taboptions"));
    tabOptions->setObjectName(QStringLiteral("mnuTabOptions"));
    option(tabOptions, Message("rc_tabvolume_multiline"), 2, true, FBar->Wrapping());
    QMenu* oneRow = tabOptions->addMenu(Message("rc_tabvolume_tabsinsinglerow"));
    // These options concern a bar of one row and are off while the tabs wrap.
    oneRow->setEnabled(!FBar->Wrapping());
    const bool moves = FBar->ChevronMoveItems();
    option(oneRow, Message("rc_tabvolume_moveuseditems"), 5, true, moves);
    const QAction* compare = FindTabOfKind(tkCompare);
    const QAction* list = FindTabOfKind(tkList);
    // Keeping a tab in place has a use only while used items move, so this item and the next
    // follow that option.
    option(oneRow, Message("rc_tabvolume_parallel_sticky"), 6, true, compare && TabData(compare)->Sticky)
        ->setEnabled(moves);
    option(oneRow, Message("rc_tabvolume_list_sticky"), 7, true, list && TabData(list)->Sticky)->setEnabled(moves);
    oneRow->addSeparator();
    option(oneRow, Message("rc_tabvolume_vertical_popup"), 8, true, FBar->VerticalPopup());
    option(tabOptions, Message("rc_tabvolume_useicons"), 3, true, FBar->ShowIcons());

    QMenu* iconActions = menu->addMenu(Message("rc_tabvolume_mnu_iconactions"));
    connect(iconActions->addAction(Message("rc_tabvolume_mnu_assignflags")), &QAction::triggered, this,
            [this] { AssignFlags(); });
    connect(iconActions->addAction(Message("rc_tabvolume_mnu_removeallicons")), &QAction::triggered, this,
            [this] { RemoveAllIcons(); });
    // Not offered in a verse list, nor when the host has no such action.
    if (QAction* viewerIcons = FView.ShowHideViewerIconsAction(); viewerIcons && FView.ViewType() != TViewType::vtVerseList)
        menu->addAction(viewerIcons);

    AddTitle(menu, Message("rc_tabvolume_mnu_tlbcolor"), false);
    auto* colors = new TMyToolPalette(menu);
    colors->setObjectName(QStringLiteral("palBarColors"));
    QList<QPixmap> swatches;
    for (const QImage& image : BarColorSwatches())
        swatches.append(QPixmap::fromImage(image));
    colors->SetImages(swatches);
    // Goes up to and including NoBarColorCell, the cell that takes the colour off.
    for (int i = 0; i <= NoBarColorCell; ++i)
        colors->AddItem(QString(), nullptr, i);
    colors->SetTopToBottom(false);
    colors->SetMinCellWidth(0);
    colors->SetMarginWidth(4);
    colors->ArrangeRows(1);
    colors->OnItemClick = [this](TMyToolPalette&, const QString&, TObject*, int index) { SetBarColorCell(index); };
    menu->addAction(colors);
}

void TBibleViewTabs::TabOption(int option) {
    // The numbers are those given to the items in FillGeneralItems and must change together with
    // them. The on/off options are turned over from the present state.
    switch (option) {
    case 1:
        FView.ReorderVolumes();
        break;
    case 2:
        FBar->SetWrapping(!FBar->Wrapping());
        break;
    case 3:
        FBar->SetShowIcons(!FBar->ShowIcons());
        break;
    case 5:
        FBar->SetChevronMoveItems(!FBar->ChevronMoveItems());
        // Whether the checked tab is raised depends on the option just changed.
        RaisePriorities();
        break;
    case 6:
    case 7:
        // The two sticky options differ in the tab alone. The new flag changes which tabs are
        // raised, so the priorities are set again.
        if (QAction* tab = FindTabOfKind(option == 6 ? tkCompare : tkList)) {
            TabData(tab)->Sticky = !TabData(tab)->Sticky;
            RaisePriorities();
        }
        break;
    case 8:
        FBar->SetVerticalPopup(!FBar->VerticalPopup());
        break;
    case 10:
        FView.CloseView();
        break;
    default:
        break;
    }
}

void TBibleViewTabs::SetBarColorCell(int cell) {
    // The last cell and a negative index both take the bar's colour away.
    if (cell == NoBarColorCell || cell < 0) {
        FBar->SetBarColor(clNone);
        return;
    }
    // The cell gives the hue and the setting the lightness, so the bar may look lighter or darker
    // than the swatch.
    const int luma = Config::Read(BibleViewSettings::kTabBarLuma);
    FBar->SetBarColor(Utils::SetColorLuminance(TabColor(cell), luma));
}

// Handles the hint over the flag palette. Other events go to the base class, and a watched object
// without the palette property keeps its normal handling.
bool TBibleViewTabs::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return QObject::eventFilter(watched, event);
    auto* cells = qobject_cast<QWidget*>(watched);
    auto* palette = cells ? static_cast<TMyToolPalette*>(cells->property("flagPalette").value<void*>()) : nullptr;
    if (!palette)
        return false;
    const auto* help = static_cast<QHelpEvent*>(event);
    const QSize cell = palette->CellSize();
    // Turns the pointer position into a cell: with cells of 20 x 20, the point (50, 30) is column
    // 2, row 1. An empty cell size gives -1, which avoids a division by zero.
    const int index = cell.isEmpty() ? -1 : palette->CellIndex(help->pos().x() / cell.width(), help->pos().y() / cell.height());
    // Outside the language table an earlier hint is hidden, and the event counts as handled so
    // that no other one appears.
    if (index < 0 || index >= LanguageCount) {
        QToolTip::hideText();
        return true;
    }
    // A flag's cell number is also the row of its language, so the flag list and the language
    // table must keep the same order.
    const TLangRec& row = LanguageRow(index);
    ShowHint(help->globalPos(),
             QString::fromUtf16(row.Name) + QStringLiteral(" (") + QString::fromUtf16(row.Code) + u')',
             cells);
    return true;
}
