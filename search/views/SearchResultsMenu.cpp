/*
 * Builds the context menu in one pass from a snapshot of the click, appending entries in the order
 * they are shown. The kind of the clicked row picks which groups appear, and the selection adds a
 * second entry to the copy, list and editor groups. Captions come from the message table with the
 * counts and names filled in. The functions at the end convert between a hit's verses and the
 * single number a verse list stores, where the first verse and the span share 32 bits.
 */
#include "search/views/SearchResultsMenu.h"

#include "bibleview/TdataModPopupVerses.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/text/TextUtils.h"

namespace SearchResultsMenu {

namespace {

// The search images of the data module: copy, editor, clear, close.
constexpr int ImageCopy = 4;
constexpr int ImageEditor = 5;
constexpr int ImageClear = 2;
constexpr int ImageClose = 11;

QString Message(const char* key, const QStringList& arguments) {
    return FormatMessage(GetMessageText(key), arguments);
}

TEntry Separator() {
    TEntry entry;
    entry.Kind = TEntryKind::Separator;
    return entry;
}

// Kind keeps its default, Command; entries that open a submenu change it afterwards.
TEntry Command(TCommand command, const QString& caption) {
    TEntry entry;
    entry.Command = command;
    entry.Caption = caption;
    return entry;
}

} // namespace

std::vector<TEntry> Build(const TClick& click) {
    std::vector<TEntry> entries;
    // A Bible row is neither of these, so its menu holds just Clear, a separator and Close. A
    // click on no row leaves only Close.
    const bool hit = click.Row == rowHit;
    const bool book = click.Row == rowBook;
    if (hit) {
        TEntry view = Command(TCommand::View, Message("rc_searchview_ctxmenu_view", {click.Reference}));
        // Bold is set on this entry alone.
        view.Bold = true;
        entries.push_back(view);
        if (click.SeveralBibles)
            entries.push_back(Command(TCommand::Compare,
                                      Message("rc_searchview_ctxmenu_viewcompare",
                                              {click.Reference, GlobalUtils::Ellipsize(click.BiblesDescription, 50)})));
    }
    if (book || hit) {
        TEntry all = Command(TCommand::SelectAll, GetMessageText("rc_searchview_ctxmenu_selectall"));
        all.Shortcut = QStringLiteral("CTRL+A");
        entries.push_back(all);
        entries.push_back(Separator());

        const QString count = QString::number(click.BookHits);
        const bool selection = click.SelectedRows > 0;
        // The first selected row decides the wording for the whole selection.
        const bool booksSelected = click.FirstSelected == rowBook;
        // The order matters, since the arguments fill the message's places by position. Three
        // books with 120 hits give "120", "3"; five selected hit rows give just "5".
        const QStringList selectedArgs = booksSelected ? QStringList{QString::number(click.SelectedBookHits),
                                                                     QString::number(click.SelectedRows)}
                                                       : QStringList{QString::number(click.SelectedRows)};

        TEntry copy = Command(TCommand::CopyThis, book ? Message("rc_searchview_ctxmenu_copyall", {count, click.BookName})
                                                       : Message("rc_searchview_ctxmenu_copyone", {click.Reference}));
        // The single-row entries carry a hint and keep tag 0, while their selection counterparts
        // carry a tag and no hint.
        copy.Hint = HintCopyThis;
        copy.Image = ImageCopy;
        entries.push_back(copy);
        if (selection) {
            TEntry copySelected = Command(TCommand::CopySelected,
                                          Message(booksSelected ? "rc_searchview_ctxmenu_copy_selbooks"
                                                                : "rc_searchview_ctxmenu_copy_selected",
                                                  selectedArgs));
            copySelected.Tag = TagCopySelected;
            copySelected.Shortcut = QStringLiteral("CTRL+C");
            copySelected.Image = ImageCopy;
            entries.push_back(copySelected);
        }
        // The label keeps the command None, so it is text to read and nothing to act on.
        TEntry hint;
        hint.Kind = TEntryKind::Label;
        hint.Caption = GetMessageText("rc_searchview_ctxmenu_copy_hint");
        entries.push_back(hint);
        entries.push_back(Separator());

        TEntry add = Command(TCommand::AddThis, book ? Message("rc_searchview_ctxmenu_pasteall", {count, click.BookName})
                                                     : Message("rc_searchview_ctxmenu_pasteone", {click.Reference}));
        add.Hint = HintPasteToList;
        add.Shortcut = QStringLiteral("CTRL+L");
        entries.push_back(add);
        if (selection) {
            TEntry addSelected = Command(TCommand::AddSelected,
                                         Message(booksSelected ? "rc_searchview_ctxmenu_paste_selbooks"
                                                               : "rc_searchview_ctxmenu_paste_selected",
                                                 selectedArgs));
            addSelected.Tag = TagAddSelected;
            entries.push_back(addSelected);
        }
        entries.push_back(Separator());

        TEntry editor = Command(TCommand::EditorThis, book ? Message("rc_searchview_ctxmenu_pasteeditorall",
                                                                     {count, click.BookName})
                                                           : Message("rc_searchview_ctxmenu_pasteeditorone",
                                                                     {click.Reference}));
        editor.Kind = TEntryKind::Submenu;
        editor.Image = ImageEditor;
        // Without an open editor the entry stays in the menu but greyed, so the menu keeps its
        // layout.
        editor.Enabled = click.EditorsOpen;
        entries.push_back(editor);
        if (selection) {
            TEntry editorSelected = Command(TCommand::EditorSelected,
                                            Message(booksSelected ? "rc_searchview_ctxmenu_pasteeditor_selbooks"
                                                                  : "rc_searchview_ctxmenu_pasteeditor_selected",
                                                    selectedArgs));
            editorSelected.Kind = TEntryKind::Submenu;
            editorSelected.Image = ImageEditor;
            editorSelected.Enabled = click.EditorsOpen;
            entries.push_back(editorSelected);
        }
        entries.push_back(Separator());
    }
    // Any row will do, a Bible row included, because clearing does not depend on which row was
    // clicked.
    if (click.Row != rowNone) {
        TEntry clear = Command(TCommand::Clear, GetMessageText("rc_searchview_ctxmenu_clear"));
        clear.Tag = TagClear;
        clear.Image = ImageClear;
        entries.push_back(clear);
        entries.push_back(Separator());
    }
    TEntry close = Command(TCommand::Close, GetMessageText("rc_main_mnu_closeview"));
    close.Image = ImageClose;
    entries.push_back(close);
    return entries;
}

// The span counts the verses after the first, so the range ends at VerseIndex + Span inclusive.
// ValueToRange is the way back, and both must agree on the bit layout. If the packing yields no
// value, the result is 0.
std::uint32_t ListValue(const TBSearchRec& hit) {
    // As the shared verse menu packs a range for a list.
    const std::vector<std::uint32_t> values =
        PackedVerseValues({VerseIndexesToBCVR(hit.VerseIndex, hit.VerseIndex + hit.Span)});
    return values.empty() ? 0 : values.front();
}

std::vector<int> CopiedVerses(const TBSearchRec& hit, bool allVerses) {
    std::vector<int> verses{hit.VerseIndex};
    // Verse 100 with span 2 gives 100, 101, 102. With span 0 the loop does not run, and the first
    // verse stands alone.
    if (allVerses)
        for (int v = hit.VerseIndex + 1; v <= hit.VerseIndex + hit.Span; ++v)
            verses.push_back(v);
    return verses;
}

TBCVR ValueToRange(std::uint32_t value) {
    // The low 16 bits are the verse index, so this holds only for indexes up to 65535.
    const int first = int(value & 0xFFFF);
    // Above 65535 means that some high bit is set, that is, a span of at least 1. The value 196708
    // is 3 * 65536 + 100 and gives verses 100 to 103; the value 100 gives that one verse.
    if (value > 65535)
        return VerseIndexesToBCVR(first, first + int(value >> 16));
    return BCVToBCVR(VerseIndexToBCV(first));
}

} // namespace SearchResultsMenu
