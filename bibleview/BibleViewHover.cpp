/*
 * Decides what a hover over the text looks up and prepares the material for showing it.
 * ReadSettings gathers the switches that PlanLookup and VerseLinkBlocked test together with the
 * state of Ctrl. PlanLookup turns an item's tag into dictionary addresses and, separately, a word
 * with an approximate flag, which are the inputs SearchLookupModules takes to find topics.
 * LookupContentKey condenses a list of topics into a number, and MakeExcerpt copies part of one
 * topic into a small dictionary of its own. The functions share no state and pass everything by
 * argument and result.
 */
#include "bibleview/BibleViewHover.h"

#include "bibleview/BibleDisplaySettings.h"
#include "bibleview/BibleViewSettings.h"
#include "foundation/ini/TTntCustomIniFile.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/text/MarkupEscapes.h"
#include "foundation/text/TextUtils.h"
#include "markup/document/ovRvDocFuncs.h"
#include "markup/document/uDataMod.h"
#include "markup/links/LinksSettings.h"
#include "markup/links/BibleDisplayOptions.h"
#include "markup/render/TopicRenderer.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVNativeFormat.h"
#include "platform/richtext/RVStyle.h"
#include "store/TDictionary.h"
#include "store/TModule.h"
#include "store/TVolume.h"

#include <QHash>
#include <QTimer>

namespace {

// A single-shot hover timer on the Qt event loop. The QTimer has a parent but is also deleted
// here, so this object must be destroyed before that parent, which deletes its children too.
class TEventLoopHoverTimer final : public IHoverTimer {
public:
    explicit TEventLoopHoverTimer(QObject* parent) : FTimer(new QTimer(parent)) {
        FTimer->setSingleShot(true);
        // The timer is the connection's context, so deleting it in the destructor also ends the
        // connection and the captured pointer is not used afterwards. OnTimeout is looked at when
        // the timer fires, so it may be set after construction.
        QObject::connect(FTimer, &QTimer::timeout, FTimer, [this] {
            if (OnTimeout)
                OnTimeout();
        });
    }
    ~TEventLoopHoverTimer() override { delete FTimer; }
    TEventLoopHoverTimer(const TEventLoopHoverTimer&) = delete;
    TEventLoopHoverTimer& operator=(const TEventLoopHoverTimer&) = delete;

    // Starting a running QTimer restarts it, so each call begins the delay anew. A negative delay
    // becomes 0, which fires on a coming pass of the event loop, not inside this call.
    void Start(int milliseconds) override { FTimer->start(std::max(0, milliseconds)); }
    void Stop() override { FTimer->stop(); }
    bool Active() const override { return FTimer->isActive(); }

private:
    QTimer* FTimer;
};

std::string Utf8(const QString& text) {
    return text.toUtf8().toStdString();
}

// The RTF font of a source-language word: Hebrew, Greek or the default.
std::string ScriptFont(const QString& word) {
    if (GlobalUtils::HasHebrewChars(word))
        return "\\f2";
    if (GlobalUtils::HasGreekChars(word))
        return "\\f1";
    return {};
}

// Builds an address that carries its own RTF text instead of naming a topic: the caption in bold
// at 10 points, then the word at 14 (RTF counts sizes in half points). The braces keep the bold to
// the caption. An empty font leaves the default one in force.
std::string TextUrl(const char* messageKey, const std::string& font, const QString& word,
                    const std::string& tail) {
    return "ov://*.*?txt={\\b\\fs20 " + GlobalUtils::WideToRtfText(GetMessageText(messageKey)) + ":} " +
           font + "\\fs28 " + Utf8(word) + tail;
}

} // namespace

std::unique_ptr<IHoverTimer> MakeHoverTimer(QObject* parent) {
    return std::make_unique<TEventLoopHoverTimer>(parent);
}

namespace BibleViewHover {

THoverSettings ReadSettings(TTntCustomIniFile& ini, const QString& section) {
    using namespace BibleViewSettings;
    THoverSettings s;
    // The Strong's and morphology keys are the display options' (markup/links).
    const auto flag = [&](const Config::TBoolPattern& setting) {
        return Config::Read(ini, setting.For(section));
    };
    s.Delay = Config::Read(ini, kViewLookupDelay.For(section));
    // The look-ups read "dbv.morph" and "dbv.strongs" on when they are missing
    // (the display options' loader: off).
    s.Morph = Config::Read(ini, LinksSettings::kViewMorph.For(section), true);
    s.MorphInstead = flag(LinksSettings::kViewMorphInsteadPopup);
    s.MorphCtrl = flag(LinksSettings::kViewMorphCtrl);
    s.Strongs = Config::Read(ini, LinksSettings::kViewStrongs.For(section), true);
    s.StrongsInstead = flag(LinksSettings::kViewStrongsInsteadPopup);
    s.StrongsCtrl = flag(LinksSettings::kViewStrongsCtrl);
    s.Lookup = Config::Read(ini, kViewLookup.For(section));
    s.LookupCtrl = Config::Read(ini, kViewLookupCtrl.For(section));
    s.LookupAll = Config::Read(ini, kViewLookupAll.For(section));
    s.LookupLemma = Config::Read(ini, kViewLookupLemma.For(section));
    s.LookupSame = Config::Read(ini, kViewLookupSame.For(section));
    s.XrefsCtrl = Config::Read(ini, kViewXrefsCtrl.For(section));
    return s;
}

// The two halves are independent: the addresses need a volume and a view other than the verse
// list, while the word search below can be planned without either. Each part has its own switch
// and Ctrl rule: with the Ctrl setting off it runs whether or not Ctrl is down, with it on only
// while Ctrl is down.
TLookupPlan PlanLookup(const std::string& tag, const THoverSettings& settings, bool ctrl, TViewType viewType,
                       const TVolumePtr& volume, const std::function<QString()>& selectionOrWord) {
    TLookupPlan plan;
    const bool verseList = viewType == TViewType::vtVerseList;
    const QString wide = QString::fromUtf8(tag);
    const auto value = [&wide](QStringView key) { return GlobalUtils::ExtractPipeValue(wide, key); };
    if (!verseList && volume) {
        if (settings.Morph && settings.MorphInstead && (ctrl || !settings.MorphCtrl)) {
            QString dictionary = volume->GetMorphDictionary();
            if (dictionary.isEmpty())
                dictionary = QStringLiteral("[morph]");
            // A tag can hold several codes, and each one present adds an address, in this order.
            // With no dictionary named by the volume, the code V-PAI asks for [morph]?t=V-PAI.
            for (const QStringView key : {u"_MORPH_", u"_MORPH2_", u"_MORPH3_"})
                if (const QString code = value(key); !code.isEmpty())
                    plan.Urls.push_back("ov://" + Utf8(dictionary) + "?t=" + Utf8(code));
            if (const QString lemma = value(u"_LEMMA_"); !lemma.isEmpty()) {
                const QString homonym = value(u"_LEMHOM_");
                // The homonym mark goes back to the default font and the small size, since the
                // lemma before it may be in the Hebrew or Greek font.
                const std::string tail =
                    homonym.isEmpty() ? std::string() : " \\f0\\fs20 (" + Utf8(homonym) + ")";
                plan.Urls.push_back(TextUrl("rc_lemma", ScriptFont(lemma), lemma, tail));
            }
            if (const QString word = value(u"_ORIGWORD_"); !word.isEmpty())
                plan.Urls.push_back(TextUrl("rc_word", ScriptFont(word), word, {}));
        }
        if (settings.Strongs && settings.StrongsInstead && (ctrl || !settings.StrongsCtrl)) {
            QString dictionary = volume->GetStrongsDictionary();
            if (dictionary.isEmpty())
                dictionary = QStringLiteral("[strong]");
            for (const QStringView key :
                 {u"_STRONG_", u"_STRONG2_", u"_STRONG3_", u"_STRONG4_", u"_STRONG5_", u"_STRONG6_"})
                if (const QString number = value(key); !number.isEmpty())
                    plan.Urls.push_back("ov://" + Utf8(dictionary) + "?t=" + Utf8(number));
        }
    }
    if (settings.Lookup && (ctrl || !settings.LookupCtrl)) {
        if (settings.LookupLemma) {
            plan.Word = value(u"_LEMMA_");
            // A lemma is looked up exactly; approximate search is kept for the fallback to the
            // selection or the word under the mouse.
            plan.Approximate = plan.Word.isEmpty();
        }
        // The callback is asked only when no lemma was found, so its work is skipped otherwise; it
        // may be empty, and then no word is searched.
        if (plan.Word.isEmpty() && selectionOrWord)
            plan.Word = selectionOrWord();
        plan.SearchDictionaries = !plan.Word.isEmpty();
        if (viewType == TViewType::vtParallel && !settings.LookupSame) {
            plan.ColumnModules = true;
            plan.ColumnVolume = volume;
            // A column without a shown volume looks nothing up.
            plan.SearchDictionaries = plan.SearchDictionaries && volume;
        }
    }
    return plan;
}

bool VerseLinkBlocked(const std::string& target, const THoverSettings& settings, bool ctrl) {
    const bool xref =
        target.find("_XREF_") != std::string::npos || target.find("_XREFMULTI_") != std::string::npos;
    // Links without either marker are not held back. Both markers are tested because neither text
    // contains the other.
    return xref && settings.XrefsCtrl && !ctrl;
}

// Modules are asked in the order given. Without "all" the first hit ends the search, so that order
// decides which dictionary wins.
std::vector<TLookupTopic> SearchLookupModules(const std::vector<TModule*>& modules, const QString& word,
                                              bool approximate, bool all) {
    std::vector<TLookupTopic> found;
    for (TModule* module : modules) {
        if (!module)
            continue;
        // A fresh copy for each module, so that a change the call might make to it cannot carry
        // over to the next one.
        bool partial = approximate;
        int topic = 0;
        try {
            topic = module->SearchWordIndex(word, partial);
        } catch (const std::exception&) {
            // A damaged module knows no word; the others are still asked.
            continue;
        }
        if (topic <= 0)
            continue;
        found.push_back({module, topic});
        if (!all)
            break;
    }
    return found;
}

// Each step mixes the key so far with the entry's topic, module and note. The module counts by its
// address, so a key means something only within this run and while the modules stay loaded. An
// empty list gives 0, the result is not negative, and with 32 bits different lists can share a
// key.
qint64 LookupContentKey(const std::vector<TKeyEntry>& entries) {
    quint32 key = 0;
    for (const TKeyEntry& entry : entries) {
        key = quint32(qHash(entry.TopicId)) ^ quint32(qHash(key)) ^ quint32(qHash(quintptr(entry.Module)));
        if (!entry.Note.isEmpty())
            key ^= GlobalUtils::HashString(entry.Note);
    }
    return qint64(key);
}

// Defined here, where TMemDictionary is a complete type, as destroying a unique_ptr to it
// requires. Moving an excerpt hands its dictionary over.
TExcerpt::TExcerpt() = default;
TExcerpt::~TExcerpt() = default;
TExcerpt::TExcerpt(TExcerpt&&) noexcept = default;
TExcerpt& TExcerpt::operator=(TExcerpt&&) noexcept = default;

// Loads the topic, cuts it to the range between the two checkpoints and stores the rest as the one
// entry of a new in-memory dictionary. The sheet is copied first because the text engine is
// applied to the copy. A failed load, a range that cannot be kept or a refused entry gives a
// default-constructed excerpt.
TExcerpt MakeExcerpt(const TRVStyle& sheet, TModule& module, int topicId, const QString& from, const QString& to) {
    TRVStyle styles = sheet;
    RvApplyTextEngine(&styles);
    TRVDocument document(styles);
    RvBookUtil::TTopicLoad load;
    load.Fonts = RvBibleUtil::ReadTopicFonts();
    load.Module = &module;
    load.TopicId = topicId;
    // Links to the module itself must still lead there from the copy.
    load.ResolveSelfLinks = true;
    // The load must come first, as the cut works on the loaded document; when it fails the cut is
    // not tried.
    if (!RvBookUtil::LoadTopic(document, load) || !RvKeepCheckpointRange(document, from, to))
        return {};
    // Kept in the program's own format: it holds every picture's bytes as
    // they are, where RTF written here would need the picture helper to
    // convert a GIF, BMP or ICO, which this thread never waits for.
    const std::string rvf = SaveRVF(document);
    TExcerpt excerpt;
    excerpt.Dictionary = std::make_unique<TMemDictionary>();
    // The type name has to match the format SaveRVF wrote. The id returned belongs to the new
    // dictionary, so the excerpt is opened by it and not by the source module's topicId.
    excerpt.TopicId = excerpt.Dictionary->AddEntry(module.GetTopicCaption(topicId), rvf, "rvf");
    if (excerpt.TopicId <= 0)
        return {};
    return excerpt;
}

} // namespace BibleViewHover
