/*
 * Answers the verse menus by forwarding to the navigation, the view infos and the dock guide,
 * registered as their host from construction to destruction.
 */
#include "shell/nav/VerseMenuHost.h"

#include "bibleview/TdataModPopupVerses.h"
#include "shell/nav/ReaderNav.h"
#include "shell/views/ovTBXDkPanelsEx.h"
#include "shell/views/uDockInfoUtil.h"
#include "shell/views/uFrmDockGuide.h"

TVerseMenuHost::TVerseMenuHost(TReaderNav& nav) : FNav(nav) {
    TdataModPopupVerses::SetHost(this);
}

TVerseMenuHost::~TVerseMenuHost() {
    // Clears the registration only while it is still this object's, so a host set later stays in
    // place.
    if (TdataModPopupVerses::Host() == this)
        TdataModPopupVerses::SetHost(nullptr);
}

TViewInfos TVerseMenuHost::BibleViewInfos() {
    return GetBibleViewInfos();
}

TViewInfos TVerseMenuHost::EditableBookViewInfos() {
    return GetEditableBookViewInfos();
}

IBibleView* TVerseMenuHost::GetOrCreateActiveBibleView() {
    return FNav.GetOrCreateActiveBibleView();
}

TVolumePtr TVerseMenuHost::CurrentBibleVolume() {
    return FNav.CurrentVolume();
}

void TVerseMenuHost::ShowDockGuide(const QRect& screenRect) {
    TfrmDockGuide::Instance()->ShowAt(screenRect);
}

void TVerseMenuHost::HideDockGuide() {
    // Existing() can give null, and then there is nothing to hide.
    if (TfrmDockGuide* guide = TfrmDockGuide::Existing())
        guide->HideGuide();
}
