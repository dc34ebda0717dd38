#pragma once
// "Bookmarks": the named checkpoints of a topic's document. A bookmark is a
// checkpoint of an item (a text, a picture, an item in a table cell) whose
// tag is comma text with the key "subject"; links reach it after "#". The
// dialog inserts a bookmark at the caret, renames or re-describes the one
// at the caret, lists them all and goes to them, deletes them, and turns
// them into link topics of the module. In a document the user may not
// change it only lists and goes to them.
//
// The dialog changes the document only for "Delete all..." and makes link
// topics itself; for the rest it closes with a result the book view acts
// on (TBookmarksResult) with the name and subject of its boxes and the rows
// selected in its list.

#include "foundation/ui/ovForms.h"

#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QWidget;
class TModule;
class TRichViewEdit;
class TRVDocument;

// The results (the message box's answers, as the callers know them).
enum TBookmarksResult {
    brClose = 0,      // "Close", Esc, "Delete all..."
    brInsert = 1,     // "Insert" with a valid name
    brDelete = 3,     // "Delete" on either page: the selected rows
    brUpdate = 6,     // "Update" with a valid name
    brLinkTopics = 7, // link topics were made
};

class TfrmBookmarks : public TOVForm {
    Q_OBJECT
public:
    explicit TfrmBookmarks(QWidget* owner = nullptr);
    ~TfrmBookmarks() override;

    static TfrmBookmarks& Instance();

    // An English letter, then English letters, digits or "_".
    static bool IsValidBookmarkName(const QString& name);
    // The "subject" of a checkpoint's tag (comma text, UTF-8).
    static QString GetBookmarkSubject(const std::string& tag);
    // The tag of a subject.
    static std::string MakeBookmarkTag(const QString& subject);
    // The pattern's name for the first number from 1 that no name has. The
    // pattern holds "%d" once; another pattern counts as "bkm%d".
    static QString ProposeName(const QString& pattern, const QStringList& taken);

    // Before showing: the boxes emptied and the list filled from the
    // editor's document. listOnly: the document may not be changed (only
    // listing and going to bookmarks).
    void LoadBookmarks(TRichViewEdit* editor, bool listOnly, int topicId, TModule* module);

    // A listed bookmark: where its checkpoint is.
    struct TBookmarkRow {
        TRVDocument* Part = nullptr;
        int Item = -1;
    };
    const std::vector<TBookmarkRow>& Rows() const { return FRows; }
    // The rows selected in the list, in list order.
    std::vector<TBookmarkRow> SelectedRows() const;
    // Every name of the document, for the duplicate check.
    const QStringList& Names() const { return FNames; }
    // Link topics were made.
    bool LinkTopicsMade() const { return FLinkTopicsMade; }
    QString BookmarkName() const;
    QString Subject() const;

    // The handlers (public for the tests).
    void ListCheckpoints();
    void TntFormShow();
    void cmdInsertClick();
    void cmdUpdateClick();
    void cmdDeleteClick();
    void cmdGotoClick();
    void lstChange();
    void cmdDeleteListClick();
    void cmdDeleteAllListClick();
    void cmdCreateLinkTopicsClick();

    QTabWidget* pages;
    QWidget* tabEdit;
    QWidget* tabList;
    QLineEdit* txtName;
    QLineEdit* txtSubject;
    QPushButton* cmdInsert;
    QPushButton* cmdUpdate;
    QPushButton* cmdDelete;
    QTreeWidget* lst;
    QPushButton* cmdGoto;
    QPushButton* cmdDeleteList;
    QPushButton* cmdDeleteAllList;
    QPushButton* cmdCreateLinkTopics;
    QPushButton* cmdCancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The name box holds a valid name; else the warning, the box focused.
    bool NameAccepted();
    bool CanMakeLinkTopics() const;

    TRichViewEdit* FEditor = nullptr;
    TModule* FModule = nullptr;
    int FTopicId = 0;
    bool FListOnly = false;
    bool FLinkTopicsMade = false;
    std::vector<TBookmarkRow> FRows;
    QStringList FNames;
};
