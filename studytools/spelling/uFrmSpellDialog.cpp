/*
 * Walks a text word by word, stops at each word the checker refuses and lets the user skip, accept
 * or replace it. Begin sets the position to 0 and FindNext searches from there; the button methods
 * act on the word shown, report it and call FindNext again. FPosition, FCurrentStart and
 * FCurrentWord carry the state between these steps, and an empty FCurrentWord means that no word
 * is shown, so the button methods return at once. Offsets refer to the target's text as it stands,
 * which is why the text is read again after a replacement.
 */
#include "studytools/spelling/uFrmSpellDialog.h"

#include "foundation/lang/TbsPolyglotTranslator.h"
#include "foundation/lang/ovMessages.h"
#include "platform/richtext/ovRVLinearW.h"
#include "platform/richview/TRichViewEdit.h"
#include "studytools/spelling/ovSpell.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Holds a plain reference, so the editor must outlive the target.
class TEditorSpellTarget final : public ISpellTarget {
public:
    explicit TEditorSpellTarget(TRichViewEdit& editor) : FEditor(editor) {}
    QString Text() override { return GetLinearText(FEditor, 0, -1); }
    void Select(int start, int length) override { SetLinearSelection(FEditor, start, length); }
    void Replace(int start, int length, const QString& text) override {
        // The insertion relies on this selection: the new text takes the place of the selected
        // range.
        SetLinearSelection(FEditor, start, length);
        FEditor.InsertText(text);
    }

private:
    TRichViewEdit& FEditor;
};

// Counting combining marks keeps a decomposed letter inside its word: "cafe" followed by U+0301 is
// one word of length 5.
bool WordChar(QChar c) {
    return c.isLetterOrNumber() || c.category() == QChar::Mark_NonSpacing;
}

} // namespace

std::unique_ptr<ISpellTarget> MakeEditorSpellTarget(TRichViewEdit& editor) {
    return std::make_unique<TEditorSpellTarget>(editor);
}

// A negative position counts as 0. A position inside a word yields the rest of it: from 2 in
// "hello" gives start 2 and length 3, so FindNext keeps its position at a word's start or just
// behind a word.
TSpellWord NextSpellWord(const QString& text, int from) {
    const int size = int(text.size());
    int i = std::max(from, 0);
    while (i < size && !WordChar(text[i]))
        ++i;
    if (i >= size)
        return {};
    const int start = i;
    // An apostrophe counts when a word character follows, and both are taken in one step: "don't"
    // has length 5, while "dogs'" ends after 4.
    while (i < size) {
        if (WordChar(text[i]))
            ++i;
        else if ((text[i] == u'\'' || text[i] == u'\u2019') && i + 1 < size && WordChar(text[i + 1]))
            i += 2; // an apostrophe inside the word
        else
            break;
    }
    return {start, i - start};
}

TfrmSpellDialog::TfrmSpellDialog(TRVHunSpellEx& checker, ISpellTarget& target, QWidget* owner)
    : TOVForm(owner), FChecker(checker), FTarget(target) {
    setObjectName(QStringLiteral("TfrmSpellDialog"));
    setWindowTitle(QStringLiteral("Spelling"));
    auto* grid = new QGridLayout(this);
    lblNotInDictionary = new QLabel(QStringLiteral("Not in dictionary:"), this);
    lblNotInDictionary->setObjectName(QStringLiteral("lblNotInDictionary"));
    txtNotInDictionary = new QLineEdit(this);
    txtNotInDictionary->setObjectName(QStringLiteral("txtNotInDictionary"));
    txtNotInDictionary->setReadOnly(true);
    lblChangeTo = new QLabel(QStringLiteral("Change to:"), this);
    lblChangeTo->setObjectName(QStringLiteral("lblChangeTo"));
    txtChangeTo = new QLineEdit(this);
    txtChangeTo->setObjectName(QStringLiteral("txtChangeTo"));
    lblSuggestions = new QLabel(QStringLiteral("Suggestions:"), this);
    lblSuggestions->setObjectName(QStringLiteral("lblSuggestions"));
    lstSuggestions = new QListWidget(this);
    lstSuggestions->setObjectName(QStringLiteral("lstSuggestions"));
    auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        // With auto-default off, a focused button does not take the Enter key away from cmdChange,
        // the default set below.
        b->setAutoDefault(false);
        return b;
    };
    cmdIgnore = button("cmdIgnore", "Ignore");
    cmdIgnoreAll = button("cmdIgnoreAll", "Ignore All");
    cmdAdd = button("cmdAdd", "Add to Dictionary");
    cmdChange = button("cmdChange", "Change");
    cmdChangeAll = button("cmdChangeAll", "Change All");
    cmdClose = button("cmdClose", "Close");
    cmdChange->setDefault(true);

    grid->addWidget(lblNotInDictionary, 0, 0, 1, 2);
    grid->addWidget(txtNotInDictionary, 1, 0);
    grid->addWidget(lblChangeTo, 2, 0, 1, 2);
    grid->addWidget(txtChangeTo, 3, 0);
    grid->addWidget(lblSuggestions, 4, 0, 1, 2);
    // Rows 5 to 7, so the list ends level with the button column, which spans rows 1 to 7.
    grid->addWidget(lstSuggestions, 5, 0, 3, 1);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {cmdIgnore, cmdIgnoreAll, cmdAdd, cmdChange, cmdChangeAll})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(cmdClose);
    grid->addLayout(buttons, 1, 1, 7, 1);
    resize(440, 300);

    connect(cmdIgnore, &QPushButton::clicked, this, [this] { IgnoreOnce(); });
    connect(cmdIgnoreAll, &QPushButton::clicked, this, [this] { IgnoreAllWords(); });
    connect(cmdAdd, &QPushButton::clicked, this, [this] { AddToDictionary(); });
    connect(cmdChange, &QPushButton::clicked, this, [this] { ChangeWord(); });
    connect(cmdChangeAll, &QPushButton::clicked, this, [this] { ChangeAllWords(); });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    // Selecting a suggestion fills the edit; ShowWord relies on this when it selects row 0.
    connect(lstSuggestions, &QListWidget::currentTextChanged, txtChangeTo, &QLineEdit::setText);
    // The first click of the pair has already made the item current, so ChangeWord finds that
    // suggestion in txtChangeTo.
    connect(lstSuggestions, &QListWidget::itemDoubleClicked, this, [this] { ChangeWord(); });

    // Runs after the captions are set, since setting them later would overwrite the translated
    // ones.
    polTr->SetManager(GetPolyglotManager());
    polTr->Translate();
}

TfrmSpellDialog::~TfrmSpellDialog() = default;

// FChangeAll is not cleared, so replacements chosen in an earlier run of the same dialog still
// apply.
bool TfrmSpellDialog::Begin() {
    FPosition = 0;
    return FindNext();
}

bool TfrmSpellDialog::FindNext() {
    QString text = FTarget.Text();
    FCurrentWord.clear();
    for (;;) {
        const TSpellWord word = NextSpellWord(text, FPosition);
        if (word.Length == 0)
            break;
        const QString current = text.mid(word.Start, word.Length);
        // Looked up before the checker is asked, by exact spelling and case. These automatic
        // replacements are not reported.
        if (const auto change = FChangeAll.constFind(current); change != FChangeAll.constEnd()) {
            FTarget.Replace(word.Start, word.Length, *change);
            // Moving past the replacement keeps it from being examined itself, so changing "a" to
            // "a a" cannot loop. Offsets behind it may have shifted, hence the new read of the
            // text.
            FPosition = word.Start + int(change->size());
            text = FTarget.Text();
            continue;
        }
        if (!FChecker.CheckWord(current)) {
            FCurrentStart = word.Start;
            FCurrentWord = current;
            // The position stays at the word, not behind it: IgnoreAllWords and AddToDictionary
            // call FindNext without moving it, and the checker is then asked about the same word
            // again.
            FPosition = word.Start;
            FTarget.Select(word.Start, word.Length);
            ShowWord();
            return true;
        }
        FPosition = word.Start + word.Length;
    }
    ShowWord();
    Report(TSpellAction::Done, QString());
    return false;
}

void TfrmSpellDialog::ShowWord() {
    txtNotInDictionary->setText(FCurrentWord);
    // Clearing leaves no current row, so selecting row 0 below is a change and sends its text to
    // txtChangeTo. Without suggestions the word itself is put there.
    lstSuggestions->clear();
    const bool any = !FCurrentWord.isEmpty();
    if (any)
        lstSuggestions->addItems(FChecker.Suggestions(FCurrentWord));
    if (lstSuggestions->count() > 0)
        lstSuggestions->setCurrentRow(0);
    else
        txtChangeTo->setText(FCurrentWord);
    for (QPushButton* b : {cmdIgnore, cmdIgnoreAll, cmdAdd, cmdChange, cmdChangeAll})
        b->setEnabled(any);
}

void TfrmSpellDialog::Report(TSpellAction action, const QString& word, const QString& replacement) {
    if (OnAction)
        OnAction(action, word, replacement);
}

void TfrmSpellDialog::IgnoreOnce() {
    if (FCurrentWord.isEmpty())
        return;
    // Reported before FindNext, which clears FCurrentWord, the very string passed here by
    // reference.
    Report(TSpellAction::Ignore, FCurrentWord);
    FPosition = FCurrentStart + int(FCurrentWord.size());
    FindNext();
}

void TfrmSpellDialog::IgnoreAllWords() {
    if (FCurrentWord.isEmpty())
        return;
    FChecker.IgnoreAll(FCurrentWord);
    Report(TSpellAction::IgnoreAll, FCurrentWord);
    FindNext();
}

void TfrmSpellDialog::AddToDictionary() {
    if (FCurrentWord.isEmpty())
        return;
    FChecker.AddToCustom(FCurrentWord);
    Report(TSpellAction::Add, FCurrentWord);
    FindNext();
}

void TfrmSpellDialog::ChangeWord() {
    if (FCurrentWord.isEmpty())
        return;
    const QString replacement = txtChangeTo->text();
    FTarget.Replace(FCurrentStart, int(FCurrentWord.size()), replacement);
    Report(TSpellAction::Change, FCurrentWord, replacement);
    // Steps over the new text by its own length: "teh" at 4 replaced by "the one" gives 11. An
    // empty replacement leaves the position at the word's start.
    FPosition = FCurrentStart + int(replacement.size());
    FindNext();
}

// Replaces this occurrence now and leaves later ones to FindNext; occurrences already passed stay
// as they are.
void TfrmSpellDialog::ChangeAllWords() {
    if (FCurrentWord.isEmpty())
        return;
    const QString replacement = txtChangeTo->text();
    // A replacement equal to the word is not stored, so later occurrences still go to the checker.
    if (replacement != FCurrentWord)
        FChangeAll.insert(FCurrentWord, replacement);
    FTarget.Replace(FCurrentStart, int(FCurrentWord.size()), replacement);
    Report(TSpellAction::ChangeAll, FCurrentWord, replacement);
    FPosition = FCurrentStart + int(replacement.size());
    FindNext();
}
