// The book view's editor services for the user's modules: what is pasted
// or dropped is cleaned, references typed are linked, Tab is routed, live
// spelling answers for the editor's worker, copies are hidden from the
// clipboard monitor, and snippets are inserted.

#include "bibleview/TdataModPopupVerses.h"
#include "bookview/BookViewSettings.h"
#include "bookview/Snippets.h"
#include "bookview/uFmBookView.h"
#include "bookview/uFrmBookmarks.h"
#include "bookview/uFrmSnippets.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/system/DebugLog.h"
#include "foundation/system/MessageBoxService.h"
#include "markup/document/ovRvDocFuncs.h"
#include "markup/links/DocumentMarkers.h"
#include "markup/ui/ovRvFuncs.h"
#include "platform/http/HTTPGet.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVItems.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RVTable.h"
#include "platform/richtext/ovRVLinearW.h"
#include "platform/richview/ovRichViewEditEx.h"
#include "shell/api/ShellServices.h"
#include "store/TModule.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTimer>
#include <QUrl>
#include <atomic>
#include <mutex>
#include <utility>

namespace S = BookViewSettings;

namespace {

// Copied on the GUI thread; the spelling worker reads only these.
std::atomic<bool> IgnoreLinks{true};
std::atomic<bool> IgnoreUppercase{true};
std::atomic<bool> IgnoreWordsWithNumbers{true};
// One check at a time, whichever view asks.
std::mutex SpellingLock;

const QString UndoDetectName = QStringLiteral("Auto-detect verse reference");

// Tells which tags of pasted items survive the clean-up. Counted from 0, the colon may be at index
// 0 to 4: "ov:" has it at 2 and "http:" at 4. A tag without a colon is not kept.
bool KeepsTag(const std::string& tag) {
    // A URL scheme ("ov:", "http:"): a ":" at position 1 to 5.
    const auto colon = tag.find(':');
    return colon != std::string::npos && colon <= 4;
}

} // namespace

// The worker sees a changed setting only after this has run again, as it reads the copies and not
// the configuration.
void TFmBookView::UpdateSpellingOptions() {
    IgnoreLinks = Config::Read(S::kSpellIgnoreLinks);
    IgnoreUppercase = Config::Read(S::kSpellIgnoreUppercase);
    IgnoreWordsWithNumbers = Config::Read(S::kSpellIgnoreWordsWithNumbers);
}

// Returns true for a word to be marked as misspelled. Every reason not to check it, including a
// spelling checker that is not ready yet, gives false, so that nothing is marked by mistake.
bool TFmBookView::readerSpellingCheck(const QString& word, bool inLink) {
    IStudyTools& tools = StudyTools();
    if (!tools.SpellCheckerReady())
        return false;
    // Held until the method returns, so that CheckWord is covered as well and two views' workers
    // do not call it at the same time.
    const std::lock_guard<std::mutex> lock(SpellingLock);
    if (IgnoreLinks && inLink)
        return false;
    // Compares the word with its own upper case form: "NASB" is skipped, and so is "123", which
    // has no letters to change.
    if (IgnoreUppercase && word == word.toUpper())
        return false;
    // Only the digits 0 to 9 count, and one is enough: "2nd" is skipped.
    if (IgnoreWordsWithNumbers &&
        std::any_of(word.begin(), word.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return false;
    return !tools.CheckWord(word);
}

// Connects the editor's callbacks to this view. The spelling options are copied first, since the
// check installed here depends on them.
void TFmBookView::InstallEditorServices() {
    UpdateSpellingOptions();
    // The clean-up waits for 300 ms after the paste handler has run, by which time the content is
    // in the document. The timer fires once per start.
    tmrPaste = new QTimer(this);
    tmrPaste->setSingleShot(true);
    tmrPaste->setInterval(300);
    // Carries the figures that readerPaste noted: the item before the pasted content and the item
    // count before the paste.
    connect(tmrPaste, &QTimer::timeout, this,
            [this] { QCoreApplication::postEvent(this, new TAfterDropEvent(FPasteFirst, FPasteCount)); });
    reader->SetOnPaste([this](TRichViewEdit*, bool&) { readerPaste(); });
    reader->SetOnCopy([this](TRichView*) { readerCopy(); });
    // Called on the spelling worker's thread, so it must not touch widgets or change anything in
    // the view.
    reader->SetOnSpellingCheck([this](const QString& word, int styleNo) {
        // The style sheet is read only for its link flag, which the GUI
        // thread does not change while the view shows the topic.
        const TRVStyle& style = reader->Style();
        const bool link = styleNo >= 0 && styleNo < style.TextStyleCount() && style.TextStyle(styleNo).Jump;
        return readerSpellingCheck(word, link);
    });
    // An empty picture is handed back to the editor like any other result. Only a failure that
    // gave a reason is noted for the user; a location that is simply not supported passes in
    // silence.
    reader->SetOnImportPicture([this](const QUrl& location) {
        QString error;
        TRVImportedPicture picture = readerImportPicture(location, &error);
        if (picture.Data.isEmpty() && !error.isEmpty()) {
            // Told once the paste is over, not in the middle of it.
            if (FWebPictureErrors.isEmpty())
                QTimer::singleShot(0, this, [this] { ReportWebPictureErrors(); });
            FWebPictureErrors.append({location.toDisplayString(), error});
        }
        return picture;
    });
    connect(reader, &TRichViewEdit::CaretFormatChanged, this, [this] { readerCaretMove(); });
    // The view passed in is used and not the captured one, so the callback works for whichever
    // view it is called with. The number is ignored.
    ShowBookmarks = [](TFmBookView* view, int) { view->cmdBookmarkClick(); };
    CreateServiceCommands();
}

// Creates the snippets submenu and the table command and puts both into the reader's context menu.
// The three recent entries get their text and visibility later, in UpdateSnippetMenu.
void TFmBookView::CreateServiceCommands() {
    mnuSnippets = new QMenu(QStringLiteral("Snippets"), this);
    mnuSnippets->menuAction()->setObjectName(QStringLiteral("mnuSnippets"));
    cmdSnippetManager = Command("cmdSnippetManager", QStringLiteral("Insert Manager"));
    mnuSnippets->addAction(cmdSnippetManager);
    mnuSnippets->addSeparator();
    for (int i = 0; i < 3; ++i) {
        popSnippet[i] = Command(QStringLiteral("popSnippet%1").arg(i + 1).toLatin1().constData(), QString());
        mnuSnippets->addAction(popSnippet[i]);
        connect(popSnippet[i], &QAction::triggered, this, [this, i] { popSnippetClick(i); });
    }
    connect(cmdSnippetManager, &QAction::triggered, this, [this] { cmdSnippetManagerClick(); });
    // Brought up to date each time the menu opens, since the module, the topic and the recent
    // snippets may have changed in between.
    connect(popupReader, &QMenu::aboutToShow, this, [this] { UpdateSnippetMenu(); });
    // Both insertions go before the bookmark command, so the menu reads snippets, table, bookmark.
    popupReader->insertMenu(cmdBookmark, mnuSnippets);
    rvActionInsertTable1 = Command("rvActionInsertTable1", QStringLiteral("&Insert Table..."));
    connect(rvActionInsertTable1, &QAction::triggered, this, [this] { rvActionInsertTable1Execute(); });
    popupReader->insertAction(cmdBookmark, rvActionInsertTable1);
}

// A user module decides whether the commands are seen at all; a shown topic and an editable reader
// decide whether they can be used.
void TFmBookView::UpdateSnippetMenu() {
    const bool userModule = FCurrentModule && FCurrentModule->GetIsUserModule();
    mnuSnippets->menuAction()->setVisible(userModule);
    mnuSnippets->menuAction()->setEnabled(FCurrentTopic != 0 && !reader->ReadOnly());
    const QStringList recent = Snippets::RecentSnippets(*GetConfigIni());
    // value() gives an empty string past the end of the list, so a short list needs no check. With
    // "Prayer" and "Note" the entries read "1. Prayer" and "2. Note", and the third is hidden.
    for (int i = 0; i < 3; ++i) {
        popSnippet[i]->setText(QStringLiteral("%1. %2").arg(i + 1).arg(recent.value(i)));
        popSnippet[i]->setVisible(!recent.value(i).isEmpty());
    }
    rvActionInsertTable1->setVisible(userModule);
    rvActionInsertTable1->setEnabled(FCurrentTopic != 0 && !reader->ReadOnly());
}

// Asks for rows and columns, builds the table in a document of its own and inserts that at the
// caret. A read-only reader or a cancelled dialog leaves the text and the saved sizes as they
// were.
void TFmBookView::rvActionInsertTable1Execute() {
    if (reader->ReadOnly())
        return;
    // Negative: a percentage of the document's width, as the table keeps it.
    const int bestWidth = Config::Read(S::kTableBestWidth);
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("frmInsertTable"));
    dialog.setWindowTitle(QStringLiteral("Insert Table"));
    auto* rows = new QSpinBox(&dialog);
    rows->setObjectName(QStringLiteral("spnRows"));
    rows->setRange(1, 500);
    // The saved number may lie outside what the box accepts, so it is brought into the same range:
    // 0 becomes 1 and 900 becomes 500. The columns are treated likewise up to 50.
    rows->setValue(std::clamp(Config::Read(S::kTableRowCount), 1, 500));
    auto* cols = new QSpinBox(&dialog);
    cols->setObjectName(QStringLiteral("spnCols"));
    cols->setRange(1, 50);
    cols->setValue(std::clamp(Config::Read(S::kTableColCount), 1, 50));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* form = new QFormLayout(&dialog);
    form->addRow(QStringLiteral("Number of &rows:"), rows);
    form->addRow(QStringLiteral("Number of &columns:"), cols);
    form->addRow(buttons);
    // ExecDialog, when set, runs the dialog in place of exec(), and its result is read in the same
    // way.
    if ((ExecDialog ? ExecDialog(dialog) : dialog.exec()) != QDialog::Accepted)
        return;
    // The part is built on the reader's own style sheet, so style numbers in the table mean the
    // same after the insertion.
    TRVDocument part(reader->Style());
    auto table = std::make_unique<TRVTableItem>(rows->value(), cols->value(), reader->Style());
    table->BestWidth = bestWidth;
    table->CellHSpacing = 0;
    table->CellVSpacing = 0;
    table->CellBorderColor = 0x808080;
    table->CellBorderWidth = 1;
    table->CellPadding = 5;
    part.AddItem(QString(), std::move(table));
    reader->InsertDocument(part);
    // Remembered only after the insertion, as the starting values for the next table.
    Config::Write(S::kTableRowCount, rows->value());
    Config::Write(S::kTableColCount, cols->value());
}

namespace {
// A function's static is created at its first use, so the finder can be set or read whatever the
// order in which other globals are initialised.
TActiveBookViewFinder& ActiveBookViewFinder() {
    static TActiveBookViewFinder finder;
    return finder;
}
} // namespace

// Hands back the finder that was set before, so that the caller can restore it later.
TActiveBookViewFinder SetActiveBookViewFinder(TActiveBookViewFinder finder) {
    return std::exchange(ActiveBookViewFinder(), std::move(finder));
}

// Picks the editor that a snippet goes to: the active book view's when it can be edited, otherwise
// this view's own reader. The own reader is returned without a check, so it may be read-only.
TRichViewEdit* TFmBookView::SnippetTarget() const {
    if (const TActiveBookViewFinder& finder = ActiveBookViewFinder())
        if (IBookView* active = finder())
            if (TRichViewEdit* editor = active->Editor(); editor && !editor->ReadOnly())
                return editor;
    return reader;
}

void TFmBookView::cmdSnippetManagerClick() {
    if (!FSnippets) {
        // Created at the first use and then kept, with this view as its parent. The target is a
        // callback and not a fixed editor, so the kept dialog can follow a change of the active
        // view.
        auto* dialog = new TfrmSnippets(
            *GetConfigIni(), [this] { return SnippetTarget(); }, this);
        FSnippets = dialog;
    }
    if (ExecDialog)
        ExecDialog(*FSnippets);
    else
        FSnippets->exec();
}

void TFmBookView::popSnippetClick(int index) {
    // Takes off the number that UpdateSnippetMenu put before the name: "2. Note" becomes "Note".
    // Being anchored at the start, it removes one such number only, so a snippet itself named "3.
    // Psalm" keeps its own.
    static const QRegularExpression prefix(QStringLiteral("^\\d\\. (.*)$"));
    QString name = popSnippet[index]->text();
    name.replace(prefix, QStringLiteral("\\1"));
    const QString text = Snippets::RecentEntryText(*GetConfigIni(), name, QDateTime::currentDateTime());
    // The dialog's injection, without changing the recent list.
    TfrmSnippets injector(*GetConfigIni(), [this] { return SnippetTarget(); });
    injector.SnippetInject(text, false);
}

// ---- Paste, drop and their clean-up ------------------------------------------------------------

void TFmBookView::readerPaste() {
    // Without a caret the figures start from item 0.
    int item = 0, offset = 0;
    if (!reader->CaretItem(item, offset))
        item = 0;
    // AfterDropCleanup begins at the item after this one. A caret at the very start of item 5
    // therefore gives 4, so that item 5 is cleaned; a caret inside item 5 gives 5, as that item's
    // first half is the old text.
    if (!reader->SelectionExists() && offset <= 1 && item > 0)
        --item;
    FPasteFirst = item;
    FPasteCount = reader->Document().ItemCount();
    tmrPaste->start();
}

// Cleans what was pasted or dropped after item first, with countBefore being the item count from
// before. Holding Shift keeps the pasted tags, turns references such as "Joh_3:16" into "Joh 3:16"
// and has references detected afterwards.
void TFmBookView::AfterDropCleanup(int first, int countBefore) {
    if (reader->BiDiMode() == TRVBiDiMode::Unspecified && RvHasRightToLeftContent(reader->Document()))
        reader->SetBiDiMode(TRVBiDiMode::LeftToRight);
    const bool userModule = FCurrentModule && FCurrentModule->GetIsUserModule();
    // This is the state at the time of the clean-up, a moment after the paste, and not at the key
    // press itself.
    const bool shift = HeldKeys() & Qt::ShiftModifier;
    // The paste, its clean-up and the links detected after it are undone
    // together.
    reader->JoinUndoGroup();
    // The guard closes the group on every way out, an exception included. An open group would take
    // later edits into the same undo step.
    const auto group = qScopeGuard([this] { reader->EndUndoGroup(); });
    const int countAfter = reader->Document().ItemCount();
    reader->EditDocument([&](TRVDocument& doc, TRVStyle& style) {
        // Handed back at the end so that EditDocument knows whether the document or its styles
        // were altered.
        bool changed = false;
        if (userModule) {
            // The user's own text has to stay editable, so protection brought along by the pasted
            // styles is taken off. This goes through the whole style sheet, not just the styles of
            // the new items.
            for (TRVTextStyle& text : style.TextStyles())
                if (text.Protection != 0) {
                    text.Protection = 0;
                    changed = true;
                }
            // The same for paragraphs: read-only would block typing, and no-wrap would let a
            // paragraph run on past the width of the view. The other options stay.
            for (TRVParaStyle& para : style.ParaStyles())
                if (para.Options & (rvpaoNoWrap | rvpaoReadOnly)) {
                    para.Options &= std::uint8_t(~(rvpaoNoWrap | rvpaoReadOnly));
                    changed = true;
                }
        }
        const int count = doc.ItemCount();
        // Covers the items that were added and one more, within the document. With first 4, 10
        // items before and 13 now, it gives min(12, 4 + 1 + 3) = 8, so items 5 to 8 are cleaned.
        const int last = std::min(count - 1, first + 1 + (count - countBefore));
        for (int i = std::max(0, first + 1); i <= last; ++i) {
            // A tag that is not a link means nothing in this document, or could be taken for one
            // of its own, so it is cleared unless Shift is held.
            if (!shift && !doc.GetItemTag(i).empty() && !KeepsTag(doc.GetItemTag(i))) {
                doc.SetItemTag(i, {});
                changed = true;
            }
            // Follows the clearing of the tag, as it depends on the result: an item in a link
            // style whose tag is gone would look like a link that leads nowhere.
            const TRVItem& item = doc.GetItem(i);
            if (item.IsText() && doc.GetItemTag(i).empty() && item.StyleNo() < style.TextStyleCount() &&
                style.TextStyle(item.StyleNo()).Jump) {
                style.TextStyle(item.StyleNo()).Jump = false;
                changed = true;
            }
            // A pasted table gets the editing option, without which its cells could not be typed
            // in.
            if (auto* table = dynamic_cast<TRVTableItem*>(&doc.GetItem(i));
                table && !(table->Options & rvtoEditing)) {
                table->Options |= rvtoEditing;
                changed = true;
            }
            // Checkpoints with this prefix are not kept in pasted content; other checkpoints stay.
            if (const TRVCheckpoint* checkpoint = doc.GetCheckpoint(i);
                checkpoint && checkpoint->Name.startsWith(QLatin1String("_OV_VLIDX"))) {
                doc.RemoveCheckpoint(i);
                changed = true;
            }
        }
        // Only when items were added. It runs through all items after the first, and part is the
        // document that holds the item, so it is used for the text and style instead of doc.
        if (shift && count > countBefore) {
            static const QRegularExpression underscoreRef(QStringLiteral("\\d?\\w{1,3}_\\d{1,3}:\\d{1,3}"));
            RvForEachItem(doc, std::max(0, first + 1), -1, false, [&](TRVDocument& part, int itemNo) {
                const QString text = part.GetItemText(itemNo);
                const int styleNo = part.GetItemStyle(itemNo);
                // The number is checked against the style sheet first, since an item may have no
                // text style. Only short underlined text is considered: "1Co_13:4" with its 8
                // characters becomes "1Co 13:4", while a longer underlined passage that merely
                // contains such a reference is left alone.
                if (styleNo >= 0 && styleNo < style.TextStyleCount() &&
                    (style.TextStyle(styleNo).Style & fsUnderline) && text.size() < 20 &&
                    underscoreRef.match(text).hasMatch()) {
                    part.SetItemText(itemNo, QString(text).replace(u'_', u' '));
                    changed = true;
                }
                return true;
            });
        }
        return changed;
    });
    // Runs after the edit, so that it finds the references with their spaces in place, and before
    // the guard ends the undo group. A paste that added no item is not searched.
    if (shift && countAfter > countBefore)
        AutoDetectVREFs();
}

// ---- References typed, keys and copies ----------------------------------------------------------

void TFmBookView::readerKeyPress(const QString& text) {
    // Keys that give no single character, such as arrows, cannot end a reference.
    if (!FCurrentModule || !FCurrentModule->GetIsUserModule() || reader->ReadOnly() || text.size() != 1)
        return;
    const QChar c = text[0];
    // These characters mark the end of a reference. The event is posted because the character is
    // still being handled here; the detection has to find it in the text already.
    if (c == u'\r' || c == u'\n' || c == u' ' || c == u')' || c == u']' || c == u'}')
        QCoreApplication::postEvent(this,
                                    new QEvent(QEvent::Type(QEvent::User + WM_OV_BKV_DETECTREFATCARET)));
}

// Links a reference that has just been completed by a space, a line end or a closing bracket, as
// an undo step with a name of its own.
void TFmBookView::DetectRefAtCaret() {
    // Checked again because the event was posted: the module or the topic may have changed before
    // it was delivered.
    if (!FCurrentModule || !FCurrentModule->GetIsUserModule() || reader->ReadOnly())
        return;
    reader->BeginUndoGroup(UndoDetectName);
    int start = 0, length = 0;
    // A linear position counts through the text and does not depend on item numbers, which may
    // change when a part of an item becomes a link. After "Joh 3:16 " at the start of a text the
    // caret is at 9; it goes to 8, right behind the reference, and then back to 9.
    GetLinearSelection(*reader, start, length);
    // Back over the character just typed (the arrow key that does so in
    // either direction of the text), detect, and forward again.
    SetLinearSelection(*reader, std::max(0, start - 1), 0);
    try {
        StudyTools().DetectVerseRefAtCaret(*reader, 0, 0);
    } catch (const std::exception&) {
        DebugLogCaught(QStringLiteral("Book view: a reference typed"));
    }
    // Outside the try block, so that the caret is put back and the undo group closed even when the
    // detection failed.
    SetLinearSelection(*reader, start, 0);
    reader->EndUndoGroup();
}

// Keeps text typed at an automatically detected link from taking the link's style: when the caret
// is on such an item, the current style moves on to the one that follows it in the style sheet.
void TFmBookView::readerCaretMove() {
    try {
        int item = 0, offset = 0;
        if (!reader->CaretItem(item, offset) || item < 0 || item >= reader->CurrentList().ItemCount())
            return;
        TRVDocument& part = reader->CurrentList();
        if (part.GetItemTag(item).find(DocumentMarkers::AutoDetectFlag) == std::string::npos)
            return;
        const int styleNo = reader->CurTextStyleNo();
        const int next = reader->Style().TextStyle(styleNo).NextStyleNo;
        // A next style that is negative, out of range or the same as the current one means there
        // is nothing to switch to.
        if (next >= 0 && next < reader->Style().TextStyleCount() && next != styleNo)
            reader->SetCurTextStyleNo(next);
    } catch (const std::exception&) {
    }
}

void TFmBookView::rvsDynaDrawCheckpoint(TRichView* sender, QPainter& painter, int x, int y,
                                        const TRVDocument& part, int itemNo, const TRVCheckpoint& checkpoint,
                                        bool& doDefault) {
    RVEHelper().DrawCheckpointMark(sender, painter, x, y, part, itemNo, checkpoint, doDefault);
}

// Fetches a picture named in pasted content, from the local disk or over HTTP. An empty result
// with an error text is a failure to be told; an empty result without one is a location this view
// does not load.
TRVImportedPicture TFmBookView::readerImportPicture(const QUrl& location, QString* error) {
    const QString scheme = location.scheme().toLower();
    // Sets the reason when the caller asked for one and gives the empty picture, so each failure
    // is a single return.
    const auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return TRVImportedPicture();
    };
    // Kept as its bytes when they are a picture of a known kind: the view
    // asks for it as it shows it (decoded by the picture helper, never
    // waited for here).
    const auto read = [&fail](const QByteArray& data) {
        // The content decides, not the file name or the type the server names: an error page sent
        // in place of a picture is turned down here.
        if (TRVPictureItem::FormatOf(data).isEmpty())
            return fail(QStringLiteral("not a picture"));
        return TRVImportedPicture::Bytes(data);
    };
    // A file URL that names another host does not enter here. It fails the scheme test below and
    // comes back empty without an error.
    if (location.isLocalFile() && location.host().isEmpty()) {
        // A picture of the user's own disk, as a page copied from a file
        // names it: read whole, within the same size.
        QFile file(location.toLocalFile());
        // isFile() keeps out folders and missing files before anything is opened.
        if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("the file cannot be read"));
        // Checked before reading, so that a huge file is never loaded into memory.
        if (file.size() > MaxWebPictureSize)
            return fail(QStringLiteral("larger than %1 MB").arg(MaxWebPictureSize / (1024 * 1024)));
        return read(file.readAll());
    }
    // Other schemes are left alone without a reason, so no message appears for them.
    if (scheme != u"http" && scheme != u"https")
        return {};
    THTTPGet http;
    http.SetURL(location.toString(QUrl::FullyEncoded).toStdString());
    http.SetAcceptTypes("image/*");
    // The size is limited as for a local file, and there are two time limits: one for a stall and
    // one for the whole transfer, so a server that keeps sending slowly cannot hold up the paste
    // without end.
    http.SetMaxSize(MaxWebPictureSize);
    http.SetTimeout(WebPictureStallTimeout);
    http.SetTotalTimeout(WebPictureTimeout);
    http.FetchString();
    const std::string& body = http.StringResult();
    if (body.empty())
        return fail(http.ErrorText());
    // This copies the bytes, as the string belongs to the request object and goes away with it.
    return read(QByteArray(body.data(), qsizetype(body.size())));
}

void TFmBookView::ReportWebPictureErrors() {
    // The list is emptied before the message box opens. A failure noted while the box is up finds
    // an empty list and schedules a report of its own.
    const QList<QPair<QString, QString>> errors = std::exchange(FWebPictureErrors, {});
    QStringList texts;
    for (const auto& [location, error] : errors)
        texts.append(FormatMessage(GetMessageText("rc_bookview_webpicture"), {location, error}));
    if (!texts.isEmpty())
        ShowMessageBox(texts.join(u"\n\n"), MB_OK | MB_ICONWARNING);
}

// Monitoring is suspended right away, while the event posted here is delivered only after control
// is back in the event loop, when the copy is over.
void TFmBookView::readerCopy() {
    StudyTools().SuspendClipboardMonitoring();
    QCoreApplication::postEvent(this, new QEvent(QEvent::Type(QEvent::User + WM_OV_CLIPBOARDCOPIED)));
}

// Tab goes into the text only when the setting is on, the module is the user's, the reader can be
// edited and Shift is not held. In any other case it moves the focus as usual. All of these can
// change, so this has to run again after each change.
void TFmBookView::UpdateWantTabs() {
    const bool want = Config::Read(S::kWantTabs) && FCurrentModule && FCurrentModule->GetIsUserModule() &&
                      !reader->ReadOnly() && !(HeldKeys() & Qt::ShiftModifier);
    reader->SetWantTabs(want);
}

// ---- Bookmarks --------------------------------------------------------------------------------------

namespace {

// The checkpoint at the caret: the caret's item when a checkpoint starts it.
TRVDocument* CheckpointAtCaret(TRichViewEdit& editor, int& item) {
    // Offsets in a text item count from 1, so the caret behind "abc" is at 4, which is greater
    // than its size of 3. There the next item is tried, provided it continues the same line. The
    // item number is changed for the caller as well.
    int offset = 0;
    TRVDocument& part = editor.CurrentList();
    if (!editor.CaretItem(item, offset) || item < 0 || item >= part.ItemCount())
        return nullptr;
    // The end of an item is also the start of the next one on its line.
    if (!part.GetCheckpoint(item) && item + 1 < part.ItemCount() && part.GetItem(item).IsText() &&
        offset > part.GetItemText(item).size() && part.GetItem(item + 1).Start == TRVItemStart::Continue)
        ++item;
    return part.GetCheckpoint(item) ? &part : nullptr;
}

} // namespace

void TFmBookView::cmdBookmarkClick() {
    if (!FCurrentModule || FCurrentTopic == 0)
        return;
    // Bookmarks of a module that is not the user's can be looked at and followed, but not changed.
    const bool readOnly = reader->ReadOnly() || !FCurrentModule->GetIsUserModule();
    TfrmBookmarks dialog(this);
    dialog.LoadBookmarks(reader, readOnly, FCurrentTopic, FCurrentModule);
    int item = -1;
    // Null when no checkpoint is at the caret; item is then of no use. Update and Delete depend on
    // it, Insert does not.
    TRVDocument* atPart = CheckpointAtCaret(*reader, item);
    dialog.cmdInsert->setEnabled(!readOnly);
    dialog.cmdUpdate->setEnabled(!readOnly && atPart);
    dialog.cmdDelete->setEnabled(!readOnly && atPart);
    if (atPart) {
        const TRVCheckpoint* checkpoint = atPart->GetCheckpoint(item);
        dialog.txtName->setText(checkpoint->Name);
        dialog.txtSubject->setText(TfrmBookmarks::GetBookmarkSubject(checkpoint->Tag));
    } else if (reader->SelectionExists()) {
        // The selected text is offered as the subject of a new bookmark. The name is left to the
        // user.
        dialog.txtSubject->setText(reader->GetSelText());
    }
    const int result = ExecDialog ? ExecDialog(dialog) : dialog.exec();
    // Read after the dialog has closed; it is a local object, so its fields still hold what was
    // entered.
    const QString name = dialog.BookmarkName();
    const std::string tag = TfrmBookmarks::MakeBookmarkTag(dialog.Subject());
    switch (result) {
    case brInsert: {
        // Names need not be unique, but a second bookmark of the same name is made only after a
        // Yes. No is the default button.
        if (dialog.Names().contains(name) &&
            ShowMessageBox(FormatMessage(GetMessageText("rc_bookview_bkmexists"), {name}),
                           MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
            return;
        int startItem = 0, startOffset = 0, endItem = 0, endOffset = 0;
        // The part is the document that holds the selection, which may be a table cell, so the
        // item numbers below belong to it and not to the whole document.
        TRVDocument* part = reader->SelectionPart();
        if (!part || !reader->GetSelectionBounds(startItem, startOffset, endItem, endOffset, true))
            return;
        reader->EditDocument([&](TRVDocument&, TRVStyle&) {
            // The checkpoint starts the item at the caret: a text item is
            // split there first.
            int target = startItem;
            TRVItem& at = part->GetItem(startItem);
            if (at.IsText()) {
                const QString text = part->GetItemText(startItem);
                // Offset 1 is the start of the text, so the cut is one less. In "abcdef" at offset
                // 4 the cut is 3: "abc" stays, "def" becomes the next item, and the checkpoint
                // goes to that one. At offset 1 nothing is split and the item itself is the
                // target.
                const int cut = startOffset - 1;
                if (cut >= text.size()) {
                    target = startItem + 1;
                } else if (cut > 0) {
                    // The second half is a copy, so it keeps the style of the first. It must
                    // continue the line, or a new paragraph would begin in mid-sentence, and it
                    // must drop the copied checkpoint, or that would exist twice.
                    std::unique_ptr<TRVItem> rest = at.Clone();
                    rest->Start = TRVItemStart::Continue;
                    rest->Checkpoint.reset();
                    part->InsertItem(startItem + 1, std::move(rest));
                    // The text was taken before the insertion, so both halves are cut from the
                    // same original.
                    part->SetItemText(startItem + 1, text.mid(cut));
                    part->SetItemText(startItem, text.left(cut));
                    target = startItem + 1;
                }
            } else if (startOffset > 0) {
                // For an item other than text there is no middle: the caret is either before it or
                // behind it.
                target = startItem + 1;
            }
            // Behind the last item there is no item to carry the checkpoint, so it is kept as the
            // document's trailing one.
            if (target >= part->ItemCount())
                part->SetTrailingCheckpoint(TRVCheckpoint{name, tag, false});
            else
                part->SetCheckpointInfo(target, name, tag, false);
            return true;
        });
        break;
    }
    case brDelete: {
        const std::vector<TfrmBookmarks::TBookmarkRow> rows = dialog.SelectedRows();
        reader->EditDocument([&rows](TRVDocument&, TRVStyle&) {
            bool removed = false;
            // Each row is checked against its part again, since it only holds an item number. When
            // nothing was removed, false tells EditDocument that the document is unchanged.
            for (const TfrmBookmarks::TBookmarkRow& row : rows)
                if (row.Part && row.Item >= 0 && row.Item < row.Part->ItemCount() &&
                    row.Part->GetCheckpoint(row.Item)) {
                    row.Part->RemoveCheckpoint(row.Item);
                    removed = true;
                }
            return removed;
        });
        break;
    }
    case brUpdate:
        // Changes the checkpoint that was at the caret when the dialog opened, not the row
        // selected in the list.
        if (atPart)
            reader->EditDocument([&](TRVDocument&, TRVStyle&) {
                atPart->SetCheckpointInfo(item, name, tag, false);
                return true;
            });
        break;
    case brLinkTopics:
        ReloadDictionaryTopics();
        break;
    default:
        break;
    }
}

// ---- Background picture ------------------------------------------------------------------------------

QMenu* TFmBookView::CreateBackgroundMenu() {
    // Builds the submenu for choosing the reader's picture and its placement, and returns it for
    // the caller to add to a menu.
    cmdBackgroundImage = new QMenu(QStringLiteral("Reader's background image"), this);
    cmdBackgroundImage->menuAction()->setObjectName(QStringLiteral("cmdBackgroundImage"));
    cmdBackgroundSelect = Command("cmdBackgroundSelect", QStringLiteral("Select..."));
    connect(cmdBackgroundSelect, &QAction::triggered, this, [this] { cmdBackgroundSelectClick(); });
    cmdBackgroundImage->addAction(cmdBackgroundSelect);
    QAction* label = cmdBackgroundImage->addSection(QStringLiteral("Background image placement"));
    label->setObjectName(QStringLiteral("lblBackgroundPlacement"));
    auto* group = new QActionGroup(this);
    // The numbers are values of TBackgroundStyle, to which cmdBackgroundClick casts them. They
    // also form the object names, so "Centered" is cmdBackground4.
    const std::pair<const char*, int> placements[] = {
        {"Centered", 4}, {"Stretched", 1}, {"Tiled", 2}, {"No image (remove)", 0}};
    for (const auto& [caption, style] : placements) {
        QAction* item = cmdBackgroundImage->addAction(QString::fromLatin1(caption));
        item->setObjectName(QStringLiteral("cmdBackground%1").arg(style));
        // Removing the picture is an action and not a state, so that entry has no tick and stays
        // out of the group.
        item->setCheckable(style != 0);
        item->setData(style);
        if (style != 0)
            group->addAction(item);
        const int chosen = style;
        connect(item, &QAction::triggered, this, [this, chosen] { cmdBackgroundClick(chosen); });
    }
    // The ticks are set from the current style at each opening, as cmdBackgroundSelectClick can
    // change it without the menu. With style 0 none is ticked.
    connect(cmdBackgroundImage, &QMenu::aboutToShow, this, [this] {
        for (QAction* item : cmdBackgroundImage->actions())
            if (item->isCheckable())
                item->setChecked(item->data().toInt() == FBackgroundStyle);
    });
    return cmdBackgroundImage;
}

void TFmBookView::cmdBackgroundSelectClick() {
    const QString folder = GetBackgroundsFolder();
    QString path;
    if (PickBackgroundFile) {
        // A callback, when set, takes the place of the file dialog and leaves the remembered
        // folder untouched.
        path = PickBackgroundFile(folder);
    } else {
        // Shared by all book views while the program runs. The backgrounds folder is used until a
        // picture has been chosen.
        static QString lastFolder;
        path = QFileDialog::getOpenFileName(this, QStringLiteral("Select"),
                                            lastFolder.isEmpty() ? folder : lastFolder,
                                            RvBackgroundImageFilter());
        if (!path.isEmpty())
            lastFolder = QFileInfo(path).path();
    }
    if (path.isEmpty())
        return;
    // A picture without a placement would not show: it is tiled.
    if (FBackgroundStyle == 0)
        cmdBackgroundClick(2);
    // Comes after the placement is set; a cancelled choice has already returned, so it changes
    // neither.
    SetBackgroundImage(path);
    static bool tipShown = false;
    // A path inside the folder gives a plain relative one: "a.jpg" for a file directly in it.
    // Outside it the result starts with "..", or stays absolute when the file is on another drive.
    // The tip appears once per run, and only for a picture from inside the folder.
    const QString inside = QDir(folder).relativeFilePath(path);
    if (!tipShown && !folder.isEmpty() && !inside.startsWith(QLatin1String("..")) &&
        !QDir::isAbsolutePath(inside)) {
        tipShown = true;
        ShowMessageBox(GetMessageText("rc_background_texture_tip"), MB_OK | MB_ICONINFORMATION);
    }
}

void TFmBookView::cmdBackgroundClick(int style) {
    FBackgroundStyle = style;
    reader->SetBackgroundStyle(TBackgroundStyle(style));
    // Without a placement the picture itself is dropped too, so choosing a placement again later
    // does not bring it back.
    if (style == 0)
        SetBackgroundImage(QString());
    reader->viewport()->update();
}
