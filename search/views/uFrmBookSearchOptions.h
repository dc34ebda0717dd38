#pragma once
// The book search's options (TfmBookSearchOptions, a frame, in the form
// TfrmBookSearchOptions the options pop-up shows): the search type, whether
// subjects and topic content are searched, ignoring case and whole words.
// The view reads and sets the controls; "Close" raises OnClose.

#include <QWidget>
#include <functional>

class QCheckBox;
class QFrame;
class QLabel;
class QRadioButton;
class TbsPolyglotTranslator;

class TfmBookSearchOptions : public QWidget {
    Q_OBJECT
public:
    explicit TfmBookSearchOptions(QWidget* owner = nullptr);

    // The search type of the ticked radio button (0 any word, 1 all words,
    // 2 exact phrase, 3 regular expression), and ticking one.
    int SearchType() const;
    void SetSearchType(int type);

    QLabel* lblSearchFor;
    QFrame* b1;
    QRadioButton* optAny;
    QRadioButton* optAll;
    QRadioButton* optPhrase;
    QRadioButton* optRegEx;
    QLabel* lblSearchIn;
    QFrame* b3;
    QCheckBox* chkSearchSubjects;
    QCheckBox* chkSearchContent;
    QLabel* lblSearchOptions;
    QFrame* b2;
    QCheckBox* chkIgnoreCase;
    QCheckBox* chkWholeWords;
    QLabel* lnkClose;

    std::function<void()> OnClose;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

class TfrmBookSearchOptions : public QWidget {
    Q_OBJECT
public:
    explicit TfrmBookSearchOptions(QWidget* owner = nullptr);

    TfmBookSearchOptions* fm;
    TbsPolyglotTranslator* polTr;
};
