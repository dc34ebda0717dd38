#pragma once
// What the verse menus of the Bible views ask of the main window: the view
// infos through WM_OV_GETVIEWINFOS, the active Bible view, the dock guide.
// Registered while it exists.

#include "bibleview/BibleViewShell.h"

class TReaderNav;

class TVerseMenuHost final : public IVerseMenuHost {
public:
    explicit TVerseMenuHost(TReaderNav& nav);
    ~TVerseMenuHost() override;
    TViewInfos BibleViewInfos() override;
    TViewInfos EditableBookViewInfos() override;
    IBibleView* GetOrCreateActiveBibleView() override;
    TVolumePtr CurrentBibleVolume() override;
    void ShowDockGuide(const QRect& screenRect) override;
    void HideDockGuide() override;

private:
    TReaderNav& FNav;
};
