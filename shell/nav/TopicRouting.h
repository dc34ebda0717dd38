#pragma once
// Topic routing: which book view shows a topic asked for anywhere (a Bible
// view's link, a book view's look-up, a book search's hit), and what a
// changed or removed module means to every view.

#include <QString>
#include <functional>

class IBookView;
class IShellView;
class TModule;
class TTntCustomIniFile;
class TViewHost;
struct TSearchParams;

class TTopicRouting {
public:
    TTopicRouting(TTntCustomIniFile& settings, TViewHost& views);

    // Shows the module's topic in a suitable book view, in a fixed order
    // (the active view as it is; the others as they are; the active one,
    // then the others linking to the module, forced; the others, then the
    // active one, forced, asking only for a Bible view's request); then
    // offers a tab or a new view. No module: the active book view's search
    // marks go.
    void DisplayTopic(IShellView* requester, TModule* module, const TSearchParams* params, const QString& anchor,
                      int topicId);
    void BookViewLookup(IBookView* requester, TModule* module, int topicId, const QString& text, bool useThisView);
    void ModuleRemoved(TModule* module);
    void BookLayoutChanged(IBookView* sender, const QString& layout);
    void ReleaseModuleIfUnused(TModule* module);

private:
    // The last resort of a topic no view shows: the module offered as a tab
    // of the target (framed by the dock guide while asked), or, without
    // one, a new view of the module alone; show runs on the view that got it.
    void OfferModule(IBookView* target, TModule* module, const std::function<bool(IBookView*)>& show);

    TTntCustomIniFile& FSettings;
    TViewHost& FViews;
};
