#include "prefs/options/uFrmOptions.h"

#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/lang/TbsPolyglotTranslator.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/ui/SystemColors.h"
#include "foundation/ui/ovColorButton.h"
#include "markup/ui/ovRvFuncs.h"
#include "prefs/options/OptionsSources.h"
#include "prefs/options/uFrmStrongMorphAdvanced.h"
#include "store/TVolumeManager.h"

#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

using namespace BibleOptionKeys;

namespace {

const char* const CategoryCaptions[PageCount] = {
    "Fonts colors and styles",  "General behavior and Compare view options",
    "Paragraphs and headings",  "Strong's numbers.",
    "Morphology codes",         "Footnotes and Cross-references ",
    "Commentary links",         "Inline commentaries",
    "Word lookup dictionaries", "Word click options",
    "General options",
};

// The colour buttons whose "Default" entry is their key's default, and
// the others' own.
const char* const KeyDefaultColorButtons[] = {"clrDefFont", "clrDefBack",     "clrLink",     "clrHover",
                                              "clrHeader",  "clrActiveVerse", "clrBStrongs", "clrBMorph",
                                              "clrBWOJ",    "clrBHeadings"};
const std::pair<const char*, TColor> OwnDefaultColorButtons[] = {
    {"clrBAdded", 8355711},     {"clrBOTQuotes", 0},          {"clrBParAlt", 14351610},
    {"clrBFootnotes", 4227327}, {"clrBXrefs", 16744448},      {"clrBCmtLinks", 32896},
    {"clrBCmtBack", clNone},    {"clrBCmtBackTitle", clNone}, {"clrBCmtTitle", clNone},
};

// The radio buttons of the keys with three or four choices.
const char* const VerseInViewOptions[] = {"optBVerseCenter", "optBVerseTop", "optBVerseInView"};
const char* const HeadingsOptions[] = {"optBHeadingsNo", "optBHeadingsFrom", "optBHeadingsAlways"};
const char* const ParasOptions[] = {"optBParasNo", "optBParasFrom", "optBParasAlways"};

// Builds a page top to bottom.
class TPageBuilder {
public:
    TPageBuilder(QStackedWidget* pages, const char* name) {
        auto* scroll = new QScrollArea(pages);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        Page = new QWidget(scroll);
        Page->setObjectName(QLatin1String(name));
        scroll->setWidget(Page);
        pages->addWidget(scroll);
        Layout = new QVBoxLayout(Page);
        Current = Layout;
    }
    ~TPageBuilder() { Layout->addStretch(1); }

    template <typename W>
    W* Named(W* widget, const char* name) {
        widget->setObjectName(QLatin1String(name));
        return widget;
    }
    QCheckBox* Check(const char* name, const char* caption) {
        auto* box = Named(new QCheckBox(QString::fromUtf8(caption), Page), name);
        Current->addWidget(box);
        return box;
    }
    // Radio buttons choose among those of their group: NewGroup starts one.
    QRadioButton* Radio(const char* name, const char* caption) {
        auto* button = Named(new QRadioButton(QString::fromUtf8(caption), Page), name);
        if (!Group)
            NewGroup();
        Group->addButton(button);
        Current->addWidget(button);
        return button;
    }
    void NewGroup() { Group = new QButtonGroup(Page); }
    QLabel* Label(const char* caption, const char* name = nullptr) {
        auto* label = new QLabel(QString::fromUtf8(caption), Page);
        label->setWordWrap(true);
        if (name)
            label->setObjectName(QLatin1String(name));
        Current->addWidget(label);
        return label;
    }
    // A row of a caption and a control, the caption the control's buddy.
    template <typename W>
    W* Row(const char* caption, W* control, const char* name) {
        Named(control, name);
        auto* row = new QHBoxLayout;
        auto* label = new QLabel(QString::fromUtf8(caption), Page);
        label->setBuddy(control);
        row->addWidget(label);
        row->addWidget(control);
        row->addStretch(1);
        Current->addLayout(row);
        return control;
    }
    TOvColorButton* Color(const char* caption, const char* name) {
        return Row(caption, new TOvColorButton(Page), name);
    }
    QComboBox* Combo(const char* caption, const char* name, const QStringList& items) {
        auto* combo = new QComboBox(Page);
        combo->addItems(items);
        combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        return Row(caption, combo, name);
    }
    QLineEdit* Edit(const char* caption, const char* name, int digits = 0) {
        auto* edit = new QLineEdit(Page);
        if (digits > 0) {
            edit->setValidator(new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral("\\d{0,%1}").arg(digits)), edit));
            edit->setMaximumWidth(60);
        }
        return Row(caption, edit, name);
    }
    QListWidget* List(const char* name) {
        auto* list = Named(new QListWidget(Page), name);
        list->setMinimumHeight(120);
        Current->addWidget(list);
        return list;
    }
    // Controls indented below the one before.
    void Indent() {
        auto* inner = new QVBoxLayout;
        inner->setContentsMargins(20, 0, 0, 0);
        Layout->addLayout(inner);
        Current = inner;
    }
    void Outdent() { Current = Layout; }

    QWidget* Page;
    QVBoxLayout* Layout;
    QVBoxLayout* Current;
    QButtonGroup* Group = nullptr;
};

// Checks or unchecks a radio button, also the last one of its group.
void SetRadio(QAbstractButton* button, bool checked) {
    QButtonGroup* group = button->group();
    if (group)
        group->setExclusive(false);
    button->setAutoExclusive(false);
    button->setChecked(checked);
    button->setAutoExclusive(!group);
    if (group)
        group->setExclusive(true);
}

void FillCheckList(QListWidget* list, const TOptionCheckList& items) {
    list->clear();
    for (const TOptionCheckList::TItem& item : items.Items) {
        auto* row = new QListWidgetItem(item.Text, list);
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(item.Checked ? Qt::Checked : Qt::Unchecked);
        row->setData(Qt::UserRole, item.Value);
        row->setData(Qt::UserRole + 1, item.IsVolume);
    }
}

void ReadCheckList(const QListWidget* list, TOptionCheckList& items) {
    items.Items.clear();
    for (int i = 0; i < list->count(); ++i) {
        const QListWidgetItem* row = list->item(i);
        items.Items.push_back({row->text(), row->data(Qt::UserRole).toString(),
                               row->checkState() == Qt::Checked, row->data(Qt::UserRole + 1).toBool()});
    }
}

void FillChoice(QComboBox* combo, const TOptionChoice& choice) {
    combo->clear();
    for (const TOptionChoice::TEntry& entry : choice.Entries)
        combo->addItem(entry.Text, entry.Value);
    combo->setCurrentIndex(choice.Selected);
}

} // namespace

// ---- Category tree ---------------------------------------------------------------

QColor TCategoryDelegate::RowColor(const QColor& buttonFace, int row, bool selected) {
    QColor color = buttonFace;
    if (row % 2 == 1) {
        float h, s, l;
        buttonFace.getHslF(&h, &s, &l);
        color = QColor::fromHslF(h < 0 ? 0 : h, s, 235.0f / 240.0f);
    } else {
        color = QColor(Qt::white);
    }
    if (selected)
        color = QColor(std::max(0, color.red() - 20), std::max(0, color.green() - 20),
                       std::max(0, color.blue() - 20));
    return color;
}

void TCategoryDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    const QColor face = option.palette.color(QPalette::Button);
    const bool selected = option.state & QStyle::State_Selected;
    painter->save();
    painter->fillRect(option.rect, RowColor(face, index.row(), selected));
    painter->setPen(option.palette.color(QPalette::Text));
    painter->drawText(option.rect.adjusted(4, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft,
                      index.data(Qt::DisplayRole).toString());
    painter->setPen(face);
    painter->drawLine(option.rect.left(), option.rect.bottom(), option.rect.right(), option.rect.bottom());
    painter->restore();
}

QSize TCategoryDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(std::max(21, option.fontMetrics.height() + 2));
    return size;
}

// ---- The dialog -----------------------------------------------------------------

TfrmOptions::TfrmOptions(IOptionsSources& sources, QWidget* owner) : TOVForm(owner), FModel(sources) {
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("Bible view options"));
    resize(900, 620);
    setSizeGripEnabled(true);

    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(
        QStringLiteral(
            "The options you set here will apply to the current Bible view (the one that was active just "
            "before this dialog appeared). When a new Bible view is created, it \"inherits\" "
            "automatically all options of the currently active Bible view."),
        this);
    intro->setObjectName(QStringLiteral("lblIntro"));
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto* body = new QHBoxLayout;
    FTree = new QTreeView(this);
    FTree->setObjectName(QStringLiteral("vtCategories"));
    FTree->setHeaderHidden(true);
    FTree->setRootIsDecorated(false);
    FTree->setItemDelegate(new TCategoryDelegate(FTree));
    FTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FTree->setFixedWidth(290);
    FCategories = new QStandardItemModel(this);
    // The captions as the language file translates them: a hidden list.
    FCategoryTexts = new QListWidget(this);
    FCategoryTexts->setObjectName(QStringLiteral("Categories"));
    FCategoryTexts->hide();
    for (const char* caption : CategoryCaptions) {
        FCategories->appendRow(new QStandardItem(QString::fromUtf8(caption)));
        FCategoryTexts->addItem(QString::fromUtf8(caption));
    }
    FTree->setModel(FCategories);
    body->addWidget(FTree);
    FPages = new QStackedWidget(this);
    FPages->setObjectName(QStringLiteral("pgOptions"));
    body->addWidget(FPages, 1);
    layout->addLayout(body, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    auto* apply = new QPushButton(QStringLiteral("&Apply"), this);
    apply->setObjectName(QStringLiteral("cmdApply"));
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    buttons->addWidget(ok);
    buttons->addWidget(apply);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { ApplyClick(true); });
    connect(apply, &QPushButton::clicked, this, [this] { ApplyClick(false); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    BuildPages();
    // The page of the design: node 1's.
    FPages->setCurrentIndex(FModel.ActivePage());

    connect(FTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid() && !FPushing)
                    ActivatePage(current.row());
            });

    polTr->setObjectName(QStringLiteral("polTr"));
    polTr->SetManager(GetPolyglotManager());
    polTr->Translate();
    UpdateCategoryCaptions();
}

TfrmOptions::~TfrmOptions() = default;

void TfrmOptions::UpdateCategoryCaptions() {
    const bool translated = FCategoryTexts->count() == PageCount;
    for (int i = 0; i < PageCount; ++i)
        FCategories->item(i)->setText(translated ? FCategoryTexts->item(i)->text()
                                                 : QString::fromUtf8(CategoryCaptions[i]));
}

TTntCustomIniFile* TfrmOptions::Settings() const {
    return FSettings ? FSettings : GetConfigIni();
}

template <typename T>
T* TfrmOptions::Find(const char* name) const {
    return findChild<T*>(QLatin1String(name));
}

void TfrmOptions::BuildPages() {
    const QStringList sizes = TBibleOptionsModel::FontSizes();
    {
        TPageBuilder p(FPages, "pgBible");
        p.Color("Header and verse numbers color:", "clrHeader");
        p.Color("Default link color:", "clrLink");
        p.Color("Default links hover color:", "clrHover");
        p.Color("Default font color:", "clrDefFont");
        p.Color("Default background color:", "clrDefBack");
        p.Row("Default Bible text font:", new QFontComboBox(p.Page), "cmbBDefFont");
        p.Check("chkBOthersFont", "Use different font for non-Biblical text elements in Bible view:");
        p.Indent();
        p.Current->addWidget(p.Named(new QFontComboBox(p.Page), "cmbBOthersFont"));
        p.Outdent();
        p.Check("chkBHeaderFooter", "Show header and footer (chapter number links and links at the bottom)");
        p.Check("chkThickUnderline", "Use thick underline for Bible view user highlighting");
        p.Color("Current verse highlighting color:", "clrActiveVerse");
        auto* background = p.Named(new QToolButton(p.Page), "cmdBackground");
        background->setText(QStringLiteral("Reader's background image"));
        background->setPopupMode(QToolButton::InstantPopup);
        auto* menu = new QMenu(background);
        menu->setObjectName(QStringLiteral("mnuBackground"));
        QAction* select = menu->addAction(QStringLiteral("Select..."));
        select->setObjectName(QStringLiteral("mnuBackgroundSelect"));
        QAction* heading = menu->addAction(QStringLiteral("Background image placement"));
        heading->setEnabled(false);
        auto* group = new QActionGroup(menu);
        struct TPlacement {
            const char* name;
            const char* caption;
            int style;
        };
        for (const TPlacement& placement :
             {TPlacement{"mnuCentered", "Centered", 4}, TPlacement{"mnuStretched", "Stretched", 1},
              TPlacement{"mnuTiled", "Tiled", 2}, TPlacement{"mnuNoImage", "No image (remove)", 0}}) {
            const int style = placement.style;
            QAction* action = menu->addAction(QString::fromUtf8(placement.caption));
            action->setObjectName(QLatin1String(placement.name));
            action->setCheckable(true);
            action->setData(style);
            group->addAction(action);
            connect(action, &QAction::triggered, this, [this, style] {
                if (style == 0)
                    FModel.RemoveBackgroundImage();
                else
                    FModel.SetValue(QStringLiteral("mnuBackgroundStyle"), style);
                PushPage(pgBible);
            });
        }
        connect(select, &QAction::triggered, this, [this] { SelectBackgroundImage(); });
        background->setMenu(menu);
        auto* row = new QHBoxLayout;
        row->addWidget(background);
        auto* path = p.Named(new QLabel(QString::fromLatin1(TBibleOptionsModel::NoBackgroundImage), p.Page),
                             "lblBackgroundImagePath");
        row->addWidget(path, 1);
        p.Current->addLayout(row);
        p.Check("chkBWOJ", "Show words of Jesus in different color:");
        p.Indent();
        p.Color("", "clrBWOJ");
        p.Outdent();
        p.Check("chkBAdded", "Display words added by translator with different style");
        p.Indent();
        p.Check("chkBAddedItalic", "render words added by translator using italic style");
        p.Check("chkBAddedBrackets", "render words added by translator within square brackets");
        p.Color("Text color for added words:", "clrBAdded");
        p.Outdent();
        p.Check("chkBOTQuotes", "Display Old Testament quotes in bold");
        p.Indent();
        p.Color("Text color for Old Testament quotes:", "clrBOTQuotes");
    }
    {
        TPageBuilder p(FPages, "pgBibleParallel");
        p.Check("chkBUserHighlighting", "Show user formatting/highlighting on Bible text");
        p.Check("chkBMWheelMovesVerse",
                "Mouse wheel move to previous and next verse (instead of scrolling the view)");
        p.Check("chkBVerseInView", "Bring selected/current verse into view");
        p.Indent();
        p.Radio("optBVerseCenter", "in the center of the view");
        p.Radio("optBVerseTop", "at the top of the view");
        p.Radio("optBVerseInView", "with minimal scrolling");
        p.Outdent();
        p.Check("chkGrabNoHighlight", "When in 'Grab' mode, do not highlight the current verse");
        p.Label("Compare view:");
        p.NewGroup();
        p.Radio("optBParHor", "in columns, one verse beside the other");
        p.Radio("optBParVer", "in rows, one verse below the other");
        p.Check("chkBParHeader", "Show floating header in Compare View ");
        p.Check("chkBParAltClr", "Use alternate color every second line:");
        p.Indent();
        p.Color("", "clrBParAlt");
        p.Outdent();
        p.Check("chkBParHideVol", "Hide Bible modules that do not contain the chapter currently visible");
    }
    {
        TPageBuilder p(FPages, "pgBibleHeadings");
        p.Radio("optBParagraphMode", "group verses into paragraphs (paragraph mode)");
        p.Radio("optBNormalMode", "each verse on its own line, with its number");
        p.Check("chkBHeadings", "Show passage headings");
        p.Indent();
        auto* headings = new QWidget(p.Page);
        auto* headingsLayout = new QVBoxLayout(headings);
        headingsLayout->setContentsMargins(0, 0, 0, 0);
        for (auto [name, caption] :
             {std::pair{"optBHeadingsNo", "use only the module's own headings"},
              std::pair{"optBHeadingsFrom", "use the alternate headings when the module has none"},
              std::pair{"optBHeadingsAlways", "always use the alternate headings"}})
            headingsLayout->addWidget(p.Named(new QRadioButton(QString::fromUtf8(caption), headings), name));
        p.Current->addWidget(headings);
        p.Combo("Alternate headings:", "cmbBHeadingsFrom", {});
        p.Check("chkBHeadingsPara", "Show passage headings only in paragraph mode");
        p.Color("Color of headings:", "clrBHeadings");
        p.Outdent();
        p.Check("chkBParas", "Show translator's paragraphs (line breaks)");
        p.Indent();
        auto* paras = new QWidget(p.Page);
        auto* parasLayout = new QVBoxLayout(paras);
        parasLayout->setContentsMargins(0, 0, 0, 0);
        for (auto [name, caption] :
             {std::pair{"optBParasNo", "use only the module's own paragraphs"},
              std::pair{"optBParasFrom", "use the alternate paragraphs when the module has none"},
              std::pair{"optBParasAlways", "always use the alternate paragraphs"}})
            parasLayout->addWidget(p.Named(new QRadioButton(QString::fromUtf8(caption), paras), name));
        p.Current->addWidget(paras);
        p.Combo("Alternate paragraphs:", "cmbBParasFrom", {});
        p.Check("chkBParasPara", "Display them only in paragraph mode");
    }
    const auto advancedLink = [this](TPageBuilder& p, const char* name) {
        auto* link = p.Named(
            new QPushButton(QStringLiteral("Set separate Strong's and Morphology dictionaries..."), p.Page),
            name);
        link->setFlat(true);
        link->setStyleSheet(
            QStringLiteral("text-decoration: underline; color: palette(link); text-align: left"));
        p.Current->addWidget(link);
        connect(link, &QPushButton::clicked, this, [this] { ShowStrongMorphAdvanced(); });
    };
    {
        TPageBuilder p(FPages, "pgBibleStrongMorph");
        p.Check("chkBStrongs", "Show Strong's numbers");
        p.Indent();
        p.Combo("Strong's dictionary:", "cmbBStrongsDct", {});
        advancedLink(p, "lblStrongsAdvanced");
        p.Color("Color of text for Strong's numbers:", "clrBStrongs");
        p.Combo("Font size:", "cmbBStrongsFontSize", sizes);
        p.Check("chkBStrongsInstead", "Instead of showing the Strong's number, show:");
        p.Indent();
        p.Radio("optBStrongsInsteadText", "the following letter/text:");
        p.Edit("", "txtBStrongsInstead");
        p.Radio("optBStrongsInsteadOrig", "the original word");
        p.Check("chkUseOrigFont", "Use Greek/Hebrew font for original word");
        p.Outdent();
        p.Indent();
        p.Check("chkBStrongsCTRL", "Show Strong's definitions on a popup window only when CTRL is pressed");
        p.Check("chkBStrongWordPopup",
                "Do not show a link: show the Strong's entry when the mouse moves over a word");
    }
    {
        TPageBuilder p(FPages, "pgBibleMorph");
        p.Check("chkBMorph", "Show morphology codes");
        p.Indent();
        p.Combo("Morphology dictionary:", "cmbBMorphDct", {});
        advancedLink(p, "lblMorphAdvanced");
        p.Color("Color of text for morphology codes:", "clrBMorph");
        p.Combo("Font size:", "cmbBMorphFontSize", sizes);
        p.Check("chkBMorphInstead", "Instead of showing morphological codes, show the following:");
        p.Edit("", "txtBMorphInstead");
        p.Check("chkBMorphCTRL", "Show morphology descriptions on a popup window only when CTRL is pressed");
        p.Check("chkBMorphWordPopup",
                "Do not show a link: show the morphological data when the mouse moves over a word");
    }
    {
        TPageBuilder p(FPages, "pgBibleXRefsFootnotes");
        p.Check("chkBFootnotes", "Show translator's footnotes/inline notes");
        p.Indent();
        p.Combo("Position:", "cmbBFootnotes",
                {QStringLiteral("As links (when mouse moves over the links, the note appears)"),
                 QStringLiteral("Inline with the text"), QStringLiteral("After each verse"),
                 QStringLiteral("After each verse in a new line"),
                 QStringLiteral("At the end of the chapter")});
        p.Color("Text color for footnotes:", "clrBFootnotes");
        p.Outdent();
        p.Check("chkBXrefs", "Show cross-references");
        p.Indent();
        p.Combo("Position:", "cmbBXRefs",
                {QStringLiteral("As links with a star inline"),
                 QStringLiteral("As links with the full reference inline"),
                 QStringLiteral("At the end of each verse, with an index in the verse"),
                 QStringLiteral("At the end of each verse, without index")});
        p.Check("chkBXRefsMerge", "Merge original cross-references when displaying inline as links");
        p.Color("Text color for cross-references:", "clrBXrefs");
        p.Check("chkBXRefsBidi", "Cross-references are bi-directional ");
        p.Edit("Format of back-referencing cross-references:", "txtBXrefsBackChar");
        p.Check("chkBXrefsCTRL", "Show cross-references on a popup window only when CTRL is pressed");
        p.Check("chkBXrefsOverlay", "Overlay the following set(s) of cross-references:");
        p.NewGroup();
        p.Indent();
        p.List("lstBXrefs");
        p.Radio("optBXrefsOverlayAlways", "overlay always");
        p.Check("chkBXrefsHideOriginal", "hide original xrefs (if any)");
        p.Radio("optBXrefsOverlayOnly", "overlay only if the module does not have xrefs of its own");
        p.Label("Cross-reference sets are made and filled in the cross-reference organiser.", "lblBXrefsTip");
        auto* organize = p.Named(new QPushButton(QStringLiteral("Organize..."), p.Page), "cmdBXrefsOrganize");
        p.Current->addWidget(organize, 0, Qt::AlignLeft);
        connect(organize, &QPushButton::clicked, this, [this] { OrganizeClick(); });
    }
    {
        TPageBuilder p(FPages, "pgCmtLinks");
        p.Check("chkBCmtLinks", "Show commentary links after each verse");
        p.Indent();
        p.Combo("Show commentary in popup:", "cmbBCmtLinksPopup",
                {QStringLiteral("Never"), QStringLiteral("when the mouse moves over the commentary link"),
                 QStringLiteral("when the mouse moves over the commentary link and CTRL is pressed")});
        p.Color("Color of text for commentary links:", "clrBCmtLinks");
        p.Radio("optBAllCmtLinks", "Lookup all available commentaries");
        p.Radio("optBGivenCmtLinks", "Lookup only specific commentaries");
        QListWidget* list = p.List("lstBCmtLinks");
        list->setDragDropMode(QAbstractItemView::InternalMove);
    }
    {
        TPageBuilder p(FPages, "pgBibleCmts");
        p.Check("chkBCmts", "Show inline commentaries");
        p.Indent();
        p.Radio("optBCmtsAfter", "After each verse");
        p.Radio("optBCmtsBeside", "at the right of each verse (table)");
        p.Indent();
        p.Check("chkBCmtMerge", "merge empty cells for Bible text");
        p.Outdent();
        p.Indent();
        p.Edit("Left and right indent of commentary text (pixels):", "edtBCmtIdent", 2);
        p.Label("Commentaries shown inline (drag to order them):", "lblBCmtsNotice");
        QListWidget* list = p.List("lstBInlineCmts");
        list->setDragDropMode(QAbstractItemView::InternalMove);
        p.Check("chkBCmtBackcolor", "Use background/alternate color of commentary text:");
        p.Color("", "clrBCmtBack");
        p.Check("chkBCmtsTitle", "Show title before each entry");
        p.Color("Background color of title:", "clrBCmtBackTitle");
        p.Color("Text color for title:", "clrBCmtTitle");
        QStringList percents;
        for (int i = 1; i <= 9; ++i)
            percents << QStringLiteral("%1%").arg(i * 10);
        p.Check("chkBCmtLighten", "Lighten color of commentary text:");
        p.Combo("", "cmbBCmtLighten", percents);
        p.Check("chkBCmtsHeader", "Show floating header ");
    }
    {
        TPageBuilder p(FPages, "pgBibleDcts");
        p.Check("chkBDcts", "Lookup words in dictionaries as mouse moves over Bible viewer");
        p.Indent();
        p.Radio("optBDctsSame", "Use the same dictionaries set for all Bible modules");
        p.Radio("optBDctsSeparate", "Use separate dictionaries sets for one or more Bible modules");
        p.Combo("For this module...", "cmbBDcts", {});
        p.Label("check the dictionaries to look words up in:", "lblBDctsNotice");
        FDictionaryList = p.List("lstBDcts");
        p.Check("chkBDctsBooksAlso", "Show non-dictionaries also");
        p.Check("chkBDctsUseLemma", "Lookup the lemma of a word instead of the word itself (when available)");
        p.Check("chkBDctsCtrl", "Show definitions only when CTRL is pressed");
        p.Check("chkBDctsAll",
                "If more than one dictionaries match, show all of them, not just the first one");
        connect(Find<QComboBox>("cmbBDcts"), &QComboBox::activated, this, [this](int index) {
            FModel.ChooseDictionarySet(index);
            PushDictionaries();
        });
        connect(FDictionaryList, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
            if (!FPushing)
                FModel.SetDictionaryChecked(FDictionaryList->row(item), item->checkState() == Qt::Checked);
        });
        connect(Find<QRadioButton>("optBDctsSame"), &QRadioButton::clicked, this, [this] {
            FModel.SetSameDictionaries(true);
            PushDictionaries();
        });
        connect(Find<QCheckBox>("chkBDctsBooksAlso"), &QCheckBox::clicked, this, [this](bool on) {
            FModel.SetValue(QStringLiteral("chkBDctsBooksAlso"), on);
            FModel.FillDictionaryList();
            PushDictionaries();
        });
    }
    {
        TPageBuilder p(FPages, "pgLookupOptions");
        p.Label("When a word is clicked, look up:");
        QListWidget* order = p.List("lstLU");
        auto* row = new QHBoxLayout;
        auto* up = p.Named(new QPushButton(QStringLiteral("move &up"), p.Page), "cmdLUUp");
        auto* down = p.Named(new QPushButton(QStringLiteral("move &down"), p.Page), "cmdLUDown");
        row->addWidget(up);
        row->addWidget(down);
        row->addStretch(1);
        p.Current->addLayout(row);
        p.Check("chkLUAll", "Perform the lookup on all checked items (don't stop at the first one)");
        const auto move = [this, order](int step) {
            const int from = order->currentRow();
            const int to = from + step;
            if (from < 0 || to < 0 || to >= order->count())
                return;
            QListWidgetItem* item = order->takeItem(from);
            order->insertItem(to, item);
            order->setCurrentRow(to);
            ControlChanged();
        };
        connect(up, &QPushButton::clicked, this, [move] { move(-1); });
        connect(down, &QPushButton::clicked, this, [move] { move(1); });
        connect(order, &QListWidget::currentRowChanged, this, [order, up, down](int current) {
            up->setEnabled(current > 0);
            down->setEnabled(current >= 0 && current < order->count() - 1);
        });
    }
    {
        TPageBuilder p(FPages, "pgGeneral");
        QLineEdit* delay = p.Edit("Delay popup with definition (in milliseconds):", "editBDctsDelay", 3);
        delay->setToolTip(QStringLiteral("How long the mouse rests on a word before its definition shows"));
    }

    // Every control tells the model when the user changes it.
    for (QCheckBox* box : findChildren<QCheckBox*>())
        if (box != Find<QCheckBox>("chkBDctsBooksAlso"))
            connect(box, &QCheckBox::toggled, this, [this] { ControlChanged(); });
    for (QRadioButton* button : findChildren<QRadioButton*>())
        connect(button, &QRadioButton::toggled, this, [this] { ControlChanged(); });
    for (QLineEdit* edit : findChildren<QLineEdit*>())
        connect(edit, &QLineEdit::textEdited, this, [this] { ControlChanged(); });
    for (QComboBox* combo : findChildren<QComboBox*>())
        if (combo != Find<QComboBox>("cmbBDcts"))
            connect(combo, &QComboBox::currentIndexChanged, this, [this] { ControlChanged(); });
    for (QListWidget* list : findChildren<QListWidget*>())
        if (list != FDictionaryList) {
            connect(list, &QListWidget::itemChanged, this, [this] { ControlChanged(); });
            connect(list->model(), &QAbstractItemModel::rowsMoved, this, [this] { ControlChanged(); });
        }
    for (TOvColorButton* button : findChildren<TOvColorButton*>()) {
        button->OnChange = [this](TOvColorButton&) { ControlChanged(); };
        button->OnPopuplateCustomColors = [this](TOvColorButton&) {
            if (TTntCustomIniFile* ini = Settings())
                TOvColorButton::SetDialogCustomColors(TBibleOptionsModel::CustomColors(*ini));
        };
        button->OnCustomColorsChanged = [this](TOvColorButton&) {
            if (TTntCustomIniFile* ini = Settings())
                TBibleOptionsModel::SaveCustomColors(*ini, TOvColorButton::DialogCustomColors());
        };
    }
}

// ---- Showing ------------------------------------------------------------------

void TfrmOptions::showEvent(QShowEvent* event) {
    TOVForm::showEvent(event);
    TTntCustomIniFile* ini = Settings();
    if (!ini)
        return;
    for (const char* name : KeyDefaultColorButtons)
        if (auto* button = Find<TOvColorButton>(name))
            button->SetColorDefault(DialogDefault(*FindControl(QLatin1String(name))).toInt());
    for (const auto& [name, color] : OwnDefaultColorButtons)
        if (auto* button = Find<TOvColorButton>(name))
            button->SetColorDefault(color);
    UpdateCategoryCaptions();
    FModel.Show(*ini);
    PushDictionaries();
    for (int page = 0; page < PageCount; ++page)
        if (FModel.IsLoaded(page))
            PushPage(page);
    FPushing = true;
    FPages->setCurrentIndex(FModel.ActivePage());
    FTree->setCurrentIndex(FCategories->index(FModel.ActivePage(), 0));
    FPushing = false;
}

void TfrmOptions::hideEvent(QHideEvent* event) {
    FModel.Hide();
    TOVForm::hideEvent(event);
}

void TfrmOptions::PostShowPage(int page) {
    QMetaObject::invokeMethod(
        this, [this, page] { ShowPageMessage(page); }, Qt::QueuedConnection);
}

void TfrmOptions::ShowPageMessage(int page) {
    TTntCustomIniFile* ini = Settings();
    if (page == 0 || !ini)
        return;
    // The model's rule for the message, and the page shown as it loads.
    if (page > 0 && page < PageCount)
        ActivatePage(page);
}

void TfrmOptions::ActivatePage(int page) {
    TTntCustomIniFile* ini = Settings();
    if (!ini || page < 0 || page >= PageCount)
        return;
    const bool wasLoaded = FModel.IsLoaded(page);
    FModel.SetActivePage(*ini, page);
    if (!wasLoaded)
        PushPage(page);
    FPushing = true;
    FPages->setCurrentIndex(page);
    if (FTree->currentIndex().row() != page)
        FTree->setCurrentIndex(FCategories->index(page, 0));
    FPushing = false;
}

// ---- Model to controls and back -------------------------------------------------

void TfrmOptions::PushPage(int page) {
    FPushing = true;
    for (const TOptionKey& key : Keys()) {
        if (key.Page != page)
            continue;
        const QString control = QLatin1String(key.Control);
        const QVariant value = FModel.Value(control);
        if (control == u"chkBVerseInView") {
            const int v = value.toInt();
            Find<QCheckBox>("chkBVerseInView")->setChecked(v > 0);
            const int placement = std::abs(v);
            for (int i = 0; i < 3; ++i)
                SetRadio(Find<QRadioButton>(VerseInViewOptions[i]), placement == i + 1);
        } else if (control == u"optBHeadings" || control == u"optBParas") {
            const char* const* options = control == u"optBHeadings" ? HeadingsOptions : ParasOptions;
            for (int i = 0; i < 3; ++i)
                SetRadio(Find<QRadioButton>(options[i]), value.isValid() && value.toInt() == i - 1);
        } else if (control == u"mnuBackgroundStyle") {
            for (QAction* action : Find<QMenu>("mnuBackground")->actions())
                if (action->isCheckable())
                    action->setChecked(action->data().toInt() == value.toInt());
        } else if (control == u"lblBackgroundImagePath") {
            const QString path = value.toString();
            Find<QLabel>("lblBackgroundImagePath")
                ->setText(path.isEmpty() ? QString::fromLatin1(TBibleOptionsModel::NoBackgroundImage) : path);
        } else if (auto* box = Find<QCheckBox>(key.Control); box && key.Type == TKeyType::Bool) {
            box->setChecked(value.toBool());
        } else if (key.ControlFalse) {
            SetRadio(Find<QRadioButton>(key.Control), value.toBool());
            SetRadio(Find<QRadioButton>(key.ControlFalse), !value.toBool());
        } else if (auto* color = Find<TOvColorButton>(key.Control)) {
            color->SetColor(value.toInt());
        } else if (auto* font = Find<QFontComboBox>(key.Control)) {
            font->setCurrentFont(QFont(value.toString()));
            font->setEditText(value.toString());
        } else if (auto* edit = Find<QLineEdit>(key.Control)) {
            edit->setText(value.toString());
        } else if (auto* combo = Find<QComboBox>(key.Control); combo && key.Type == TKeyType::Integer) {
            combo->setCurrentIndex(value.toInt());
        } else if (combo && key.Type == TKeyType::Text &&
                   (control == u"cmbBStrongsFontSize" || control == u"cmbBMorphFontSize")) {
            combo->setCurrentText(value.toString());
        }
    }
    switch (page) {
    case pgBibleHeadings:
        FillChoice(Find<QComboBox>("cmbBHeadingsFrom"), FModel.HeadingsFrom);
        FillChoice(Find<QComboBox>("cmbBParasFrom"), FModel.ParasFrom);
        break;
    case pgBibleStrongMorph:
        FillChoice(Find<QComboBox>("cmbBStrongsDct"), FModel.StrongsDct);
        break;
    case pgBibleMorph:
        FillChoice(Find<QComboBox>("cmbBMorphDct"), FModel.MorphDct);
        break;
    case pgBibleXRefsFootnotes:
        FillCheckList(Find<QListWidget>("lstBXrefs"), FModel.XrefSets);
        break;
    case pgCmtLinks:
        FillCheckList(Find<QListWidget>("lstBCmtLinks"), FModel.CmtLinks);
        break;
    case pgBibleCmts:
        FillCheckList(Find<QListWidget>("lstBInlineCmts"), FModel.InlineCmts);
        break;
    case pgLookupOptions:
        FillCheckList(Find<QListWidget>("lstLU"), FModel.LookupOrder);
        break;
    default:
        break;
    }
    FPushing = false;
    if (page == pgBibleDcts)
        PushDictionaries();
    ApplyRules();
}

void TfrmOptions::PushDictionaries() {
    FPushing = true;
    FillChoice(Find<QComboBox>("cmbBDcts"), FModel.DictionaryChooser());
    FillCheckList(FDictionaryList, FModel.Dictionaries());
    if (FModel.IsLoaded(pgBibleDcts)) {
        const bool same = FModel.Value(QStringLiteral("optBDctsSame")).toBool();
        Find<QRadioButton>("optBDctsSame")->setChecked(same);
        Find<QRadioButton>("optBDctsSeparate")->setChecked(!same);
    }
    FPushing = false;
    ApplyRules();
}

void TfrmOptions::PullPage(int page) {
    for (const TOptionKey& key : Keys()) {
        if (key.Page != page)
            continue;
        const QString control = QLatin1String(key.Control);
        if (control == u"chkBVerseInView") {
            int placement = 0;
            for (int i = 0; i < 3; ++i)
                if (Find<QRadioButton>(VerseInViewOptions[i])->isChecked())
                    placement = i + 1;
            FModel.SetValue(control,
                            Find<QCheckBox>("chkBVerseInView")->isChecked() ? placement : -placement);
        } else if (control == u"optBHeadings" || control == u"optBParas") {
            const char* const* options = control == u"optBHeadings" ? HeadingsOptions : ParasOptions;
            QVariant chosen;
            for (int i = 0; i < 3; ++i)
                if (Find<QRadioButton>(options[i])->isChecked())
                    chosen = i - 1;
            FModel.SetValue(control, chosen);
        } else if (control == u"mnuBackgroundStyle" || control == u"lblBackgroundImagePath" ||
                   control == u"cmbBDcts" || control == u"optBDctsSame") {
            // Kept by the model as the menu and the chooser change.
        } else if (auto* box = Find<QCheckBox>(key.Control); box && key.Type == TKeyType::Bool) {
            FModel.SetValue(control, box->isChecked());
        } else if (key.ControlFalse) {
            if (Find<QRadioButton>(key.Control)->isChecked())
                FModel.SetValue(control, true);
            else if (Find<QRadioButton>(key.ControlFalse)->isChecked())
                FModel.SetValue(control, false);
        } else if (auto* color = Find<TOvColorButton>(key.Control)) {
            FModel.SetValue(control, int(color->Color()));
        } else if (auto* font = Find<QFontComboBox>(key.Control)) {
            FModel.SetValue(control, font->currentText());
        } else if (auto* edit = Find<QLineEdit>(key.Control)) {
            FModel.SetValue(control, edit->text());
        } else if (auto* combo = Find<QComboBox>(key.Control); combo && key.Type == TKeyType::Integer) {
            FModel.SetValue(control, combo->currentIndex());
        } else if (combo && key.Type == TKeyType::Text &&
                   (control == u"cmbBStrongsFontSize" || control == u"cmbBMorphFontSize")) {
            FModel.SetValue(control, combo->currentText());
        }
    }
    switch (page) {
    case pgBibleHeadings:
        FModel.HeadingsFrom.Selected = Find<QComboBox>("cmbBHeadingsFrom")->currentIndex();
        FModel.ParasFrom.Selected = Find<QComboBox>("cmbBParasFrom")->currentIndex();
        break;
    case pgBibleStrongMorph:
        FModel.StrongsDct.Selected = Find<QComboBox>("cmbBStrongsDct")->currentIndex();
        break;
    case pgBibleMorph:
        FModel.MorphDct.Selected = Find<QComboBox>("cmbBMorphDct")->currentIndex();
        break;
    case pgBibleXRefsFootnotes:
        ReadCheckList(Find<QListWidget>("lstBXrefs"), FModel.XrefSets);
        break;
    case pgCmtLinks:
        ReadCheckList(Find<QListWidget>("lstBCmtLinks"), FModel.CmtLinks);
        break;
    case pgBibleCmts:
        ReadCheckList(Find<QListWidget>("lstBInlineCmts"), FModel.InlineCmts);
        break;
    case pgLookupOptions:
        ReadCheckList(Find<QListWidget>("lstLU"), FModel.LookupOrder);
        break;
    default:
        break;
    }
}

void TfrmOptions::ControlChanged() {
    if (FPushing)
        return;
    const int page = FPages->currentIndex();
    if (!FModel.IsLoaded(page))
        return;
    PullPage(page);
    if (page == pgBibleDcts && Find<QRadioButton>("optBDctsSeparate")->isChecked())
        FModel.SetSameDictionaries(false);
    const int headings = FModel.HeadingsFrom.Selected;
    const int paras = FModel.ParasFrom.Selected;
    FModel.ApplyRules();
    if (FModel.HeadingsFrom.Selected != headings || FModel.ParasFrom.Selected != paras) {
        FPushing = true;
        Find<QComboBox>("cmbBHeadingsFrom")->setCurrentIndex(FModel.HeadingsFrom.Selected);
        Find<QComboBox>("cmbBParasFrom")->setCurrentIndex(FModel.ParasFrom.Selected);
        FPushing = false;
    }
    ApplyRules();
}

void TfrmOptions::ApplyRules() {
    const QHash<QString, bool> enabled = FModel.EnabledControls();
    for (auto it = enabled.begin(); it != enabled.end(); ++it)
        if (auto* widget = findChild<QWidget*>(it.key()))
            widget->setEnabled(it.value());
    // A caption follows its control.
    for (QLabel* label : findChildren<QLabel*>())
        if (label->buddy())
            label->setEnabled(label->buddy()->isEnabled());
}

// ---- Buttons and links ------------------------------------------------------------

void TfrmOptions::ApplyClick(bool close) {
    TTntCustomIniFile* ini = Settings();
    if (ini) {
        for (int page = 0; page < PageCount; ++page)
            if (FModel.IsLoaded(page))
                PullPage(page);
        FModel.Apply(*ini);
    }
    if (close)
        accept();
}

void TfrmOptions::OrganizeClick() {
    if (TTntCustomIniFile* ini = Settings()) {
        FModel.Organize(*ini);
        PushPage(pgBibleXRefsFootnotes);
    }
}

void TfrmOptions::SelectBackgroundImage() {
    const QString backgrounds = GetBackgroundsFolder();
    const QString path =
        QFileDialog::getOpenFileName(this, QStringLiteral("Select background image"), backgrounds,
                                     RvBackgroundImageFilter() + QStringLiteral(";;All files (*)"));
    if (path.isEmpty())
        return;
    FModel.ChooseBackgroundImage(path, GetProgramFolder());
    PushPage(pgBible);
    const QString folder = QFileInfo(path).absolutePath();
    if (!FTipShown && !backgrounds.isEmpty() && QDir(folder) == QDir(backgrounds)) {
        FTipShown = true;
        AppMessageBox(GetMessageText("rc_background_texture_tip"), MB_ICONINFORMATION, this);
    }
}

void TfrmOptions::ShowStrongMorphAdvanced() {
    if (!FAdvanced)
        FAdvanced = std::make_unique<TfrmStrongMorphAdvanced>(this);
    TVolumeManager* volumes = VolumeManager();
    FAdvanced->SetVolumes(volumes ? volumes->Volumes() : TVolumes());
    FAdvanced->exec();
}

// ---- The service -------------------------------------------------------------------

TBibleOptionsDialog::TBibleOptionsDialog() : FSources(std::make_unique<TStoreOptionsSources>()) {}

TBibleOptionsDialog::~TBibleOptionsDialog() = default;

TfrmOptions& TBibleOptionsDialog::EnsureCreated() {
    if (!FForm) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        FForm = std::make_unique<TfrmOptions>(*FSources);
        QApplication::restoreOverrideCursor();
    }
    return *FForm;
}

bool TBibleOptionsDialog::Show(const QString& section, TBibleOptionsPage page) {
    TfrmOptions& form = EnsureCreated();
    form.SetIniSection(section);
    if (page == TBibleOptionsPage::InlineCommentaries)
        form.PostShowPage(pgBibleCmts);
    else if (page == TBibleOptionsPage::LookupDictionaries)
        form.PostShowPage(pgBibleDcts);
    return form.exec() == QDialog::Accepted;
}
