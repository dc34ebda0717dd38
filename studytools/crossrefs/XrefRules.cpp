/*
 * Small rules that turn plain values into names, button states, texts and targets, keeping no
 * state between calls.
 */
#include "studytools/crossrefs/XrefRules.h"

#include <QFileInfo>
#include <cmath>

QString ProposeXrefSetName(const QString& base, const QStringList& descriptions) {
    // Gaps are filled: with 2 and 4 taken, 3 is chosen.
    for (int n = 2;; ++n) {
        const QString name = base + u' ' + QString::number(n);
        if (!descriptions.contains(name))
            return name;
    }
}

TXrefButtons XrefOrganizeButtons(const TXrefRowState& row) {
    TXrefButtons buttons;
    if (!row.HasSet)
        return buttons;
    const bool editable = row.UserSet && !row.ReadOnly;
    // UserSets counts the row's own set too, so there is something else to copy from only with a
    // second user set or a Bible set.
    buttons.CopyFrom = editable && (row.BibleSets > 0 || row.UserSets > 1);
    buttons.Delete = editable;
    buttons.Clear = editable;
    buttons.Rename = editable;
    buttons.Explore = true;
    return buttons;
}

QString XrefAverageText(int total, int divisor) {
    if (divisor == 0)
        return QStringLiteral("-");
    // In the default rounding mode 5 / 2 gives "2" and 7 / 2 gives "4".
    return QString::number(static_cast<long long>(std::nearbyint(double(total) / double(divisor))));
}

bool XrefTargetOfRange(const TBCVR& range, TBCV& target) {
    // A chapter or a book stands for all of its verses.
    TBCVR whole{range.First, range.Last == 0 ? range.First : range.Last};
    try {
        CompleteBCVR(whole);
    } catch (const std::exception&) {
        return false;
    }
    const int first = BCVToVerseIndex(whole.First);
    const int last = BCVToVerseIndex(whole.Last);
    if (first < 1 || last < 1)
        return false;
    // Indexes 10 to 12 give span 2 and a single verse gives 0; 255 is the most the low byte holds.
    const int span = last - first;
    if (span < 0 || span > 255)
        return false;
    target = (whole.First & ~TBCV(0xFF)) | TBCV(span);
    return true;
}

bool IsFileInFolder(const QString& path, const QString& folder) {
    return QFileInfo(path).absolutePath() + u'/' == folder;
}
