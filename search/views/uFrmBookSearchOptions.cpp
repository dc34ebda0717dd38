/*
 * Builds the panel on which the user chooses how a book search matches and where it looks, and an
 * outer widget that hosts and translates the panel. The panel keeps no separate copy of the
 * choices: the ticked controls are the state, and SearchType and SetSearchType turn the radio
 * buttons into a number and back. A click on the close link passes through the event filter to the
 * OnClose callback. The outer widget creates the panel first and translates last, when the
 * controls already exist.
 */
#include "search/views/uFrmBookSearchOptions.h"

#include "foundation/lang/TbsPolyglotManager.h"
#include "foundation/lang/TbsPolyglotTranslator.h"
#include "foundation/ui/FormUtils.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// A heading with its bevel running to the frame's right edge: 10 pixels
// after the caption, 10 pixels short of the edge.
QHBoxLayout* OptionsHeading(QLabel* label, QFrame* bevel) {
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    // The row has no parent yet; the caller's addLayout takes ownership of it.
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 10, 0);
    row->setSpacing(10);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    row->addWidget(label);
    row->addWidget(bevel, 1);
    return row;
}

} // namespace

TfmBookSearchOptions::TfmBookSearchOptions(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("fm"));
    lblSearchFor = Named(new QLabel(QStringLiteral("Search for"), this), "lblSearchFor");
    b1 = Named(new QFrame(this), "b1");
    optAny = Named(new QRadioButton(QStringLiteral("Any word"), this), "optAny");
    optAll = Named(new QRadioButton(QStringLiteral("All words"), this), "optAll");
    optPhrase = Named(new QRadioButton(QStringLiteral("Exact phrase"), this), "optPhrase");
    optRegEx = Named(new QRadioButton(QStringLiteral("Regular expression"), this), "optRegEx");
    auto* types = new QButtonGroup(this);
    // The ids run 0 to 3 in the order of the list below, so optPhrase gets 2, the number
    // SearchType gives for it. Keep both orders alike.
    int id = 0;
    for (QRadioButton* option : {optAny, optAll, optPhrase, optRegEx})
        types->addButton(option, id++);
    lblSearchIn = Named(new QLabel(QStringLiteral("Search in"), this), "lblSearchIn");
    b3 = Named(new QFrame(this), "b3");
    chkSearchSubjects = Named(new QCheckBox(QStringLiteral("Subjects"), this), "chkSearchSubjects");
    chkSearchContent = Named(new QCheckBox(QStringLiteral("Topic content"), this), "chkSearchContent");
    lblSearchOptions = Named(new QLabel(QStringLiteral("Search options"), this), "lblSearchOptions");
    b2 = Named(new QFrame(this), "b2");
    chkIgnoreCase = Named(new QCheckBox(QStringLiteral("Ignore case and diacritics"), this), "chkIgnoreCase");
    chkWholeWords = Named(new QCheckBox(QStringLiteral("Whole words only"), this), "chkWholeWords");
    lnkClose = Named(new QLabel(QStringLiteral("<a href=\"close\">Close</a>"), this), "lnkClose");
    lnkClose->setTextFormat(Qt::RichText);
    lnkClose->setCursor(Qt::PointingHandCursor);
    // The label's mouse events pass through eventFilter, which turns a left-button release into
    // the close request.
    lnkClose->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    // The right margin is 0 because each heading row brings its own 10 pixels on that side.
    layout->setContentsMargins(8, 6, 0, 6);
    layout->addLayout(OptionsHeading(lblSearchFor, b1));
    for (QWidget* option : std::initializer_list<QWidget*>{optAny, optAll, optPhrase, optRegEx})
        layout->addWidget(option);
    layout->addLayout(OptionsHeading(lblSearchIn, b3));
    layout->addWidget(chkSearchSubjects);
    layout->addWidget(chkSearchContent);
    layout->addLayout(OptionsHeading(lblSearchOptions, b2));
    layout->addWidget(chkIgnoreCase);
    layout->addWidget(chkWholeWords);
    layout->addWidget(lnkClose, 0, Qt::AlignRight);
}

int TfmBookSearchOptions::SearchType() const {
    if (optAll->isChecked())
        return 1;
    if (optPhrase->isChecked())
        return 2;
    if (optRegEx->isChecked())
        return 3;
    // This is also the answer while no button is ticked, as just after construction.
    return 0;
}

void TfmBookSearchOptions::SetSearchType(int type) {
    QRadioButton* options[] = {optAny, optAll, optPhrase, optRegEx};
    // A number outside 0 to 3, such as -1 or 4, ticks optAny instead of indexing past the array.
    options[type >= 0 && type <= 3 ? type : 0]->setChecked(true);
}

bool TfmBookSearchOptions::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lnkClose && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // Calling an empty std::function throws, so a panel without a handler just swallows the
        // click.
        if (OnClose)
            OnClose();
        // Returning true stops the release here, so the label does not handle it as well.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

TfrmBookSearchOptions::TfrmBookSearchOptions(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("frmBookSearchOptions"));
    fm = new TfmBookSearchOptions(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(fm);
    polTr = new TbsPolyglotTranslator(this);
    polTr->setObjectName(QStringLiteral("polTr"));
    polTr->SetManager(GetPolyglotManager());
    polTr->Translate();
}
