#pragma once
// Access to files the installer placed. They keep the permissions they were
// created with (the user's, as for any file the user makes): nothing is
// ever opened to every user, so no other user can change a module the
// program later reads.

#include <QString>

// Leaves the permissions alone; false, as no access list was changed.
bool GrantEveryoneAccess(const QString& path);
