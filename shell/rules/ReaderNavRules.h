#pragma once
// The texts and choices behind the main window's verse navigation and its
// fan-outs, apart from any window: what the caption, the view's panel and
// the status bar say about the passage a Bible view shows, the caption's
// suffix for a copy of the program under another file name, the status
// texts of the book views and their panels' captions, and where a verse
// link clicked in a Bible view goes.

#include "bibleview/rules/BibleViewType.h"
#include "foundation/versification/ovConst.h"

#include <QString>

namespace ReaderNav {

// " (" + the file name + ")" when the running file's name, judged with
// ".exe" (a name without it as if it had it), is not "orvanto.exe" and
// holds at least 4 dots (a versioned copy such as "orvanto.1.2.3");
// empty otherwise. The custom caption follows either way.
QString CaptionSuffix(const QString& fileName, const QString& customCaption);

// What a view's change of passage shows: the text of its panel's caption,
// of the status bar's verse and of the window's caption (empty Caption:
// the caption stays as it is).
struct TViewChangeTexts {
    QString Panel;
    QString Status;
    QString Caption;
};
TViewChangeTexts ViewChangeTexts(TViewType viewType, int verseIndex, const QString& shortTitle,
                                 const QString& captionSuffix);

// The book views' word status: the text cut before its first line feed
// (a carriage return before it dropped, "..." appended) and to at most 30
// characters and "...", in the message "rc_stbar_dct".
QString WordStatusText(const QString& text);
// The verse status: the range's display text in the message "rc_stbar_cmt".
QString VerseStatusText(const TBCVR& range);

// A book view's panel caption: "Book view [n]", ": " + the layout's caption
// when it has a named layout; with a module and a topic
// "topic (abbreviation) - that", with a module only "abbreviation - that".
QString BookViewCaption(int viewNumber, const QString& layoutCaption, bool hasModule, const QString& abbreviation,
                        const QString& topicTitle);

// Where a verse link clicked in a Bible view goes.
enum class TVerseLinkRoute {
    Targets,   // every verse target shows it
    NextView,  // the view after the source shows it (a second one is made when there is one view)
    Source,    // the source view shows it itself
};
TVerseLinkRoute RouteVerseLink(bool anyVerseTarget, bool ctrlHeld);

} // namespace ReaderNav
