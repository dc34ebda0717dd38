#pragma once
// Printing a view's document as the user chose: a copy of the document,
// without the sections the user left out and with tables on white when the
// caller asks, printed from a preview window. The copy lives in a hidden
// view of its own, so the shown document is never touched.

#include <QStringList>
#include <memory>

class QPrinter;
class QWidget;
class TRVDocument;
class TRVStyle;
class TRichView;

struct TPrintOptions {
    // Sections of the document (each begins at an item that carries a
    // checkpoint of one of these names and ends before the next item that
    // carries a named checkpoint, or at the end) that a check box of the
    // preview lets the user leave out.
    QStringList Sections;
    // The check box's caption; empty: no check box, the sections printed.
    QString SectionsCaption;
    // Whether the sections are printed (the check box's state, in and out).
    bool PrintSections = true;
    // Tables and their cells printed on white.
    bool WhiteTables = false;
};

// Takes the first section of each name out of the part (top-level items
// only; its end, marked by a checkpoint of the same name, stays); a name
// that is not there is no error.
void RemoveSections(TRVDocument& part, const QStringList& names);
// Every table of the part, and each of its cells, on white.
void WhitenTables(TRVDocument& part);

// A copy of the view's document as it would be printed, with its own sheet,
// formatted in a hidden view.
class TPrintCopy {
public:
    TPrintCopy(TRichView& source, const TPrintOptions& options);
    ~TPrintCopy();
    TPrintCopy(const TPrintCopy&) = delete;
    TPrintCopy& operator=(const TPrintCopy&) = delete;

    TRichView& View() const { return *FView; }
    void Print(QPrinter& printer) const;

private:
    std::unique_ptr<TRVStyle> FStyle;
    std::unique_ptr<TRichView> FView;
};

// The preview window over the print copy, modal over the parent; the
// check box (when there is one) makes the copy again. Answers the options
// with the state the user left the check box in.
TPrintOptions ShowPrintPreview(TRichView& source, const TPrintOptions& options, QWidget* parent);
