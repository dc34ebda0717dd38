#pragma once
// The program's registry of module files on disk. At start-up it walks the
// search roots (the program folder; the user's folders unless the copy is
// portable; the folders the settings name) and keeps every module (".ovm"),
// Bible text (".ont", ".ot", ".nt"), skin (".skn"), spelling dictionary
// (".dic") and font (".ttf", ".ttc", ".fon") it finds. Every store asks it
// for files. Module files in folders this user cannot write are set apart as
// disabled. Fonts found among the modules, and fonts that modules carry, are
// registered for the running program until it exits, through the program's
// font registrar (foundation/system/FontRegistry.h). Newly disabled modules are
// reported through the start-up services (store/StartupServices.h).
//
// Paths are compared as Linux compares them: case-sensitively. Folders whose
// name is "Templates" (in any case) or begins with "-" or "." are not
// entered; a folder reached twice in one walk (through a link) is walked
// once.
//
// The lists are filled on the GUI thread at start-up; the spelling loader
// reads them from its own thread (GetFilesByExt), so every operation but the
// three list getters takes the registry's lock.

#include "foundation/base/TObject.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>

class TTntStringList;

// The directory entry of a known file as the scan found it.
class TFileInfoCache : public TObject {
public:
    static constexpr uint32_t faReadOnly = 0x01; // the owner may not write it

    int32_t Time = -1; // DOS date-time of the last write, local time
    uint32_t SizeLow = 0;
    uint32_t SizeHigh = 0;
    uint32_t Attributes = 0;

    int64_t Size() const { return int64_t(uint64_t(SizeHigh) << 32 | SizeLow); }
};

class TFileManager {
public:
    // The start-up scan, once the settings are open: the roots walked, the
    // read-only mark taken from the user's own modules, modules in folders
    // that cannot be written disabled (with a warning for newly disabled
    // ones). Starts from empty lists.
    static void Initialize();
    // Empties every list; registered fonts stay registered.
    static void Finalize();

    // The lists themselves: known files (full paths, sorted, each with its
    // TFileInfoCache or none), search roots (folders with a trailing "/")
    // and disabled files. GUI thread only.
    static const TTntStringList& GetKnownFiles();
    static const TTntStringList& GetSearchRoots();
    static const TTntStringList& GetDisabledFiles();
    // Font files registered for the program, in registration order.
    static QStringList GetRegisteredFonts();

    // Append the known Bible texts / the known files whose name ends in the
    // extension (given in lower case; it may span several dots, as
    // ".xrefs.ovm"), in the known list's order.
    static void GetBibleFiles(QStringList& list);
    static void GetFilesByExt(const QString& extension, QStringList& list);
    // The size and last-write time (DOS date-time, local time) of a known
    // file as the scan found them; false for a file the scan did not find.
    static bool GetFileInfo(const QString& path, int64_t& size, int32_t& localDosTime);
    // The first known file of that name, compared without regard to case;
    // empty when none.
    static QString FindFileByName(const QString& fileName);

    // Walks one more folder into the known files (not a search root).
    static void AddFolder(const QString& folder);
    // Adds a file the program made.
    static void AddKnownFile(const QString& path);

    // Extensions with their dot, compared in lower case.
    static bool IsBibleFileExt(const QString& extension);
    static bool IsFontFileExt(const QString& extension);
    static bool IsSpellDictFileExt(const QString& extension); // ".dic" and ".aff"
    // A ".ovm" module or a Bible text, by the path's extension.
    static bool IsModuleFile(const QString& path);

    // Registers every known ".ttf", ".ttc" and ".fon" file (in that order)
    // for the running program; the ones that give a font are remembered.
    // Without a font registrar nothing is registered.
    static void RegisterKnownFonts();
    // Unregisters every remembered font and forgets them.
    static void UnregisterFonts();
    // A font a module carries: written to the cache folder under its file
    // name when no such file is there, and registered; remembered for
    // UnregisterFonts when asked. The name comes from the module file, so it
    // must be a bare font file name (no folder, no "..", a font extension):
    // anything else is refused. False when refused or not written.
    static bool InstallFont(const QString& fileName, const std::string& fontData, bool remember);
    // Unregisters the font of that name in the cache folder once every
    // InstallFont of it has its RemoveFont (the file stays). The name is
    // checked as by InstallFont.
    static void RemoveFont(const QString& fileName);

    // Gives the owner write permission on every known ".ovm" file of this
    // user that lacks it; failures are ignored.
    static void ClearReadOnlyModules();

    // A font file name a module may carry (see InstallFont).
    static bool IsBareFontFileName(const QString& fileName);
};
