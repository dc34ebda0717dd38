#pragma once
// One opened Bible text as the rest of the program sees it: the text file
// (TBibleModule) with its properties and the user's settings of section
// [bible:<name>], the side index of cross-references, headings and paragraph
// marks found in the text, verse text as UTF-8 with the verse rules and the
// user's formatting inserted, the Strong's and morphology dictionaries that
// belong to it, and the set of characters the text uses. Volumes are held
// by shared ownership (TVolumePtr): the volume manager keeps every volume
// it lists, and a view, a drag or a search that holds one keeps it alive
// after the manager has replaced or dropped it.
//
// Side index: the cache file of the text with the suffix ".idx3", an SQLite
// database with the tables "xrefs", "headings" and "paragraphs". It is built
// whenever the line index was rebuilt (one pass over the verses, in one
// transaction), after the text's other cache files (all but the new line
// index) are deleted as stale; it is absent when the text yields no row for any table. A
// build that fails leaves neither the side index nor the line index behind,
// and a run that ends in the middle of a build leaves no line index: either
// way the next start rebuilds both. A side index that cannot be read is
// built again.
//
// Letters cache: the cache file with the suffix ".ltrs.bin", the used
// letters as raw UTF-16LE code units.
//
// Opening: a volume the manager lists at start-up is made from the text's
// listing (store/BibleListing.h): its name and properties, nothing read of
// its verses. The text is opened when first used: everything that reads its
// verses, the letters or the side index (Module() included) first makes the
// line index current (building it, after the checks of
// store/BibleTextCheck.h, when it is not) and opens or builds the side
// index, once, under the volume's open lock, whichever thread comes first;
// the others wait for it. A text that cannot be opened then (damaged, cut,
// gone) raises EVolumeOpenError with the message the start-up gives for a
// Bible it cannot open ("There was an error opening the Bible file ...",
// path and reason), at that use and at every later one; nothing else of the
// volume changes. The properties stay as listed.
//
// Threads: the open (Open, and any use that opens), the verse reads
// (GetVerseText, GetRawVerseText, HasStrongTags, HasMorphTags), the marks (ApplyVerseFormat, ResetMarkedVerses,
// IsVerseMarked), GetUsedLetters, GetAboutHtml and what the text and its
// file say (Name, Module, the range of verses, IsUtf8, GetFileName,
// Properties apart from the order, the visibility and the dictionaries)
// may be used from any thread at once: the reads keep their working data
// to themselves, and the marks and the letters are guarded by the volume's
// locks. A highlight table handed to them is used under the marks lock, so
// it must not be used elsewhere at the same time. Everything else (the
// order, the visibility, the dictionaries, the settings, the side index and
// its tables, once opened) belongs to the GUI thread.

#include "foundation/base/TTagData.h"
#include "foundation/base/ovExceptions.h"
#include "foundation/program/Settings.h"
#include "foundation/versification/ovConst.h"
#include "store/TBibleProperties.h"
#include "store/TVolumes.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct sqlite3;
class TBHeadings;
class TBParas;
class TBXrefs;
class TBibleHL;
class TBibleModule;

struct TBibleListing;

// A listed volume whose text cannot be opened; the message is the one the
// start-up shows for a Bible it cannot open.
class EVolumeOpenError : public EFileError {
public:
    using EFileError::EFileError;
};

class TVolume {
public:
    // Takes the opened module; settingsValues are the "key=value" lines of
    // the section [bible:<name>]. Property errors (EConvertError) and errors
    // of the side-index build propagate.
    // The text is opened at once: its errors propagate as they are.
    TVolume(std::unique_ptr<TBibleModule> module, const QStringList& settingsValues);
    // The text as listed, opened when first used. Property errors
    // (EConvertError) propagate.
    TVolume(const QString& textPath, const TBibleListing& listing, const QStringList& settingsValues);
    ~TVolume();
    TVolume(const TVolume&) = delete;
    TVolume& operator=(const TVolume&) = delete;

    // The lines of the settings section [bible:<name>].
    static QStringList SettingsValues(const QString& name);

    // The text file's name without its extension.
    const QString& Name() const { return FName; }
    // Opens the text unless it is open (see above); EVolumeOpenError when
    // it cannot be.
    void Open() const;
    bool IsOpen() const;

    TBibleModule& Module() const;
    const TBibleProperties& Properties() const { return FProperties; }
    const QString& ShortTitle() const { return FProperties.ShortTitle(); }
    void SetShortTitle(const QString& title) { FProperties.SetShortTitle(title); }
    const QString& Id() const { return FProperties.Id(); }
    bool Visible() const { return FProperties.Visible(); }
    void SetVisible(bool on) { FProperties.SetVisible(on); }
    int Order() const { return FProperties.Order(); }
    void SetOrder(int order) { FProperties.SetOrder(order); }
    int FontSize() const { return FProperties.FontSize(); }
    void SetFontSize(int step) { FProperties.SetFontSize(step); }
    void SetFonts(const QStringList& fonts) { FProperties.SetFonts(fonts); }
    bool RequiresNewer() const { return FProperties.RequiresNewer(); }

    // Rule modes of GetVerseText.
    enum : int { rulesNone = 0, rulesAll = 1, rulesSearch = 2 };

    // The verse as UTF-8: the verse rules of the mode applied (the filter can
    // switch rules off by their toggle names), then, when the verse has
    // stored formatting in the highlight table or format items are given,
    // those ranges inserted as HTML tags that never split a heading,
    // footnote or NB block. Empty for a verse the text does not hold.
    // ERangeError for an index outside 1..31102; an Exception "Error getting
    // text from ..." when the stored text cannot be read.
    std::string GetVerseText(int verseIndex, TBibleHL* highlights = nullptr,
                             const TBibleProperties::TRuleFilter& filter = {}, const TTagDataList* formatItems = nullptr,
                             int ruleMode = rulesAll);
    // The stored bytes; empty for a verse the text does not hold.
    std::string GetRawVerseText(int verseIndex);
    // Merges one range into the verse's stored formatting and saves it; the
    // verse's mark follows what was saved. A failed save raises and changes
    // nothing.
    void ApplyVerseFormat(TBibleHL& highlights, int verseIndex, uint8_t kind, const std::string& value, int first,
                          int last);
    // Forgets which verses carry formatting; they are read again from the
    // highlight table on the next verse read that gives one.
    void ResetMarkedVerses();
    // Whether the verse has formatting, as last loaded or saved.
    bool IsVerseMarked(int verseIndex) const;

    // The about text as UTF-8, wrapped into an HTML page when it holds HTML
    // tags but no "html".
    std::string GetAboutHtml() const;
    // The first verse (rule mode 1) holds "_STRONG_" / "_MORPH_".
    bool HasStrongTags();
    bool HasMorphTags();

    // 0 Old Testament, 1 New Testament, 2 both.
    int GetTestaments() const;
    int GetFirstVerseIndex() const;
    int GetLastVerseIndex() const;
    bool HasVerse(int verseIndex) const;
    bool IsUtf8() const;
    const QString& GetFileName() const;
    // The first installed font of the "font" property, or empty.
    QString GetFontName() const;

    // The side index's tables, or none when the volume has no side index.
    const QString& SideIndexPath() const { return FSideIndexPath; }
    TBXrefs* GetXrefs() const;
    TBHeadings* GetHeadings() const;
    TBParas* GetParagraphs() const;
    bool HasXrefs() const;
    bool HasHeadings() const;
    bool HasParagraphs() const;
    // The cross-references from or into the range; empty without any.
    TBCVRs GetXrefsInRange(TBCV first, TBCV last) const;

    // Dictionary choice, kept as "strongs.dct" / "morph.dct" in the volume's
    // settings section: "_module_default_" the module's own dictionary,
    // "_view_default_" none of its own (the view decides). With saveAtOnce
    // (the views pass it while Shift is held down) the settings file is
    // written at once.
    void SetStrongsDictionary(const QString& id, bool saveAtOnce = false);
    void SetMorphDictionary(const QString& id, bool saveAtOnce = false);
    const QString& GetStrongsDictionary() const { return FProperties.StrongsDictionary(); }
    const QString& GetMorphDictionary() const { return FProperties.MorphDictionary(); }
    bool IsStrongsDictionaryDefault() const;
    bool IsMorphDictionaryDefault() const;

    // The characters of the text without its tags, in groups separated by
    // U+0000: lower-case letters without accents; upper-case letters whose
    // folded form begins with their lower case; other lower-case letters;
    // other upper-case letters; other letters with CJK and Hangul; the rest.
    // Computed once and kept in the letters cache.
    QString GetUsedLetters();
    // The grouping alone, over characters given in ascending order.
    static QString GroupLetters(const QString& characters);

    // Which of two Bibles shows a verse: normally the default one, the
    // current one when the modifier keys held down (as the view read them)
    // include Alt (or, unless altOnly, Ctrl), the other way round when
    // reversed (the caller reads [general] reverse.bible.selection.logic);
    // a Bible that lacks the verse yields to the one that has it.
    static TVolumePtr ChooseVolumeForVerse(const TVolumePtr& current, const TVolumePtr& defaultVolume,
                                           bool altOnly, TBCV bcv, Qt::KeyboardModifiers keys, bool reversed);

private:
    void OpenLocked() const;
    void OpenSideIndex() const;
    void BuildSideIndex() const;
    void MakeTables(const std::shared_ptr<sqlite3>& connection) const;
    void DropSideIndex() const;
    void LoadMarksLocked(TBibleHL& highlights);
    std::string InsertFormats(std::string text, TTagDataList& formats) const;
    void SetDictionary(const Config::TStringPattern& setting, const QString& id, const QString& own,
                       bool strongs, bool saveAtOnce);
    bool IsDictionaryDefault(const Config::TStringPattern& setting, const QString& own) const;
    QString ComputeUsedLetters();

    std::unique_ptr<TBibleModule> FModule;
    QString FName;
    TBibleProperties FProperties;
    QString FSideIndexPath;
    // Set by the open, which any use may run; unchanged after it.
    mutable std::mutex FOpenLock;
    mutable std::atomic<bool> FOpened = false;
    mutable QString FOpenError;
    // Declared before the tables, so the tables go first.
    mutable std::shared_ptr<sqlite3> FSideIndex;
    mutable std::unique_ptr<TBXrefs> FXrefs;
    mutable std::unique_ptr<TBHeadings> FHeadings;
    mutable std::unique_ptr<TBParas> FParagraphs;
    // Guards the marks below and the volume's use of a highlight table:
    // verse reads on other threads reach them.
    mutable std::mutex FMarksLock;
    std::vector<bool> FMarkedVerses;
    bool FMarkedLoaded = false;
    // Guards the used letters, asked for from any thread.
    std::mutex FLettersLock;
    QString FUsedLetters;
};

// Makes the line index of a Bible current, opens it as a volume (which
// builds the side index when the line index was rebuilt) and copies the line
// index to outputPath (default: the Bible's path + ".pre.idx") and the side
// index, when there is one, to outputPath + "3", replacing existing files.
// Returns the output path. Throws "File does not exist: <path>" for a
// missing Bible file.
QString WritePreparedIndexFiles(const QString& biblePath, const QString& outputPath);
