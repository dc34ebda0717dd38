#pragma once
// The window "Daily Readings": on one page today's session of every plan
// bound to the calendar, the next session of every plan without one, and
// today's entry of the devotional books the user chose (DailyReadingRules
// decides which). Every line is a link: a plan or devotional opens in a
// book view, a passage in a Bible view with its reading session. Made once
// by the main window; it rebuilds its page when shown, when "Show unread
// only" is clicked, on message 1275 (a plan caught up) and when asked.

#include "foundation/base/ovDateTime.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <string>

class QCheckBox;
class QLabel;
class QPushButton;
class TModule;
class TRichView;
class TRVStyle;
class TTntCustomIniFile;
class TbsPolyglotTranslator;
struct TReadingPlanSession;
class TVolume;

// The number of the message a plan's catch-up delivers to every top-level
// window (QEvent::User + 1275).
inline constexpr int WM_OV_READINGPLANCHANGED = 1275;
// Delivers message 1275 to every top-level window, one after the other.
void BroadcastReadingPlanChanged();

class TfrmDailyReading : public QWidget {
    Q_OBJECT
public:
    // settings: the program's when none.
    explicit TfrmDailyReading(QWidget* mainWindow = nullptr, TTntCustomIniFile* settings = nullptr);
    ~TfrmDailyReading() override;

    // Rebuilds the page from the plans and devotionals of the module
    // manager.
    void BuildPage();
    // Whether the start-up rule opens the window now (the module manager's
    // modules, the program's settings, the module clock).
    static bool ShouldShowAtStartup(TTntCustomIniFile* settings = nullptr);
    // The devotional's entry for now is still unread; its topic id.
    static bool GetDevotionalDue(TModule& module, int& topicId, TTntCustomIniFile* settings = nullptr);

    // What the page's links ask of the main window: a passage (first and
    // last absolute verse, the link's Bible or none, the plan's session or
    // none when the plan is gone) and a topic (the module, topic id, the
    // checkpoint to scroll to).
    std::function<void(int firstVerse, int lastVerse, const std::shared_ptr<TVolume>& volume,
                       const TReadingPlanSession* session)>
        OnVerseClick;
    std::function<void(TModule* module, int topicId, const QString& anchor)> OnTopicClick;

    // A link of the page, as a click on it.
    void FollowLink(const std::string& tag);
    // The hover over the warning picture (client point of the page).
    void HoverAt(const QPoint& client);
    // The options dialog and the devotional chooser, as the buttons run
    // them (tests answer for them through these).
    void RunStartupOptions();
    void RunChooseDevotionals();
    std::function<int(QDialog& dialog)> ExecDialog;

    TRichView* rvPage;
    QLabel* lblTitle;
    QLabel* lblSubtitle;
    QLabel* lblDate;
    QPushButton* cmdClose;
    QPushButton* cmdOptions;
    QCheckBox* chkUnreadOnly;
    QLabel* lblNewPlan;
    QLabel* lblChooseDevotionals;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AfterTranslate();
    void ApplyOnTop();
    TTntCustomIniFile& Settings() const;

    TTntCustomIniFile* FSettings;
    std::unique_ptr<TRVStyle> FStyle;
    TbsPolyglotTranslator* FTranslator = nullptr;
};
