#pragma once
// The tabs of a Bible view: one per Bible the view offers, then "Compare"
// (parallel view; its arrow opens the arrangements and the named sets) and
// "List" (the verse list), after the drop-down of the tab menu and the
// Bible search box. A click shows the current passage in that Bible or
// mode; Ctrl+click opens it in a new view. The tab menu holds the Bible's
// options (default, title, information, its icon or flag), the bar's
// options and its colour.
//
// Each tab's icon and colour are kept in the view's settings section:
// "icon.png." + the Bible's name holds the PNG picture, "color.idx." + the
// name the number of the coloured icon (0..15), whose colour (the number
// mod 8) is also the caption's.

#include "bibleview/BibleViewTypes.h"
#include "foundation/base/ovColors.h"
#include "foundation/program/Settings.h"
#include "platform/metafile/PictureHelper.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QActionGroup;
class QMenu;
class QToolButton;
class TBibleSearchBox;
class TBibleTabBar;
class IBibleViewTabsHost;
class TTntCustomIniFile;

// What a tab stands for.
struct TTlbxTabData {
    TVolumePtr Volume; // none for Compare and List
    int Kind = 0;      // 1 volume, 2 Compare, 3 List
    // The hint without the default Bible's mark.
    QString BaseHint;
    // Compare and List: kept on the bar when the tabs do not fit.
    bool Sticky = false;
    QImage Icon; // null: none
    int ColorIndex = -1;
};

namespace BibleViewTabs {

enum : int { tkVolume = 1, tkCompare = 2, tkList = 3 };
inline constexpr int ColoredIconCount = 16;
inline constexpr int NoBarColorCell = 8;

// The caption colour of a colour index (index mod 8).
TColor TabColor(int index);
// The coloured tab icons (16: 8 colours in 2 rows), the bar colour
// swatches (9, the last meaning no colour) and the mark of "no icon".
const QList<QImage>& ColoredIcons();
const QList<QImage>& BarColorSwatches();
QImage NoIconMark();
// The hint of a volume's tab at that place of the bar (0-based), without
// the default Bible's mark.
QString VolumeTabHint(const TVolume& volume, int position);
// The hint with the default Bible's mark.
QString DefaultHint(const QString& baseHint);
// The box a tab shows its icon in: a picture larger is asked made smaller
// to fit it.
inline constexpr QSize IconBox{16, 16};
// A picture file chosen as a tab icon, asked to be decoded by the picture
// helper: ".png", ".bmp" and ".ico" files; none for other extensions.
std::optional<PictureHelper::TAsk> IconFileAsk(const QString& path);
// The file's decoded picture made the icon: ".png" as it is; ".bmp" with
// the colour of its bottom-left pixel made transparent; ".ico" drawn onto a
// filled 16 x 16 picture, bottom-left pixel transparent. Null when it did
// not decode.
QImage IconOfFile(const QString& path, const QImage& decoded);

} // namespace BibleViewTabs

class TBibleViewTabs : public QObject {
    Q_OBJECT
public:
    explicit TBibleViewTabs(IBibleViewTabsHost& view);
    ~TBibleViewTabs() override;

    TBibleTabBar& Bar() const { return *FBar; }
    TBibleSearchBox& SearchBox() const { return *FSearchBox; }
    QToolButton& DropDown() const { return *FDropDown; }
    QMenu& CompareMenu() const { return *FCompareMenu; }

    // Every tab afresh for the volumes; the default one's caption is
    // underlined.
    void Build(const TVolumes& volumes, const TVolumePtr& defaultVolume);
    // Checks the tab of the kind (of the volume for volume tabs) and keeps
    // it on the bar; nothing when there is none.
    void SelectTab(int kind, const TVolumePtr& volume);
    // A click on the tab with the modifiers held.
    void TabClick(QAction* tab, Qt::KeyboardModifiers modifiers);
    // The volume's tab gets the default mark, the previous one loses it.
    // False when the volume has no tab.
    bool SetDefaultVolume(const TVolumePtr& volume);
    void UpdateVolumeTabCaption(const TVolumePtr& volume);
    // Captions of Compare and List and every tab's hint in the present
    // language (the volume tabs' captions stay).
    void UpdateTexts();
    // Sticky flags of Compare and List (when one changes, the bar's order
    // of priority starts again from the bar's own, then what the view
    // keeps is raised), then each Bible tab's colour and icon from the
    // section ("color.idx." and "icon.png." + the Bible's name); a picture
    // that is no PNG is left out. The icons are decoded by the picture
    // helper without waiting and shown as they come.
    void LoadLooks(TTntCustomIniFile& ini, const QString& section);
    // Icons asked for and not come yet.
    bool IconsComing() const { return !FIconsComing.empty(); }
    // Compare (tkCompare) or List (tkList) stays on a bar that is too short.
    bool Sticky(int kind) const;

    QAction* FindTabItem(const TTlbxTabData* data) const;
    QAction* FindVolumeTab(const TVolumePtr& volume) const;
    QAction* FindTabOfKind(int kind) const;
    TTlbxTabData* TabData(const QAction* tab) const;
    QAction* CheckedTab() const;
    // The caption colour of the tab, invalid for the default.
    QColor CaptionColor(const QAction* tab) const;

    // Sets the picture of the list (the coloured icons or the flags) as
    // the tab's icon, or with index -1 removes the icon.
    void SetTabIcon(TTlbxTabData& data, const QList<QImage>* list, int index);
    // A picture file as the tab's icon, stored once it has come (decoded
    // by the picture helper without waiting; a file that does not decode
    // changes nothing); false when it is no kind of icon file.
    bool SetIconFromFile(TTlbxTabData& data, const QString& path);
    // After a confirmation: flags of the Bibles' languages on every tab
    // (tabs without one stay), or no icons at all.
    void AssignFlags();
    void RemoveAllIcons();

    // The tab menu of the item into the menu (emptied first).
    void FillTabMenu(QMenu* menu, TTlbxTabData& data, const QString& name);
    // The menu of the item at the point of the screen (a right click).
    void ShowTabMenu(int item, const QPoint& global);
    QMenu* TabMenu() const { return FTabMenu; }
    // The tab options by their numbers (1 Bibles, 2 rows, 3 icons, 5 move
    // used items, 6 and 7 sticky Compare and List, 8 vertical overflow
    // menu, 10 close the view).
    void TabOption(int option);
    // A cell of the colour palette: 0..7 a colour at the view's luma, 8 none.
    void SetBarColorCell(int cell);
    // The priorities the bar keeps (after a resize or an option).
    void RaisePriorities();

    // OK or Cancel with Cancel as default; by default the message box.
    std::function<bool(const QString& text)> Confirm;
    // The picture file to use as an icon, empty for none; by default the
    // open dialog.
    std::function<QString()> BrowseIconFile;
    // The modifiers held at a click; by default the keyboard's.
    std::function<Qt::KeyboardModifiers()> Modifiers;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AddTab(std::unique_ptr<TTlbxTabData> data, const QString& caption, const QString& hint, QMenu* menu);
    // The settings of a volume tab's icon and colour in the view's section.
    static Config::TString IconSetting(const QString& section, const TTlbxTabData& data);
    static Config::TInt ColorSetting(const QString& section, const TTlbxTabData& data);
    void ShowIcon(TTlbxTabData& data);
    void ApplyColorIndex(TTlbxTabData& data, bool store);
    void RaiseFixedItems();
    void FillVolumeItems(QMenu* menu, TTlbxTabData& data, const QString& name);
    void FillGeneralItems(QMenu* menu);
    void RunIconAction(const char* confirmKey, const std::function<void(TTlbxTabData&)>& action);
    void BrowseForIcon(TTlbxTabData& data);
    // The volume's icon asked for (in place of one still coming); made
    // from the decoded picture when it comes, stored in the settings when
    // store says so, and shown.
    void AskIcon(const TVolumePtr& volume, const PictureHelper::TAsk& ask, bool store,
                 std::function<QImage(const QImage&)> make);

    IBibleViewTabsHost& FView;
    TBibleTabBar* FBar;
    QToolButton* FDropDown;
    TBibleSearchBox* FSearchBox;
    QMenu* FDropDownMenu;
    QMenu* FCompareMenu;
    QActionGroup* FGroup;
    QMenu* FTabMenu = nullptr;
    std::vector<std::unique_ptr<TTlbxTabData>> FData;
    // The tab icons on their way, by the volume's name: wanted while held.
    std::map<QString, PictureHelper::TTicket> FIconsComing;
};
