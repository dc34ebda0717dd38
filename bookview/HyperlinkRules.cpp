#include "bookview/HyperlinkRules.h"

#include "markup/links/DocumentMarkers.h"
#include "markup/links/ovURLs.h"
#include "store/TModule.h"

namespace HyperlinkRules {

// The replacements hold neither "=" nor "&", so the second pass cannot touch what the first wrote:
// "a=b&c" becomes "a%3Db%26c".
QString EscapeLinkPart(const QString& text) {
    QString result = text;
    result.replace(QLatin1Char('='), QStringLiteral("%3D"));
    result.replace(QLatin1Char('&'), QStringLiteral("%26"));
    return result;
}

// The part starts with "&", so it must follow a first parameter. Mode 2 gives "&popup=2", mode 1
// an empty string.
QString PopupPart(int popupMode) {
    return popupMode == 1 ? QString() : QStringLiteral("&popup=%1").arg(popupMode);
}

QString BuildBibleLink(const TBibleLinkChoice& choice) {
    const QString bible = choice.BibleName.isEmpty() ? QStringLiteral("*") : choice.BibleName;
    // One arg call with three values fills the markers in a single pass, so a "%1" inside a
    // Bible's name is not taken for a marker.
    return QStringLiteral("ov://bible.%1?id=%2%3")
        .arg(bible, QString::fromStdString(BCVRToDottedStr(choice.Range)), PopupPart(choice.PopupMode));
}

namespace {

QString KindPrefix(TModuleKind kind) {
    switch (kind) {
    case TModuleKind::Book:
        return QStringLiteral("bk.");
    case TModuleKind::Dictionary:
        return QStringLiteral("dct.");
    case TModuleKind::Commentary:
        return QStringLiteral("cmt.");
    case TModuleKind::Media:
        return QStringLiteral("map.");
    default:
        return {};
    }
}

} // namespace

QString BuildTopicLink(const TTopicLinkChoice& choice) {
    // Self replaces both prefix and id, but Kind still counts below, where it decides between a
    // verse range and a caption.
    const QString module = choice.Self ? QStringLiteral("[self]") : KindPrefix(choice.Kind) + choice.ModuleId;
    QString topic;
    if (choice.UseTopicId)
        topic = QStringLiteral("tid=%1").arg(choice.TopicId);
    else if (choice.Kind == TModuleKind::Commentary)
        topic = QStringLiteral("t=") + QString::fromStdString(BCVRToDottedStr(choice.VerseRange));
    else
        topic = QStringLiteral("t=") + EscapeLinkPart(choice.Caption);
    // An end is written only after a start: start "a" gives "#a", with Next "#a-", with a named
    // end "b" "#a-b".
    QString anchor;
    if (!choice.AnchorStart.isEmpty()) {
        anchor = QLatin1Char('#') + EscapeLinkPart(choice.AnchorStart);
        if (choice.EndKind == TAnchorEnd::Next)
            anchor += QLatin1Char('-');
        else if (choice.EndKind == TAnchorEnd::Named)
            anchor += QLatin1Char('-') + EscapeLinkPart(choice.AnchorEnd);
    }
    return QStringLiteral("ov://") + module + QLatin1Char('?') + topic + PopupPart(choice.PopupMode) + anchor;
}

TLinkReading ReadLink(const std::string& target, TModule* holdingModule) {
    TLinkReading reading;
    if (target.empty())
        return reading;
    TLinkContext context;
    context.HoldingModule = holdingModule;
    const IURLDataPtr link = ParseURL(target, context);
    // An empty or invalid link returns the defaults, Target None and mode 1.
    if (!link || !link->IsValid())
        return reading;
    // Read before the kinds part, so that every valid link carries its mode.
    reading.PopupMode = int(link->GetPopupMode());
    // Tested first: a link with text is Manual whatever else it names.
    if (link->HasText()) {
        reading.Target = TLinkTarget::Manual;
        return reading;
    }
    if (link->IsModuleLink() && link->GetTopicId() != 0) {
        reading.Module = link->GetModule();
        reading.TopicId = link->GetTopicId();
        reading.AnchorStart = link->GetAnchorStart();
        const QString end = link->GetAnchorEnd();
        if (end == QString::fromStdString(std::string(DocumentMarkers::NextCheckpointAnchor)))
            reading.EndKind = TAnchorEnd::Next;
        else if (!end.isEmpty()) {
            reading.EndKind = TAnchorEnd::Named;
            reading.AnchorEnd = end;
        }
        // Comes before the module's kind, so a link that names its own module by id also reads as
        // Self.
        if (link->IsSelfLink() || (reading.Module && reading.Module == holdingModule))
            reading.Target = TLinkTarget::Self;
        else if (reading.Module)
            switch (reading.Module->GetModuleKind()) {
            case TModuleKind::Dictionary:
                reading.Target = TLinkTarget::Dictionary;
                break;
            case TModuleKind::Commentary:
                reading.Target = TLinkTarget::Commentary;
                break;
            case TModuleKind::Book:
            case TModuleKind::Media:
                reading.Target = TLinkTarget::Book;
                break;
            default:
                break;
            }
        return reading;
    }
    reading.Target = TLinkTarget::Bible;
    reading.Volume = link->GetVolume();
    reading.Range = link->GetRange();
    // A single verse is handed on with Last 0, not as a range from the verse to itself.
    if (reading.Range.Last == reading.Range.First)
        reading.Range.Last = 0;
    return reading;
}

} // namespace HyperlinkRules
