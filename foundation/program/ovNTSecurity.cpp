/*
 * Answers false without looking at the path, even an empty one.
 */
#include "foundation/program/ovNTSecurity.h"

bool GrantEveryoneAccess(const QString& path) {
    Q_UNUSED(path);
    return false;
}
