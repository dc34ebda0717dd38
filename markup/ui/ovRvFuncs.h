#pragma once
// The program's routines over the rich-text view: HTML into a view, the
// word under the pointer, going to and keeping checkpoints, a background
// picture, right-to-left content, the text-engine switch, and the shared
// helper whose handlers several views install (hyperlink reading,
// checkpoint marks, search marks). The parts that need no view are in
// markup/document/ovRvDocFuncs.h.

#include "platform/metafile/Metafile.h"
#include "platform/richtext/RVRtfReader.h"

#include <QPoint>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QPainter;
class QRect;
class TRVDocument;
class TRichView;
class TrvActionInsertHyperlinkEx;
struct TRVCheckpoint;

// Replaces the view's content with an HTML fragment (UTF-8): the fragment is
// put into a page that declares UTF-8, "&pi" not followed by ";" is read as
// text, and the page is imported through the view's hyperlink-read handler
// (the shared helper's when the view has none), pictures read only from
// files inside the server root (none: no pictures). The caller formats the
// view.
void RvAddHtmlUtf8(TRichView& view, const std::string& html, const QString& serverRoot = {});

// The selected text when there is a selection, else the word at the client
// point (x, y); empty when there is none. Never throws.
// Words end at the delimiters as RvGetWordAtItem takes them.
QString RvGetWordAt(TRichView& view, int x, int y, QStringView delimiters = {});
// The word at a point in document coordinates (see RvGetWordAtItem).
QString RvGetWordAtDocPoint(TRichView& view, const QPoint& docPoint, QStringView delimiters = {});

// Every checkpoint of the document in order, table cells included: its
// name with its item, and the subject of its tag with its part.
void RvListCheckpoints(TRichView& view, std::vector<std::pair<QString, int>>& names,
                       std::vector<std::pair<QString, TRVDocument*>>& subjects);
// Scrolls the checkpoint with the name to the top (with centre: to the
// middle) of the view; a checkpoint whose tag subject is the name counts
// only when none has that name. False when there is none.
bool RvGoToCheckpoint(TRichView& view, const QString& name, bool centre);
// Cuts the view's document down to the range between two checkpoints (see
// ovRvDocFuncs.h) and shows it from the top.
bool RvKeepCheckpointRange(TRichView& view, const QString& from, const QString& to);

// When a view's background picture is asked for: now, or (for views
// restored before their window shows) after the view's first paint, unless
// the picture is held already.
enum class TBackgroundTime { Now, AfterFirstPaint };

// Called once when the picture asked for cannot be drawn (damaged, too
// complex to draw), with the reason.
using TBackgroundRefused = std::function<void(Metafile::TRefusal)>;

// The picture of the file (any Qt reads, or a WMF or EMF metafile) at its
// own size, made smaller to fit the largest screen where it is larger (its
// proportions kept: no view shows more of it, and its whole pixels never
// come into the program), tiled under the text (unless the view already
// chose another background style), on the view's colour; a blank name
// changes nothing. A
// file that is missing or whose picture cannot be read or drawn takes the
// view's picture away, and refused (when given) is called once with the
// reason of a file there (on the GUI thread, after this call has returned,
// unless the view has asked again since). A picture held is laid on at once;
// else the file is read on a thread of its own and its picture asked from
// the picture helper without waiting (PictureHelper::AskFor), and laid on
// (the viewport repainted) when it comes, unless the view is gone or has
// asked for another since: every call takes the place of one still waiting,
// for the first paint or for its picture (a blank name only cancels it), and
// a picture no view waits for any more is given up (its drawing ended). The
// file is read once while it stays the same (its path, size and time of
// change): colours applied again only lay the same picture on them. GUI
// thread only.
void RvSetBackgroundImage(TRichView& view, const QString& fileName,
                          TBackgroundTime when = TBackgroundTime::Now, TBackgroundRefused refused = {});
// Whether the view waits for its background picture (for its first paint,
// or for the picture on its way).
bool RvBackgroundWaiting(const TRichView& view);
// Waits up to msecs for the background files still being read (their
// pictures are then asked for on the GUI thread); true when none is.
bool RvBackgroundDrawingsEnded(int msecs);
// At the end of a program, before its application object goes: stops the
// drawings of pictures still asked for (each ends at its next step), and
// the pictures the GUI thread left on their way, and waits up to msecs for
// them and the files being read; true when none is left. A file still
// being read (one that does not answer) cannot be stopped: the caller then
// ends the process.
bool RvEndBackgroundDrawings(int msecs);
// How many times RvSetBackgroundImage has read a picture's file.
qint64 RvBackgroundFileReads();
// The pictures RvSetBackgroundImage draws, as a file chooser's filter
// ("Pictures (*.png ... *.wmf *.emf)").
QString RvBackgroundImageFilter();
bool RvHasRightToLeftContent(TRichView& view);
void RvApplyTextEngineToView(TRichView* view);
void RvUnlinkNoLinkItems(TRichView& view);

// The handlers the views share. One object lives for the program's run.
class TRVEHelperForm {
public:
    TRVEHelperForm();
    ~TRVEHelperForm();
    TRVEHelperForm(const TRVEHelperForm&) = delete;
    TRVEHelperForm& operator=(const TRVEHelperForm&) = delete;

    // A hyperlink-read handler for the view: the tag is the target; a URL
    // read into an editor takes the link style the insert-hyperlink action
    // chooses.
    TRVReadHyperlinkEvent ReadHyperlinkHandler(TRichView& view) const;
    // Checkpoint marks: in an editable document, or while Ctrl is held, a
    // small ellipse ([general] "bookmarks.color" outline); never the view's
    // own mark.
    void DrawCheckpointMark(TRichView* sender, QPainter& painter, int x, int y, const TRVDocument& part,
                            int itemNo, const TRVCheckpoint& checkpoint, bool& doDefault) const;
    // Items tagged "_MARKSEARCH_": a yellow background unless selected, and
    // a red zigzag under them unless [general]
    // "suppress.search.results.underline" is set; the view draws the text.
    void DrawSearchMark(TRichView* sender, QPainter& painter, const TRVDocument& part, int itemNo,
                        int styleNo, const QRect& box, bool selected, bool& doDefault) const;

private:
    std::unique_ptr<TrvActionInsertHyperlinkEx> FAction;
};

// The shared helper, made at the first use.
TRVEHelperForm& RVEHelper();
