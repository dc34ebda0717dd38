#pragma once
// The settings of downloads and the update check: the addresses and the
// installation id in [general], the download window in [DownloadModules],
// the user's repositories in [DownloadRepositories], the installer's limits
// in [Install]. ("check.for.updates"
// and "check.for.new.titles" are the update check result's, below.)

#include "foundation/ini/SettingsSections.h"
#include "foundation/program/Settings.h"
#include "modules/download/ovZipUtils.h"

namespace DownloadSettings {

using SettingsSections::General;

// Read with the program's own address when none is stored.
inline const Config::TString kCheckForUpdatesUrl{General, "check.for.updates.url", QString()};
// Made on the first check and kept.
inline const Config::TString kInstallationId{General, "inst.id", QString()};
// Read with the program's own address when none is stored.
inline const Config::TString kOfficialRepositoriesUrl{General, "official.repositories.url", QString()};
// The repository chosen last, by description.
inline const Config::TString kActiveRepository{General, "active.repository", QString()};

inline const QString WindowSection = QStringLiteral("DownloadModules");
inline const Config::TInt kSplitterPos{WindowSection, "splitter.pos", 250};
inline const Config::TString kSearchText{WindowSection, "search.text", QString()};
// The filter's mode (TDownloadFilter).
inline const Config::TInt kVisibleModules{WindowSection, "visible.modules", 0};
inline const Config::TInt kGroupByColumn{WindowSection, "group.by.col", 1};
// "position:width" per column, with ",".
inline const Config::TString kColumnWidths{WindowSection, "column.widths", QString()};
// The bounds of a download of the repository list or a catalogue: its size
// in kilobytes, its whole time in seconds and the repositories, or the
// modules, packages and members, it may list. Real catalogues stay far
// below them; a value of 0 or less counts as the default.
inline const Config::TInt kCatalogueMaxKB{WindowSection, "catalogue.max.kb", 32768};
inline const Config::TInt kCatalogueTimeout{WindowSection, "catalogue.timeout", 300};
inline const Config::TInt kCatalogueMaxModules{WindowSection, "catalogue.max.modules", 100000};
// The same for a module's description page and each of its pictures.
inline const Config::TInt kDescriptionMaxKB{WindowSection, "description.max.kb", 8192};
inline const Config::TInt kDescriptionTimeout{WindowSection, "description.timeout", 60};

// The installer's bounds on what an archive entry may unpack to, far above
// what any real module needs: a module file, and the files that come with
// one (prebuilt indexes, fonts, ".aff" files), in megabytes; how many times
// the archive's size all entries of one archive may unpack to; the
// megabytes that must stay free on the disk.
inline const QString InstallSection = QStringLiteral("Install");
inline const Config::TInt kInstallMaxModuleMB{InstallSection, "max.module.mb", 2048};
inline const Config::TInt kInstallMaxCompanionMB{InstallSection, "max.companion.mb", 256};
inline const Config::TInt kInstallMaxRatio{InstallSection, "max.ratio", 200};
inline const Config::TInt kInstallKeepFreeMB{InstallSection, "keep.free.mb", 100};
// The seconds an outside program reading an archive (7-Zip, unar) may write
// nothing before it is ended and the user told; 0 or less: the default.
inline const Config::TInt kInstallToolSilence{InstallSection, "tool.silence.seconds",
                                              DefaultToolSilenceSeconds};

// The user's repositories numbered from 1; the section is rewritten whole.
inline const QString RepositoriesSection = QStringLiteral("DownloadRepositories");
inline const Config::TStringPattern kRepositoryUrl{RepositoriesSection, "r.%1.url", QString()};
inline const Config::TStringPattern kRepositoryDescription{RepositoriesSection, "r.%1.descr", QString()};

} // namespace DownloadSettings
