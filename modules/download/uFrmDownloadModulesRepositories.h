#pragma once
// The user's own module repositories: "Module Repositories"
// (TfrmDownloadModulesRepositories) lists every repository, the official
// ones shown but neither edited nor deleted, and adds, edits and deletes
// the user's through "Repository details" (TfrmNewDownloadRepository).
// The user's repositories live in the settings, section
// "DownloadRepositories": "r.%d.url" and "r.%d.descr" numbered from 1
// without gaps; reading stops at the first pair with an empty part, after 99.

#include "foundation/ui/ovForms.h"
#include "modules/download/ovDownloadModules.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TTntCustomIniFile;

class TfrmNewDownloadRepository : public TOVForm {
    Q_OBJECT
public:
    explicit TfrmNewDownloadRepository(QWidget* owner = nullptr);

    void SetRepository(const TDLRepository& repository);
    // Trimmed texts, not official, version 0.
    TDLRepository GetRepository() const;

    QLineEdit* txtDescr;
    QLineEdit* txtUrl;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

private:
    void txtChange();
};

class TfrmDownloadModulesRepositories : public TOVForm {
    Q_OBJECT
public:
    explicit TfrmDownloadModulesRepositories(QWidget* owner = nullptr);

    void SetRepositories(const TDLRepositories& list);
    TDLRepositories GetRepositories() const { return FRepositories; }

    static TDLRepositories LoadUserRepositories(TTntCustomIniFile& settings);
    // Erases the section, then writes the non-official entries numbered from 1.
    static void SaveUserRepositories(TTntCustomIniFile& settings, const TDLRepositories& list);

    // The details dialog the commands open (tests fill it in).
    std::function<bool(TfrmNewDownloadRepository& dialog)> ShowDetails;

    QLabel* lblRepositories;
    QListWidget* lst;
    QPushButton* cmdNew;
    QPushButton* cmdEdit;
    QPushButton* cmdDelete;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    void cmdNewClick();
    void cmdEditClick();
    void cmdDeleteClick();

private:
    void Refill();
    void UpdateButtons();
    bool RunDetails(TfrmNewDownloadRepository& dialog);

    TDLRepositories FRepositories;
};
