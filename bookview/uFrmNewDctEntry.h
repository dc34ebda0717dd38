#pragma once
// "Add new entry": the subject of a new topic of the user's own dictionary
// or book and where it goes (before or after the current topic, or as its
// child). The caller enables the positions that apply; OK waits for a
// subject that is not blank. The dialog only collects the input.

#include "foundation/ui/ovForms.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TfrmNewDctEntry : public TOVForm {
    Q_OBJECT
public:
    explicit TfrmNewDctEntry(QWidget* owner = nullptr);
    ~TfrmNewDctEntry() override;

    static TfrmNewDctEntry& Instance();

    // The subject as typed.
    QString Subject() const;

    void TntFormShow();
    void txtSubjectChange();

    QLineEdit* txtSubject;
    QRadioButton* optBefore;
    QRadioButton* optAfter;
    QRadioButton* optChild;
    QLabel* lblCurTopic;
    QLabel* lblCurTopicDescr;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

protected:
    void showEvent(QShowEvent* event) override;
};
