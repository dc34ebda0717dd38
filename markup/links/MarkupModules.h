#pragma once
// What the link parser and the display-option loader ask of the modules
// and of the user's data sets: one interface, installed by the layer that
// owns the module and user-data managers (the program at start-up, a test
// with its fakes). Until one is installed nothing is found: links to
// modules keep their caller's default validity, dictionaries fall back to
// the settings, and overlays, alternate tables and commentary lists stay
// empty.
//
// Modules and user sets are owned by their managers; the markup layer only
// refers to them for as long as one rendering or one parsed link lives.
// GUI thread only.

#include "store/ModuleFormat.h"
#include "store/TModule.h"

#include <QString>

#include <memory>

struct TBCVR;
class TBHeadings;
class TBParas;
class TBXrefs;

class IMarkupModules {
public:
    // The module of that id and kind (Any: every kind), in-memory
    // dictionaries searched first; none when absent.
    virtual TModule* FindModule(const QString& id, TModuleKind kind) = 0;
    // The default Strong's or morphology dictionary of a view's settings
    // section ("dbv.strongs.dct" / "dbv.morph.dct" with their fallbacks).
    virtual TModule* DefaultStrongDictionary(const QString& section) = 0;
    virtual TModule* DefaultMorphDictionary(const QString& section) = 0;
    // The id of the commentary's topic for exactly that range, 0 when none
    // (and for a module that is no commentary).
    virtual int CommentaryTopicByRange(TModule& commentary, const TBCVR& range) = 0;
    // The module is a Strong's dictionary, which can give original words.
    virtual bool IsStrongDictionary(const TModule& module) = 0;
    // The commentaries and the modules that declare verse synchronisation.
    virtual TModules VerseSyncModules() = 0;
    // The modules of the comma-separated ids in their order, of that kind
    // (Any: every kind); unknown ids are skipped, an empty text gives every
    // module of the kind.
    virtual TModules ModulesByIdList(const QString& ids, TModuleKind kind) = 0;
    // The user's cross-reference, headings and paragraph-mark sets by name;
    // none when there is no such set.
    virtual std::shared_ptr<TBXrefs> FindUserXrefs(const QString& name) = 0;
    virtual std::shared_ptr<TBHeadings> FindUserHeadings(const QString& name) = 0;
    virtual std::shared_ptr<TBParas> FindUserParagraphs(const QString& name) = 0;

protected:
    ~IMarkupModules() = default;
};

// The installed interface; one that finds nothing when none is installed.
IMarkupModules& MarkupModules();
// Installs one (none restores the one that finds nothing) and returns the
// previous one.
IMarkupModules* SetMarkupModules(IMarkupModules* modules);
