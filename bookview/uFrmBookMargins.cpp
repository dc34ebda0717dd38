/*
 * Lets the user change the four margins of a book view and see the text reflow at once.
 * AttachToView loads the reader's margins into the spin boxes and remembers them; after that a
 * change in a box runs through SpinChanged to Apply, which hands the four values to the reader and
 * formats it. Defaults and Cancel go through SetValues instead, which fills the boxes silently and
 * applies once. FLoading keeps the two paths apart: while it is set, changes made by the code
 * itself are ignored.
 */
#include "bookview/uFrmBookMargins.h"

#include "bookview/BookViewSettings.h"
#include "bookview/uFmBookView.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/lang/TbsPolyglotManager.h"
#include "foundation/lang/TbsPolyglotTranslator.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/ui/FormUtils.h"
#include "platform/richview/ovRichViewEditEx.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

const QString MarginsPlacementSection = QStringLiteral("BookMargins");

} // namespace

TfrmBookMargins::TfrmBookMargins(QWidget* owner) : TOVForm(owner) {
    setObjectName(QStringLiteral("frmBookMargins"));
    setWindowTitle(QStringLiteral("Page Margins"));
    KeepPlacement([] { return GetConfigIni(); }, MarginsPlacementSection);
    setModal(false);
    setAttribute(Qt::WA_ShowWithoutActivating);
    lblTitle = Named(new QLabel(QStringLiteral("Select page margins for your book view"), this), "lblTitle");
    QFont bold = lblTitle->font();
    bold.setBold(true);
    lblTitle->setFont(bold);
    lblSubtitle =
        Named(new QLabel(QStringLiteral("To make your reading more comfortable, you may choose some empty "
                                        "space around your text."),
                         this),
              "lblSubtitle");
    lblSubtitle->setWordWrap(true);
    lblOffsets = Named(new QLabel(QStringLiteral("Offsets in pixels:"), this), "lblOffsets");
    const auto spin = [this](const char* name) {
        auto* box = Named(new QSpinBox(this), name);
        box->setRange(0, 200);
        connect(box, &QSpinBox::valueChanged, this, [this, box] { SpinChanged(box); });
        return box;
    };
    spnLeft = spin("spnLeft");
    spnTop = spin("spnTop");
    spnRight = spin("spnRight");
    spnBottom = spin("spnBottom");
    chkEqual = Named(new QCheckBox(QStringLiteral("&Equal values"), this), "chkEqual");
    // Set before the toggled handler is connected further down, so loading the setting does not
    // write it straight back.
    chkEqual->setChecked(Config::Read(BookViewSettings::kMarginsEqual));
    lblHint = Named(
        new QLabel(QStringLiteral("Use the mouse wheel over the buttons to change the values quickly"), this),
        "lblHint");
    lblHint->setWordWrap(true);
    // "Reset &Defaults": a link label, its accelerator Alt+D.
    lblDefaults =
        Named(new QLabel(QStringLiteral("<a href=\"#\">Reset <u>D</u>efaults</a>"), this), "lblDefaults");
    // Rich text in a label gives no mnemonic: the underlined D is only drawn, and this shortcut
    // makes the key work.
    auto* resetKey = new QShortcut(QKeySequence(QStringLiteral("Alt+D")), this);
    connect(resetKey, &QShortcut::activated, this, [this] { lblDefaultsClick(); });
    cmdOK = Named(new QPushButton(QStringLiteral("OK"), this), "cmdOK");
    cmdOK->setDefault(true);
    cmdCancel = Named(new QPushButton(QStringLiteral("Cancel"), this), "cmdCancel");
    cmdCancel->setAutoDefault(false);

    auto* grid = new QGridLayout;
    // A logical column takes two grid columns, caption then box: "right" with col 2 lands in
    // columns 4 and 5. The calls below form a cross, top and bottom in the middle column, left and
    // right on either side.
    const auto add = [&](const QString& caption, QSpinBox* box, int row, int col) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(box);
        grid->addWidget(label, row, col * 2);
        grid->addWidget(box, row, col * 2 + 1);
    };
    add(QStringLiteral("&top"), spnTop, 0, 1);
    add(QStringLiteral("&left"), spnLeft, 1, 0);
    add(QStringLiteral("&right"), spnRight, 1, 2);
    add(QStringLiteral("&bottom"), spnBottom, 2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblTitle);
    layout->addWidget(lblSubtitle);
    layout->addSpacing(GlobalUtils::ScaleFrom96DPI(6));
    layout->addWidget(lblOffsets);
    layout->addLayout(grid);
    layout->addWidget(chkEqual);
    layout->addWidget(lblHint);
    layout->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblDefaults);
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);
    resize(GlobalUtils::ScaleFrom96DPI(360), sizeHint().height());

    // Ticking the box moves no margin. It stores the choice, and a pair is matched only when one
    // of its boxes next changes.
    connect(chkEqual, &QCheckBox::toggled, this,
            [](bool on) { Config::Write(BookViewSettings::kMarginsEqual, on); });
    connect(lblDefaults, &QLabel::linkActivated, this, [this] { lblDefaultsClick(); });
    // The reader already has the margins by now, so accepting has nothing left to apply.
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &TfrmBookMargins::reject);
    // The wheel anywhere over the dialog: the widget under the pointer (a
    // spin edit's text box, a label) is the first to see it.
    installEventFilter(this);
    // The search is recursive and so reaches the line edits inside the spin boxes too. It has to
    // follow the creation of the last child: a widget added later would not be filtered.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    polTr->SetManager(GetPolyglotManager());
    polTr->Translate();
}

TfrmBookMargins::~TfrmBookMargins() = default;

// A null view only detaches: the boxes and FOriginal keep their values, and Apply does nothing
// until a view is attached.
void TfrmBookMargins::AttachToView(TFmBookView* view) {
    FView = view;
    if (!view)
        return;
    const TRichViewEditEx& reader = *view->reader;
    // QRect serves as plain storage for four numbers. right() and bottom() return exactly what
    // setCoords stored, but width() and height() would mean nothing here.
    FOriginal.setCoords(reader.LeftMargin(), reader.TopMargin(), reader.RightMargin(), reader.BottomMargin());
    // setValue emits valueChanged at once. Without the flag the first box filled would push the
    // boxes not yet loaded into the reader.
    FLoading = true;
    spnLeft->setValue(reader.LeftMargin());
    spnTop->setValue(reader.TopMargin());
    spnRight->setValue(reader.RightMargin());
    spnBottom->setValue(reader.BottomMargin());
    FLoading = false;
}

// Equal values works in pairs, top with bottom and left with right, not across all four: raising
// top to 12 sets bottom to 12 and leaves left and right alone.
void TfrmBookMargins::SpinChanged(QSpinBox* spin) {
    if (FLoading)
        return;
    if (chkEqual->isChecked()) {
        QSpinBox* partner = spin == spnTop      ? spnBottom
                            : spin == spnBottom ? spnTop
                            : spin == spnLeft   ? spnRight
                                                : spnLeft;
        // Stops the partner's own valueChanged from coming back here, so one change by the user
        // formats the text once.
        FLoading = true;
        partner->setValue(spin->value());
        FLoading = false;
    }
    Apply();
}

void TfrmBookMargins::Apply() {
    // FView is a QPointer and turns null when the view is destroyed, which this modeless dialog
    // may outlive.
    if (!FView)
        return;
    FView->reader->SetMargins(spnLeft->value(), spnTop->value(), spnRight->value(), spnBottom->value());
    FView->reader->Format();
}

// The flag also holds off the pairing. With Equal values ticked, the defaults 5, 5, 5, 0 would
// otherwise end with top at 0, because setting bottom to 0 would carry over to it.
void TfrmBookMargins::SetValues(int left, int top, int right, int bottom) {
    FLoading = true;
    spnLeft->setValue(left);
    spnTop->setValue(top);
    spnRight->setValue(right);
    spnBottom->setValue(bottom);
    FLoading = false;
    Apply();
}

void TfrmBookMargins::lblDefaultsClick() {
    SetValues(5, 5, 5, 0);
}

bool TfrmBookMargins::WheelAt(const QPoint& globalPos, int delta) {
    if (delta == 0)
        return false;
    for (QSpinBox* spin : {spnTop, spnBottom, spnLeft, spnRight}) {
        if (!spin->rect().contains(spin->mapFromGlobal(globalPos)))
            continue;
        // Only the sign of the delta counts, so 120 and 240 both step by one. The box's range
        // limits the result: at 200 a step up changes nothing, yet the wheel still counts as
        // handled.
        spin->setValue(spin->value() + (delta > 0 ? 1 : -1));
        return true;
    }
    return false;
}

bool TfrmBookMargins::eventFilter(QObject* watched, QEvent* event) {
    // Every wheel message over the dialog steps by one, the spin edits' own
    // steps included.
    if (event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        const QPoint delta = wheel->angleDelta();
        // Falls back to the horizontal movement when there is no vertical one.
        WheelAt(wheel->globalPosition().toPoint(), delta.y() != 0 ? delta.y() : delta.x());
        return true;
    }
    return TOVForm::eventFilter(watched, event);
}

// The old margins go back before the dialog closes. FOriginal is set only in AttachToView, so
// showing the dialog again after OK needs a new attach, or Cancel would return to the earlier
// margins.
void TfrmBookMargins::reject() {
    SetValues(FOriginal.left(), FOriginal.top(), FOriginal.right(), FOriginal.bottom());
    TOVForm::reject();
}
