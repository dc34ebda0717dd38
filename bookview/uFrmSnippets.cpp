/*
 * Manages a list of text snippets kept in an ini file and inserts them into the active editor. The
 * ini is the master copy: Add, Update and Delete write to it and then LoadSnippets rebuilds the
 * table. FRow, the selected row counted from 1, is the state that the commands share; SelectRow
 * sets it and copies the row into the two edits, and MenuStuff derives the buttons' state from it.
 * Insertion runs from btnInsertClick to SnippetInject, which expands placeholders at that moment.
 */
#include "bookview/uFrmSnippets.h"

#include "bookview/BookViewSettings.h"
#include "bookview/Snippets.h"
#include "foundation/ini/TTntCustomIniFile.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/ui/FormUtils.h"
#include "platform/richview/TRichViewEdit.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSizeGrip>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// One entry of the symbols menu. Text goes into the value box unexpanded and is stored that way;
// it is replaced only when the snippet is inserted.
struct TPlaceholder {
    const char* Menu; // path of submenus, "|" between them
    const char* Caption;
    const char* Text;
};

// The placeholder menu: the item's caption and what it inserts.
const TPlaceholder Placeholders[] = {
    {"Calendar|Years", "Year As A Two-Digit Number (00-99)", "%yy%"},
    {"Calendar|Years", "Year As A Four-Digit Number", "%yyyy%"},
    {"Calendar|Months", "Month Without A Leading Zero (1-12)", "%m%"},
    {"Calendar|Months", "Month With A Leading Zero (01-12)", "%mm%"},
    {"Calendar|Months", "Month As An Abbreviation (Jan-Dec)", "%mmm%"},
    {"Calendar|Months", "Month Full Name (January-December)", "%mmmm%"},
    {"Calendar|Days", "Day Without A Leading Zero (1-31)", "%d%"},
    {"Calendar|Days", "Day With A Leading Zero (01-31)", "%dd%"},
    {"Calendar|Days", "Day As An Abbreviation (Sun-Sat)", "%ddd%"},
    {"Calendar|Days", "Day As A Full Name (Sunday-Saturday)", "%dddd%"},
    {"Calendar", "System Date Short", "%ddddd%"},
    {"Calendar", "System Date Long", "%dddddd%"},
    {"Clock|Hours", "Hour Without A Leading Zero (0-23)", "%h%"},
    {"Clock|Hours", "Hour With A Leading Zero (00-23)", "%hh%"},
    {"Clock|Minutes", "Minute Without A Leading Zero (0-59)", "%n%"},
    {"Clock|Minutes", "Minute With A Leading Zero (00-59)", "%nn%"},
    {"Clock|Seconds", "Second Without A Leading Zero (0-59)", "%s%"},
    {"Clock|Seconds", "Second With A Leading Zero (00-59)", "%ss%"},
    {"Clock", "System Time Short", "%t%"},
    {"Clock", "System Time Long", "%tt%"},
    {"Clock", "System Time  am/pm", "%h:nn am/pm%"},
    {"Clock", "am/pm", "%am/pm%"},
    {"Clock", "a/p", "%a/p%"},
    {"Clock", "ampm", "%ampm%"},
    {"Misc.", "New Line", "\\n"},
    {"Misc.", "Tab Char", "\\t"},
};

} // namespace

// The ini is held by reference and must outlive the dialog. The editor is asked for through a
// function at each insertion, so the dialog can stay open while the active editor changes.
TfrmSnippets::TfrmSnippets(TTntCustomIniFile& ini, std::function<TRichViewEdit*()> activeEditor,
                           QWidget* parent)
    : TOVForm(parent), FIni(ini), FActiveEditor(std::move(activeEditor)) {
    setObjectName(QStringLiteral("frmSnippets"));
    setWindowTitle(QStringLiteral("Insert Manager"));
    KeepPlacement([this] { return &FIni; }, Snippets::Section);
    Now = [] { return QDateTime::currentDateTime(); };

    // The table has MaxSnippets rows from the start. Rows after the last snippet stay empty, and
    // selecting one of them is what makes Add possible.
    sgSnippets = Named(new QTableWidget(Snippets::MaxSnippets, 3, this), "sgSnippets");
    sgSnippets->setHorizontalHeaderLabels(
        {QString(), GetMessageText("rc_snip_descr"), GetMessageText("rc_snip_value")});
    sgSnippets->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgSnippets->setSelectionMode(QAbstractItemView::SingleSelection);
    sgSnippets->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgSnippets->verticalHeader()->hide();
    sgSnippets->horizontalHeader()->setTextElideMode(Qt::ElideRight);
    sgSnippets->setTextElideMode(Qt::ElideRight);
    sgSnippets->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    // Qt counts rows from 0 and FRow from 1: a click on the third row arrives as 2 and selects 3.
    // No current cell arrives as -1 and gives 0, meaning no row.
    connect(sgSnippets, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int, int) { SelectRow(row + 1); });
    connect(sgSnippets, &QTableWidget::cellDoubleClicked, this, [this] { btnInsertClick(); });

    edName = Named(new QLineEdit(this), "edName");
    edValue = Named(new QLineEdit(this), "edValue");
    connect(edName, &QLineEdit::textChanged, this, [this] { MenuStuff(); });
    connect(edValue, &QLineEdit::textChanged, this, [this] { MenuStuff(); });

    cmdSnippetsAdd = Named(new QPushButton(QStringLiteral("Add"), this), "cmdSnippetsAdd");
    cmdSnippetsUpdate = Named(new QPushButton(QStringLiteral("Update"), this), "cmdSnippetsUpdate");
    cmdSnippetsDelete = Named(new QPushButton(QStringLiteral("Delete..."), this), "cmdSnippetsDelete");
    cmdSnippetsSymbols = Named(new QPushButton(QStringLiteral("Symbols"), this), "cmdSnippetsSymbols");
    cmdSnippetsHelp = Named(new QPushButton(QStringLiteral("Help"), this), "cmdSnippetsHelp");
    btnInsert = Named(new QPushButton(QStringLiteral("&Insert"), this), "btnInsert");
    btnClose = Named(new QPushButton(QStringLiteral("Close"), this), "btnClose");
    // Otherwise Enter in one of the edits could press a button.
    for (QPushButton* button : {cmdSnippetsAdd, cmdSnippetsUpdate, cmdSnippetsDelete, cmdSnippetsSymbols,
                                cmdSnippetsHelp, btnInsert, btnClose})
        button->setAutoDefault(false);
    lblQuickHelp = Named(new QLabel(this), "lblQuickHelp");
    lblQuickHelp->setText(QStringLiteral(
        "Type a description and the text to insert, then press Add. Placeholders between two \"%\" "
        "(see Symbols) are replaced by the date and time when the snippet is inserted; \\n starts a new "
        "line and \\t inserts a tab."));
    lblQuickHelp->hide();
    connect(cmdSnippetsAdd, &QPushButton::clicked, this, [this] { cmdSnippetsAddClick(); });
    connect(cmdSnippetsUpdate, &QPushButton::clicked, this, [this] { cmdSnippetsUpdateClick(); });
    connect(cmdSnippetsDelete, &QPushButton::clicked, this, [this] { cmdSnippetsDeleteClick(); });
    connect(btnInsert, &QPushButton::clicked, this, [this] { btnInsertClick(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdSnippetsHelp, &QPushButton::clicked, this,
            [this] { Ask(lblQuickHelp->text(), MB_OK | MB_ICONINFORMATION); });
    CreateSymbolsMenu();
    connect(cmdSnippetsSymbols, &QPushButton::clicked, this, [this] {
        mnuSymbols->popup(cmdSnippetsSymbols->mapToGlobal(QPoint(0, cmdSnippetsSymbols->height())));
    });

    auto* edits = new QGridLayout;
    edits->addWidget(new QLabel(QStringLiteral("Description:"), this), 0, 0);
    edits->addWidget(edName, 0, 1);
    edits->addWidget(new QLabel(QStringLiteral("Insert Value:"), this), 1, 0);
    edits->addWidget(edValue, 1, 1);
    auto* commands = new QHBoxLayout;
    for (QPushButton* button :
         {cmdSnippetsAdd, cmdSnippetsUpdate, cmdSnippetsDelete, cmdSnippetsSymbols, cmdSnippetsHelp})
        commands->addWidget(button);
    commands->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnInsert);
    bottom->addSpacing(6);
    bottom->addWidget(btnClose);
    bottom->addSpacing(10);
    bottom->addWidget(new QSizeGrip(this), 0, Qt::AlignBottom);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(sgSnippets, 1);
    layout->addLayout(edits);
    layout->addLayout(commands);
    layout->addLayout(bottom);
    resize(560, 420);
    // Comes last, since loading fills the table and sets the state of the buttons created above.
    LoadSnippets();
}

void TfrmSnippets::CreateSymbolsMenu() {
    mnuSymbols = Named(new QMenu(this), "mnuSymbols");
    QHash<QString, QMenu*> menus;
    // Finds or creates the submenu for a path, one level per name. "Clock|Hours" looks up "|Clock"
    // and then "|Clock|Hours"; using the whole path as key keeps equal names under different
    // parents apart.
    const auto menuOf = [&](const QString& path) {
        QMenu* parent = mnuSymbols;
        QString sofar;
        for (const QString& name : path.split(u'|')) {
            sofar += u'|' + name;
            // A reference into the hash: a new key starts as null, and the menu created below is
            // stored through it.
            QMenu*& menu = menus[sofar];
            if (!menu)
                menu = parent->addMenu(name);
            parent = menu;
        }
        return parent;
    };
    for (const TPlaceholder& p : Placeholders) {
        QAction* item = menuOf(QString::fromLatin1(p.Menu))->addAction(QString::fromLatin1(p.Caption));
        const QString text = QString::fromLatin1(p.Text);
        connect(item, &QAction::triggered, this, [this, text] { edValue->insert(text); });
    }
    // The submenus "Minutes" and "Seconds" insert their two-digit form when
    // chosen themselves.
    for (const auto& [path, text] :
         {std::pair{"|Clock|Minutes", "%nn%"}, std::pair{"|Clock|Seconds", "%ss%"}}) {
        // The paths start with "|" because menuOf builds its keys so. They must name submenus that
        // Placeholders creates, as value() returns null for an unknown key and the result is used
        // directly.
        QMenu* menu = menus.value(QString::fromLatin1(path));
        const QString inserted = QString::fromLatin1(text);
        connect(menu->menuAction(), &QAction::triggered, this,
                [this, inserted] { edValue->insert(inserted); });
    }
}

int TfrmSnippets::Ask(const QString& text, int flags) {
    return MessageBox ? MessageBox(text, flags) : ShowMessageBox(text, flags);
}

// Takes a row counted from 1; 0 and rows past the end count as not filled. The number in the first
// column marks a filled row. LoadSnippets sets all three cells together, so callers may read the
// other two without a null test after this returns true.
bool TfrmSnippets::RowFilled(int row) const {
    if (row < 1 || row > sgSnippets->rowCount())
        return false;
    const QTableWidgetItem* number = sgSnippets->item(row - 1, 0);
    return number && !number->text().isEmpty();
}

// Rebuilds every row from the ini. clearContents removes the items but keeps the rows, so with
// three snippets rows 1 to 3 are filled and the rest are empty.
void TfrmSnippets::LoadSnippets() {
    const auto snippets = Snippets::LoadSnippets(FIni);
    sgSnippets->clearContents();
    const int n = std::min<int>(int(snippets.size()), Snippets::MaxSnippets);
    for (int i = 0; i < n; ++i) {
        auto* number = new QTableWidgetItem(QString::number(i + 1));
        number->setTextAlignment(Qt::AlignCenter);
        sgSnippets->setItem(i, 0, number);
        sgSnippets->setItem(i, 1, new QTableWidgetItem(snippets[std::size_t(i)].first));
        sgSnippets->setItem(i, 2, new QTableWidgetItem(snippets[std::size_t(i)].second));
    }
    // The notice also comes at exactly MaxSnippets, because no empty row is then left for Add.
    if (int(snippets.size()) >= Snippets::MaxSnippets)
        Ask(GetMessageText("rc_snip_maxsnips"), MB_OK | MB_ICONINFORMATION);
    MenuStuff();
}

void TfrmSnippets::SelectRow(int row) {
    FRow = row;
    if (row >= 1) {
        const bool filled = RowFilled(row);
        edName->setText(filled ? sgSnippets->item(row - 1, 1)->text() : QString());
        edValue->setText(filled ? sgSnippets->item(row - 1, 2)->text() : QString());
        // Moving the current cell calls this method again through currentCellChanged. The second
        // call finds the row already current, which ends the recursion.
        if (sgSnippets->currentRow() != row - 1)
            sgSnippets->setCurrentCell(row - 1, 1);
    }
    MenuStuff();
}

// Add needs an empty selected row and text in both edits; the other three need a filled row. Runs
// at each change of the edits, the selection or the list.
void TfrmSnippets::MenuStuff() {
    const bool filled = RowFilled(FRow);
    cmdSnippetsUpdate->setEnabled(filled);
    cmdSnippetsDelete->setEnabled(filled);
    cmdSnippetsAdd->setEnabled(!edName->text().isEmpty() && !edValue->text().isEmpty() && !filled &&
                               FRow >= 1);
    btnInsert->setEnabled(filled);
}

void TfrmSnippets::cmdSnippetsAddClick() {
    const QString name = edName->text();
    if (!Snippets::IsValidDescription(name)) {
        Ask(GetMessageText("rc_snip_badname"), MB_OK | MB_ICONWARNING);
        return;
    }
    Config::Write(FIni, BookViewSettings::kSnippet.For(name), edValue->text());
    LoadSnippets();
}

// The description is part of the setting's key, so a rename changes the key. Going from "Date" to
// "Today" deletes "Date", read from the table, and writes "Today", read from the edit. The check
// comes first so that a refused name loses nothing, and the deletion precedes the write because
// with an unchanged name it would remove the new value.
void TfrmSnippets::cmdSnippetsUpdateClick() {
    if (!RowFilled(FRow))
        return;
    const QString name = edName->text();
    if (!Snippets::IsValidDescription(name)) {
        Ask(GetMessageText("rc_snip_badname"), MB_OK | MB_ICONWARNING);
        return;
    }
    Config::Delete(FIni, BookViewSettings::kSnippet.For(sgSnippets->item(FRow - 1, 1)->text()));
    Config::Write(FIni, BookViewSettings::kSnippet.For(name), edValue->text());
    LoadSnippets();
}

void TfrmSnippets::cmdSnippetsDeleteClick() {
    if (!RowFilled(FRow))
        return;
    // Taken from the table, as the description box may have been edited since the row was
    // selected.
    const QString name = sgSnippets->item(FRow - 1, 1)->text();
    if (Ask(FormatMessage(GetMessageText("rc_snip_del_conf"), {name}), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    Config::Delete(FIni, BookViewSettings::kSnippet.For(name));
    LoadSnippets();
    // Refreshes the edits with what the row now holds. After deleting row 3 of 3 the row is empty
    // and both edits are cleared.
    SelectRow(FRow);
}

// Inserts the stored value; changes in the value box that were not saved by Update are not used.
void TfrmSnippets::btnInsertClick() {
    if (RowFilled(FRow))
        SnippetInject(sgSnippets->item(FRow - 1, 2)->text(), true);
}

void TfrmSnippets::MenuFavs(const QString& description) {
    Snippets::UpdateRecent(FIni, description);
}

void TfrmSnippets::SnippetInject(const QString& text, bool fromList) {
    if (fromList && RowFilled(FRow))
        MenuFavs(sgSnippets->item(FRow - 1, 1)->text());
    QString expanded = Snippets::ExpandSnippet(text, Now());
    TRichViewEdit* editor = FActiveEditor ? FActiveEditor() : nullptr;
    // Without an editor, or with a read-only one, nothing is inserted.
    if (!editor || editor->ReadOnly())
        return;
    // The editor breaks paragraphs at line feeds.
    expanded.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // Only lone carriage returns are left by now. Replacing them before the pairs would turn
    // "\r\n" into two line feeds and so add an empty paragraph.
    expanded.replace(u'\r', u'\n');
    editor->InsertText(expanded);
}

// Splits the width left by the number column and the scroll bar equally. A table 534 wide without
// a scroll bar gives (534 - 34) / 2 = 250 each; with the 28 of the first column that makes 528.
// Very narrow tables keep 20 per column.
void TfrmSnippets::FitColumns() {
    sgSnippets->setColumnWidth(0, 28);
    const int scroll =
        sgSnippets->verticalScrollBar()->isVisible() ? sgSnippets->verticalScrollBar()->width() : 0;
    const int rest = std::max(20, (sgSnippets->width() - scroll - 34) / 2);
    sgSnippets->setColumnWidth(1, rest);
    sgSnippets->setColumnWidth(2, rest);
}

void TfrmSnippets::resizeEvent(QResizeEvent* event) {
    TOVForm::resizeEvent(event);
    FitColumns();
}

// Reloads the list at each show and selects the current row again, or row 1 when there is none:
// currentRow() is then -1, and max(1, 0) gives 1. The columns are fitted once more because the
// scroll bar does not count as visible while the dialog is hidden.
void TfrmSnippets::showEvent(QShowEvent* event) {
    LoadSnippets();
    SelectRow(std::max(1, sgSnippets->currentRow() + 1));
    TOVForm::showEvent(event);
    FitColumns();
}

void TfrmSnippets::FormEnding(int result) {
    MenuFavs();
    TOVForm::FormEnding(result);
}
