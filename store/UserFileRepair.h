#pragma once
// The files the program writes for the user (verse lists, Bible
// highlighting, the user's own note modules) are checked when they are
// opened at start-up, before anything is written to them: a damaged page
// found then is not written over and kept damaged. Such a file is set aside
// as it was, beside itself ("<name>.damaged", else "<name>.damaged-2", ...),
// and what can still be read of it takes its place, so the user goes on
// with a sound file and loses no more than the damaged pages held. The user
// is told which file and where its copy lies through the start-up services
// (TStartupProblem::UserFileDamaged).

#include "foundation/sql/ovSQLite3.h"

#include <QString>

struct TCheckedUserFile {
    // The connection to use: the one handed in when the file is sound, one
    // to the file made from what could be read, or none when nothing could
    // be read (then no file lies at the path any more).
    TSqlConnection Connection;
    // The file at the path is not the one that was opened.
    bool Replaced = false;
};

// Checks the user's file at the path, open on the connection. Raises what
// the check raises on a file that is no database at all (which nothing has
// written to).
TCheckedUserFile CheckUserFile(TSqlConnection connection, const QString& path);
