#pragma once
// The error report's send assistant: after an error the user agreed to
// describe, a dialog asks what was being done and for an e-mail address
// (the "EmailEdit" box); what was typed goes into the report, which the
// program keeps in "errors.log" of the cache folder.

#include "foundation/diagnostics/CrashReporter.h"

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;

class TfrmSendAssistant : public QDialog, public ISendAssistant {
    Q_OBJECT
public:
    explicit TfrmSendAssistant(QWidget* parent = nullptr);

    void SetTitle(const QString& title) override;
    bool HasEmailEdit() const override { return true; }
    QString EmailEdit() const override;
    void SetEmailEdit(const QString& text) override;
    bool ShowModal() override;
    // The description, and the address when one was given.
    QString Content() const override;

private:
    QPlainTextEdit* FDescription;
    QLineEdit* FEmail;
};

// Makes the crash reporter ask through this dialog (once the application
// object exists); the previous factory is returned.
TSendAssistantFactory InstallSendAssistant();
