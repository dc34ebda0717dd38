/*
 * Classifies what a click in the reader points at and returns the decision as data, without
 * opening or moving anything. DecideJump sorts a link target into one kind by tests that run from
 * the most specific form to the least, with a file name as the last resort. For such a file,
 * ModuleIdBefore finds the module around the link and LinkedFilePath checks the name against a
 * module folder. WordClickTerms is separate: it collects dictionary terms from a word's tag in the
 * order the settings give. Nothing is kept between calls except constant tables and a compiled
 * pattern.
 */
#include "bibleview/BibleViewLinks.h"

#include "bibleview/BibleDisplaySettings.h"
#include "bibleview/BibleViewSettings.h"
#include "foundation/ini/TTntCustomIniFile.h"
#include "foundation/refs/VerseRefDetection.h"
#include "foundation/text/MarkupEscapes.h"
#include "foundation/text/TextUtils.h"
#include "markup/links/DocumentMarkers.h"
#include "markup/links/LinksSettings.h"
#include "platform/richtext/RVDocument.h"
#include "store/TModule.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <algorithm>

namespace BibleViewLinks {

namespace {

// Wraps the same bytes without copying, so the text must outlive the result.
QLatin1String Latin1(std::string_view text) { return QLatin1String(text.data(), qsizetype(text.size())); }

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// substr cuts the count to what is there, so a text shorter than the prefix compares unequal
// instead of failing.
bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

TJumpDecision Command(std::string_view command) {
    constexpr std::string_view viewChapter = "viewCh";
    if (command.size() > viewChapter.size() && StartsWith(command, viewChapter)) {
        // "viewCh:" and the chapter index.
        bool ok = false;
        // Skips the six letters and one separator: "viewCh:12" leaves "12". With nothing after the
        // separator the chapter is 0, and the range test refuses it.
        const int chapter = command.size() > 7 ? QString::fromUtf8(command.substr(7)).toInt(&ok) : 0;
        if (ok && chapter >= 1 && chapter <= BibleChapterCount)
            return {TJumpKind::ViewChapter, chapter, nullptr, {}};
        return {};
    }
    if (command == "parallelSelectBible")
        return {TJumpKind::ParallelSelect, 0, nullptr, {}};
    if (command == "scrollToTop")
        return {TJumpKind::ScrollToTop, 0, nullptr, {}};
    if (command == "rpClose")
        return {TJumpKind::ReadingPlanClose, 0, nullptr, {}};
    if (command == "rpDone")
        return {TJumpKind::ReadingPlanDone, 0, nullptr, {}};
    return {};
}

// Of a range only the first verse is kept, since a jump needs one place.
std::optional<int> VerseOfReference(const QString& text) {
    int16_t first = 0, last = 0;
    if (text.isEmpty() || !Utils::RefTextToVerseIndexes(text, first, last))
        return std::nullopt;
    return int(first);
}

// Surrounding blanks and a sign are accepted. A number too large for 64 bits does not count as
// whole.
bool IsWholeNumber(const QString& text) {
    bool ok = false;
    text.trimmed().toLongLong(&ok);
    return ok;
}

} // namespace

std::string LinkTarget(const std::string& tag, const QString& itemText) {
    return tag.empty() ? itemText.toStdString() : tag;
}

bool IsOpenableAddress(const QUrl& url) {
    if (!url.isValid() || url.isRelative())
        return false;
    const QString scheme = url.scheme().toLower();
    // A mail address has no host; what follows "mailto:" is the URL's path, so that is the part
    // that must not be empty.
    if (scheme == QLatin1String("mailto"))
        return !url.path().isEmpty();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("ftp"))
        && !url.host().isEmpty();
}

// The order of the tests matters, because whatever none of them recognises comes out as a File.
// Forms that must never be taken for a file name have to return before the end, if need be with an
// empty decision.
TJumpDecision DecideJump(const std::string& target, const QString& itemText, bool popupVisible,
                         const QString& section) {
    if (target.empty() || target.front() == '#')
        return {};
    const std::string_view text(target);
    constexpr std::string_view commandPrefix = "cmd:";
    if (StartsWith(text, commandPrefix))
        return Command(text.substr(commandPrefix.size()));
    // A saved list in the verse list's contents: the list opens it itself;
    // the program's own links never reach the file opener.
    constexpr std::string_view verseListPrefix = "vl:";
    if (StartsWith(text, verseListPrefix))
        return {};
    if (popupVisible && Contains(text, DocumentMarkers::ActivateOnClickFlag))
        return {TJumpKind::ActivatePopup, 0, nullptr, {}};
    if (Contains(text, "ov://")) {
        TLinkContext context;
        context.Section = section;
        IURLDataPtr url = ParseURL(target, context);
        if (!url || !url->IsValid())
            return {};
        if (const TModule* module = url->GetModule(); module && module->IsMemoryModule())
            return {}; // such links serve the pop-up only
        return {url->IsModuleLink() ? TJumpKind::ModuleTopic : TJumpKind::BibleLink, 0, url, {}};
    }

    // An address, after an optional "flags|" part and without enclosing
    // quotes.
    static const QRegularExpression addressPattern(QStringLiteral("(.+\\|)?(.*://[^\\|]+)"));
    const QString unquoted = QString::fromUtf8(GlobalUtils::StripQuotes(target));
    if (const QRegularExpressionMatch match = addressPattern.match(unquoted); match.hasMatch()) {
        // Strict mode leaves a malformed address invalid, where the default mode would try to
        // repair it.
        const QUrl url(match.captured(2).trimmed(), QUrl::StrictMode);
        // An address that fails here ends the decision, so one with another scheme does not go on
        // to become a file name.
        if (IsOpenableAddress(url))
            return {TJumpKind::Address, 0, nullptr, match.captured(2).trimmed()};
        return {};
    }
    // Mail addresses lack "://", so the pattern above does not find them.
    if (unquoted.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive)) {
        if (IsOpenableAddress(QUrl(unquoted, QUrl::StrictMode)))
            return {TJumpKind::Address, 0, nullptr, unquoted};
        return {};
    }
    // The target itself is tried first; the visible text counts only when the target is no
    // reference.
    if (const auto verse = VerseOfReference(QString::fromUtf8(target)))
        return {TJumpKind::Reference, *verse, nullptr, {}};
    if (const auto verse = VerseOfReference(itemText))
        return {TJumpKind::Reference, *verse, nullptr, {}};
    return {TJumpKind::File, 0, nullptr, QString::fromUtf8(target)};
}

QString ModuleIdBefore(const TRVDocument& part, int itemNo) {
    const QString prefix = QString(Latin1(DocumentMarkers::ModuleCheckpoint));
    // An item number past the end starts at the last item, and an empty document or a negative
    // number skips the loop. With module checkpoints at items 2 and 8, item 5 gets the one at 2.
    for (int i = std::min(itemNo, part.ItemCount() - 1); i >= 0; --i) {
        const TRVCheckpoint* checkpoint = part.GetCheckpoint(i);
        if (checkpoint && checkpoint->Name.startsWith(prefix))
            return checkpoint->Name.mid(prefix.size());
    }
    return {};
}

bool IsRunnableFile(const QString& path) {
    static const QStringList runnable = {
        QStringLiteral("desktop"), QStringLiteral("sh"),   QStringLiteral("bash"),     QStringLiteral("zsh"),
        QStringLiteral("csh"),     QStringLiteral("ksh"),  QStringLiteral("fish"),     QStringLiteral("py"),
        QStringLiteral("pyw"),     QStringLiteral("pl"),   QStringLiteral("rb"),       QStringLiteral("php"),
        QStringLiteral("lua"),     QStringLiteral("tcl"),  QStringLiteral("js"),       QStringLiteral("jar"),
        QStringLiteral("exe"),     QStringLiteral("com"),  QStringLiteral("bat"),      QStringLiteral("cmd"),
        QStringLiteral("scr"),     QStringLiteral("pif"),  QStringLiteral("msi"),      QStringLiteral("vbs"),
        QStringLiteral("ps1"),     QStringLiteral("lnk"),  QStringLiteral("appimage"), QStringLiteral("run"),
        QStringLiteral("bin"),     QStringLiteral("deb"),  QStringLiteral("rpm"),      QStringLiteral("so"),
        QStringLiteral("command"), QStringLiteral("app"),  QStringLiteral("reg"),      QStringLiteral("hta"),
        QStringLiteral("wsf"),     QStringLiteral("xsession"),
    };
    const QFileInfo info(path);
    // Either sign is enough: the file system's execute permission or the name. Only the part after
    // the last dot counts, in any case, so "notes.txt.SH" is runnable.
    return info.isExecutable() || runnable.contains(info.suffix().toLower());
}

std::optional<QString> LinkedFilePath(const QString& name, const QString& moduleFolder) {
    if (name.trimmed().isEmpty() || moduleFolder.isEmpty())
        return std::nullopt;
    // The canonical form resolves symbolic links and is empty for a missing folder. Both sides of
    // the prefix test below must be in this form.
    const QString folder = QFileInfo(moduleFolder).canonicalFilePath();
    if (folder.isEmpty())
        return std::nullopt;
    // Links written on the desktop may use backslashes.
    QString relative = name.trimmed();
    relative.replace(u'\\', u'/');
    // An absolute name is not joined to the folder but stays as it is, so the prefix test has to
    // catch it.
    const QFileInfo info(QDir(folder).absoluteFilePath(relative));
    const QString path = info.canonicalFilePath(); // empty for a missing file
    // Since the path is resolved, "..", absolute names and symbolic links that lead out of the
    // folder all fail the prefix test. The added slash keeps folder "/m/a" from accepting
    // "/m/ab/x". The runnable test also sees the real file, not the name of a link to it.
    if (path.isEmpty() || !info.isFile() || !path.startsWith(folder + u'/') || IsRunnableFile(path))
        return std::nullopt;
    return path;
}

std::vector<QString> WordClickTerms(const std::string& tag, TTntCustomIniFile& ini, const QString& section,
                                    const std::function<QString()>& selectionOrWord) {
    const QString flags = QString::fromUtf8(tag);
    if (flags.contains(Latin1(DocumentMarkers::CommentaryLinkFlag)))
        return {};
    const QString order = Config::Read(ini, BibleViewSettings::kViewLookupOrder.For(section));
    const bool all = Config::Read(ini, BibleViewSettings::kViewLookupOptionsAll.For(section));
    std::vector<QString> terms;
    // The setting's characters name the sources and their sequence: "4312" tries the word first,
    // then the lemma, Strong's number and morphology. Characters outside 1 to 4 and unchecked
    // sources are skipped.
    for (const QChar c : order) {
        if (c < u'1' || c > u'4' ||
            !Config::Read(ini, BibleViewSettings::kViewLookupOptionChecked.For(section, c)))
            continue;
        QString term;
        switch (c.unicode()) {
        case u'1':
            // With the setting off the term stays empty, and the loop moves on to the next source.
            if (Config::Read(ini, LinksSettings::kViewStrongsInsteadPopup.For(section))) {
                term = GlobalUtils::ExtractPipeValue(flags, QString(Latin1(DocumentMarkers::StrongFlag)));
                // These flags are fallbacks: the first one with a value wins and the rest are not
                // read.
                for (std::string_view flag : DocumentMarkers::StrongFlags)
                    if (term.isEmpty())
                        term = GlobalUtils::ExtractPipeValue(flags, QString(Latin1(flag)));
            }
            break;
        case u'2':
            if (Config::Read(ini, LinksSettings::kViewMorphInsteadPopup.For(section)))
                term = GlobalUtils::ExtractPipeValue(flags, QString(Latin1(DocumentMarkers::MorphFlag)));
            break;
        case u'3':
            term = GlobalUtils::ExtractPipeValue(flags, QString(Latin1(DocumentMarkers::LemmaFlag)));
            break;
        // Only '4' gets here, as the range test above let nothing else through.
        default:
            term = selectionOrWord ? selectionOrWord() : QString();
        }
        // A term dropped here does not count as the first one found. A value of "3056" is passed
        // over and the next source gets its turn, while "G3056" is kept.
        if (term.isEmpty() || IsWholeNumber(term))
            continue;
        terms.push_back(term);
        // Stopping here also spares the call for the selection or word when an earlier source
        // already gave a term.
        if (!all)
            break;
    }
    return terms;
}

} // namespace BibleViewLinks
