#pragma once
// The About window: the program's title and version, the about document
// (optional, beside the program), the licence, the modules disabled at
// start-up, the language files' credits and the folders and files in use.
// One reader serves the about and licence pages and moves to the one shown.

#include "foundation/ui/ovForms.h"
#include "prefs/appearance/AboutRules.h"

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QWidget;
class TRVStyle;
class TRichView;

class TfrmSplash : public TOVForm {
    Q_OBJECT
public:
    explicit TfrmSplash(QWidget* owner = nullptr);
    ~TfrmSplash() override;

    // What the window shows, read at the first showing (lists when first
    // visited); the defaults read the program's own.
    struct TSources {
        // The about document (RTF or HTML), empty for none.
        std::function<std::string()> AboutDocument;
        std::function<std::string()> License;
        std::function<QStringList()> DisabledFiles;
        std::function<QStringList()> KnownFiles;
        std::function<QString()> LanguageFolder;
        std::function<QStringList()> Languages;
    };
    TSources Sources;

    // Before exec: loads the documents once, hides the pages without
    // content (the disabled modules' page shows anyway when showDisabled)
    // and opens the licence page.
    void PrepareShow(bool showDisabled);

    QTabWidget* Tabs() const { return tabs; }
    TRichView* Reader() const { return reader; }
    QTreeWidget* CreditsList() const { return lstTranslatorCredits; }
    QTreeWidget* FilesList() const { return lstFiles; }
    QTreeWidget* DisabledList() const { return lvDisabledFiles; }
    QWidget* AboutPage() const { return tabAbout; }
    QWidget* LicensePage() const { return tabCopyright; }
    QWidget* DisabledPage() const { return tabDisabledModules; }
    QWidget* CreditsPage() const { return tabCredits; }
    QWidget* FilesPage() const { return tabFiles; }
    // A mouse release over the reader's item (its link target or text opens
    // as a web or mail link).
    void ReaderItemClicked(int itemNo);

protected:
    bool event(QEvent* event) override;

private:
    void tabsChange(int index);
    // The reader panel onto the page's layout.
    void MoveReaderTo(QWidget* page);
    void ShowDocument(const std::string& text, QWidget* page);
    void SortList(QTreeWidget* list, std::vector<AboutRules::TRow>& rows, int column);
    void FillList(QTreeWidget* list, const std::vector<AboutRules::TRow>& rows);
    void ShowFilesPage();

    QTabWidget* tabs;
    QWidget* tabAbout;
    QWidget* tabCopyright;
    QWidget* tabDisabledModules;
    QWidget* tabCredits;
    QWidget* tabFiles;
    QWidget* pnlReader;
    TRichView* reader;
    std::unique_ptr<TRVStyle> RvStyle;
    QTreeWidget* lvDisabledFiles;
    QTreeWidget* lstTranslatorCredits;
    QTreeWidget* lstFiles;
    QLabel* lblTitle;
    QLabel* lblSQLiteVer;
    QLabel* lblVersion;
    QLabel* lblCompact;
    QLabel* lblDisabledFix;
    QLineEdit* txtFExe;
    QLineEdit* txtFDll;
    QLineEdit* txtFPersonal;
    QLineEdit* txtFCache;
    QLineEdit* txtFLang;
    QLineEdit* txtFCommon;
    QPushButton* cmdOK;

    bool FLoaded = false;
    std::string FAbout;
    std::string FLicense;
    std::vector<AboutRules::TRow> FCreditRows;
    std::vector<AboutRules::TRow> FFileRows;
    QStringList FFilePaths; // by the file rows' indexes
    // Shared by both sortable lists, kept for the program's run.
    static AboutRules::TSortState SortState;
};
