/*
 * Builds the texts for captions and the status bar and picks the view for a clicked verse link,
 * keeping no state. Wording comes from the messages by key and passage names from GlobalUtils; the
 * functions join the rest around them. ViewChangeTexts ends the window's caption with a suffix of
 * the kind CaptionSuffix makes.
 */
#include "shell/rules/ReaderNavRules.h"

#include "foundation/lang/ovMessages.h"
#include "foundation/versification/BookNames.h"

namespace ReaderNav {

QString CaptionSuffix(const QString& fileName, const QString& customCaption) {
    const QString judged =
        fileName.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive) ? fileName : fileName + QStringLiteral(".exe");
    // The added ".exe" supplies one dot: orvanto.1.2.3 is judged with 4 and gives "
    // (orvanto.1.2.3)", while orvanto.1.2 has 3 and gives none. The name is shown as it came,
    // without the addition.
    const bool versioned =
        judged.compare(QLatin1String("orvanto.exe"), Qt::CaseInsensitive) != 0 && judged.count(u'.') >= 4;
    return (versioned ? QStringLiteral(" (") + fileName + u')' : QString()) + customCaption;
}

TViewChangeTexts ViewChangeTexts(TViewType viewType, int verseIndex, const QString& shortTitle,
                                 const QString& captionSuffix) {
    TViewChangeTexts texts;
    // A verse list returns before any passage is looked up, so verseIndex and the suffix play no
    // part.
    if (viewType == TViewType::vtVerseList) {
        const QString list = GetMessageText("rc_vl_list");
        texts.Panel = list;
        texts.Status = u'[' + list + u']';
        return texts;
    }
    const QString full = GlobalUtils::VerseIndexRangeToDisplayText(verseIndex, 1);
    const QString shortText = GlobalUtils::VerseIndexRangeToDisplayText(verseIndex, 3);
    texts.Caption = shortText + QStringLiteral(" - Orvanto") + captionSuffix;
    if (viewType == TViewType::vtSingle) {
        texts.Panel = full + QStringLiteral(" (") + shortTitle + QStringLiteral(") ");
        texts.Status = shortText + u'-' + shortTitle;
    } else {
        texts.Panel = full;
        texts.Status = shortText;
    }
    return texts;
}

QString WordStatusText(const QString& text) {
    QString shown = text;
    const qsizetype lineFeed = shown.indexOf(u'\n');
    // The flag outlives both cuts so that the dots are added once, after the length test: "grace",
    // a line break and "note" give "grace...", and the longest result is 33 characters.
    bool cut = lineFeed >= 0;
    if (cut) {
        shown.truncate(lineFeed);
        if (shown.endsWith(u'\r'))
            shown.chop(1);
    }
    if (shown.size() > 30) {
        shown.truncate(30);
        cut = true;
    }
    if (cut)
        shown += QStringLiteral("...");
    return FormatMessage(GetMessageText("rc_stbar_dct"), {shown});
}

QString VerseStatusText(const TBCVR& range) {
    return FormatMessage(GetMessageText("rc_stbar_cmt"), {GlobalUtils::BCVRToDisplayText(range, 3)});
}

QString BookViewCaption(int viewNumber, const QString& layoutCaption, bool hasModule, const QString& abbreviation,
                        const QString& topicTitle) {
    // The number's placeholder is added here, before formatting; the layout's caption is joined
    // afterwards, so a % in it is not taken for a placeholder.
    QString title = FormatMessage(GetMessageText("rc_bookview_title") + QStringLiteral(" [%d]"),
                                  {QString::number(viewNumber)});
    if (!layoutCaption.isEmpty())
        title += QStringLiteral(": ") + layoutCaption;
    if (!hasModule)
        return title;
    if (!topicTitle.isEmpty()) {
        QString doubled = abbreviation;
        doubled.replace(u'&', QStringLiteral("&&"));
        return topicTitle + QStringLiteral(" (") + doubled + QStringLiteral(") - ") + title;
    }
    return abbreviation + QStringLiteral(" - ") + title;
}

TVerseLinkRoute RouteVerseLink(bool anyVerseTarget, bool ctrlHeld) {
    // Ctrl turns the choice round: with targets it keeps the link in the source view, without them
    // it sends the link to the next view.
    if (anyVerseTarget && !ctrlHeld)
        return TVerseLinkRoute::Targets;
    if (!anyVerseTarget && ctrlHeld)
        return TVerseLinkRoute::NextView;
    return TVerseLinkRoute::Source;
}

} // namespace ReaderNav
