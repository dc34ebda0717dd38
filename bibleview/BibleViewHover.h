#pragma once
// What the Bible view shows in the shared hover pop-up while the mouse
// moves over its reader: a link at once (its verses, or its module topic),
// plain text after a delay (the Strong's, morphology, lemma and source-word
// entries its tag carries, and the hovered word in the look-up
// dictionaries). The decisions need no widget; the view carries them out.
// The delay runs on a timer of its own per view, behind an interface so
// that tests can fire it.

#include "bibleview/BibleViewTypes.h"
#include "store/TVolumes.h"

#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QObject;
class TMemDictionary;
class TModule;
class TRVStyle;
class TTntCustomIniFile;

// A one-shot timer; starting it again restarts the wait.
class IHoverTimer {
public:
    virtual ~IHoverTimer() = default;
    virtual void Start(int milliseconds) = 0;
    virtual void Stop() = 0;
    virtual bool Active() const = 0;
    // Runs when the wait is over.
    std::function<void()> OnTimeout;
};

// The timer of the event loop, owned by the parent's life too.
std::unique_ptr<IHoverTimer> MakeHoverTimer(QObject* parent);

namespace BibleViewHover {

// The view section's hover settings, read at each use.
struct THoverSettings {
    int Delay = 300;             // "dbv.lookup.delay"
    bool Morph = true;           // "dbv.morph"
    bool MorphInstead = false;   // "dbv.morph.instead.popup"
    bool MorphCtrl = false;      // "dbv.morph.ctrl"
    bool Strongs = true;         // "dbv.strongs"
    bool StrongsInstead = false; // "dbv.strongs.instead.popup"
    bool StrongsCtrl = false;    // "dbv.strongs.ctrl"
    bool Lookup = false;         // "dbv.lookup"
    bool LookupCtrl = false;     // "dbv.lookup.ctrl"
    bool LookupAll = false;      // "dbv.lookup.all"
    bool LookupLemma = true;     // "dbv.lookup.lemma"
    bool LookupSame = true;      // "dbv.lookup.same"
    bool XrefsCtrl = false;      // "dbv.xrefs.ctrl"
};
THoverSettings ReadSettings(TTntCustomIniFile& ini, const QString& section);

// What the delayed look-up over a plain-text item asks for: the "ov://"
// links of the entries (those the tag carries first, then the morphology,
// lemma, source-word and Strong's entries), and whether the dictionaries
// are searched for Word (Approximate: also by shortened forms).
struct TLookupPlan {
    std::vector<std::string> Urls;
    bool SearchDictionaries = false;
    QString Word;
    bool Approximate = true;
    // The dictionaries of ColumnVolume are searched, not the view's (a
    // parallel column with "dbv.lookup.same" off).
    bool ColumnModules = false;
    TVolumePtr ColumnVolume;
};
// tag: the item's tag (UTF-8); viewType: how the view shows the passage;
// volume: the volume of the item (in parallel view none when the column's
// volume is not found); ctrl: Ctrl is held; selectionOrWord: asked only
// when the word is needed.
TLookupPlan PlanLookup(const std::string& tag, const THoverSettings& settings, bool ctrl, TViewType viewType,
                       const TVolumePtr& volume, const std::function<QString()>& selectionOrWord);

// A cross reference shows its verses only with Ctrl held when
// "dbv.xrefs.ctrl" is on; other verse links always.
bool VerseLinkBlocked(const std::string& target, const THoverSettings& settings, bool ctrl);

// The dictionaries that know the word, in order; only the first unless
// all are asked for.
struct TLookupTopic {
    TModule* Module = nullptr;
    int TopicId = 0;
};
std::vector<TLookupTopic> SearchLookupModules(const std::vector<TModule*>& modules, const QString& word,
                                              bool approximate, bool all);

// The key of a look-up's content: equal entries give equal keys.
struct TKeyEntry {
    const void* Module = nullptr;
    int TopicId = 0;
    QString Note;
};
qint64 LookupContentKey(const std::vector<TKeyEntry>& entries);

// The part of a topic between two of its checkpoints, as the one entry of
// a dictionary held in memory: the look-up pop-up shows it like any topic,
// and nothing of the user's files is touched. Lives for one look-up.
struct TExcerpt {
    TExcerpt();
    ~TExcerpt();
    TExcerpt(TExcerpt&&) noexcept;
    TExcerpt& operator=(TExcerpt&&) noexcept;
    // None when the topic could not be read or a checkpoint is missing.
    std::unique_ptr<TMemDictionary> Dictionary;
    int TopicId = 0;
};
// sheet: the styles of the reader the excerpt is cut in (a private copy is
// taken), so that it keeps the look the pop-up would give the whole topic.
TExcerpt MakeExcerpt(const TRVStyle& sheet, TModule& module, int topicId, const QString& from, const QString& to);

} // namespace BibleViewHover
