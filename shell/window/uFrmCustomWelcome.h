#pragma once
// The custom welcome page: one topic of a module in a read-only book view,
// shown modally over the main window (which a grey dock guide shades while
// it is up). What it shows, its title and margins come from the welcome
// settings (shell/window/CustomWelcome.h). The page is made at its first showing
// as a child window of the main window and kept; each showing makes a new
// book view in its dock and closes that view's panel afterwards.

#include "foundation/ui/ovForms.h"

#include <functional>

class IBookView;
class QCheckBox;
class QLabel;
class QStatusBar;
class TMainReaderForm;
class TModule;
class TMultiDock;
class TTntCustomIniFile;

class TfrmCustomWelcome : public TOVForm {
    Q_OBJECT
public:
    // settings: the settings file, which gets [welcome] "hide" when the page
    // hides.
    TfrmCustomWelcome(QWidget* mainForm, TTntCustomIniFile& settings);
    ~TfrmCustomWelcome() override;

    // The main window's page, made at the first use.
    static TfrmCustomWelcome& Ensure(TMainReaderForm& mainForm);

    // Sets the page up for the topic shown in the view, with the welcome
    // settings: the view's options, what of it is hidden, the title, the
    // bounds within mainBounds and the check box.
    void Prepare(IBookView& view, TModule& module, int topicId, TTntCustomIniFile& welcome,
                 const QRect& mainBounds);

    // Shows the page modally; tests replace it.
    std::function<void()> ShowModal;

    TMultiDock* mdck;
    QStatusBar* stBar;
    QCheckBox* chkShowOnStartup;
    QLabel* lblClose;

protected:
    void hideEvent(QHideEvent* event) override;

private:
    TTntCustomIniFile& FSettings;
};

// Shows the topic on the page over the main window, the window shaded when
// the welcome settings ask for it. The shade goes and the view's panel is
// closed afterwards, also when an error leaves the page (the error goes on).
void ShowCustomWelcomePage(TMainReaderForm& mainForm, TTntCustomIniFile& welcome, TModule& module, int topicId);
