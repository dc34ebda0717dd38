/*
 * Builds the dialog that asks for a description and an address, and installs a factory that makes
 * it on demand. The boxes keep their text after the dialog closes, so Content and EmailEdit are
 * read once ShowModal has returned.
 */
#include "foundation/ui/SendAssistant.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TfrmSendAssistant::TfrmSendAssistant(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TfrmSendAssistant"));
    auto* layout = new QVBoxLayout(this);
    auto* descriptionLabel =
        new QLabel(QStringLiteral("Please describe what you were doing when the error occurred:"), this);
    FDescription = new QPlainTextEdit(this);
    FDescription->setObjectName(QStringLiteral("DescriptionEdit"));
    // Tab moves on to the address box instead of typing a tab character.
    FDescription->setTabChangesFocus(true);
    descriptionLabel->setBuddy(FDescription);
    auto* emailLabel = new QLabel(QStringLiteral("Your e-mail address (optional):"), this);
    FEmail = new QLineEdit(this);
    FEmail->setObjectName(QStringLiteral("EmailEdit"));
    emailLabel->setBuddy(FEmail);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(descriptionLabel);
    // The stretch of 1 gives the description the extra height when the dialog grows.
    layout->addWidget(FDescription, 1);
    layout->addWidget(emailLabel);
    layout->addWidget(FEmail);
    layout->addWidget(buttons);
    resize(460, 300);
}

void TfrmSendAssistant::SetTitle(const QString& title) {
    setWindowTitle(title);
}

QString TfrmSendAssistant::EmailEdit() const {
    // Trimmed, so an address of blanks alone counts as none in Content.
    return FEmail->text().trimmed();
}

void TfrmSendAssistant::SetEmailEdit(const QString& text) {
    FEmail->setText(text);
}

// Blocks in its own event loop until the dialog closes. Escape gives false, just as Cancel does.
bool TfrmSendAssistant::ShowModal() {
    FDescription->setFocus();
    return exec() == QDialog::Accepted;
}

QString TfrmSendAssistant::Content() const {
    QString content = FDescription->toPlainText().trimmed();
    if (!EmailEdit().isEmpty())
        content += QStringLiteral("\nE-mail: ") + EmailEdit();
    return content;
}

TSendAssistantFactory InstallSendAssistant() {
    // The lambda runs at each request for an assistant, so the active window is the one of that
    // moment; with none active the dialog has no parent.
    return SetSendAssistantFactory([]() -> std::unique_ptr<ISendAssistant> {
        // Over the window the user was working in.
        return std::make_unique<TfrmSendAssistant>(QApplication::activeWindow());
    });
}
