#pragma once
// What the Bible view's parts ask of the view they belong to, each no more
// than that part uses: the painter of the verse marks, the flash header, the
// tab bar and the chooser of the parallel Bibles. TfmBibleView implements
// them (privately, so that its callers see none of it); a part's test may
// stand in for the view with a small fake.
//
// Where a host call has the name of one of IBibleView's, it means the same,
// and the view answers both with one method.

#include "bibleview/BibleViewTypes.h"

class QAction;
class QMenu;
class QString;
class QWidget;
class TParsingHelper;

// The marks behind the text (TVersePainter).
class IVersePainterHost {
public:
    virtual ~IVersePainterHost() = default;
    // The view's frame: a change of its palette recolours the marks.
    virtual QWidget* Frame() = 0;
    // The section of the view's settings: the colour of the mark and the
    // paragraph switches.
    virtual const QString& IniSection() const = 0;
    virtual TViewType ViewType() const = 0;
    // The current verse (an absolute index, below 1 for none) and the verse
    // at a client point of the reader (0 for none).
    virtual int VerseAbsolute() const = 0;
    virtual int VerseAtPoint(int x, int y) = 0;
    // The hand tool is on: a drag keeps the hover mark, and the marks may be
    // left out.
    virtual bool HandToolOn() const = 0;
    // The rendering's background and text colours and its options.
    virtual const TParsingHelper& ParsingHelper() const = 0;
    // The tab bar and the view toolbar repaint after the colours changed.
    virtual void RepaintBars() = 0;
};

// The strip of column captions over the reader (TFlashHeader).
class IFlashHeaderHost {
public:
    virtual ~IFlashHeaderHost() = default;
    // The strip's parent.
    virtual QWidget* Frame() = 0;
    // The captions take the tab bar's font family.
    virtual QWidget* TabBar() const = 0;
    // The verse table, the colours and the inline commentaries shown.
    virtual const TParsingHelper& ParsingHelper() const = 0;
    virtual TViewType ViewType() const = 0;
    virtual const TVolumes& ShownParallelVolumes() const = 0;
    virtual const TVolumePtr& CurrentVolume() const = 0;
};

// The tabs with their menus and the Bible search box (TBibleViewTabs).
class IBibleViewTabsHost {
public:
    virtual ~IBibleViewTabsHost() = default;
    // The parent of the bar, its menus and its dialogs.
    virtual QWidget* Frame() = 0;
    // Where the tabs' looks and options are kept.
    virtual const QString& IniSection() const = 0;
    // The Bibles the search box offers.
    virtual const TVolumes& Volumes() const = 0;
    // What the view shows: a click on the tab of just that changes nothing.
    virtual TViewType ViewType() const = 0;
    virtual const TVolumePtr& CurrentVolume() const = 0;
    virtual const TVolumePtr& DefaultVolume() const = 0;
    virtual const TVsRefArray& VsRef() const = 0;
    virtual const TVolumes& ParallelVolumes() const = 0;
    // The Compare menus: the two arrangements, the chooser of the Bibles and
    // the named sets after them.
    virtual QAction* ParHorizontalAction() const = 0;
    virtual QAction* ParVerticalAction() const = 0;
    virtual QAction* ParallelSelectAction() const = 0;
    virtual void FillSetMenu(QMenu* menu) = 0;
    // The view's commands the tab menu offers among its general items.
    virtual QAction* OptionsAction() const = 0;
    virtual QAction* ShowHideViewerIconsAction() const = 0;
    // A tab clicked: the passage in the tab's Bible, in parallel, or the
    // verse list.
    virtual void ShowChapter(const TVsRefArray& refs, const TVolumePtr& volume) = 0;
    virtual void ShowParallel(const TVsRefArray& refs, const TVolumes& volumes, const QString& text) = 0;
    virtual void EnsureVerseList(bool stayInMode) = 0;
    // What the user asked for on the bar; the view reports it to its host
    // (pressing the bar activates the view, Ctrl+click on a tab opens the
    // tab's choice in a new view, the tab menu's items).
    virtual void TabBarPressed() = 0;
    virtual void OpenTabInNewView(const TVolumePtr& volume, TViewType viewType) = 0;
    // The volume becomes the view's default Bible.
    virtual void MakeDefaultVolume(const TVolumePtr& volume) = 0;
    virtual void VolumeRenamed(const TVolumePtr& volume) = 0;
    virtual void ShowVolumeInfo(const TVolumePtr& volume) = 0;
    virtual void ReorderVolumes() = 0;
    virtual void CloseView() = 0;
};

// The chooser of the parallel Bibles and the named sets (TParallelSetChooser).
class IParallelSetHost {
public:
    virtual ~IParallelSetHost() = default;
    // The chooser and its menu items take the frame's font.
    virtual QWidget* Frame() = 0;
    // Where the last named set and "use in both arrangements" are kept.
    virtual const QString& IniSection() const = 0;
    // The Bibles to choose from.
    virtual const TVolumes& Volumes() const = 0;
    virtual TViewType ViewType() const = 0;
    virtual const TVsRefArray& VsRef() const = 0;
    // Checked: the Bibles stand side by side (else one below the other).
    virtual QAction* ParHorizontalAction() const = 0;
    // The set and the order of each arrangement, as volume-list texts.
    virtual const QString& HorizontalSetText() const = 0;
    virtual const QString& VerticalSetText() const = 0;
    virtual const QString& HorizontalOrderText() const = 0;
    virtual const QString& VerticalOrderText() const = 0;
    virtual void SetHorizontalSets(const QString& setText, const QString& orderText) = 0;
    virtual void SetVerticalSets(const QString& setText, const QString& orderText) = 0;
    // A chosen set is shown in parallel (under its name, for a named set).
    virtual void ShowParallel(const TVsRefArray& refs, const TVolumes& volumes, const QString& text) = 0;
};
