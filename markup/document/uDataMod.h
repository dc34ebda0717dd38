#pragma once
// What many windows share: the four default style sheets whose text and
// paragraph style numbers the renderers rely on, the flags of the language
// table and the reading-plan pictures. (The command pictures, the print and
// open dialogs and the translator are the widget side, markup/ui.) One object, made at start-up before the
// main window; a view that renders into a sheet works on its own copy.

#include "platform/richtext/RVStyle.h"

#include <QImage>
#include <QList>

class TdataMod {
public:
    TdataMod();

    TRVStyle rvsBibleDef;    // Bible text: chapters, pop-ups, copy text
    TRVStyle rvsBookDef;     // module topics
    TRVStyle rvsVerseList;   // verse lists
    TRVStyle rvsReadingPlan; // reading-plan pages
    // One 16 x 11 flag per language, in the language table's order.
    QList<QImage> imgListPNGFlags;
    // The 25 x 25 reading-plan pictures: where a session's reading starts
    // and where it stops.
    QList<QImage> imgListRP25x25;
};

enum TReadingPlanImage : int { rpStartReading = 0, rpStopReading = 1 };

// The shared object, made at the first use.
TdataMod& dataMod();

// The sheets alone, as the data module holds them.
TRVStyle MakeBibleDefStyle();
TRVStyle MakeBookDefStyle();
TRVStyle MakeVerseListStyle();
TRVStyle MakeReadingPlanStyle();

// Switches the sheet to plain text output when [general] "no.uniscribe" is
// set or the program runs under Wine; the Qt text engine draws both alike.
void RvApplyTextEngine(TRVStyle* style);
