#pragma once
// "Update subject": a new subject for a topic of the user's own dictionary
// or book. The caller puts the current subject in; OK waits for a subject
// that is not blank, which goes back as typed.

#include "foundation/ui/ovForms.h"

class QLineEdit;
class QPushButton;

class TfrmUpdateSubject : public TOVForm {
    Q_OBJECT
public:
    explicit TfrmUpdateSubject(QWidget* owner = nullptr);
    ~TfrmUpdateSubject() override;

    static TfrmUpdateSubject& Instance();

    QString Subject() const;

    void FormShow();
    void txtSubjectChange();

    QLineEdit* txtSubject;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

protected:
    void showEvent(QShowEvent* event) override;
};
