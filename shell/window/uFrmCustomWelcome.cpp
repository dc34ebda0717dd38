/*
 * Shows one topic of a module as a modal welcome page over the main window. ShowCustomWelcomePage
 * fetches the page kept under the main form, makes a new book view in its dock, lets Prepare set
 * up both from the welcome settings, and then blocks in ShowModal. The clean-up of shade and panel
 * follows on the normal path and on an exception. Two settings objects take part: the welcome one
 * is read for what to show, and the program's own one receives the start-up choice when the page
 * hides.
 */
#include "shell/window/uFrmCustomWelcome.h"

#include "foundation/base/ovColors.h"
#include "foundation/ini/SettingsSections.h"
#include "foundation/ini/TTntCustomIniFile.h"
#include "foundation/lang/TbsPolyglotTranslator.h"
#include "foundation/ui/FormUtils.h"
#include "platform/docking/MultiDock.h"
#include "shell/ShellSettings.h"
#include "shell/api/ShellViews.h"
#include "shell/uMainReaderForm.h"
#include "shell/views/ViewHost.h"
#include "shell/views/ovTBXDkPanelsEx.h"
#include "shell/views/uFrmDockGuide.h"
#include "shell/window/CustomWelcome.h"
#include "store/TModule.h"

#include <QAction>
#include <QCheckBox>
#include <QHideEvent>
#include <QLabel>
#include <QPointer>
#include <QStatusBar>
#include <QVBoxLayout>

using namespace ShellSettings;

namespace {

constexpr TColor clGray = 0x808080;

// Looks for a widget of that name first and for an action second, as the names passed in may
// belong to either. A name found as neither is skipped silently, so a view lacking the part does
// no harm.
void HideNamed(QWidget& frame, const char* name) {
    if (auto* widget = frame.findChild<QWidget*>(QLatin1String(name)))
        widget->hide();
    else if (auto* action = frame.findChild<QAction*>(QLatin1String(name)))
        action->setVisible(false);
}

} // namespace

TfrmCustomWelcome::TfrmCustomWelcome(QWidget* mainForm, TTntCustomIniFile& settings)
    : TOVForm(mainForm), FSettings(settings) {
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setObjectName(QStringLiteral("frmCustomWelcome"));
    setWindowTitle(QStringLiteral("Welcome to Orvanto"));
    resize(673, 510);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    mdck = new TMultiDock(TDockPosition::dpClient, this);
    mdck->setObjectName(QStringLiteral("mdck"));
    layout->addWidget(mdck, 1);
    stBar = new QStatusBar(this);
    stBar->setObjectName(QStringLiteral("stBar"));
    stBar->setSizeGripEnabled(false);
    chkShowOnStartup = new QCheckBox(QStringLiteral("Show this welcome screen on startup"), stBar);
    chkShowOnStartup->setObjectName(QStringLiteral("chkShowOnStartup"));
    chkShowOnStartup->setChecked(true);
    stBar->addWidget(chkShowOnStartup);
    lblClose = new QLabel(stBar);
    lblClose->setObjectName(QStringLiteral("lblClose"));
    lblClose->setText(QStringLiteral("<a href=\"close\">Close and continue</a>"));
    lblClose->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // The link's target is not followed: activating it closes the page, which ends exec() and lets
    // the caller clean up.
    connect(lblClose, &QLabel::linkActivated, this, [this] { close(); });
    stBar->addPermanentWidget(lblClose);
    layout->addWidget(stBar);
    ShowModal = [this] { exec(); };

    // Scaling and translation come last, when the child widgets they work on exist.
    GlobalUtils::ScaleToScreenDPI(this);
    polTr->SetManager(GetPolyglotManager());
    polTr->Translate();
}

TfrmCustomWelcome::~TfrmCustomWelcome() = default;

TfrmCustomWelcome& TfrmCustomWelcome::Ensure(TMainReaderForm& mainForm) {
    // The search is limited to direct children, which is where the constructor's parent argument
    // puts the page. The main form therefore owns it and deletes it.
    if (auto* page = mainForm.findChild<TfrmCustomWelcome*>(QString(), Qt::FindDirectChildrenOnly))
        return *page;
    return *new TfrmCustomWelcome(&mainForm, mainForm.Settings());
}

void TfrmCustomWelcome::Prepare(IBookView& view, TModule& module, int topicId, TTntCustomIniFile& welcome,
                                const QRect& mainBounds) {
    QWidget& frame = *view.Frame();
    const bool showContents = Config::Read(welcome, kWelcomeShowToc);
    view.LoadSettings(welcome, SettingsSections::Welcome);
    // Done after LoadSettings, so that what the view's stored options do to the contents panel
    // does not override the welcome setting.
    if (!showContents)
        HideNamed(frame, "dckPnlBookContents");
    // The view fills the page, so its panel loses the caption and no longer closes on Esc by
    // itself, which would leave an empty page.
    if (TTbxDockablePanelEx* panel = TViewHost::PanelOf(&frame)) {
        panel->SetCloseOnEsc(false);
        panel->SetCaptionVisible(false);
        panel->SetShowCaptionWhenDocked(false);
    }
    if (auto* contents = frame.findChild<TTbxDockablePanelEx*>(QStringLiteral("dckPnlBookContents"))) {
        contents->SetCaptionVisible(false);
        contents->SetShowCaptionWhenDocked(false);
    }
    for (const char* name : {"tlbxModules", "cmdEditModule", "cmdNewWindow", "cmdLink", "cmdNavSearchMatch"})
        HideNamed(frame, name);
    view.ShowTopic(&module, topicId, false, true, nullptr, QString());

    // There are two fallbacks. The topic's caption is the default for a title that is not set; if
    // the result is still empty, as with a title set to nothing, the module's title is used.
    QString title = Config::Read(welcome, kWelcomeTitle, module.GetTopicCaption(topicId));
    if (title.isEmpty())
        title = module.Title();
    setWindowTitle(title);

    setGeometry(CustomWelcome::PageBounds(mainBounds, Config::Read(welcome, kWelcomeXMargin),
                                          Config::Read(welcome, kWelcomeYMargin)));
    if (auto* mainBar = frame.findChild<QWidget*>(QStringLiteral("tlbxMain")))
        mainBar->setVisible(Config::Read(welcome, kWelcomeShowModulesToolbar));
    chkShowOnStartup->setChecked(CustomWelcome::ShowOnStartupChecked(welcome, FSettings));
}

void TfrmCustomWelcome::hideEvent(QHideEvent* event) {
    TOVForm::hideEvent(event);
    // A spontaneous hide comes from the window system, for example on minimising, and does not end
    // the page. When the program hides it, the box is stored inverted: ticked writes false to the
    // "hide" setting.
    if (!event->spontaneous())
        Config::Write(FSettings, kWelcomeHide, !chkShowOnStartup->isChecked());
}

void ShowCustomWelcomePage(TMainReaderForm& mainForm, TTntCustomIniFile& welcome, TModule& module, int topicId) {
    TfrmCustomWelcome& page = TfrmCustomWelcome::Ensure(mainForm);
    IBookView* view = mainForm.Views().NewBookView(QString(), false, &page, page.mdck);
    if (!view)
        return;
    view->MarkAsWelcomePage();
    // A guarded pointer, because closing the panel may destroy it. It turns null then, which is
    // why it is tested again before deleteLater().
    const QPointer<TTbxDockablePanelEx> panel = TViewHost::PanelOf(view->Frame());
    TfrmDockGuide* shade = nullptr;
    // Captures by reference, so it sees the shade assigned further down. While that is still null,
    // as after a failure in Prepare, there is no guide to hide.
    const auto afterwards = [&] {
        if (shade) {
            shade->HideGuide();
            shade->ResetAppearance();
        }
        if (panel)
            mainForm.Views().BookViewPanelClose(*panel);
        // The panel of the page's own view is left to the page.
        if (panel)
            panel->deleteLater();
    };
    try {
        page.Prepare(*view, module, topicId, welcome, mainForm.frameGeometry());
        if (Config::Read(welcome, kWelcomeShadeMainWindow)) {
            // The guide is a shared instance, so its look is reset before this use and again
            // afterwards. It is assigned before ShowAt, so an exception from there still gets it
            // hidden.
            shade = TfrmDockGuide::Instance();
            shade->ResetAppearance();
            shade->SetColor(clGray);
            shade->ShowAt(mainForm.frameGeometry());
        }
        page.ShowModal();
    } catch (...) {
        afterwards();
        throw;
    }
    afterwards();
}
