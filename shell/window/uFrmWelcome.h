#pragma once
// The layout welcome screen: a borderless dialog on which a new user picks
// the main window's first arrangement among three predefined layouts (a
// picture and a description each), tries it on the live window (Preview)
// and adopts it (Go). It comes by itself once, on a first start (first-run
// mode), and from Help > Welcome Screen at any time.

#include "foundation/ui/ovForms.h"

#include <QString>

#include <array>
#include <memory>

class QLabel;
class QTimer;
class QToolButton;
class TRichView;
class TRVStyle;

// What the screen asks of the main window's layouts.
class IWelcomeLayouts {
public:
    virtual ~IWelcomeLayouts() = default;
    // The window's arrangement as layout text.
    virtual QString BuildLayoutText() = 0;
    virtual void ApplyLayout(const QString& text) = 0;
    // The predefined layout: with preview applied directly (nothing marked
    // or remembered), else as if chosen from the Layout menu.
    virtual void ApplyLayoutById(int id, bool preview) = 0;
};

class TfrmWelcome : public TOVForm {
    Q_OBJECT
public:
    explicit TfrmWelcome(IWelcomeLayouts& layouts, QWidget* owner = nullptr);
    ~TfrmWelcome() override;

    // Set by the first-run step before showing: closing asks first, and
    // Preview and Go explain themselves.
    void SetFirstRunMode(bool on) { FFirstRunMode = on; }
    bool FirstRunMode() const { return FFirstRunMode; }

    // The predefined layout of the chosen tab (1 Beginner, 3 Basic, 4 Default).
    int Choice() const { return FChoice; }
    bool Previewed() const { return FPreviewed; }
    TRichView& Description() { return *rvD; }
    // The layout's description text as the language file holds it.
    const QString& DescriptionText(int layoutId) const;

    // What the mouse does: onto a tab (the choice follows it), up on
    // Preview, Go, Cancel or the close button.
    void HoverTab(int layoutId);
    void Preview();
    void Go();
    void CloseScreen();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TTab {
        int LayoutId;
        QLabel* Caption;
        QLabel* Screenshot;
    };
    void LoadDescriptions();
    void ShowLayoutDescription(const TTab& tab);
    const TTab* TabOf(const QObject* object) const;
    void MoveByCaption();
    // Closes without the questions of CloseScreen.
    void Finish();

    IWelcomeLayouts& FLayouts;
    QLabel* lblTopTitle;
    QLabel* lblTopTitle2;
    QLabel* lblSubtitle;
    QLabel* lblSubtitle2;
    QLabel* imgTab;
    std::array<TTab, 3> FTabs;
    TRichView* rvD;
    std::unique_ptr<TRVStyle> rvS2;
    QLabel* imgBPreview;
    QLabel* imgBGo;
    QLabel* imgBHL;
    QLabel* lblPreview;
    QLabel* lblGo;
    QLabel* lblCancel;
    QLabel* lblBottomTip;
    QToolButton* cmdClose;
    QTimer* timerButtons;

    int FChoice = 1;
    bool FPreviewed = false;
    bool FFirstRunMode = false;
    bool FClosing = false;
    QString FSavedLayout;
    std::array<QString, 3> FDescriptions;
};
