#include "search/views/BibleSearchRules.h"

#include "foundation/ini/TTntCustomIniFile.h"
#include "search/SearchBnfParser.h"
#include "store/TVolume.h"
#include "store/TVolumeManager.h"

#include <QStringList>

namespace BibleSearchRules {

bool ChoiceOfNumber(int number, TSearchBiblesChoice& choice) {
    if (number < int(TSearchBiblesChoice::Current) || number > int(TSearchBiblesChoice::Selected))
        return false;
    choice = TSearchBiblesChoice(number);
    return true;
}

TVolumes ChosenVolumes(TSearchBiblesChoice choice, const TVolumePtr& current, const TVolumeManager& manager,
                       TTntCustomIniFile& ini, const QString& section) {
    TVolumes volumes;
    switch (choice) {
    case TSearchBiblesChoice::Current:
        volumes.push_back(current);
        break;
    case TSearchBiblesChoice::Default:
        volumes.push_back(manager.DefaultVolume());
        break;
    case TSearchBiblesChoice::Single:
        volumes.push_back(manager.FindByName(ini.ReadString(section, KeySingle, QString())));
        break;
    case TSearchBiblesChoice::All:
        volumes = manager.VisibleVolumes();
        break;
    case TSearchBiblesChoice::SavedSet: {
        const QString name = ini.ReadString(section, KeySetName, QString());
        if (!name.isEmpty())
            manager.ParseVolumeList(ini.ReadString(SetsSection, name, QString()), u',', volumes);
        break;
    }
    case TSearchBiblesChoice::Selected:
        manager.ParseVolumeList(ini.ReadString(section, KeySet, QString()), u',', volumes);
        break;
    }
    return volumes;
}

QString JoinVolumeNames(const TVolumes& volumes) {
    QStringList titles;
    for (const TVolumePtr& volume : volumes)
        if (volume)
            titles << volume->ShortTitle();
    return titles.join(QStringLiteral(", "));
}

QString Description(TSearchBiblesChoice choice, const TVolumes& volumes, const QString& allCaption) {
    return choice == TSearchBiblesChoice::All ? allCaption : JoinVolumeNames(volumes);
}

QString QueryToSearchFor(const QString& text, bool boolean) {
    if (!boolean)
        return text;
    if (text.contains(u' '))
        return u'"' + text + u'"';
    if (TaaSearchParser::IsKeyword(text))
        return u'\\' + text;
    return text;
}

QString IntegerTextOr(const QString& text, const QString& fallback) {
    bool ok = false;
    text.toInt(&ok);
    return ok ? text : fallback;
}

} // namespace BibleSearchRules
