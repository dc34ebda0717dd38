/*
 * Carries the edited grid rows over to the volumes and their settings, value by value and just
 * where a value differs. A change goes to the settings, if there are any, then into the volume,
 * and after that the target is told. Sorting and refreshing the whole list wait until the loop is
 * done.
 */
#include "modules/bibles/BibleTextsCommit.h"

#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/system/MessageBoxService.h"
#include "store/StoreSettings.h"
#include "store/TVolume.h"
#include "store/TVolumeManager.h"

#include <algorithm>

bool ApplyBibleTexts(const std::vector<TBibleTextRow>& rows, const TVolumePtr& defaultVolume, bool saveOrder,
                     TVolumeManager& manager, IBibleTextsTarget& target) {
    // Checked before anything is written, so a refusal leaves volumes and settings untouched. An
    // empty row list is refused too, because none_of holds for it.
    if (std::none_of(rows.begin(), rows.end(), [](const TBibleTextRow& row) { return row.Visible; })) {
        AppMessageBox(GetMessageText("rc_sel_one_text"), MB_OK | MB_ICONWARNING);
        return false;
    }
    TTntMemIniFileEx* ini = GetConfigIni();
    bool listChanged = false;
    int counter = 0;
    for (const TBibleTextRow& row : rows) {
        const TVolumePtr& volume = row.Volume;
        if (!volume)
            continue;
        const QString& name = volume->Name();
        if (row.Visible != volume->Visible()) {
            if (ini)
                Config::Write(*ini, StoreSettings::kBibleVisible.For(name), row.Visible);
            volume->SetVisible(row.Visible);
            listChanged = true;
        }
        // Unticked rows count as well. With orders 0, 2, 1 from the top, the second row gets 1,
        // the third 2, and the first is left alone.
        if (saveOrder) {
            if (counter != volume->Order()) {
                if (ini)
                    Config::Write(*ini, StoreSettings::kBibleOrder.For(name), counter);
                volume->SetOrder(counter);
                listChanged = true;
            }
            ++counter;
        }
        if (row.Title.compare(volume->ShortTitle(), Qt::CaseInsensitive) != 0) {
            if (ini)
                Config::Write(*ini, StoreSettings::kBibleShortTitle.For(name), row.Title);
            volume->SetShortTitle(row.Title);
            target.SetVolumeShortTitle(volume);
        }
        // Font and step share one flag, so a row with both changed is shown again once.
        bool redisplay = false;
        if (row.FontName.compare(volume->GetFontName(), Qt::CaseInsensitive) != 0) {
            if (ini)
                Config::Write(*ini, StoreSettings::kBibleFont.For(name), row.FontName);
            volume->SetFonts(row.FontName.isEmpty() ? QStringList() : QStringList{row.FontName});
            redisplay = true;
        }
        if (row.FontSize != volume->FontSize()) {
            if (ini)
                Config::Write(*ini, StoreSettings::kBibleFontSize.For(name), row.FontSize);
            volume->SetFontSize(row.FontSize);
            redisplay = true;
        }
        if (redisplay)
            target.RedisplayVolume(volume);
    }
    // Sorted before the refresh, because the views then take the manager's list as it stands.
    if (listChanged) {
        manager.SortVolumes();
        target.RefreshBibleViewVolumes();
    }
    if (defaultVolume && defaultVolume != manager.DefaultVolume())
        target.SetDefaultVolume(defaultVolume);
    return true;
}
