#pragma once
// The small please-wait window shown while the program does something long
// on the GUI thread: one line of centred, wrapped text in a fixed 307 by 68
// client area, centred on the main form, kept in front while it is shown.
//
// Translated from the language file's section [TfrmWait] when made.
//
// Typical use: the hourglass cursor, SharedWaitForm()->SetMessage(text),
// show it, run the work (pumping events where it can), hide it.

#include <QWidget>

class QFrame;
class QLabel;
class TbsPolyglotTranslator;

class TfrmWait : public QWidget {
    Q_OBJECT
public:
    explicit TfrmWait(QWidget* parent = nullptr);
    ~TfrmWait() override;

    // Sets the text and repaints it at once, without waiting for the next
    // paint cycle.
    void SetMessage(const QString& text);

    QFrame* pnl1;
    QLabel* lblWait;
    TbsPolyglotTranslator* polTr;

protected:
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
};

// The program-wide instance, made on first use and freed when the
// application object goes.
TfrmWait* SharedWaitForm();
