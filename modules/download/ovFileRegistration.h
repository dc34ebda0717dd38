#pragma once
// The module file types for the desktop, for the current user only, and the
// hand-over of "-install" to a running instance.
//
// The registration is recorded as the program always kept it, in the key
// store's "Software\Classes" keys (foundation/program/KeyStore.h, value
// "Default" for a key's default value): one key per extension naming
// "OrvantoModule", and the "OrvantoModule" key with its description, icon,
// open command and "RegisteredLocation" (the program's path, "Mode" = "UFD"
// for a portable copy). What the desktop reads is made from that record:
// a shared-mime-info package ("mime/packages/orvanto-modules.xml", globs
// of the extensions that are ours) and a desktop entry
// ("applications/orvanto-modules.desktop", opening the files with
// "-install") in the user's data folder.
//
// An extension that is recorded for another program, or whose glob another
// MIME package of the user or the system claims, is left alone unless the
// registration is forced.

#include "shell/api/ShellServices.h"

#include <QString>
#include <QStringList>
#include <functional>

// "ovm", "ont", "ot", "nt", "ovzip".
const QStringList& DefaultModuleExtensions();

class TInstanceServer;

class TModuleFileRegistration {
public:
    // dataFolder: where "applications/" and "mime/" lie; empty: the user's
    // data folder. systemDataFolders: the folders whose MIME packages other
    // programs installed; by default $XDG_DATA_DIRS.
    explicit TModuleFileRegistration(QString dataFolder = QString(),
                                     QStringList systemDataFolders = QStringList());

    // Records each extension (the default ones for an empty list) unless it
    // is recorded or claimed already and force is off; then records the
    // program (always) and writes the desktop's files. Never removes an
    // extension that is not in the list.
    void RegisterModuleFileTypes(const QString& programPath, const QStringList& extensions, bool force);
    // Removes the extensions recorded as ours, the program's record and the
    // desktop's files; other programs' extensions stay.
    void UnregisterModuleFileTypes();
    bool IsModuleFileTypeRegistered() const;
    // The default extensions recorded as ours, when the registration is this
    // program's (the path compared without regard to case); else none.
    QStringList GetRegisteredModuleExtensions(const QString& programPath) const;
    void MarkRegistrationPortable();
    // A portable copy's registration whose program is gone is removed.
    void RemoveStalePortableRegistration();

    QString DesktopFile() const;
    QString MimePackage() const;

    // Tells the desktop that the files changed (by default its database
    // tools, where installed, started beside the program: see
    // EndDesktopTools); tests record.
    void SetRefresh(std::function<void(const QString& dataFolder)> refresh) { FRefresh = std::move(refresh); }

private:
    // The extensions whose glob a MIME package of another program claims.
    QStringList ClaimedElsewhere(const QStringList& extensions) const;
    void WriteDesktopFiles(const QString& programPath);
    void RemoveDesktopFiles();

    QString FDataFolder;
    QStringList FSystemDataFolders;
    std::function<void(const QString& dataFolder)> FRefresh;
};

// Waits for the desktop's database tools that registrations started and
// that still run, boundMs in all, and ends those still running then: no tool
// goes on writing into the data folder after the program. The tools take a
// moment; the program's end (module management's) calls it.
void EndDesktopTools(int boundMs);

// "-install" with a file on the command line: HandedOver when the instance
// that owns the settings took it (the new instance ends), NotAnswered when
// the settings stayed owned by a program that could not be reached for the
// hand-over's patience (Utils::HandOverPatienceMs). Otherwise None, and
// the instance listens when the name was free
// (TInstanceServer::HandOverOrListen).
TInstallHandOver HandOverInstallRequest(TInstanceServer& instance);
