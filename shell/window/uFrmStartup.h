#pragma once
// The start-up splash: a borderless window with the splash picture, the
// program's version, a status line and a progress gauge. While it lives it
// is the stores' start-up services: they advance its gauge and write its
// status line as they scan, and their reports and questions go to the
// program's message boxes.

#include "store/StartupServices.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class TbsPolyglotTranslator;

class TfrmStartup : public QWidget, public IStartupServices {
    Q_OBJECT
public:
    explicit TfrmStartup(QWidget* parent = nullptr);
    ~TfrmStartup() override;

    // Visible and painted at once.
    void ShowSplash();
    // The gauge stops at its maximum.
    void AddProgress(int steps) override;
    void SetStatusText(const QString& text) override;
    void ReportProblem(TStartupProblem problem, const QString& message) override;
    bool AskForBibleFolder(const QString& question) override;
    QString BrowseForFolder(const QString& prompt) override;
    void TerminateApplication() override;
    // The stores asked to end the program.
    bool Terminated() const { return FTerminated; }

    QLabel* lblVersion = nullptr;
    QLabel* lblStatus = nullptr;
    QProgressBar* prBar = nullptr;
    TbsPolyglotTranslator* polTr = nullptr;

    // The splash picture, pure blue where it is to be see-through.
    static QPixmap SplashPicture();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool FTerminated = false;
};
