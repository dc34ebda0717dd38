/*
 * Offers verses to the clipboard and renders them only when a program asks for them. The two copy
 * functions either hand over to the dialog hook or turn the settings into a request, and OfferCopy
 * puts a mime object on the clipboard that lists formats but holds no text yet. retrieveData later
 * leads through Render to RenderCopyFormat. One shared state keeps the hooks, the section, the
 * flags and the latest request; section and step 4 flag are read at rendering, so a change after
 * the copy still shows in the pasted text. When the application quits, the offer is rendered once
 * and kept as plain bytes.
 */
#include "markup/render/VerseCopy.h"

#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/system/DebugLog.h"
#include "foundation/system/MessageBoxService.h"
#include "markup/links/BibleDisplayOptions.h"
#include "markup/render/CopyTextRenderer.h"
#include "markup/render/CopyVerseSettings.h"
#include "markup/render/RenderSettings.h"
#include "markup/rtf/uFilters.h"
#include "markup/tags/ClipboardMonitor.h"
#include "store/TVolume.h"
#include "store/TVolumeManager.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <utility>

namespace CopyVerses {

namespace {

// RTF goes by two names, and both are offered so that programs asking for either find it.
constexpr char MimeRtf[] = "text/rtf";
constexpr char MimeRtfAlt[] = "application/rtf";
constexpr char MimeText[] = "text/plain";

struct TState {
    TCopyVerseHooks Hooks;
    bool KeyboardCopy = false;
    QString Section;
    bool NoStep4 = false;
    std::shared_ptr<const TPendingCopy> Pending;
    // The clipboard owns the mime object and deletes it when other content takes its place; the
    // guarded pointer then turns null by itself.
    QPointer<TCopyMimeData> Offered;
    bool QuitWatched = false;
};

TState& State() {
    static TState state;
    return state;
}

Qt::KeyboardModifiers Modifiers() {
    // The hook goes first. Without a GUI application there is no keyboard to ask, and no key
    // counts as held.
    if (State().Hooks.Modifiers)
        return State().Hooks.Modifiers();
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::queryKeyboardModifiers()
                                                                         : Qt::NoModifier;
}

QString ActiveViewSection() {
    return State().Hooks.ActiveViewSection ? State().Hooks.ActiveViewSection() : QString();
}

// Takes over data: it goes to the hook or the clipboard, or is deleted here when there is no GUI.
// After a failure the caller must not rely on the pointer.
bool PutOnClipboard(QMimeData* data) {
    if (State().Hooks.PutOnClipboard)
        return State().Hooks.PutOnClipboard(data);
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        delete data;
        return false;
    }
    // The platform may fail to take the clipboard (another program holds
    // it); then it no longer answers with this content.
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setMimeData(data);
    return clipboard->mimeData() == data;
}

TVolumes VisibleVolumesByTitle() { return VolumeManager() ? VolumeManager()->GetVisibleByTitle() : TVolumes{}; }

// Last may be 0 for a range without an end, which is one verse just as an end equal to the start
// is.
bool SingleVerse(const TBCVR& range) { return range.Last == 0 || range.Last == range.First; }

} // namespace

TCopyVerseHooks SetCopyVerseHooks(TCopyVerseHooks hooks) { return std::exchange(State().Hooks, std::move(hooks)); }

bool CopyStartedByKeyboard() { return State().KeyboardCopy; }

// Remembers the earlier value and puts it back at the end, so scopes can be nested without an
// inner one clearing the flag of the outer.
TKeyboardCopyScope::TKeyboardCopyScope() : FPrevious(std::exchange(State().KeyboardCopy, true)) {}

TKeyboardCopyScope::~TKeyboardCopyScope() { State().KeyboardCopy = FPrevious; }

QString StoredSection() { return State().Section; }
void SetStoredSection(const QString& section) { State().Section = section; }
bool NoStep4ForSingleVerse() { return State().NoStep4; }
void SetNoStep4ForSingleVerse(bool on) { State().NoStep4 = on; }

// Fills two lists of equal length, one volume for each verse. Both are cleared first, so they must
// not be the same objects as the input lists.
void ExpandToVerses(const TVolumes& volumes, const TBCVRs& ranges, TVolumes& verseVolumes, TBCVRs& verses) {
    verseVolumes.clear();
    verses.clear();
    for (size_t i = 0; i < ranges.size(); ++i) {
        const int first = BCVToVerseIndex(ranges[i].First);
        const int last = ranges[i].Last ? BCVToVerseIndex(ranges[i].Last) : first;
        // Volumes go with ranges by position; a range beyond the list uses the first volume, and
        // with no volumes at all the entry is null.
        const TVolumePtr volume = i < volumes.size() ? volumes[i] : (volumes.empty() ? nullptr : volumes.front());
        // A range over verse indexes 10 to 12 gives three entries, each with Last 0. An index
        // below 1, or an end before the start, gives none.
        for (int index = first; index >= 1 && index <= last; ++index) {
            verses.push_back({VerseIndexToBCV(index), 0});
            verseVolumes.push_back(volume);
        }
    }
}

void CopyVerseRanges(const TVolumes& volumes, const TBCVRs& ranges) {
    const QString section = ActiveViewSection();
    // Stored even if nothing is copied in the end; RenderCopyFormat reads it when the text is
    // asked for.
    SetStoredSection(section);
    TVolumes verseVolumes;
    TBCVRs verses;
    ExpandToVerses(volumes, ranges, verseVolumes, verses);
    // Nothing to copy: the empty list would otherwise be the single range
    // of Genesis 1:1.
    if (verses.empty())
        return;
    const Qt::KeyboardModifiers keys = Modifiers();
    // Ctrl held during the copy opens the dialog instead. A copy started by keyboard is left out,
    // as its shortcut may itself hold Ctrl. Ctrl with Shift copies directly here, while
    // CopyVerseRange does not look at Shift.
    if (!CopyStartedByKeyboard() && keys.testFlag(Qt::ControlModifier) && !keys.testFlag(Qt::ShiftModifier)
        && verseVolumes.front() && State().Hooks.ShowDialog) {
        State().Hooks.ShowDialog(TCopyDialogRequest{verses.front(), verseVolumes.front(), section,
                                                    VisibleVolumesByTitle(), verseVolumes, verses});
        return;
    }
    const TCopyVerseSettings s = ReadCopyVerseSettings(*GetConfigIni());
    TPendingCopy request;
    request.Volumes = verseVolumes;
    // Only fills the field: Ranges is not empty here, and that is what makes the renderer work
    // from the list. Header and footer stay empty in this mode.
    request.Range = VerseIndexToBCVR(1);
    request.Ranges = verses;
    request.BookNameForm = s.NameForm();
    request.Before = s.Before;
    request.After = s.After;
    request.Chapter = s.Chapter;
    request.AsTextOnly = s.AsTextOnly;
    OfferCopy(request);
}

void CopyVerseRange(const TVolumes& volumes, const TBCVR& range, bool omitHeader, bool omitFooter) {
    const QString section = ActiveViewSection();
    SetStoredSection(section);
    TVolumes verseVolumes;
    TBCVRs verses;
    // The single verses are for the dialog alone; the offer below keeps the range as one piece.
    ExpandToVerses(volumes, {range}, verseVolumes, verses);
    const Qt::KeyboardModifiers keys = Modifiers();
    if (!CopyStartedByKeyboard() && keys.testFlag(Qt::ControlModifier) && !volumes.empty() && volumes.front()
        && State().Hooks.ShowDialog) {
        State().Hooks.ShowDialog(
            TCopyDialogRequest{range, volumes.front(), section, VisibleVolumesByTitle(), verseVolumes, verses});
        return;
    }
    const TCopyVerseSettings s = ReadCopyVerseSettings(*GetConfigIni(), QLatin1String(CopyVersesSection), true);
    TPendingCopy request;
    request.Volumes = volumes;
    request.Range = range;
    request.BookNameForm = s.NameForm();
    request.Before = s.Before;
    request.After = s.After;
    request.Chapter = s.Chapter;
    // A header needs both the caller's consent and the setting; otherwise its pattern stays empty.
    // The footer follows the same rule.
    if (!omitHeader && s.Header)
        request.Header = s.HeaderPattern;
    if (!omitFooter && s.Footer)
        request.Footer = s.FooterPattern;
    request.AsTextOnly = s.AsTextOnly;
    OfferCopy(request);
}

// Text is offered when either of the two text settings is on, and RTF only when the request is not
// for text alone. With all of them off the list is empty.
QStringList OfferedFormats(const TPendingCopy& request, TTntCustomIniFile& settings) {
    QStringList formats;
    if (!request.AsTextOnly && Config::Read(settings, RenderSettings::kClipboardBibleRtf))
        formats << QLatin1String(MimeRtf) << QLatin1String(MimeRtfAlt);
    if (Config::Read(settings, RenderSettings::kClipboardBibleUnicode) ||
        Config::Read(settings, RenderSettings::kClipboardBibleText))
        formats << QLatin1String(MimeText);
    return formats;
}

bool OfferCopy(const TPendingCopy& request) {
    if (request.Volumes.empty() || !request.Volumes.front())
        return false;
    // One unchanging request is shared by the mime object and the state, so a later copy can
    // replace the state's pointer while the older object still renders its own.
    auto pending = std::make_shared<const TPendingCopy>(request);
    auto* data = new TCopyMimeData(pending, OfferedFormats(request, *GetConfigIni()));
    // Taken before data is handed over, because the object may be deleted during the call.
    const QPointer<TCopyMimeData> offered(data);
    bool taken = false;
    {
        // The bracket closes before the message below appears, so it spans only the taking of the
        // clipboard.
        const Utils2::TClipboardMonitorBracket bracket(request.Notify);
        taken = PutOnClipboard(data);
    }
    // On failure the state keeps the request of the last successful copy.
    if (!taken) {
        AppMessageBox(GetMessageText("rc_copy_verse_clipboard_failed"), MB_ICONWARNING);
        return false;
    }
    TState& state = State();
    state.Pending = std::move(pending);
    state.Offered = offered;
    // Connected once for the life of the program. Without an application object the flag stays
    // off, so a later copy tries again.
    if (!state.QuitWatched && QCoreApplication::instance()) {
        state.QuitWatched = true;
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &RenderPendingCopyForExit);
    }
    return true;
}

std::shared_ptr<const TPendingCopy> PendingCopy() { return State().Pending; }

QByteArray RenderCopyFormat(const TPendingCopy& request, int kind, TTntCustomIniFile& settings) {
    if (request.Volumes.empty() || !request.Volumes.front())
        return {};
    const TCopyVerseSettings s = ReadCopyVerseSettings(settings);
    TParsingHelper helper;
    // The display options are those of the first volume, even if the request names several.
    RvBibleUtil::LoadDisplayOptions(helper.FormatOptions, helper, request.Volumes.front(), StoredSection(),
                                    &settings);
    const bool listMode = !request.Ranges.empty();
    // For one verse, given as a list of one or as a range, the before, after and chapter patterns
    // are left out when the flag is on. Header and footer are kept.
    const bool noStep4 = NoStep4ForSingleVerse()
                      && (listMode ? request.Ranges.size() == 1 && SingleVerse(request.Ranges.front())
                                   : SingleVerse(request.Range));
    std::string output;
    TCopyTextRequest r;
    r.Volumes = request.Volumes;
    r.Helper = &helper;
    r.Range = request.Range;
    r.Ranges = request.Ranges;
    r.HeaderPattern = request.Header;
    r.FooterPattern = request.Footer;
    if (!noStep4) {
        r.BeforePattern = request.Before;
        r.AfterPattern = request.After;
        r.ChapterPattern = request.Chapter;
    }
    r.NameForm = request.BookNameForm;
    // Sizes, bold and references-only come from the settings at this moment, whereas the patterns
    // and the name form were fixed in the request when the copy was made.
    r.FontSize = s.FontSize;
    r.HeaderRelSize = s.HeaderRelSize;
    r.FooterRelSize = s.FooterRelSize;
    r.BoldNonVerse = s.BoldNonVerse;
    r.ReferencesOnly = s.RefsOnly;
    r.VerseLimit = -1;
    r.Format = kind;
    r.Output = &output;
    RvBibleUtil::RenderCopyText(r);
    // Only the ANSI form ends with a zero byte.
    if (kind == cfAnsiText)
        output.push_back('\0');
    return QByteArray::fromStdString(output);
}

quint32 CopyLocaleId(int codePage, quint32 systemDefault) {
    // Code page 0 has an entry of its own and does not fall to systemDefault, which serves only
    // pages not listed.
    switch (codePage) {
    case 0: return 0x002B;
    case 874: return 0x041E;
    case 932: return 0x0411;
    case 936: return 0x0004;
    case 949: return 0x0412;
    case 950: return 0x7C04;
    case 1250: return 0x0418;
    case 1251: return 0x0402;
    case 1252: return 0x0409;
    case 1253: return 0x0408;
    case 1254: return 0x041F;
    case 1255: return 0x040D;
    case 1256: return 0x1401;
    case 1257: return 0x0426;
    case 1258: return 0x042A;
    default: return systemDefault;
    }
}

void RenderPendingCopyForExit() {
    // The object holds its own pointer to the request, so it can still render here. If other
    // content has replaced it, the pointer is null and only the state's request is dropped.
    if (TCopyMimeData* offered = State().Offered.data())
        offered->Freeze();
    State().Pending.reset();
}

} // namespace CopyVerses

TCopyMimeData::TCopyMimeData(std::shared_ptr<const TPendingCopy> request, QStringList formats)
    : FRequest(std::move(request)), FFormats(std::move(formats)) {}

QStringList TCopyMimeData::formats() const { return FFormats; }

// Answered from the list without rendering, so a program that merely looks at the clipboard costs
// nothing.
bool TCopyMimeData::hasFormat(const QString& mime) const { return FFormats.contains(mime); }

// Renders each offered format into FFrozen and then lets go of the request. The order matters,
// since Render gives empty data without one. A second call does nothing and keeps the bytes.
void TCopyMimeData::Freeze() {
    if (!FRequest)
        return;
    for (const QString& mime : FFormats)
        FFrozen[mime] = Render(mime);
    FRequest.reset();
}

QByteArray TCopyMimeData::Render(const QString& mime) const {
    if (!FRequest || !GetConfigIni())
        return {};
    // Any name other than plain text means RTF here; retrieveData has already turned away names
    // that were not offered.
    const int kind = mime == QLatin1String(CopyVerses::MimeText) ? cfUnicodeText : cfRtf;
    // Asked for by another program through the event loop: a failure is
    // logged and the program gets no data.
    try {
        return CopyVerses::RenderCopyFormat(*FRequest, kind, *GetConfigIni());
    } catch (const std::exception&) {
        DebugLogCaught(QStringLiteral("Copy of verses not rendered"));
        return {};
    }
}

QVariant TCopyMimeData::retrieveData(const QString& mime, QMetaType type) const {
    if (!FFormats.contains(mime))
        return {};
    // Frozen bytes win, even when empty. Before freezing nothing is kept, so each request renders
    // anew.
    const auto frozen = FFrozen.find(mime);
    const QByteArray data = frozen != FFrozen.end() ? frozen->second : Render(mime);
    // A caller that asks for a string gets the bytes read as UTF-8; any other type gets the bytes
    // themselves.
    if (type.id() == QMetaType::QString)
        return QString::fromUtf8(data);
    return data;
}
