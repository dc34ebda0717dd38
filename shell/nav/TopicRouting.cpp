/*
 * Finds a book view for a topic and, when none takes it, offers the user a new tab or a new view.
 * DisplayTopic and BookViewLookup try the views one after another and stop at the first ShowTopic
 * that returns true. What is left goes to OfferModule, which asks and then shows the topic through
 * the callback it was given. The other methods pass on a module's removal or a changed layout, and
 * unload a module's topics once it is current in no book view.
 */
#include "shell/nav/TopicRouting.h"

#include "foundation/ini/TTntCustomIniFile.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/ui/FormUtils.h"
#include "shell/api/ShellViews.h"
#include "shell/views/ViewHost.h"
#include "shell/views/ovTBXDkPanelsEx.h"
#include "shell/views/uFrmDockGuide.h"
#include "store/TModule.h"

namespace {

// The dock guide over a view's panel while a question points at it, hidden
// again whatever the answer.
class TGuideOver {
public:
    explicit TGuideOver(QWidget* frame) {
        QWidget* shown = TViewHost::PanelOf(frame);
        if (!shown)
            shown = frame;
        TfrmDockGuide::Instance()->ShowAt(ScreenRectOf(shown));
    }
    ~TGuideOver() {
        // Asks for an existing guide instead of Instance(), as the result can be null and there is
        // then nothing to hide.
        if (TfrmDockGuide* guide = TfrmDockGuide::Existing())
            guide->HideGuide();
    }
    TGuideOver(const TGuideOver&) = delete;
    TGuideOver& operator=(const TGuideOver&) = delete;
};

// The first view other than the requester that can take more tabs, else
// the active view when it can.
IBookView* OtherTakingTabs(const QList<IBookView*>& views, const IShellView* requester, IBookView* active) {
    for (IBookView* view : views)
        if (view != requester && view->CanAddModuleTabs())
            return view;
    // The active view is not compared with the requester here, so the requester can still be
    // chosen as a last resort.
    return active && active->CanAddModuleTabs() ? active : nullptr;
}

bool AskYes(const char* key, const TModule* module) {
    const QString text = FormatMessage(GetMessageText(key), {module->Title()});
    // Any answer other than Yes, such as closing the box, counts as no.
    return AppMessageBox(text, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

} // namespace

TTopicRouting::TTopicRouting(TTntCustomIniFile& settings, TViewHost& views) : FSettings(settings), FViews(views) {}

// --- DisplayTopic -------------------------------------------------------------------------------

void TTopicRouting::DisplayTopic(IShellView* requester, TModule* module, const TSearchParams* params,
                                   const QString& anchor, int topicId) {
    // A null module is a request to clear: the active view loses its search marks, and no view is
    // created for it.
    if (!module) {
        if (FViews.ActiveBookView())
            FViews.ActiveBookView()->ClearSearchMarks();
        return;
    }
    if (!FViews.ActiveBookView())
        FViews.NewBookView(QString(), true);
    IBookView* active = FViews.ActiveBookView();
    if (!active)
        return;
    const auto show = [&](IBookView* view, bool ask, bool force) {
        return view->ShowTopic(module, topicId, ask, force, params, anchor);
    };
    const QList<IBookView*> views = FViews.BookViews();
    const bool fromBible = dynamic_cast<IBibleView*>(requester) != nullptr;

    // The rounds go from mild to forceful: without force in the active view, then in the others;
    // with force where the module is linked; at last with force anywhere, the active view coming
    // after the others. Asking is possible only in that last round, and only for a request from a
    // Bible view.
    if (show(active, false, false))
        return;
    for (IBookView* view : views)
        if (view != active && show(view, false, false))
            return;
    if (active->IsLinkedModule(module, true) && show(active, false, true))
        return;
    for (IBookView* view : views)
        if (view != active && view->IsLinkedModule(module, false) && show(view, false, true))
            return;
    for (IBookView* view : views)
        if (view != active && show(view, fromBible, true))
            return;
    if (show(active, fromBible, true))
        return;

    IBookView* target = nullptr;
    // Requests from a Bible or book search view prefer the active book view. A book view as
    // requester should keep its own page, so another view is looked for first.
    if (fromBible || dynamic_cast<IBookSearchView*>(requester)) {
        if (active->CanAddModuleTabs())
            target = active;
        else
            for (IBookView* view : views)
                if (view->CanAddModuleTabs()) {
                    target = view;
                    break;
                }
    } else {
        target = OtherTakingTabs(views, requester, active);
    }
    // Ask is false here because the user has just agreed in OfferModule.
    OfferModule(target, module, [&](IBookView* view) { return show(view, false, true); });
}

void TTopicRouting::BookViewLookup(IBookView* requester, TModule* module, int topicId, const QString& text,
                                     bool useThisView) {
    if (!module)
        return;
    const QList<IBookView*> views = FViews.BookViews();
    const auto showAndFollow = [&](IBookView* view) {
        if (!view->ShowTopic(module, topicId, false, true, nullptr, QString()))
            return false;
        // The second argument is true when the word is shown in a view other than the one it was
        // looked up from.
        view->SyncToWord(text, view != requester);
        return true;
    };
    if (useThisView && requester && showAndFollow(requester))
        return;
    for (IBookView* view : views)
        if (view != requester && showAndFollow(view))
            return;
    // Without useThisView the requester comes last, so its page is replaced only when no other
    // view can show the topic.
    if (!useThisView && requester && showAndFollow(requester))
        return;

    IBookView* active = FViews.ActiveBookView();
    IBookView* const target = useThisView && active && active->CanAddModuleTabs()
                                  ? active
                                  : OtherTakingTabs(views, requester, active);
    OfferModule(target, module, showAndFollow);
}

void TTopicRouting::OfferModule(IBookView* target, TModule* module, const std::function<bool(IBookView*)>& show) {
    if (target) {
        bool add = false;
        {
            // The inner block ends the guide's life before the tab is added, so it does not lie
            // over the changing view.
            TGuideOver guide(target->Frame());
            add = AskYes("rc_display_topic_no_view", module);
        }
        if (add) {
            // The tab has to exist before the topic is shown, since the earlier attempts found no
            // view that would take the module.
            target->AddModuleTab(module);
            show(target);
        }
        // A no ends the matter; the question about creating a view is put only when there is no
        // target at all.
        return;
    }
    if (!AskYes("rc_display_topic_no_view_create", module))
        return;
    if (IBookView* made = FViews.NewBookView(QString(), true)) {
        made->SetSingleModuleLayout(module);
        show(made);
    }
}

// --- Fan-outs -----------------------------------------------------------------------------------

void TTopicRouting::ModuleRemoved(TModule* module) {
    for (IBibleView* view : FViews.BibleViews())
        view->ModuleChanged(module);
    for (IBookSearchView* view : FViews.BookSearchViews())
        view->ClearIfModuleSearched(module);
    for (IBookView* view : FViews.BookViews())
        view->RemoveModuleTab(module);
}

void TTopicRouting::BookLayoutChanged(IBookView* sender, const QString& layout) {
    for (IBookView* view : FViews.BookViews())
        if (view != sender)
            view->ReloadLayoutIfShown(layout);
    // Written once, after all views have reloaded, and also when none of them shows the layout.
    FSettings.UpdateFile();
}

void TTopicRouting::ReleaseModuleIfUnused(TModule* module) {
    if (!module)
        return;
    // One view that still has the module current is enough to keep its topics loaded.
    for (IBookView* view : FViews.BookViews())
        if (view->CurrentModule() == module)
            return;
    module->UnloadTopics();
}
