#pragma once
// The module kinds that keep their topics in the "topics" table:
// dictionaries, general books (whose topics form a parent/child tree) and
// media collections, the dictionary of Strong's numbers that also gives the
// source-language word of an entry, and the dictionary held in memory for
// topic lists the program makes itself.
//
// Topic order: "rel_order" is one number space over the whole table.
// Siblings show by rising order, and placing a topic shifts the order of
// every topic behind the place by one. The editing operations work in one
// nested transaction each: a failure rolls back and is answered by the
// result (0 or false); nothing is shown.

#include "store/TModule.h"

#include <memory>
#include <string>
#include <string_view>

class TDictionary : public TModule {
public:
    // Over an open dictionary file and its config rows.
    TDictionary(TSqlConnection connection, TModuleConfig config, const QString& path);

    // Makes a new dictionary file (the user's own) with its word index and
    // content search index; raises when the file cannot be made.
    static std::unique_ptr<TDictionary> CreateNew(const QString& path, const TNewModuleInfo& info);

    // Adds a topic beside the reference topic (after it, or before it), or
    // as the reference's last child (or before the last child). With an
    // anchor the topic is a link to the reference topic at that anchor and
    // gets no content of its own. Returns the new id, 0 on failure. The
    // loaded topic list is not reloaded.
    int AddTopic(const QString& subject, std::string_view content, const QString& searchText, int refId,
                 bool before, bool asChild, std::string_view anchor);
    // Places the topic right after the target (or right before it); target
    // 0 is the end (or the start) of the table. The loaded topics follow
    // when both are siblings. False when the target has no order or the
    // file cannot be written.
    bool MoveTopic(int id, int targetId, bool before);
    // Saves the subject (with its word-index rows) and/or the content; a
    // link topic's content goes to its target. Empty content deletes the
    // content row. Content saved here is the program's own rich text.
    bool UpdateTopic(int id, const QString& subject, std::string_view content, const QString& searchText,
                     bool saveSubject, bool saveContent);

protected:
    TDictionary(TModuleKind kind, TSqlConnection connection, TModuleConfig config, const QString& path);

private:
    // The word-index rows of a subject, when the module has the index.
    void AddSubjectToWordIndex(int id, const QString& subject);
    // Reorders the loaded topics as the file was: the topic beside the
    // target in its parent's children and in the list, the orders shifted.
    void MoveLoadedTopic(int id, int targetId, bool before, int fromOrder, bool inclusive, int newOrder);
};

class TBook : public TDictionary {
public:
    TBook(TSqlConnection connection, TModuleConfig config, const QString& path);
    static std::unique_ptr<TBook> CreateNew(const QString& path, const TNewModuleInfo& info);

    // Deletes the topic with all its descendants, or hands its children to
    // its parent first. All or nothing; the loaded list is not changed.
    bool DeleteTopicBranch(int id, bool withChildren);
    // Makes the loaded topic a child of the parent (0: the top level), last
    // among its children, in memory and in the file. False when the topic
    // is not loaded, when the parent is the topic itself or one of its
    // descendants, or when the file cannot be written.
    bool SetTopicParent(int id, int parentId);

protected:
    TBook(TModuleKind kind, TSqlConnection connection, TModuleConfig config, const QString& path);
};

class TMedia : public TBook {
public:
    TMedia(TSqlConnection connection, TModuleConfig config, const QString& path);
    static std::unique_ptr<TMedia> CreateNew(const QString& path, const TNewModuleInfo& info);
};

class TStrongDictionary : public TDictionary {
public:
    TStrongDictionary(TSqlConnection connection, TModuleConfig config, const QString& path);
    // Makes a new Strong's dictionary file (info.StrongNumbers is implied)
    // with its word index and content search index; raises when the file
    // cannot be made.
    static std::unique_ptr<TStrongDictionary> CreateNew(const QString& path, const TNewModuleInfo& info);

    // Stores the source-language word of the topic, which the word index
    // holds too; false, with nothing changed, on an error.
    bool SetOriginalWord(int id, const QString& word);

    // The source-language word ("strong_orig_word") of the entry whose
    // subject is the key; else of the first entry the file gives whose
    // subject sorts at or after the key; else the key itself. ESqlError
    // when the exact lookup cannot be made.
    QString LookupOriginalWord(const QString& key) const;
};

// A dictionary in an in-memory database ("topics", "content" and
// "topics_wordindex"), without config rows. Its id is "_mem_obj_" and the
// milliseconds since the system started, so two made within the same
// millisecond share it.
class TMemDictionary : public TDictionary {
public:
    // Listed among the module manager's in-memory modules while it lives.
    TMemDictionary();
    ~TMemDictionary() override;

    // Empties the topics, their content and their word-index rows.
    void Clear();
    // Adds a topic with its data, of the content type given (empty: the
    // module's own, RTF); its id, 0 on failure.
    int AddEntry(const QString& subject, std::string_view data, const std::string& contentType = {});
};
