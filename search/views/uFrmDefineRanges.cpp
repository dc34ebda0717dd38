/*
 * Lets the user type verse ranges, shows how each line was read and can store the list in the
 * settings under a name. A change to the text box runs memoRangesChange, which rebuilds
 * FParsedRanges, the list that saving, the suggested name and the caller all use. Static methods
 * convert a list to and from its stored text and move it in and out of the settings. LoadRange
 * fills the text box before the dialog is shown; OK goes through cmdOKClick, which can refuse and
 * keep the dialog open.
 */
#include "search/views/uFrmDefineRanges.h"

#include "foundation/base/ovExceptions.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/lang/TbsPolyglotManager.h"
#include "foundation/lang/TbsPolyglotTranslator.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/text/TTntStringList.h"
#include "foundation/text/TextUtils.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/versification/BookNames.h"
#include "store/TTypedReferences.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// SetRangesText puts names of this form into the text box, where they are parsed again, so it must
// stay a form that ParseTypedRange can read.
constexpr int NameForm = 3;

// Appends the ranges of the stored text; EConvertError at the first piece
// that is no range, the ranges before it appended.
void AppendRangesText(const QString& text, TBCVRs& ranges) {
    // Splitting an empty string yields one empty piece, not none, so empty text has to be caught
    // here to mean an empty list.
    if (text.isEmpty())
        return;
    for (const QString& piece : text.split(u'|')) {
        const TBCVR range = DottedStrToBCVR(piece.toStdString());
        // A First of 0 marks a piece that did not read. In "1.1.1|x|1.1.3" the first range is
        // already in the caller's list when "x" throws, and the third is not looked at.
        if (range.First == 0)
            throw EConvertError(QStringLiteral("\"%1\" is no verse range").arg(piece).toStdString());
        ranges.push_back(range);
    }
}

// Throws instead of returning null, so callers can use the result unchecked. Showing the dialog
// reaches this through FillDeleteMenu and therefore needs loaded settings.
TTntCustomIniFile& Settings() {
    if (TTntMemIniFileEx* ini = GetConfigIni())
        return *ini;
    throw EInvalidOperation("The settings are not loaded");
}

} // namespace

// --- The stored form ----------------------------------------------------------------------------

TBCVRs TfrmDefineRanges::ParseRangesText(const QString& text) {
    // The list is local, so a throw discards the ranges read so far and the caller gets the full
    // list or none; ReadNamedRange keeps the partial list instead.
    TBCVRs ranges;
    AppendRangesText(text, ranges);
    return ranges;
}

std::string TfrmDefineRanges::RangesToText(const TBCVRs& ranges) {
    std::string text;
    for (const TBCVR& range : ranges) {
        // The separator goes before each range but the first, since a trailing "|" would come back
        // from the split as an extra empty piece. An empty list gives empty text, which reads back
        // as an empty list.
        if (!text.empty())
            text += '|';
        text += BCVRToDottedStr(range);
    }
    return text;
}

TBCVRs TfrmDefineRanges::ReadNamedRange(TTntCustomIniFile& ini, const Config::TString& setting) {
    // Declared outside the try block so that the ranges appended before an exception survive it
    // and are returned.
    TBCVRs ranges;
    try {
        AppendRangesText(Config::Read(ini, setting), ranges);
    } catch (const std::exception& e) {
        AppMessageBox(QStringLiteral("Failed to read search range from ini file: ") + QString::fromUtf8(e.what()),
                      MB_OK | MB_ICONERROR);
    }
    return ranges;
}

void TfrmDefineRanges::WriteNamedRange(const TBCVRs& ranges, TTntCustomIniFile& ini,
                                       const Config::TString& setting) {
    Config::Write(ini, setting, QString::fromStdString(RangesToText(ranges)));
}

QString TfrmDefineRanges::RangesDisplayText(const TBCVRs& ranges, int maxLength) {
    QString text;
    for (size_t i = 0; i < ranges.size(); ++i) {
        text += GlobalUtils::BCVRToDisplayText(ranges[i], NameForm);
        const bool more = i + 1 < ranges.size();
        // Tested after a whole range is appended, so no range is cut in the middle. With maxLength
        // 50, a text of 45 characters goes on (50 < 50 is false), while one of 46 stops and, if
        // more ranges follow, ends as 51 characters with the dots. The result can thus exceed
        // maxLength.
        if (maxLength < text.size() + 5) {
            if (more)
                text += QStringLiteral("; ...");
            break;
        }
        if (more)
            text += QStringLiteral("; ");
    }
    return text;
}

// --- Reading what the user types ----------------------------------------------------------------

bool TfrmDefineRanges::ReadRangeLine(const QString& line, TBCVRs& ranges) {
    TTntStringList pieces;
    GlobalUtils::SplitStringW(line, u';', pieces);
    TBCVRs read;
    bool ok = true;
    for (int i = 0; i < pieces.Count(); ++i) {
        TBCVR range;
        TTypedReferences::ParseTypedRange(pieces[i].trimmed(), range);
        // A bad piece does not end the loop: "Mark 1; xx; Jn 3:16" yields two ranges and a result
        // of false, so the user still sees what was understood.
        if (range.First == 0)
            ok = false;
        else
            read.push_back(range);
    }
    ranges.insert(ranges.end(), read.begin(), read.end());
    return ok;
}

bool TfrmDefineRanges::IsUsableRangeName(const QString& name) {
    if (name.trimmed().isEmpty())
        return false;
    // Semicolons and inner spaces pass, so a name suggested by chkSaveClick, such as "Mark 1; Jn
    // 3:16", is accepted.
    for (const QChar c : name)
        if (c == u'=' || c == u'[' || c == u']' || c.category() == QChar::Other_Control)
            return false;
    return true;
}

// --- The dialog ---------------------------------------------------------------------------------

TfrmDefineRanges::TfrmDefineRanges(QWidget* owner) : TOVForm(owner) {
    setObjectName(QStringLiteral("frmDefineRanges"));
    setWindowTitle(QStringLiteral("Define custom range"));
    setSizeGripEnabled(true);
    resize(560, 420);

    auto* lblRanges = Named(new QLabel(QStringLiteral("Enter the range of verses, one line per range:"), this),
                            "lblRanges");
    memoRanges = Named(new QPlainTextEdit(this), "memoRanges");
    // Tab moves on to the next control instead of typing a tab character into the ranges.
    memoRanges->setTabChangesFocus(true);
    lblRanges->setBuddy(memoRanges);
    auto* lblParsed = Named(new QLabel(QStringLiteral("Are these the references you mean?"), this), "lblParsed");
    lstRanges = Named(new QListWidget(this), "lstRanges");
    // The list only displays the result, so it is kept out of the Tab order.
    lstRanges->setFocusPolicy(Qt::NoFocus);

    auto* lblQuickHelpTitle = Named(new QLabel(QStringLiteral("Quick help on verse format"), this), "lblQuickHelpTitle");
    auto* lblQuickHelp = Named(
        new QLabel(QStringLiteral("Type one range per line: a book (Gen - Rev), a chapter (Mark 1), chapters "
                                  "(Lk 2 - Lk 4), a verse (Jn 3:16) or verses (John 1:1-John 1:10). Put several "
                                  "ranges on one line by separating them with a semicolon."),
                   this),
        "lblQuickHelp");
    auto* lblParsedTipTitle = Named(new QLabel(QStringLiteral("What is this list above?"), this), "lblParsedTipTitle");
    auto* lblParsedTip = Named(
        new QLabel(QStringLiteral("It shows each line as the program reads it. When a line cannot be read, the "
                                  "text turns red and the range cannot be used."),
                   this),
        "lblParsedTip");
    for (QLabel* title : {lblQuickHelpTitle, lblParsedTipTitle}) {
        QFont font = title->font();
        font.setBold(true);
        title->setFont(font);
    }
    for (QLabel* help : {lblQuickHelp, lblParsedTip})
        help->setWordWrap(true);

    chkSave = Named(new QCheckBox(QStringLiteral("Save this range as:"), this), "chkSave");
    txtName = Named(new QLineEdit(QStringLiteral("[enter a name for the range]"), this), "txtName");
    // Stays disabled until chkSave is ticked; chkSaveClick and LoadRange keep the two in step.
    txtName->setEnabled(false);
    cmdDelete = Named(new QPushButton(QStringLiteral("Delete a previously saved range..."), this), "cmdDelete");
    mnuDelete = Named(new QMenu(cmdDelete), "mnuDelete");
    cmdDelete->setMenu(mnuDelete);
    // Push buttons in a dialog are auto-default, so Enter would press this one when it has the
    // focus. Switching that off here and on cmdCancel leaves Enter to cmdOK.
    cmdDelete->setAutoDefault(false);
    cmdOK = Named(new QPushButton(QStringLiteral("OK"), this), "cmdOK");
    cmdOK->setDefault(true);
    cmdCancel = Named(new QPushButton(QStringLiteral("Cancel"), this), "cmdCancel");
    cmdCancel->setAutoDefault(false);

    auto* help = new QVBoxLayout;
    help->addWidget(lblQuickHelpTitle);
    help->addWidget(lblQuickHelp);
    help->addSpacing(8);
    help->addWidget(lblParsedTipTitle);
    help->addWidget(lblParsedTip);
    help->addStretch(1);
    auto* grid = new QGridLayout;
    grid->addWidget(lblRanges, 0, 0);
    grid->addWidget(memoRanges, 1, 0);
    // Spans rows 1 to 3, so the help stands beside the text box, the caption and the list
    // together.
    grid->addLayout(help, 1, 1, 3, 1);
    grid->addWidget(lblParsed, 2, 0);
    grid->addWidget(lstRanges, 3, 0);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    auto* saveRow = new QHBoxLayout;
    saveRow->addWidget(chkSave);
    saveRow->addWidget(txtName, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdDelete);
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addLayout(saveRow);
    layout->addLayout(buttons);

    connect(memoRanges, &QPlainTextEdit::textChanged, this, [this] { memoRangesChange(); });
    // The clicked signal is not emitted by setChecked, so LoadRange can tick the box without
    // chkSaveClick replacing the loaded name by a suggested one.
    connect(chkSave, &QCheckBox::clicked, this, [this] { chkSaveClick(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        if (cmdOKClick())
            accept();
    });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Set before Translate is called, so that the first translation already runs it.
    polTr->AfterTranslate = [this](TbsPolyglotTranslator&) { AfterTranslate(); };
    polTr->SetManager(GetPolyglotManager());
    polTr->Translate();
}

TfrmDefineRanges::~TfrmDefineRanges() = default;

// Puts the translated prompt into the name box. cmdOKClick compares the name with the same message
// to detect a prompt left unchanged, so both must use the same key.
void TfrmDefineRanges::AfterTranslate() { txtName->setText(GetMessageText("rc_searchrange_entername")); }

void TfrmDefineRanges::memoRangesChange() {
    FParsedRanges.clear();
    QPalette colors = memoRanges->palette();
    // Starts from the normal text colour, which undoes the red of an earlier failure once the text
    // reads again.
    colors.setColor(QPalette::Text, palette().color(QPalette::WindowText));
    lstRanges->clear();
    bool failed = false;
    for (const QString& rawLine : memoRanges->toPlainText().split(u'\n')) {
        const QString line = rawLine.trimmed();
        // Blank lines are skipped; they neither fail nor get a row in the list.
        if (line.isEmpty())
            continue;
        TBCVRs ranges;
        if (!ReadRangeLine(line, ranges))
            failed = true;
        // A line that failed gets its row too, showing just the ranges that could be read, which
        // lets the user spot the missing one.
        lstRanges->addItem(QStringLiteral(" %1 %2").arg(QChar(0x2022), GlobalUtils::BCVRsToDisplayText(ranges, NameForm)));
        FParsedRanges.insert(FParsedRanges.end(), ranges.begin(), ranges.end());
    }
    if (failed)
        colors.setColor(QPalette::Text, Qt::red);
    memoRanges->setPalette(colors);
    // An empty text box has no failed line, so OK stays enabled and the parsed list is empty.
    cmdOK->setEnabled(!failed);
}

void TfrmDefineRanges::chkSaveClick() {
    txtName->setEnabled(chkSave->isChecked());
    if (!chkSave->isChecked())
        return;
    // Each tick replaces the name by one made from the ranges, cut at about 50 characters, and
    // selects it so that typing overwrites it.
    txtName->setText(RangesDisplayText(FParsedRanges, 50));
    txtName->setFocus();
    txtName->selectAll();
}

bool TfrmDefineRanges::cmdOKClick() {
    const QString name = txtName->text().trimmed();
    // The trimmed name is written back because GetRangeName later reads the box itself.
    txtName->setText(name);
    if (chkSave->isChecked()) {
        if (name == GetMessageText("rc_searchrange_entername") || !IsUsableRangeName(name)) {
            AppMessageBox(GetMessageText("rc_searchrange_invalidname"), MB_OK | MB_ICONWARNING, this);
            txtName->setFocus();
            return false;
        }
        TTntCustomIniFile& ini = Settings();
        // A name counts as taken when its stored text is not empty. The question defaults to No,
        // so a hasty Enter does not overwrite the saved range.
        if (!Config::Read(ini, SearchViewsSettings::kNamedRange.For(name)).isEmpty()) {
            const QString question = FormatMessage(GetMessageText("rc_searchrange_confirm_duplicate"), {name});
            if (AppMessageBox(question, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2, this) != IDYES) {
                txtName->selectAll();
                txtName->setFocus();
                return false;
            }
        }
        // FParsedRanges matches the text here, since every change of the box rebuilds it, and the
        // OK button is disabled while a line fails to read.
        WriteNamedRange(FParsedRanges, ini, SearchViewsSettings::kNamedRange.For(name));
    }
    return true;
}

QString TfrmDefineRanges::GetRangeName() const { return chkSave->isChecked() ? txtName->text() : QString(); }

void TfrmDefineRanges::SetRangesText(const TBCVRs& ranges) {
    QStringList lines;
    // Gives each range its own line: the text is split at the semicolons and the blank after each
    // one is trimmed.
    for (const QString& piece : GlobalUtils::BCVRsToDisplayText(ranges, NameForm).split(u';'))
        lines << piece.trimmed();
    // Filling the box reads it again, so the parsed ranges follow.
    memoRanges->setPlainText(lines.join(u'\n'));
}

void TfrmDefineRanges::LoadRange(const QString& name, const TBCVRs& ranges) {
    if (!name.isEmpty()) {
        const TBCVRs saved = ReadNamedRange(Settings(), SearchViewsSettings::kNamedRange.For(name));
        // A name without a saved range leaves the dialog as it was. The ranges argument is not
        // used as a fallback, because it counts only when the name is empty.
        if (saved.empty())
            return;
        chkSave->setChecked(true);
        txtName->setEnabled(true);
        txtName->setText(name);
        SetRangesText(saved);
        return;
    }
    if (ranges.empty())
        return;
    chkSave->setChecked(false);
    txtName->setEnabled(false);
    txtName->setText(GetMessageText("rc_searchrange_entername"));
    SetRangesText(ranges);
}

void TfrmDefineRanges::showEvent(QShowEvent* event) {
    // Refilled at each show, so ranges saved or removed since the last one are reflected.
    FillDeleteMenu();
    TOVForm::showEvent(event);
}

void TfrmDefineRanges::FillDeleteMenu() {
    mnuDelete->clear();
    TTntStringList names;
    // The keys of the section are the range names themselves, and they become the menu captions.
    Settings().ReadSection(RangesSection, names);
    for (int i = 0; i < names.Count(); ++i) {
        QAction* item = mnuDelete->addAction(names[i]);
        connect(item, &QAction::triggered, this, [this, item] { DeleteRangeClick(item); });
    }
    cmdDelete->setEnabled(!mnuDelete->isEmpty());
}

void TfrmDefineRanges::DeleteRangeClick(QAction* item) {
    // The caption doubles as the settings key, so menu items must carry the bare name without
    // decoration.
    const QString name = item->text();
    const QString question = FormatMessage(GetMessageText("rc_searchrange_confirm_delete"), {name});
    if (AppMessageBox(question, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2, this) != IDYES)
        return;
    Config::Delete(Settings(), SearchViewsSettings::kNamedRange.For(name));
    mnuDelete->removeAction(item);
    // The item is still emitting triggered while this handler runs, so it must not be deleted at
    // once; deleteLater waits until control is back in the event loop.
    item->deleteLater();
    cmdDelete->setEnabled(!mnuDelete->isEmpty());
}
