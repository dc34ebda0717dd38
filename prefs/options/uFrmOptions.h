#pragma once
// "Bible view options": the modal dialog in which the user edits the display
// settings of one Bible view, its eleven pages chosen in a category tree.
// One instance for the program run; its pages, what a showing loads and
// what OK writes are the model's (BibleOptionsModel.h); the dialog shows
// the model's values in its controls and hands the user's changes back.
// The views reach it through IBibleOptionsDialog (TBibleOptionsDialog).

#include "bibleview/BibleOptionsDialog.h"
#include "foundation/ui/ovForms.h"
#include "prefs/options/BibleOptionsModel.h"

#include <QStyledItemDelegate>
#include <memory>

class QListWidget;
class QPushButton;
class QStackedWidget;
class QStandardItemModel;
class QTreeView;
class TTntCustomIniFile;
class TfrmStrongMorphAdvanced;

// Paints the category tree's rows: at least 21 pixels high, odd rows in a
// light button face, the selected row darker, a line under each row.
class TCategoryDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The colours the rows are painted in, for the row's index and
    // selection, over the button face given.
    static QColor RowColor(const QColor& buttonFace, int row, bool selected);
};

class TfrmOptions : public TOVForm {
    Q_OBJECT
public:
    // Message 1025: a caller posts it with the page before showing the
    // dialog.
    static constexpr int WM_OV_OPTIONS_SHOWPAGE = 1025;

    explicit TfrmOptions(IOptionsSources& sources, QWidget* owner = nullptr);
    ~TfrmOptions() override;

    // The section of the view that opens the dialog; set before every
    // showing (empty: [general]).
    void SetIniSection(const QString& section) { FModel.SetIniSection(section); }
    TBibleOptionsModel& Model() { return FModel; }

    // Queues message 1025 for the dialog: delivered once its modal loop runs.
    void PostShowPage(int page);
    // The page a delivered 1025 asks for (0: none).
    void ShowPageMessage(int page);

    // The buttons' work: OK and Apply write the loaded pages and refresh
    // the Bible views; OK closes.
    void ApplyClick(bool close);
    // "Organize..." of the cross-references page.
    void OrganizeClick();

    QTreeView* Categories() const { return FTree; }
    // The captions of the categories: item i of the hidden list "Categories"
    // when the language file gives it exactly eleven items, else the
    // built-in ones; read again at every showing.
    void UpdateCategoryCaptions();
    QListWidget* CategoryTexts() const { return FCategoryTexts; }
    QStackedWidget* PagesWidget() const { return FPages; }
    // The settings the dialog reads and writes (the program's unless set).
    void SetSettings(TTntCustomIniFile* ini) { FSettings = ini; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    TTntCustomIniFile* Settings() const;
    void BuildPages();
    void ActivatePage(int page);
    void PushPage(int page);
    void PullPage(int page);
    void PushDictionaries();
    void ApplyRules();
    void ControlChanged();
    void SelectBackgroundImage();
    void ShowStrongMorphAdvanced();
    template <typename T>
    T* Find(const char* name) const;

    TBibleOptionsModel FModel;
    QTreeView* FTree = nullptr;
    QStandardItemModel* FCategories = nullptr;
    QStackedWidget* FPages = nullptr;
    QListWidget* FDictionaryList = nullptr;
    QListWidget* FCategoryTexts = nullptr;
    bool FPushing = false;
    bool FTipShown = false;
    TTntCustomIniFile* FSettings = nullptr;
    std::unique_ptr<TfrmStrongMorphAdvanced> FAdvanced;
};

// The dialog as the views ask for it: made on first use, kept for the
// program run, shown for the view's section on the page asked for.
class TBibleOptionsDialog final : public IBibleOptionsDialog {
public:
    TBibleOptionsDialog();
    ~TBibleOptionsDialog() override;
    bool Show(const QString& section, TBibleOptionsPage page) override;
    TfrmOptions* Form() const { return FForm.get(); }
    TfrmOptions& EnsureCreated();

private:
    std::unique_ptr<IOptionsSources> FSources;
    std::unique_ptr<TfrmOptions> FForm;
};
