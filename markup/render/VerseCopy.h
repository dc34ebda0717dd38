#pragma once
// Copying verses to the clipboard. Every verse-copy command ends here: a
// copy either goes to the clipboard at once with the stored copy settings,
// or, when the user holds Ctrl, through the copy dialog, which the widget
// layer installs (SetCopyVerseHooks).
//
// The clipboard is served lazily: an offer puts on it content that announces
// its formats and keeps the request (the one pending copy); a format is
// rendered only when a program asks for it, afresh at every request and
// from the copy settings of that moment. A copy of a whole book costs
// nothing until it is pasted.

#include "foundation/versification/ovConst.h"
#include "store/TVolumes.h"

#include <QByteArray>
#include <QMimeData>
#include <QString>

#include <functional>
#include <map>
#include <memory>

class TTntCustomIniFile;

// A request to copy verses.
struct TPendingCopy {
    // Element 0 is the Bible of the single range, element i that of
    // Ranges[i] (element 0 when there are fewer).
    TVolumes Volumes;
    TBCVR Range;
    // Not empty: list mode, one verse per element, no header or footer.
    TBCVRs Ranges;
    int BookNameForm = 3; // 3 short names, 1 full names
    QString Before, After, Chapter, Header, Footer;
    // Tell the clipboard monitor around the clipboard write.
    bool Notify = true;
    // No rich text is offered.
    bool AsTextOnly = false;
};

// What the copy dialog is opened with: the range and the volume of a single
// range, the settings section of the view the request came from, the
// volumes of the translation box, and in list mode the verses to copy with
// their volumes.
struct TCopyDialogRequest {
    TBCVR Range;
    TVolumePtr Volume;
    QString Section;
    TVolumes Volumes;
    TVolumes ListVolumes;
    TBCVRs ListRanges;
};

namespace CopyVerses {

// What the copy reads from the layers above. Empty members keep the
// defaults: no active view (section ""), the keyboard's state, no dialog
// (the copy goes to the clipboard at once) and the application's clipboard.
struct TCopyVerseHooks {
    // The settings section of the active Bible view.
    std::function<QString()> ActiveViewSection;
    std::function<Qt::KeyboardModifiers()> Modifiers;
    // Shows the copy dialog modally.
    std::function<void(const TCopyDialogRequest&)> ShowDialog;
    // Puts the content on the clipboard, which takes it over; false when the
    // clipboard could not be taken (the content is then gone).
    std::function<bool(QMimeData*)> PutOnClipboard;
};
TCopyVerseHooks SetCopyVerseHooks(TCopyVerseHooks hooks);

// Set by callers for the duration of a copy that a keyboard command
// started; while it is set no dialog opens.
bool CopyStartedByKeyboard();
class TKeyboardCopyScope {
public:
    TKeyboardCopyScope();
    ~TKeyboardCopyScope();
    TKeyboardCopyScope(const TKeyboardCopyScope&) = delete;
    TKeyboardCopyScope& operator=(const TKeyboardCopyScope&) = delete;

private:
    bool FPrevious;
};

// The state the rendering shares with the copy dialog: the settings section
// of the view the last request came from (its display options), and the
// dialog's "no verse reference for single verses" item.
QString StoredSection();
void SetStoredSection(const QString& section);
bool NoStep4ForSingleVerse();
void SetNoStep4ForSingleVerse(bool on);

// Every range as one range per verse, in order, each verse keeping the
// volume of its range (the first volume when there are fewer volumes than
// ranges). Empty or invalid ranges give no verse.
void ExpandToVerses(const TVolumes& volumes, const TBCVRs& ranges, TVolumes& verseVolumes, TBCVRs& verses);

// Copies a list of ranges, range i in volume i: through the dialog when
// Ctrl is down, Shift is not, no keyboard copy runs and there are a volume
// and a range; else at once with the stored settings, without header and
// footer.
void CopyVerseRanges(const TVolumes& volumes, const TBCVRs& ranges);
// Copies one range: through the dialog (in list mode, with the range's
// verses) when Ctrl is down, no keyboard copy runs and there is a volume;
// else at once with the stored settings, header and footer as they say.
void CopyVerseRange(const TVolumes& volumes, const TBCVR& range, bool omitHeader, bool omitFooter);

// Offers the request on the clipboard; it becomes the pending copy. A
// request without a volume offers nothing. When the clipboard cannot be
// taken the failure is reported and the earlier pending copy stays.
bool OfferCopy(const TPendingCopy& request);
// The pending copy; none before the first successful offer.
std::shared_ptr<const TPendingCopy> PendingCopy();

// The formats offered for the request under the settings ("general"
// "clipboard.format.bible.rtf", ".unicode", ".text"): both RTF types unless
// text-only or RTF is off; "text/plain" when Unicode or 8-bit text is on.
QStringList OfferedFormats(const TPendingCopy& request, TTntCustomIniFile& settings);

// Renders the request in a kind of the copy-text renderer (cfRtf,
// cfUnicodeText, cfAnsiText) with the copy settings read now and the display
// options of the stored section. RTF as written, Unicode text as UTF-8 (the
// text the clipboard carries here), 8-bit text in the first volume's code
// page followed by one zero byte (the block of the 8-bit clipboard format).
QByteArray RenderCopyFormat(const TPendingCopy& request, int kind, TTntCustomIniFile& settings);

// The locale identifier that goes with 8-bit text in the code page, or the
// system's default for a code page not in the table.
quint32 CopyLocaleId(int codePage, quint32 systemDefault);

// When the clipboard still holds the pending copy, renders all its formats
// now, so that the clipboard manager can take them after the store has
// closed. The program calls it before the store closes; it runs by itself
// when the application is about to quit.
void RenderPendingCopyForExit();

} // namespace CopyVerses

// The clipboard content of a copy: its formats rendered from the request at
// every request, until Freeze renders them all once and keeps them.
class TCopyMimeData : public QMimeData {
public:
    TCopyMimeData(std::shared_ptr<const TPendingCopy> request, QStringList formats);
    QStringList formats() const override;
    bool hasFormat(const QString& mime) const override;
    void Freeze();
    bool Frozen() const { return !FRequest; }

protected:
    QVariant retrieveData(const QString& mime, QMetaType type) const override;

private:
    QByteArray Render(const QString& mime) const;

    std::shared_ptr<const TPendingCopy> FRequest;
    QStringList FFormats;
    std::map<QString, QByteArray> FFrozen;
};
