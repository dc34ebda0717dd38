/*
 * Lets the user check and order the Bibles of a parallel view in a pop-up, and offers named sets
 * in a menu. Execute loads the set and order of the current arrangement into the list and shows
 * the pop-up; hiding it, by whatever means, runs Closed, which stores the list's state in the view
 * and the settings and shows the passage again if needed. Sets and orders travel as volume-list
 * texts, which ParseList and SavedOrder turn into volumes. FDestroying keeps Closed from acting
 * while the pop-up is being taken down.
 */
#include "bibleview/ParallelSetChooser.h"

#include "bibleview/BibleViewHosts.h"
#include "bibleview/BibleViewSettings.h"
#include "foundation/ini/SettingsSections.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/text/TTntStringList.h"
#include "foundation/ui/FormUtils.h"
#include "platform/docking/MenuItems.h"
#include "store/TVolume.h"
#include "store/TVolumeManager.h"

#include <QAction>
#include <QCheckBox>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace {

using namespace BibleViewSettings;
const QString OrderSuffix = QStringLiteral("._order_");
// Marks the menu items FillSetMenu adds, so that its next run removes these and leaves the menu's
// other items alone.
constexpr qint64 SetEntryTag = 1234;

// Without a volume manager the result is empty, which callers treat like a text that names no
// Bible.
TVolumes ParseList(const QString& text) {
    TVolumes volumes;
    if (TVolumeManager* manager = VolumeManager())
        manager->ParseVolumeList(text, u',', volumes);
    return volumes;
}

// The pop-up the chooser's list sits in; it tells the chooser whenever it
// hides, whatever closed it.
class TChooserPopup final : public QFrame {
public:
    explicit TChooserPopup(TParallelSetChooser& chooser)
        : QFrame(nullptr, Qt::Popup | Qt::FramelessWindowHint), FChooser(chooser) {
        setObjectName(QStringLiteral("formPopup"));
        setFrameStyle(QFrame::Box | QFrame::Plain);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(1, 1, 1, 1);
    }

protected:
    // The one way into Closed from the screen: the Close button, a click outside and
    // VolumesChanged all end in a hide.
    void hideEvent(QHideEvent* event) override {
        QFrame::hideEvent(event);
        FChooser.Closed();
    }

private:
    TParallelSetChooser& FChooser;
};

} // namespace

// Sets and their orders share one section, so a key holding the order mark anywhere counts as an
// order and stays out of the menu.
bool ISelectBibles::IsSetName(const QString& key) { return !key.contains(OrderSuffix); }

// ---------------------------------------------------------------------------

TSelectBiblesList::TSelectBiblesList(TVolumes all, QWidget* parent)
    : QWidget(parent), FAll(std::move(all)), FList(new QListWidget(this)), FOrderButtons(new QWidget(this)),
      chkHor(new QCheckBox(this)), chkVer(new QCheckBox(this)) {
    setObjectName(QStringLiteral("frmSelectBibles"));
    FList->setObjectName(QStringLiteral("lstBibles"));
    chkHor->setObjectName(QStringLiteral("chkHor"));
    chkVer->setObjectName(QStringLiteral("chkVer"));
    // Long captions wrap beside their boxes, so the list keeps its width.
    const auto boxRow = [this](QCheckBox* box, const QString& caption) {
        auto* row = new QWidget(this);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(box, 0, Qt::AlignTop);
        auto* label = new QLabel(caption, row);
        label->setWordWrap(true);
        label->setBuddy(box);
        layout->addWidget(label, 1);
        return row;
    };
    FHorRow = boxRow(chkHor, QStringLiteral("Use the selected Bible module also when the modules are arranged "
                                                    "vertically"));
    FVerRow = boxRow(chkVer, QStringLiteral("Use the selected Bible module also when the modules are arranged "
                                                    "horizontally"));
    // One setting fills both boxes, because they ask the same question from the two sides; only
    // the caption differs.
    chkHor->setChecked(Config::Read(kParallelSelectBoth));
    chkVer->setChecked(chkHor->isChecked());
    // The two boxes always agree.
    connect(chkHor, &QCheckBox::clicked, chkVer, &QCheckBox::setChecked);
    // clicked comes from the user's action and not from setChecked, so the two connections don't
    // set each other off in a circle. It is also why SetUseInOtherArrangement has to set both
    // boxes itself.
    connect(chkVer, &QCheckBox::clicked, chkHor, &QCheckBox::setChecked);

    auto* buttons = new QHBoxLayout(FOrderButtons);
    buttons->setContentsMargins(0, 0, 0, 0);
    const auto addButton = [&](const QString& caption, const char* name, std::function<void()> handler) {
        auto* button = new QPushButton(caption, FOrderButtons);
        button->setObjectName(QLatin1String(name));
        connect(button, &QPushButton::clicked, this, std::move(handler));
        buttons->addWidget(button);
    };
    addButton(QStringLiteral("Move up"), "cmdUp", [this] { MoveCurrent(-1); });
    addButton(QStringLiteral("Move down"), "cmdDown", [this] { MoveCurrent(1); });
    // The checked Bibles are collected before LoadOrdered clears the list, so the checks survive;
    // the empty order text brings back the order of FAll.
    addButton(QStringLiteral("Reset order"), "cmdReset", [this] { LoadOrdered(GetCheckedVolumes(), {}); });
    FOrderButtons->hide();

    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    connect(close, &QPushButton::clicked, this, [this] {
        if (OnClose)
            OnClose();
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(FList, 1);
    layout->addWidget(FOrderButtons);
    layout->addWidget(FHorRow);
    layout->addWidget(FVerRow);
    // Both rows stay hidden until ShowArrangement picks one, so a list that only picks Bibles
    // shows neither.
    FHorRow->hide();
    FVerRow->hide();
    layout->addWidget(close, 0, Qt::AlignRight);
    // Execute takes this size for the pop-up's first opening when the settings hold none.
    resize(320, 360);
}

// The box is saved when the list goes, not each time the pop-up closes. chkHor can still be read
// here, since QWidget's destructor deletes the children after this body.
TSelectBiblesList::~TSelectBiblesList() {
    // A list that never showed the box (the search's) leaves the setting to
    // the one that did.
    if (TTntMemIniFileEx* ini = FArrangementShown ? GetConfigIni() : nullptr)
        Config::Write(*ini, kParallelSelectBoth, chkHor->isChecked());
}

void TSelectBiblesList::SetOrderEditable(bool on) { FOrderButtons->setVisible(on); }

// Rows come from FAll alone, so a checked volume that FAll lacks gets no row and drops out of the
// set.
void TSelectBiblesList::LoadOrdered(const TVolumes& checked, const QString& orderText) {
    FList->clear();
    for (const TVolumePtr& volume : ParallelChooser::SavedOrder(FAll, orderText)) {
        auto* item = new QListWidgetItem(volume->ShortTitle(), FList);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // The bare pointer serves as a key: ListedVolumes compares it with the entries of FAll and
        // doesn't follow it.
        item->setData(Qt::UserRole, QVariant::fromValue<void*>(volume.get()));
        const bool on = std::find(checked.begin(), checked.end(), volume) != checked.end();
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
}

// Walks the rows from top to bottom, so the result has the order on the screen, and maps each key
// back to its entry in FAll.
TVolumes TSelectBiblesList::ListedVolumes(bool checkedOnly) const {
    TVolumes volumes;
    for (int row = 0; row < FList->count(); ++row) {
        const QListWidgetItem* item = FList->item(row);
        if (checkedOnly && item->checkState() != Qt::Checked)
            continue;
        const void* key = item->data(Qt::UserRole).value<void*>();
        const auto found = std::find_if(FAll.begin(), FAll.end(), [key](const TVolumePtr& v) { return v.get() == key; });
        if (found != FAll.end())
            volumes.push_back(*found);
    }
    return volumes;
}

QString TSelectBiblesList::GetOrderText() const { return TVolumeManager::VolumesToText(ListedVolumes(false)); }

QString TSelectBiblesList::GetCheckedText() const { return TVolumeManager::VolumesToText(ListedVolumes(true)); }

TVolumes TSelectBiblesList::GetCheckedVolumes() const { return ListedVolumes(true); }

void TSelectBiblesList::ShowArrangement(bool sideBySide) {
    FArrangementShown = true;
    FHorRow->setVisible(sideBySide);
    FVerRow->setVisible(!sideBySide);
}

bool TSelectBiblesList::UseInOtherArrangement() const { return chkHor->isChecked(); }

void TSelectBiblesList::SetUseInOtherArrangement(bool on) {
    chkHor->setChecked(on);
    chkVer->setChecked(on);
}

void TSelectBiblesList::MoveCurrent(int delta) {
    const int row = FList->currentRow();
    const int target = row + delta;
    // With no current row, row is -1 and a move down gives target 0, which is in range; hence the
    // test of row itself.
    if (row < 0 || target < 0 || target >= FList->count())
        return;
    // takeItem closes the gap first, so target is the item's final place: moving row 1 down takes
    // it out and inserts it at 2, behind the former row 2. The item keeps its check and key, and
    // stays current so that repeated clicks move the same Bible.
    QListWidgetItem* item = FList->takeItem(row);
    FList->insertItem(target, item);
    FList->setCurrentRow(target);
}

// ---------------------------------------------------------------------------

namespace {
// Held in a function so that it exists from the first call on, even one made while other statics
// are being set up.
TSelectBiblesFactory& SelectBiblesFactory() {
    static TSelectBiblesFactory factory;
    return factory;
}
} // namespace

TSelectBiblesFactory SetSelectBiblesFactory(TSelectBiblesFactory factory) {
    return std::exchange(SelectBiblesFactory(), std::move(factory));
}

std::unique_ptr<ISelectBibles> MakeSelectBibles(const TVolumes& all) {
    if (const TSelectBiblesFactory& factory = SelectBiblesFactory())
        return factory(all);
    return std::make_unique<TSelectBiblesList>(all);
}

// ---------------------------------------------------------------------------

TVolumes ParallelChooser::SavedOrder(const TVolumes& all, const QString& orderText) {
    const auto holds = [](const TVolumes& volumes, const TVolumePtr& volume) {
        return std::find(volumes.begin(), volumes.end(), volume) != volumes.end();
    };
    // With A, B, C, D in the list and a text naming C, X, A, C, the first loop gives C, A (X is
    // not in the list, the second C is already there) and the second adds B, D. A Bible missing
    // from an old order text therefore still appears, at the end.
    TVolumes order;
    for (const TVolumePtr& volume : ParseList(orderText))
        if (holds(all, volume) && !holds(order, volume))
            order.push_back(volume);
    for (const TVolumePtr& volume : all)
        if (!holds(order, volume))
            order.push_back(volume);
    return order;
}

QPoint ParallelChooser::PopupPlace(const QPoint& cursor, const QSize& size, const QRect& workArea) {
    QPoint place = cursor;
    // Computed from x and width because QRect::right() is one less. Example: a 320 by 360 pop-up
    // at (1800, 900) in a work area of 1920 by 1040 from (0, 0) passes both limits and moves to x
    // = 1920 - 320 - 2 = 1598 and y = 1040 - 15 - 360 = 665.
    const int right = workArea.x() + workArea.width();
    const int bottom = workArea.y() + workArea.height();
    if (place.x() + size.width() > right)
        place.setX(right - size.width() - 2);
    if (place.y() + size.height() > bottom - 15)
        place.setY(bottom - 15 - size.height());
    return place;
}

TParallelSetChooser::TParallelSetChooser(IParallelSetHost& view) : FView(view) {
    // The Bibles are asked for when the list is made, not now, so a list made after VolumesChanged
    // offers the new ones.
    CreateForm = [this] { return MakeSelectBibles(FView.Volumes()); };
}

TParallelSetChooser::~TParallelSetChooser() {
    // A pop-up still open goes without changing a view that is going too.
    FDestroying = true;
    // The list lives in the pop-up's layout: take it out before either goes.
    if (FForm && FPopup)
        FForm->Widget()->setParent(nullptr);
}

void TParallelSetChooser::VolumesChanged() {
    // The list is made again, with the Bibles of now, at the next opening; a
    // pop-up open over the old list goes without changing the view.
    const QScopedValueRollback quiet(FDestroying, true);
    if (FPopup)
        FPopup->hide();
    // The list belongs to FForm, but as a child widget the pop-up would delete it as well; without
    // a parent it is deleted once, by FForm.
    if (FForm && FPopup)
        FForm->Widget()->setParent(nullptr);
    FPopup.reset();
    FForm.reset();
}

bool TParallelSetChooser::SideBySide() const { return FView.ParHorizontalAction()->isChecked(); }

// Each view section remembers one name per arrangement, so switching the arrangement also switches
// which set the menu marks.
Config::TString TParallelSetChooser::LastSet() const {
    return kViewParallelLastSet.For(FView.IniSection(),
                                    SideBySide() ? QStringLiteral("hor") : QStringLiteral("ver"));
}

ISelectBibles& TParallelSetChooser::Form() {
    if (!FForm) {
        FForm = CreateForm();
        FForm->SetOrderEditable(true);
        // Only hides the pop-up; its hide event then leads to Closed, so the button stores the
        // choice in the same way as a click outside.
        FForm->OnClose = [this] {
            if (FPopup)
                FPopup->hide();
        };
    }
    return *FForm;
}

void TParallelSetChooser::Execute(const QPoint& cursor) {
    ISelectBibles& form = Form();
    const bool sideBySide = SideBySide();
    form.LoadOrdered(ParseList(sideBySide ? FView.HorizontalSetText() : FView.VerticalSetText()),
                     sideBySide ? FView.HorizontalOrderText() : FView.VerticalOrderText());
    form.ShowArrangement(sideBySide);
    // The pop-up is made once and reused until VolumesChanged drops it; the layout makes the list
    // its child.
    if (!FPopup) {
        FPopup = std::make_unique<TChooserPopup>(*this);
        FPopup->setFont(FView.Frame()->font());
        FPopup->layout()->addWidget(form.Widget());
    }
    const QSize designed = form.Widget()->size();
    const QSize size(Config::Read(kParallelSelectPopupWidth, designed.width()),
                     Config::Read(kParallelSelectPopupHeight, designed.height()));
    // Activating the layout first makes the list's minimum size count in the resize. The place is
    // then worked out from the size the pop-up really got, not the one asked for.
    FPopup->layout()->activate();
    FPopup->resize(size); // no smaller than the list allows
    FPopup->move(ParallelChooser::PopupPlace(cursor, FPopup->size(), WorkAreaNearestTo(cursor)));
    FPopup->show();
}

void TParallelSetChooser::Closed() {
    TTntMemIniFileEx* ini = GetConfigIni();
    if (FDestroying || !FForm || !ini)
        return;
    const QString section = FView.IniSection();
    // The size is kept even when the set stays the same. Closed can also be called with no pop-up
    // made, and then the list's own size serves.
    const QSize size = FPopup ? FPopup->size() : FForm->Widget()->size();
    Config::Write(*ini, kParallelSelectPopupWidth, size.width());
    Config::Write(*ini, kParallelSelectPopupHeight, size.height());

    const bool sideBySide = SideBySide();
    const bool both = FForm->UseInOtherArrangement();
    // A view that isn't parallel yet has to be shown anew even if the set is the one it already
    // holds.
    const bool notParallel = FView.ViewType() != TViewType::vtParallel;
    bool changed = false;
    const QString checked = FForm->GetCheckedText();
    const QString order = FForm->GetOrderText();
    if (sideBySide || both) {
        // Compared before SetHorizontalSets replaces the stored text. The checked text follows the
        // list's order, so moving a checked Bible past another counts as a change; moving only
        // unchecked ones is stored through the order text but doesn't show the passage again.
        changed = changed || checked != FView.HorizontalSetText() || notParallel;
        FView.SetHorizontalSets(checked, order);
        Config::Write(*ini, kViewParallelUseSameSet.For(section), both);
    }
    if (!sideBySide || both) {
        changed = changed || checked != FView.VerticalSetText() || notParallel;
        FView.SetVerticalSets(checked, order);
        Config::Write(*ini, kViewParallelUseSameSet.For(section), both);
    }
    if (!changed)
        return;
    FView.ShowParallel(FView.VsRef(), FForm->GetCheckedVolumes(), {});
    // A set picked by hand no longer matches a named one, so the name is forgotten for this
    // arrangement and the menu marks none.
    Config::Delete(*ini, LastSet());
}

void TParallelSetChooser::FillSetMenu(QMenu* menu) {
    // actions() returns a copy of the list, so removing items inside the loop is fine. This runs
    // before the settings are looked at, so old entries go even when there is nothing to add.
    for (QAction* action : menu->actions())
        if (ItemTag(action) == SetEntryTag) {
            menu->removeAction(action);
            delete action;
        }
    TTntMemIniFileEx* ini = GetConfigIni();
    if (!ini)
        return;
    TTntStringList keys;
    ini->ReadSection(kBibleSetsSection, keys);
    keys.Sort();
    if (keys.Count() == 0)
        return;
    auto* label = new TLabelItem(menu);
    label->SetCaption(GetMessageText("rc_bv_biblesets"));
    // The heading carries the tag too, or each filling of the menu would add another one.
    SetItemTag(label, SetEntryTag);
    if (QWidget* widget = label->defaultWidget()) {
        QFont font = widget->font();
        font.setBold(true);
        widget->setFont(font);
        widget->setFixedHeight(QFontMetrics(FView.Frame()->font()).height() + 6);
    }
    menu->addAction(label);
    const QString current = Config::Read(*ini, LastSet());
    for (int i = 0; i < keys.Count(); ++i) {
        const QString name = keys[i];
        if (!ISelectBibles::IsSetName(name))
            continue;
        QAction* item = menu->addAction(name);
        SetItemTag(item, SetEntryTag);
        item->setCheckable(true);
        item->setChecked(name == current);
        // The name is copied into the handler, since the local one ends with this pass of the
        // loop.
        connect(item, &QAction::triggered, this, [this, name] { ChooseSet(name); });
    }
}

void TParallelSetChooser::ChooseSet(const QString& name) {
    TTntMemIniFileEx* ini = GetConfigIni();
    TVolumeManager* manager = VolumeManager();
    if (!ini || !manager)
        return;
    Config::Write(*ini, LastSet(), name);
    const QString set = Config::Read(*ini, kBibleSet.For(name));
    const QString order = Config::Read(*ini, kBibleSetOrder.For(name));
    if (set.isEmpty())
        return;
    TVolumes volumes;
    manager->MergeVolumeLists(set, order, volumes);
    // The answer Closed saved for the box decides here as well: side by side, only the horizontal
    // set is replaced, unless the user wanted one set for both.
    const bool same = Config::Read(*ini, kViewParallelUseSameSet.For(FView.IniSection()));
    const bool sideBySide = SideBySide();
    if (same || sideBySide)
        FView.SetHorizontalSets(set, order);
    if (same || !sideBySide)
        FView.SetVerticalSets(set, order);
    // Shown under its name, so that the view keeps the name it was chosen by.
    FView.ShowParallel(FView.VsRef(), volumes, name);
}
