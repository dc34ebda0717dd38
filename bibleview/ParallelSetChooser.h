#pragma once
// The chooser of the Bibles a parallel view shows, and their order: a
// checked, ordered list of Bibles in a frameless pop-up at the mouse
// pointer. A view keeps one set and one order per arrangement (side by
// side, one below the other); what the chooser holds when it closes becomes
// the set of its arrangement (and of the other one when the user asks for
// that), and the passage is shown again when the set changed. Named sets of
// [Bibles.Sets] are offered in the Compare tab's menu.
//
// The list itself is behind ISelectBibles and made by the factory a higher
// layer installs (SetSelectBiblesFactory); without one it is
// TSelectBiblesList, a plain checked list with buttons to reorder it.

#include "foundation/program/Settings.h"
#include "store/TVolumes.h"

#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QCheckBox;
class IParallelSetHost;
class QListWidget;
class QMenu;

// The checked, ordered list of Bibles the chooser shows.
class ISelectBibles {
public:
    virtual ~ISelectBibles() = default;
    virtual QWidget* Widget() = 0;
    // Shows the buttons that move Bibles up and down and reset the order.
    virtual void SetOrderEditable(bool on) = 0;
    // The Bibles named in the order text first, in that order, then the
    // others; the given volumes checked.
    virtual void LoadOrdered(const TVolumes& checked, const QString& orderText) = 0;
    // All Bibles in their shown order, and the checked ones, as volume-list
    // texts; the checked ones as volumes in list order.
    virtual QString GetOrderText() const = 0;
    virtual QString GetCheckedText() const = 0;
    virtual TVolumes GetCheckedVolumes() const = 0;
    // Shows the box of the arrangement: side by side or one below the other.
    // Until then neither box is shown (a list that only picks Bibles).
    virtual void ShowArrangement(bool sideBySide) = 0;
    // The box "use also in the other arrangement" (both boxes agree).
    virtual bool UseInOtherArrangement() const = 0;
    virtual void SetUseInOtherArrangement(bool on) = 0;
    // The close button was pressed.
    std::function<void()> OnClose;

    // A key of [Bibles.Sets] that names a set (and not a set's order).
    static bool IsSetName(const QString& key);
};

// The plain list: check boxes by the Bibles' short titles, Up, Down, Reset
// order, the box for the other arrangement and Close. The box's state is
// kept in [ParallelSelect] "chk.hor.ver" by a list that showed it.
class TSelectBiblesList final : public QWidget, public ISelectBibles {
    Q_OBJECT
public:
    // All Bibles the list offers, in their normal order.
    TSelectBiblesList(TVolumes all, QWidget* parent = nullptr);
    ~TSelectBiblesList() override;

    QWidget* Widget() override { return this; }
    void SetOrderEditable(bool on) override;
    void LoadOrdered(const TVolumes& checked, const QString& orderText) override;
    QString GetOrderText() const override;
    QString GetCheckedText() const override;
    TVolumes GetCheckedVolumes() const override;
    void ShowArrangement(bool sideBySide) override;
    bool UseInOtherArrangement() const override;
    void SetUseInOtherArrangement(bool on) override;

    QListWidget& List() const { return *FList; }
    // Moves the current row one place (-1 up, +1 down).
    void MoveCurrent(int delta);

private:
    TVolumes ListedVolumes(bool checkedOnly) const;

    TVolumes FAll;
    QListWidget* FList;
    QWidget* FOrderButtons;
    QCheckBox* chkHor;
    QCheckBox* chkVer;
    // Each box with its caption.
    QWidget* FHorRow = nullptr;
    QWidget* FVerRow = nullptr;
    bool FArrangementShown = false;
};

// Makes the list of the choosers (the Bible view's, the Bible search's)
// over the Bibles it offers. The setter returns the previous factory; an
// empty one restores the default, a TSelectBiblesList.
using TSelectBiblesFactory = std::function<std::unique_ptr<ISelectBibles>(const TVolumes& all)>;
TSelectBiblesFactory SetSelectBiblesFactory(TSelectBiblesFactory factory);
std::unique_ptr<ISelectBibles> MakeSelectBibles(const TVolumes& all);

namespace ParallelChooser {

// The Bibles of the list in a saved order: those the order text names that
// the list has, in the text's order (each once), then the list's others in
// their order.
TVolumes SavedOrder(const TVolumes& all, const QString& orderText);

// Where the chooser of that size opens for the mouse pointer: at the
// pointer, moved left to 2 pixels short of the work area's right edge and
// up to 15 pixels above its bottom when it would pass them.
QPoint PopupPlace(const QPoint& cursor, const QSize& size, const QRect& workArea);

} // namespace ParallelChooser

class TParallelSetChooser : public QObject {
    Q_OBJECT
public:
    // Owned by the view, which it outlives by nothing.
    explicit TParallelSetChooser(IParallelSetHost& view);
    ~TParallelSetChooser() override;

    // Opens the chooser at the point of the screen.
    void Execute(const QPoint& cursor);
    // What the chooser holds becomes the view's sets (the pop-up calls it
    // whenever it closes).
    void Closed();
    // The list of the chooser, made on first use.
    ISelectBibles& Form();
    // The view's Bibles changed: the list is made anew when next needed.
    void VolumesChanged();
    QWidget* Popup() const { return FPopup.get(); }
    // Makes the list; by default MakeSelectBibles over the view's Bibles.
    std::function<std::unique_ptr<ISelectBibles>()> CreateForm;

    // The named sets after the items of the Compare tab's menu, afresh.
    void FillSetMenu(QMenu* menu);
    // The named set becomes the view's set and is shown.
    void ChooseSet(const QString& name);

private:
    bool SideBySide() const;
    // The named set last chosen for the current arrangement.
    Config::TString LastSet() const;

    IParallelSetHost& FView;
    std::unique_ptr<ISelectBibles> FForm;
    std::unique_ptr<QWidget> FPopup;
    bool FDestroying = false;
};
