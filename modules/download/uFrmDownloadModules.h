#pragma once
// TFrmDownloadModules ("Download Titles"): the user picks a module
// repository, browses its catalogue in the grid (states, grouping, the
// "Show ..." modes, the search box, sorting), reads a module's description
// in the pane at the left, ticks modules and starts "Download and
// Install...": the download-files window fetches them and the install
// window installs what arrived, by itself. The repository list and the
// catalogue are fetched on the HTTP component's thread, within their
// bounds, while a wait window with Cancel shows and the program's windows
// keep painting; a catalogue that fails to load or is cancelled leaves the
// grid as it was. A new catalogue clears the ticks.
//
// Settings: section "DownloadModules" (placement, "splitter.pos",
// "search.text", "group.by.col", "column.widths", "visible.modules", the
// bounds of the downloads),
// [general] "official.repositories.url" and "active.repository", and the
// user's repositories (section "DownloadRepositories").

#include "foundation/ui/ovForms.h"
#include "modules/download/DownloadFilesRules.h"
#include "modules/download/DownloadGrid.h"

#include <functional>

class QAction;
class QActionGroup;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QTimer;
class QToolButton;
class QTreeView;
class TTntCustomIniFile;
class TfmHtmlBrowser;
class TfrmDownloadModulesRepositories;
class TfrmInstallModules;
struct TFetchResult;

class TFrmDownloadModules : public TOVForm {
    Q_OBJECT
public:
    // settings: none uses the program's.
    explicit TFrmDownloadModules(QWidget* owner = nullptr, TTntCustomIniFile* settings = nullptr);
    ~TFrmDownloadModules() override;

    // The official list's address when [general] "official.repositories.url"
    // has none.
    void SetDefaultOfficialListAddress(const QString& address) { FDefaultListAddress = address; }
    // Certificates trusted besides the system's, for every transfer.
    void SetCertificateAuthorities(const QString& file);
    // How the ticked files are downloaded (default: the download-files
    // window) and the install window they go to (default: none made here).
    void SetRunDownloads(std::function<TDownloadFileInfos(const TDownloadFileInfos&)> run) {
        FRunDownloads = std::move(run);
    }
    void SetInstallWindow(std::function<TfrmInstallModules*()> window) { FInstallWindow = std::move(window); }
    // The repository dialog as the user would fill it (tests).
    void SetEditRepositoriesDialog(std::function<bool(TfrmDownloadModulesRepositories&)> show) {
        FShowRepositories = std::move(show);
    }

    void SetInstalledModules(const QList<TInstalledTitle>& installed) { FInstalled = installed; }
    // Fetches the official list, adds the user's repositories and loads the
    // active repository's catalogue; false when there is no repository.
    bool LoadRepositories();
    // Loads the catalogue of the repository into the grid; false (after the
    // message) when it cannot be read: the grid keeps what it had.
    bool LoadCatalogue(int index);
    // The repository item chosen: its catalogue, and when that loads it
    // becomes the active one.
    void ChooseRepository(int index);
    void RequestNeedUpdateView() { FRequestNeedUpdate = true; }
    void RequestNewTitlesView() { FRequestNewTitles = true; }

    const TDLRepositories& Repositories() const { return FRepositories; }
    int ActiveRepository() const { return FActive; }
    TGridModel& Grid() { return *FModel; }
    TDownloadFilter& Filter() { return *FFilter; }

    void SetVisibilityMode(TVisibilityMode mode);
    void SetGroupColumn(int column);
    QString SummaryText() const;

    void cmdEditRepositoriesClick();
    void cmdDownloadClick();

    QLabel* lblTop;
    QLabel* lblTop2;
    QToolButton* lblRepositories;
    QLabel* lblCurrentRepository;
    QMenu* popupRepositories;
    QAction* cmdEditRepositories;
    QToolButton* btnTitles;
    QToolButton* btnGroupBY;
    QMenu* popupTitles;
    QAction* cmdVisNew;
    QAction* cmdVisNotInstalled;
    QAction* cmdVisNeedUpdate;
    QAction* cmdVisAll;
    QMenu* popupGroup;
    QAction* cmdGroupType;
    QAction* cmdGroupLang;
    QAction* cmdGroupAuthor;
    QAction* cmdGroupNone;
    QLabel* lblSearch;
    QLineEdit* txtFilter;
    QSplitter* splt;
    TfmHtmlBrowser* fmHtmlBrowser;
    QTreeView* vt;
    QLabel* lblSummary;
    QPushButton* cmdDownload;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    TTntCustomIniFile& Settings() const;
    TFetchResult Fetch(const QString& address, const QString& waitText);
    void RebuildRepositoryMenu(const QString& activeDescription);
    void ApplyFilter();
    void Relayout();
    // The columns' widths for a new catalogue.
    void SetUpColumns();
    // The title column as wide as its longest title (with the abbreviation
    // after it), and at least as wide as the grid leaves after the other
    // columns; done once the rows have settled after a change.
    void FitTitleColumn();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void CurrentChanged();
    void UpdateSummary();
    void LoadWindowSettings();
    void SaveWindowSettings();

    TTntCustomIniFile* FSettings;
    QString FDefaultListAddress;
    QString FCertificateAuthorities;
    QList<TInstalledTitle> FInstalled;
    TDLRepositories FRepositories;
    int FActive = -1;
    TGridModel* FModel;
    TDownloadFilter* FFilter;
    QList<QAction*> FRepositoryItems;
    int FShownRow = -1;
    bool FRequestNeedUpdate = false;
    bool FRequestNewTitles = false;
    bool FSettingsLoaded = false;
    QTimer* tmrFitTitles;
    std::function<TDownloadFileInfos(const TDownloadFileInfos&)> FRunDownloads;
    std::function<TfrmInstallModules*()> FInstallWindow;
    std::function<bool(TfrmDownloadModulesRepositories&)> FShowRepositories;
};
