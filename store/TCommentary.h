#pragma once
// A commentary module: its topics are the rows of "bible_refs", each placed
// on a Bible passage (a verse range of one chapter, a whole chapter with
// verse 0, or a whole book with chapter 0), its text in "content" as for
// every module. It answers which topic comments on a verse and which verses
// of a range have comments, adds topics for ranges, saves their text, and
// shows its topics flat or as a tree of books, chapters and verses.
//
// The verse lookups may run on other threads beside the GUI thread (they
// read only the connection and the title, with statements of their own);
// every other operation is for the GUI thread.

#include "store/TModule.h"

#include <memory>

// The topic-list layouts: the rows flat, book and chapter comments as
// branches, and books, chapters and verses with groups made in memory where
// the module has no book or chapter comment.
constexpr int CommentaryFlatLayout = 0;
constexpr int CommentaryCommentsLayout = 1;
constexpr int CommentaryBibleLayout = 2;

class TCommentary : public TModule {
public:
    TCommentary(TSqlConnection connection, TModuleConfig config, const QString& path);

    // Creates the commentary file at path (the user's own, with its content
    // search index) and opens it. Raises when the file cannot be made; a
    // path that names an existing module fails.
    static std::unique_ptr<TCommentary> CreateNew(const QString& path, const QString& title,
                                                  const QString& description, const QString& about,
                                                  const std::string& contentType);

    // Layout 0, 1, or 2 for any other level. Makes the index the ordered
    // reads need on the first load of a file without it. A failure shows
    // rc_bookview_loadtopics_err; what was loaded stays.
    void LoadTopicList(int groupingLevel) override;
    // Loads the layout 0, 1 or 2 when it is not the one in force; other
    // levels change nothing.
    void SetAlphaTreeLevel(int level) override;

    // The most specific row for the range: a verse row that covers its start
    // or end or lies inside it (a last verse of 0 is open to the chapter's
    // end), before the chapter's row, before the book's; among verse rows the
    // latest first verse.
    int CommentExists(const TBCVR& range, TBCVR& found) const override;
    // Per verse of the range (one entry when its end verse is 0, which then
    // stays 0): the first row by first verse that lies wholly inside the
    // range and covers the verse. Positions stay empty.
    void CommentsExist(const TBCVR& range, std::vector<std::string>& positions,
                       std::vector<int>& topicIds) const override;
    // The narrowest row covering the verse, a row of that verse alone first;
    // found is left as it was when there is none.
    int CommentExistForVerse(TBCV verse, TBCVR& found) const;

    // The row's range; the loaded topic's when the file has none.
    TBCVR GetTopicVerseRange(int topicId) const override;
    // Commentaries place no bookmarks.
    std::string GetRelRefPosition(int topicId, const TBCVR& range) const override;
    void GetTopicRelRefs(int topicId, const std::string& prefix, TRelRefRecs& recs) override;

    // The topic stored for exactly the range (a start alone: the row of that
    // verse); 0 when none, or when the range leaves its chapter.
    int FindTopicByRange(const TBCVR& range) const;
    // Appends (caption, id) of the loaded topics of the book (chapter and
    // verse 0), the chapter (verse 0) or the verse.
    void ListTopicsForReference(TNamedIds& target, TBCV reference) const;
    // The topic of the range, made (with empty content) when missing, then
    // the list reloaded (unless the caller adds many and reloads once); 0
    // for an empty start. Raises when the rows cannot be written (nothing is
    // written then).
    int AddTopicForRange(const TBCVR& range, bool reloadList = true);
    // Stores the topic's text (a link topic's target's) and its plain text
    // for the book search; false, with nothing changed, on an error.
    bool SaveTopicContent(int id, const std::string& data, const QString& searchText);
    // Moves the topic to another range; the loaded list is not changed.
    bool SetTopicRange(int id, const TBCVR& range);
    // One file per loaded topic that is no link, named by its caption and
    // content type, with \ / : * ? " < > | made "."; an existing file is
    // replaced. False when the folder does not exist or a file could not be
    // written (no file is written after that). The nested flag is not used.
    bool ExportTopicsToFolder(const QString& folder, bool nested) override;

private:
    void LoadLayout(int layout);
};
