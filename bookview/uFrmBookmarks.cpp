/*
 * Shows the named checkpoints of an editor's document and lets the user add, change, delete, visit
 * or turn them into link topics. LoadBookmarks comes first: it stores the editor, module and
 * topic, and ListCheckpoints then walks the document, filling the list and FRows together. A list
 * row carries its index into FRows, which leads back to the part and item holding the checkpoint.
 * Insert, Update and Delete change nothing in the document; they close the dialog with a result
 * code and leave the fields and the selection to be read. Deleting all and creating link topics do
 * their work here before closing.
 */
#include "bookview/uFrmBookmarks.h"

#include "bookview/BookViewSettings.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/lang/TbsPolyglotManager.h"
#include "foundation/lang/TbsPolyglotTranslator.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/system/DebugLog.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/text/TTntStringList.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/ui/uUtilsUI.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVItems.h"
#include "platform/richtext/RVTable.h"
#include "platform/richview/TRichViewEdit.h"
#include "store/TDictionary.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>

namespace {

// A QPointer, because the main form owns the dialog and may delete it first; the pointer then
// reads as null instead of dangling.
QPointer<TfrmBookmarks> BookmarksInstance;
const QString PlacementSection = QStringLiteral("Bookmarks");
const QString& DefaultPattern = BookViewSettings::kAutoBookmarkPattern.Default();

// Plain ranges rather than QChar::isLetter, which would also accept accented and non-Latin
// letters.
bool IsEnglishLetter(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// Every item of the part in order, the items of a table's cells (row by
// row, cell by cell) where the table stands.
void ForEachItem(TRVDocument& part, const std::function<void(TRVDocument&, int)>& visit) {
    // The visitor gets the part along with the index because an index counts within its own part:
    // item 2 of a cell is not item 2 of the root. A table is visited before its cells, and tables
    // nested in cells are reached by the recursion. Visitors must not add or remove items, since
    // the loop goes on by index.
    for (int i = 0; i < part.ItemCount(); ++i) {
        visit(part, i);
        if (TRVTableItem* table = part.GetTable(i))
            for (TRVTableCell* cell : table->CellsInOrder())
                if (cell)
                    ForEachItem(cell->Data(), visit);
    }
}

} // namespace

// ---- Names and tags -------------------------------------------------------------------------------

bool TfrmBookmarks::IsValidBookmarkName(const QString& name) {
    // The empty test comes first, as name[0] needs a character. "a_1" passes; "1a" and "_a" fail
    // on their first character.
    if (name.isEmpty() || !IsEnglishLetter(name[0]))
        return false;
    for (const QChar c : name)
        if (!IsEnglishLetter(c) && !(c >= u'0' && c <= u'9') && c != u'_')
            return false;
    return true;
}

// A tag is UTF-8 comma text made of name=value entries, of which the subject is one.
QString TfrmBookmarks::GetBookmarkSubject(const std::string& tag) {
    TTntStringList values;
    values.SetCommaText(QString::fromUtf8(tag));
    return values.Values(QStringLiteral("subject"));
}

// The counterpart of GetBookmarkSubject. Both go through the same list class, so quoting applied
// to a subject here is undone there; change the two together.
std::string TfrmBookmarks::MakeBookmarkTag(const QString& subject) {
    TTntStringList values;
    values.Add(QStringLiteral("subject=") + subject);
    return values.CommaText().toStdString();
}

// Returns the first free name, counting from 1: with "bm%d" and bm1 and bm3 taken, the result is
// bm2.
QString TfrmBookmarks::ProposeName(const QString& pattern, const QStringList& taken) {
    // The setting is the user's text: only its one "%d" is filled in.
    const QString used = pattern.count(QStringLiteral("%d")) == 1 ? pattern : DefaultPattern;
    // The loop ends only because the number changes the name. A pattern without "%d" would give
    // the same taken name forever, which is why such a pattern is replaced above.
    for (int i = 1;; ++i) {
        QString name = used;
        name.replace(QStringLiteral("%d"), QString::number(i));
        if (!taken.contains(name))
            return name;
    }
}

// ---- The dialog ------------------------------------------------------------------------------------

TfrmBookmarks::TfrmBookmarks(QWidget* owner) : TOVForm(owner) {
    setObjectName(QStringLiteral("frmBookmarks"));
    setWindowTitle(QStringLiteral("Bookmarks"));
    setSizeGripEnabled(true);
    resize(GlobalUtils::ScaleFrom96DPI(480), GlobalUtils::ScaleFrom96DPI(340));
    KeepPlacement([] { return GetConfigIni(); }, PlacementSection);

    pages = Named(new QTabWidget(this), "pages");
    tabEdit = Named(new QWidget, "tabEdit");
    tabList = Named(new QWidget, "tabList");
    pages->addTab(tabEdit, QStringLiteral("Current bookmark"));
    pages->addTab(tabList, QStringLiteral("All bookmarks"));

    auto* lblName = Named(new QLabel(QStringLiteral("Name:"), tabEdit), "lblName");
    txtName = Named(new QLineEdit(tabEdit), "txtName");
    lblName->setBuddy(txtName);
    auto* lblNameHint = Named(
        new QLabel(QStringLiteral("The name of the bookmark is used in links."), tabEdit), "lblNameHint");
    auto* lblSubject = Named(new QLabel(QStringLiteral("Subject:"), tabEdit), "lblSubject");
    txtSubject = Named(new QLineEdit(tabEdit), "txtSubject");
    lblSubject->setBuddy(txtSubject);
    auto* lblSubjectHint =
        Named(new QLabel(QStringLiteral("The subject is optional"), tabEdit), "lblSubjectHint");
    cmdInsert = Named(new QPushButton(QStringLiteral("Insert"), tabEdit), "cmdInsert");
    // Enter in the name or subject field presses Insert.
    cmdInsert->setDefault(true);
    cmdUpdate = Named(new QPushButton(QStringLiteral("Update"), tabEdit), "cmdUpdate");
    cmdDelete = Named(new QPushButton(QStringLiteral("Delete"), tabEdit), "cmdDelete");
    auto* edit = new QGridLayout(tabEdit);
    edit->addWidget(lblName, 0, 0);
    edit->addWidget(txtName, 0, 1);
    edit->addWidget(lblNameHint, 1, 1);
    edit->addWidget(lblSubject, 2, 0);
    edit->addWidget(txtSubject, 2, 1);
    edit->addWidget(lblSubjectHint, 3, 1);
    auto* editButtons = new QHBoxLayout;
    editButtons->addStretch(1);
    editButtons->addWidget(cmdInsert);
    editButtons->addWidget(cmdUpdate);
    editButtons->addWidget(cmdDelete);
    edit->setRowStretch(4, 1);
    edit->addLayout(editButtons, 5, 0, 1, 2);

    lst = Named(new QTreeWidget(tabList), "lst");
    lst->setColumnCount(3);
    lst->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Subject"), QStringLiteral("Text")});
    lst->setRootIsDecorated(false);
    // Several rows may be selected; SelectedRows hands them on for deleting and for link topics.
    lst->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lst->setSelectionBehavior(QAbstractItemView::SelectRows);
    lst->setAllColumnsShowFocus(true);
    lst->setUniformRowHeights(true);
    // Grid lines, as a report list has them.
    lst->setStyleSheet(QStringLiteral("QTreeWidget::item { border-right: 1px solid palette(midlight); "
                                      "border-bottom: 1px solid palette(midlight); }"));
    cmdGoto = Named(new QPushButton(QStringLiteral("Goto..."), tabList), "cmdGoto");
    cmdDeleteList = Named(new QPushButton(QStringLiteral("Delete"), tabList), "cmdDeleteList");
    cmdDeleteAllList = Named(new QPushButton(QStringLiteral("Delete all..."), tabList), "cmdDeleteAllList");
    cmdCreateLinkTopics =
        Named(new QPushButton(QStringLiteral("Create &topic-links from selected bookmarks..."), tabList),
              "cmdCreateLinkTopics");
    // Buttons in a dialog are auto-default and would take Enter over from Insert on getting the
    // focus.
    for (QPushButton* button : {cmdGoto, cmdDeleteList, cmdDeleteAllList, cmdCreateLinkTopics})
        button->setAutoDefault(false);
    auto* list = new QVBoxLayout(tabList);
    list->addWidget(lst, 1);
    auto* listButtons = new QHBoxLayout;
    listButtons->addWidget(cmdGoto);
    listButtons->addWidget(cmdDeleteList);
    listButtons->addWidget(cmdDeleteAllList);
    listButtons->addStretch(1);
    list->addLayout(listButtons);
    list->addWidget(cmdCreateLinkTopics, 0, Qt::AlignLeft);

    cmdCancel = Named(new QPushButton(QStringLiteral("Close"), this), "cmdCancel");
    cmdCancel->setAutoDefault(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(cmdCancel);
    layout->addLayout(bottom);

    connect(cmdInsert, &QPushButton::clicked, this, [this] { cmdInsertClick(); });
    connect(cmdUpdate, &QPushButton::clicked, this, [this] { cmdUpdateClick(); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDeleteClick(); });
    connect(cmdGoto, &QPushButton::clicked, this, [this] { cmdGotoClick(); });
    connect(lst, &QTreeWidget::itemDoubleClicked, this, [this] { cmdGotoClick(); });
    connect(lst, &QTreeWidget::itemSelectionChanged, this, [this] { lstChange(); });
    connect(cmdDeleteList, &QPushButton::clicked, this, [this] { cmdDeleteListClick(); });
    connect(cmdDeleteAllList, &QPushButton::clicked, this, [this] { cmdDeleteAllListClick(); });
    connect(cmdCreateLinkTopics, &QPushButton::clicked, this, [this] { cmdCreateLinkTopicsClick(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    polTr->SetManager(GetPolyglotManager());
    polTr->Translate();
}

TfrmBookmarks::~TfrmBookmarks() = default;

// Creates the dialog on first use and again if the earlier one was destroyed with its owner.
TfrmBookmarks& TfrmBookmarks::Instance() {
    if (!BookmarksInstance) {
        const Utils::TWaitCursor wait;
        BookmarksInstance = new TfrmBookmarks(ApplicationMainForm());
        // Runs while the application object is being destroyed. If the main form has already
        // deleted the dialog, the pointer is null and the delete does nothing.
        qAddPostRoutine([] { delete BookmarksInstance.data(); });
    }
    return *BookmarksInstance;
}

QString TfrmBookmarks::BookmarkName() const {
    return txtName->text();
}

QString TfrmBookmarks::Subject() const {
    return txtSubject->text();
}

// Prepares the shared dialog for one use and must run before it is shown. The fields are set first
// because ListCheckpoints reads FEditor and lstChange reads the module and FListOnly. With
// listOnly the edit page is hidden and the delete buttons are disabled, leaving a list to look
// through and jump from.
void TfrmBookmarks::LoadBookmarks(TRichViewEdit* editor, bool listOnly, int topicId, TModule* module) {
    // An empty name makes TntFormShow propose a new one; a name set after this call is kept.
    txtName->clear();
    txtSubject->clear();
    FEditor = editor;
    FModule = module;
    FTopicId = topicId;
    FListOnly = listOnly;
    FLinkTopicsMade = false;
    ListCheckpoints();
    const int editIndex = pages->indexOf(tabEdit);
    pages->setTabVisible(editIndex, !listOnly);
    cmdDelete->setEnabled(!listOnly);
    cmdDeleteList->setEnabled(!listOnly);
    cmdDeleteAllList->setEnabled(!listOnly);
    cmdCreateLinkTopics->setVisible(!listOnly && module && module->IsBookOrDictionary());
    lstChange();
    pages->setCurrentWidget(listOnly ? tabList : tabEdit);
}

// Rebuilds the list, FRows and FNames together, so the indexes stored in the rows always match.
// Without an editor all three stay empty.
void TfrmBookmarks::ListCheckpoints() {
    lst->clear();
    FRows.clear();
    FNames.clear();
    if (!FEditor)
        return;
    ForEachItem(FEditor->Document(), [this](TRVDocument& part, int item) {
        const TRVCheckpoint* checkpoint = part.GetCheckpoint(item);
        if (!checkpoint)
            return;
        // Items other than text, such as tables, leave the third column blank.
        const QString text = part.GetItem(item).IsText() ? part.GetItemText(item) : QString();
        auto* row = new QTreeWidgetItem(lst, {checkpoint->Name, GetBookmarkSubject(checkpoint->Tag), text});
        // Taken before the push below, the size is the index this row's entry is about to get: 0
        // for the first, 1 for the second.
        row->setData(0, Qt::UserRole, int(FRows.size()));
        // Holds a pointer to the part and a position in it, not a copy, so the entry is good only
        // while the document keeps its parts and item order.
        FRows.push_back({&part, item});
        FNames << checkpoint->Name;
    });
}

// Goes through the list from top to bottom instead of using selectedItems(), so the result follows
// the document's order, not the order of clicking.
std::vector<TfrmBookmarks::TBookmarkRow> TfrmBookmarks::SelectedRows() const {
    std::vector<TBookmarkRow> rows;
    for (int i = 0; i < lst->topLevelItemCount(); ++i)
        if (lst->topLevelItem(i)->isSelected())
            rows.push_back(FRows[size_t(lst->topLevelItem(i)->data(0, Qt::UserRole).toInt())]);
    return rows;
}

void TfrmBookmarks::showEvent(QShowEvent* event) {
    TOVForm::showEvent(event);
    TntFormShow();
}

void TfrmBookmarks::TntFormShow() {
    txtName->setFocus(Qt::OtherFocusReason);
    // Show events also come when a minimised window is restored, so a name already in the box is
    // left alone.
    if (txtName->text().isEmpty()) {
        QStringList captions;
        for (int i = 0; i < lst->topLevelItemCount(); ++i)
            captions << lst->topLevelItem(i)->text(0);
        txtName->setText(ProposeName(Config::Read(BookViewSettings::kAutoBookmarkPattern), captions));
        // With the proposal selected, typing replaces it.
        txtName->selectAll();
    }
    raise();
    activateWindow();
}

// On a bad name it warns, returns the focus to the box and gives false, so Insert and Update leave
// the dialog open for a correction.
bool TfrmBookmarks::NameAccepted() {
    if (IsValidBookmarkName(txtName->text()))
        return true;
    ShowMessageBox(GetMessageText("rc_bkms_warn"), MB_OK | MB_ICONWARNING);
    txtName->setFocus(Qt::OtherFocusReason);
    return false;
}

// Closes with a code only. The text stays in the fields after closing, where BookmarkName and
// Subject read it.
void TfrmBookmarks::cmdInsertClick() {
    if (NameAccepted())
        done(brInsert);
}

void TfrmBookmarks::cmdUpdateClick() {
    if (NameAccepted())
        done(brUpdate);
}

// Turns the name in the box into a list selection, so SelectedRows answers for this button as it
// does for the list's own Delete. With rows a, b, a and "a" in the box, the first and third are
// selected and b is deselected.
void TfrmBookmarks::cmdDeleteClick() {
    // The rows of the name in the box are the ones to go.
    for (int i = 0; i < lst->topLevelItemCount(); ++i)
        lst->topLevelItem(i)->setSelected(lst->topLevelItem(i)->text(0) == txtName->text());
    done(brDelete);
}

void TfrmBookmarks::cmdGotoClick() {
    QTreeWidgetItem* current = lst->currentItem();
    // The current row can be unselected, for instance after a Ctrl+click on it; the first selected
    // row is used then.
    if (!current || !current->isSelected()) {
        const QList<QTreeWidgetItem*> selected = lst->selectedItems();
        current = selected.isEmpty() ? nullptr : selected.first();
    }
    if (!current || !FEditor)
        return;
    const TBookmarkRow row = FRows[size_t(current->data(0, Qt::UserRole).toInt())];
    // Looked up afresh, since the document may have changed after the list was filled; a row whose
    // checkpoint is gone is ignored.
    const TRVCheckpoint* checkpoint = row.Part->GetCheckpoint(row.Item);
    if (!checkpoint)
        return;
    // Without a known position the view does not scroll, but the fields and the selection are
    // still set.
    if (const std::optional<int> y = FEditor->GetCheckpointY(*row.Part, row.Item))
        FEditor->ScrollTo(*y);
    txtName->setText(checkpoint->Name);
    txtSubject->setText(GetBookmarkSubject(checkpoint->Tag));
    // The fields now describe an existing bookmark, so Update and Delete apply to it unless the
    // dialog is for listing only.
    cmdInsert->setEnabled(false);
    cmdUpdate->setEnabled(!FListOnly);
    cmdDelete->setEnabled(!FListOnly);
    const bool text = row.Part->GetItem(row.Item).IsText();
    // Offsets in a text item start at 1 and the end lies one past the last character: "abc" is
    // selected from 1 to 4. Any other item is selected whole, from 0 before it to 1 after it.
    FEditor->SetSelectionBounds(*row.Part, row.Item, text ? 1 : 0, row.Item,
                                text ? int(row.Part->GetItemText(row.Item).size()) + 1 : 1);
}

// One rule for both the button's state and its click handler, so a click is checked again on its
// own. FModule is tested before it is used, as it may be null.
bool TfrmBookmarks::CanMakeLinkTopics() const {
    return !FListOnly && FModule && FModule->IsBookOrDictionary() && !lst->selectedItems().isEmpty();
}

void TfrmBookmarks::lstChange() {
    cmdCreateLinkTopics->setEnabled(CanMakeLinkTopics());
}

// Going to the bookmark first fills the fields and selects its item in the editor. The list
// selection is not touched, so SelectedRows still returns every row the user picked.
void TfrmBookmarks::cmdDeleteListClick() {
    if (FListOnly)
        return;
    cmdGotoClick();
    done(brDelete);
}

void TfrmBookmarks::cmdDeleteAllListClick() {
    if (FListOnly || !FEditor)
        return;
    // Holds back repainting while checkpoints are removed; it must be switched on again below
    // before leaving.
    FEditor->setUpdatesEnabled(false);
    // One step of the editor's undo.
    FEditor->EditDocument([](TRVDocument& root, TRVStyle&) {
        // Returned to EditDocument to report whether anything was removed.
        bool removed = false;
        ForEachItem(root, [&removed](TRVDocument& part, int item) {
            if (part.GetCheckpoint(item)) {
                // Takes away the checkpoint and leaves the item, which the walk relies on as it
                // continues by index.
                part.RemoveCheckpoint(item);
                removed = true;
            }
        });
        // This checkpoint is held by the document itself and not by an item, so the walk above
        // does not meet it.
        if (root.TrailingCheckpoint()) {
            root.SetTrailingCheckpoint(std::nullopt);
            removed = true;
        }
        return removed;
    });
    FEditor->setUpdatesEnabled(true);
    // The old rows point at items that no longer have checkpoints. Since the deleting is finished
    // here, the dialog closes with brClose, not brDelete.
    ListCheckpoints();
    done(brClose);
}

void TfrmBookmarks::cmdCreateLinkTopicsClick() {
    // The cast gives null for a null module as well as for one of another type, and either ends
    // the method below.
    auto* dictionary = dynamic_cast<TDictionary*>(FModule);
    if (!CanMakeLinkTopics() || !dictionary)
        return;
    const bool book = FModule->GetModuleKind() == TModuleKind::Book;
    for (const TBookmarkRow& row : SelectedRows()) {
        const TRVCheckpoint* checkpoint = row.Part->GetCheckpoint(row.Item);
        if (!checkpoint)
            continue;
        // The topic is titled with the subject, or with the item's text when there is none. A
        // non-text item without a subject gives an empty title.
        QString subject = GetBookmarkSubject(checkpoint->Tag);
        if (subject.isEmpty())
            subject = row.Part->GetItem(row.Item).IsText() ? row.Part->GetItemText(row.Item) : QString();
        // Caught inside the loop, so one topic that cannot be added is logged and the remaining
        // rows still get theirs.
        try {
            // Under the topic in a book, beside it in a dictionary.
            dictionary->AddTopic(subject, {}, QString(), FTopicId, false, book,
                                 checkpoint->Name.toStdString());
        } catch (const std::exception&) {
            DebugLogCaught(QStringLiteral("Bookmarks: a link topic"));
        }
    }
    // Stays set after closing until the next LoadBookmarks clears it.
    FLinkTopicsMade = true;
    done(brLinkTopics);
}
