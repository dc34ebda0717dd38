#pragma once
// The page a document is written out on (RTF's and Word's page settings),
// and its pictures fitted to it as print fits them: a picture larger than
// the page's text (the width left by its paragraph's indents, the text's
// height) is made smaller to fit, its proportions kept; one that fits keeps
// its size.

#include <QMarginsF>
#include <QSize>
#include <QSizeF>

struct TRVParaProps;

struct TRVPage {
    QSizeF PaperMM;     // the paper, portrait
    QMarginsF MarginsMM; // left, top, right, bottom

    // The room of the text in pixels at 96 dpi.
    QSizeF TextPixels() const;
    // The room of a picture in a paragraph so formatted.
    QSizeF PictureRoom(const TRVParaProps& paragraph) const;
};

// The paper of the system's measure (Letter where it is the US one, else
// A4) within print's margins of 20 mm.
TRVPage DefaultPage();

// The size made to fit the room, its proportions kept (each side at least
// 1); a size that fits, or a side not known (0), as it is.
QSize FittedTo(QSize size, QSizeF room);
