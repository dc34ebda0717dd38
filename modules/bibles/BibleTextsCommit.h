#pragma once
// The writing of the Bible texts grid's rows, run when the preferences are
// accepted: each row's changes go into the settings section
// "bible:" + the volume's name and into the volume, and the main window is
// told what to show anew.

#include "modules/bibles/BibleTextsModel.h"

class TVolumeManager;

// What the main window does about changed Bibles.
class IBibleTextsTarget {
public:
    virtual ~IBibleTextsTarget() = default;
    // Every Bible view renames the Bible.
    virtual void SetVolumeShortTitle(const TVolumePtr& volume) = 0;
    // Every Bible view showing the Bible shows it again.
    virtual void RedisplayVolume(const TVolumePtr& volume) = 0;
    // Every Bible view takes the manager's new list of Bibles.
    virtual void RefreshBibleViewVolumes() = 0;
    // The Bible becomes the default one.
    virtual void SetDefaultVolume(const TVolumePtr& volume) = 0;
};

// Walks the rows from the top. "visible" when the tick differs from the
// volume's; with saveOrder, "order" (the row's place, from 0) when it
// differs; "short.title" when the title differs other than in letter case;
// "font" (empty for the default font) when the name differs other than in
// letter case; "font.size" when the step differs. A changed visibility or
// order re-sorts the manager's lists and refreshes the views; a default
// other than the manager's is made the default. With no ticked row nothing
// is written: the message "rc_sel_one_text" is shown and false returned.
bool ApplyBibleTexts(const std::vector<TBibleTextRow>& rows, const TVolumePtr& defaultVolume, bool saveOrder,
                     TVolumeManager& manager, IBibleTextsTarget& target);
