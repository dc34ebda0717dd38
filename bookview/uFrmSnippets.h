#pragma once
// "Insert Manager": the snippets of [Snippets] listed, added, changed and
// deleted, a menu of the date-time placeholders for the insert value, and
// the chosen snippet inserted (expanded, bookview/Snippets.h) into the
// editor of the active book view. The dialog stays open after inserting.

#include "foundation/ui/ovForms.h"

#include <QDateTime>
#include <functional>

class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;
class QLabel;
class TRichViewEdit;
class TTntCustomIniFile;

class TfrmSnippets : public TOVForm {
    Q_OBJECT
public:
    // The settings hold [Snippets]; activeEditor answers the editor of the
    // active book view (none: nothing is inserted).
    TfrmSnippets(TTntCustomIniFile& ini, std::function<TRichViewEdit*()> activeEditor,
                 QWidget* parent = nullptr);

    // Expands the value and inserts it at the active editor's caret; from
    // the list, the current row's description becomes the most recent.
    void SnippetInject(const QString& text, bool fromList);
    void LoadSnippets();
    void MenuStuff();
    void MenuFavs(const QString& description = {});

    void cmdSnippetsAddClick();
    void cmdSnippetsUpdateClick();
    void cmdSnippetsDeleteClick();
    void btnInsertClick();
    // The row (1-based, 0 the header) becomes current; its texts fill the
    // edits.
    void SelectRow(int row);
    int CurrentRow() const { return FRow; }

    // Replaceable (tests): the clock of the placeholders, and the message
    // boxes (text, flags) answering the button pressed.
    std::function<QDateTime()> Now;
    std::function<int(const QString& text, int flags)> MessageBox;

    QTableWidget* sgSnippets = nullptr;
    QLineEdit* edName = nullptr;
    QLineEdit* edValue = nullptr;
    QPushButton* cmdSnippetsAdd = nullptr;
    QPushButton* cmdSnippetsUpdate = nullptr;
    QPushButton* cmdSnippetsDelete = nullptr;
    QPushButton* cmdSnippetsSymbols = nullptr;
    QPushButton* cmdSnippetsHelp = nullptr;
    QPushButton* btnInsert = nullptr;
    QPushButton* btnClose = nullptr;
    QMenu* mnuSymbols = nullptr;
    QLabel* lblQuickHelp = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void FormEnding(int result) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateSymbolsMenu();
    void FitColumns();
    int Ask(const QString& text, int flags);
    bool RowFilled(int row) const;

    TTntCustomIniFile& FIni;
    std::function<TRichViewEdit*()> FActiveEditor;
    int FRow = 1;
};
