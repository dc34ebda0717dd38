#pragma once
// The spelling dialog, laid out like a word processor's: the word not in
// the dictionary, the suggestions, and Ignore, Ignore all, Add to
// dictionary, Change, Change all and Close. It walks the text of a target
// from the start, selects each word the checker does not accept, and
// reports what the user did through OnAction.

#include "foundation/ui/ovForms.h"

#include <QHash>
#include <QString>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TRVHunSpellEx;
class TRichViewEdit;

// The text the dialog checks: read as one string, a range selected and
// replaced through it.
class ISpellTarget {
public:
    virtual ~ISpellTarget() = default;
    virtual QString Text() = 0;
    virtual void Select(int start, int length) = 0;
    virtual void Replace(int start, int length, const QString& text) = 0;
};
// A rich-text editor as a target (its linear text).
std::unique_ptr<ISpellTarget> MakeEditorSpellTarget(TRichViewEdit& editor);

// The words of a text: runs of letters and digits, with apostrophes inside
// them. Start and length in UTF-16 units.
struct TSpellWord {
    int Start = 0;
    int Length = 0;
};
// The first word that begins at or after the position; Length 0 when none.
TSpellWord NextSpellWord(const QString& text, int from);

enum class TSpellAction { Ignore, IgnoreAll, Add, Change, ChangeAll, Done };

class TfrmSpellDialog : public TOVForm {
    Q_OBJECT
public:
    TfrmSpellDialog(TRVHunSpellEx& checker, ISpellTarget& target, QWidget* owner = nullptr);
    ~TfrmSpellDialog() override;

    // Finds the first word to show; false when the text has none.
    bool Begin();
    // The word shown now (empty when the check is complete).
    QString CurrentWord() const { return FCurrentWord; }
    QListWidget* SuggestionList() const { return lstSuggestions; }
    QLineEdit* ChangeToEdit() const { return txtChangeTo; }

    // The buttons' work, also for tests and the tool.
    void IgnoreOnce();
    void IgnoreAllWords();
    void AddToDictionary();
    void ChangeWord();
    void ChangeAllWords();

    // What the user did, with the word and (Change, Change all) its
    // replacement; Done when the check is complete.
    std::function<void(TSpellAction action, const QString& word, const QString& replacement)> OnAction;

private:
    // From the position on: the next word the checker does not accept,
    // applying Change all on the way; false (and Done) at the end.
    bool FindNext();
    void ShowWord();
    void Report(TSpellAction action, const QString& word, const QString& replacement = {});

    TRVHunSpellEx& FChecker;
    ISpellTarget& FTarget;
    int FPosition = 0;
    int FCurrentStart = 0;
    QString FCurrentWord;
    QHash<QString, QString> FChangeAll;

    QLabel* lblNotInDictionary;
    QLineEdit* txtNotInDictionary;
    QLabel* lblChangeTo;
    QLineEdit* txtChangeTo;
    QLabel* lblSuggestions;
    QListWidget* lstSuggestions;
    QPushButton* cmdIgnore;
    QPushButton* cmdIgnoreAll;
    QPushButton* cmdAdd;
    QPushButton* cmdChange;
    QPushButton* cmdChangeAll;
    QPushButton* cmdClose;
};
