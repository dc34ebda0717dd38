/*
 * Lets the user pick modules from a repository's catalogue, read their descriptions, download the
 * ticked ones and pass them to the installer. LoadRepositories fills FRepositories, and
 * LoadCatalogue fetches and parses one repository's catalogue into FModel. The tree shows FModel
 * through FFilter, so a row of the view is not a catalogue row; ModuleRowRole gives the catalogue
 * row, negative for a group. FActive is an index into FRepositories, -1 when none is active. The
 * constructor builds and connects everything, the first show applies the stored settings, and
 * done() writes them back.
 */
#include "modules/download/uFrmDownloadModules.h"

#include "foundation/ini/TTntCustomIniFile.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/lang/TbsPolyglotManager.h"
#include "foundation/lang/TbsPolyglotTranslator.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/system/DebugLog.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/text/VersionsDates.h"
#include "foundation/ui/FormUtils.h"
#include "markup/document/LanguageTable.h"
#include "modules/download/DownloadSettings.h"
#include "modules/download/uFmHtmlBrowser.h"
#include "modules/download/uFrmDownloadFiles.h"
#include "modules/download/uFrmDownloadModulesRepositories.h"
#include "modules/download/uFrmFetchWait.h"
#include "modules/download/uFrmInstallModules.h"

#include <QActionGroup>
#include <QApplication>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

using namespace DownloadSettings;

namespace {

// The title column: the title, then the abbreviation in green.
class TTitleDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The base class draws the title, and the abbreviation goes into what the title leaves free.
    // With a title 120 pixels wide in a text area of 200, it starts at 128 and may take 72 before
    // it is cut with an ellipsis; when the title and the gap fill the area, it is left out.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        const QString secondary = index.data(TGridModel::SecondaryTextRole).toString();
        if (secondary.isEmpty())
            return;
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
        const int used = QFontMetrics(item.font).horizontalAdvance(item.text) + 8;
        if (used >= text.width())
            return;
        painter->save();
        painter->setFont(item.font);
        painter->setPen(QColor(41, 123, 21));
        painter->drawText(text.adjusted(used, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(item.font).elidedText(secondary, Qt::ElideRight, text.width() - used));
        painter->restore();
    }
    // Adds the same gap of 8 pixels as paint. FitTitleColumn takes its width from this hint, so
    // the two have to change together or abbreviations get cut.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        const QString secondary = index.data(TGridModel::SecondaryTextRole).toString();
        if (!secondary.isEmpty())
            size.rwidth() += QFontMetrics(option.font).horizontalAdvance(secondary) + 8;
        return size;
    }
};

// The state column: its icon centred in the cell.
class TStateDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const QIcon icon = item.icon;
        // The style draws the background, selection and focus without the icon, which it would
        // otherwise place at the cell's left. The copy of the icon is then painted in the middle.
        item.icon = QIcon();
        item.features &= ~QStyleOptionViewItem::HasDecoration;
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
        icon.paint(painter,
                   QStyle::alignedRect(option.direction, Qt::AlignCenter, QSize(16, 16), option.rect));
    }
};

// The grid's header, drawn by the window: the window colour with a line
// along the top and a separator at each section's right edge (2 pixels
// short at both ends) in light blue, the captions in slate blue in the
// grid's font, right-aligned ones 20 pixels from the right edge, others 5
// from the left, 2 from the top; a pressed section's caption one pixel down
// and right. The sort column shows a small triangle at its right edge.
class TGridHeader : public QHeaderView {
public:
    static constexpr QRgb LineColour = qRgb(221, 233, 246);
    static constexpr QRgb CaptionColour = qRgb(76, 96, 122);

    // A header made by hand is not clickable by default, unlike the one a QTreeView makes for
    // itself. Without clickable sections there would be no sorting by click and no pressed state
    // for paintSection to show.
    explicit TGridHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
        setSectionsClickable(true);
        setHighlightSections(false);
    }

protected:
    // Replaces the base class's painting completely, so the background, lines, caption and sort
    // mark of a section all have to be drawn here.
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
        if (!rect.isValid())
            return;
        QStyleOptionHeader option;
        initStyleOptionForIndex(&option, logicalIndex);
        const int shift = option.state & QStyle::State_Sunken ? 1 : 0;
        painter->save();
        painter->fillRect(rect, palette().color(QPalette::Base));
        painter->setPen(QColor(LineColour));
        painter->drawLine(rect.left(), rect.top(), rect.right(), rect.top());
        painter->drawLine(rect.right(), rect.top() + 2, rect.right(), rect.bottom() - 2);
        painter->setPen(QColor(CaptionColour));
        painter->setFont(font());
        const bool right = option.textAlignment & Qt::AlignRight;
        // A pressed left-aligned caption starts 6 pixels in and 3 down instead of 5 and 2; a
        // right-aligned one ends 19 pixels from the edge instead of 20.
        const QRect text =
            right ? rect.adjusted(0, 2 + shift, -20 + shift, 0) : rect.adjusted(5 + shift, 2 + shift, -2, 0);
        painter->drawText(text, (right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop,
                          fontMetrics().elidedText(option.text, Qt::ElideRight, text.width()));
        // The triangle runs from 12 to 6 pixels before the right edge, within the 20 pixels that a
        // right-aligned caption keeps free.
        if (isSortIndicatorShown() && sortIndicatorSection() == logicalIndex) {
            // Pointing up for ascending order, down for descending.
            const int x = rect.right() - 12 + shift, y = rect.center().y() + shift;
            const bool up = sortIndicatorOrder() == Qt::AscendingOrder;
            const QPolygon arrow =
                up ? QPolygon({QPoint(x, y + 2), QPoint(x + 6, y + 2), QPoint(x + 3, y - 2)})
                   : QPolygon({QPoint(x, y - 2), QPoint(x + 6, y - 2), QPoint(x + 3, y + 2)});
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setBrush(QColor(CaptionColour));
            painter->drawPolygon(arrow);
        }
        painter->restore();
    }
};

// The menu owns the action, and the group, exclusive by default, keeps one item checked at a time.
// Relayout reaches the group through the menu's first action, so an item added without a group
// would break it there.
QAction* RadioItem(QMenu* menu, QActionGroup* group, const char* name, const QString& text) {
    QAction* action = menu->addAction(text);
    action->setObjectName(QString::fromLatin1(name));
    action->setCheckable(true);
    group->addAction(action);
    return action;
}

} // namespace

TFrmDownloadModules::TFrmDownloadModules(QWidget* owner, TTntCustomIniFile* settings)
    : TOVForm(owner), FSettings(settings), FModel(new TGridModel(this)), FFilter(new TDownloadFilter(this)) {
    setObjectName(QStringLiteral("FrmDownloadModules"));
    setWindowTitle(QStringLiteral("Download Titles"));
    setSizeGripEnabled(true);

    // The top panel: what to do and the repository.
    auto* pnlTop = Named(new QWidget(this), "pnlTop");
    pnlTop->setAutoFillBackground(true);
    QPalette topPalette = pnlTop->palette();
    topPalette.setColor(QPalette::Window, palette().color(QPalette::Base));
    pnlTop->setPalette(topPalette);
    lblTop = Named(new QLabel(QStringLiteral("Download Books and Bibles"), pnlTop), "lblTop");
    QFont topFont = lblTop->font();
    topFont.setBold(true);
    topFont.setPointSizeF(topFont.pointSizeF() * 1.4);
    lblTop->setFont(topFont);
    lblTop2 =
        Named(new QLabel(QStringLiteral("Select the modules you want to install and click 'Download and "
                                        "Install...' button at the bottom"),
                         pnlTop),
              "lblTop2");
    lblTop2->setWordWrap(true);
    popupRepositories = Named(new QMenu(this), "popupRepositories");
    QAction* label = popupRepositories->addAction(QStringLiteral("Repositories"));
    label->setObjectName(QStringLiteral("lblRepositoriesItem"));
    label->setEnabled(false);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    popupRepositories->addSeparator();
    cmdEditRepositories = popupRepositories->addAction(QStringLiteral("Edit Repositories..."));
    cmdEditRepositories->setObjectName(QStringLiteral("cmdEditRepositories"));
    lblRepositories = Named(new QToolButton(pnlTop), "lblRepositories");
    lblRepositories->setText(QStringLiteral("Repositories"));
    lblRepositories->setMenu(popupRepositories);
    lblRepositories->setPopupMode(QToolButton::InstantPopup);
    lblRepositories->setAutoRaise(true);
    lblCurrentRepository =
        Named(new QLabel(QStringLiteral("[no module repository selected]"), pnlTop), "lblCurrentRepository");
    auto* top = new QGridLayout(pnlTop);
    top->addWidget(lblTop, 0, 0);
    top->addWidget(lblTop2, 1, 0);
    auto* repository = new QHBoxLayout;
    repository->addStretch();
    repository->addWidget(lblRepositories);
    repository->addWidget(lblCurrentRepository);
    top->addLayout(repository, 0, 1, Qt::AlignRight);
    top->setColumnStretch(0, 1);
    top->setContentsMargins(10, 8, 10, 8);

    // The options: visibility, grouping, search.
    auto* pnlOptions = Named(new QWidget(this), "pnlOptions");
    popupTitles = Named(new QMenu(this), "popupTitles");
    auto* titles = new QActionGroup(this);
    cmdVisNew = RadioItem(popupTitles, titles, "cmdVisNew",
                          QStringLiteral("Show New Titles (added in the last 30 days)!"));
    cmdVisNotInstalled = RadioItem(popupTitles, titles, "cmdVisNotInstalled",
                                   QStringLiteral("Show titles not already installed"));
    cmdVisNeedUpdate = RadioItem(popupTitles, titles, "cmdVisNeedUpdate",
                                 QStringLiteral("Show titles for which a newer version exists"));
    cmdVisAll = RadioItem(popupTitles, titles, "cmdVisAll", QStringLiteral("Show all titles"));
    // One item of each group has to be checked from the start, because Relayout reads
    // checkedAction() without testing it. setChecked does not raise triggered, so the setters can
    // tick items without being called again through the connections below.
    cmdVisAll->setChecked(true);
    popupGroup = Named(new QMenu(this), "popupGroup");
    auto* groups = new QActionGroup(this);
    cmdGroupType = RadioItem(popupGroup, groups, "cmdGroupType", QStringLiteral("Group by Type"));
    cmdGroupLang = RadioItem(popupGroup, groups, "cmdGroupLang", QStringLiteral("Group by Language"));
    cmdGroupAuthor = RadioItem(popupGroup, groups, "cmdGroupAuthor", QStringLiteral("Group by Author"));
    cmdGroupNone = RadioItem(popupGroup, groups, "cmdGroupNone", QStringLiteral("[No Grouping]"));
    cmdGroupType->setChecked(true);
    btnTitles = Named(new QToolButton(pnlOptions), "btnTitles");
    btnTitles->setMenu(popupTitles);
    btnTitles->setPopupMode(QToolButton::InstantPopup);
    btnGroupBY = Named(new QToolButton(pnlOptions), "btnGroupBY");
    btnGroupBY->setMenu(popupGroup);
    btnGroupBY->setPopupMode(QToolButton::InstantPopup);
    lblSearch = Named(new QLabel(QStringLiteral("Search:"), pnlOptions), "lblSearch");
    txtFilter = Named(new QLineEdit(pnlOptions), "txtFilter");
    txtFilter->setClearButtonEnabled(true);
    auto* options = new QHBoxLayout(pnlOptions);
    options->setContentsMargins(10, 4, 5, 4);
    options->setSpacing(10);
    options->addWidget(btnTitles);
    options->addWidget(btnGroupBY);
    options->addWidget(lblSearch);
    options->addWidget(txtFilter, 1);

    // The description pane and the grid.
    splt = Named(new QSplitter(Qt::Horizontal, this), "splt");
    fmHtmlBrowser = new TfmHtmlBrowser(splt);
    fmHtmlBrowser->setMinimumWidth(20);
    vt = Named(new QTreeView(splt), "vt");
    vt->setHeader(new TGridHeader(vt));
    FFilter->setSourceModel(FModel);
    vt->setModel(FFilter);
    vt->setItemDelegateForColumn(3, new TStateDelegate(vt));
    vt->setItemDelegateForColumn(4, new TTitleDelegate(vt));
    // The catalogue's order until the user sorts.
    vt->header()->setSortIndicator(-1, Qt::DescendingOrder);
    vt->setSortingEnabled(true);
    vt->header()->setSortIndicatorShown(true);
    vt->header()->setSectionsMovable(true);
    // The width left over goes to the title column through FitTitleColumn, not to the last column.
    vt->header()->setStretchLastSection(false);
    vt->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Lets the tree take one row's height for all rows instead of measuring each, which matters
    // with a long catalogue.
    vt->setUniformRowHeights(true);
    vt->setAllColumnsShowFocus(true);
    vt->setRootIsDecorated(true);
    splt->setStretchFactor(1, 1);
    splt->setChildrenCollapsible(false);

    auto* pnlGridBottom = Named(new QWidget(this), "pnlGridBottom");
    lblSummary = Named(new QLabel(pnlGridBottom), "lblSummary");
    lblSummary->setTextFormat(Qt::RichText);
    cmdDownload =
        Named(new QPushButton(QStringLiteral("Download and Install..."), pnlGridBottom), "cmdDownload");
    auto* bottom = new QHBoxLayout(pnlGridBottom);
    bottom->setContentsMargins(10, 4, 10, 4);
    bottom->addWidget(lblSummary, 1);
    bottom->addWidget(cmdDownload);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pnlTop);
    layout->addWidget(pnlOptions);
    layout->addWidget(splt, 1);
    layout->addWidget(pnlGridBottom);
    resize(960, 600);

    connect(cmdEditRepositories, &QAction::triggered, this, [this] { cmdEditRepositoriesClick(); });
    connect(titles, &QActionGroup::triggered, this, [this](QAction* action) {
        SetVisibilityMode(action == cmdVisNotInstalled ? TVisibilityMode::NotInstalled
                          : action == cmdVisNeedUpdate ? TVisibilityMode::NeedUpdate
                          : action == cmdVisNew        ? TVisibilityMode::New
                                                       : TVisibilityMode::All);
    });
    // These are the numbers SetGroupColumn takes and the settings file stores under
    // kGroupByColumn: 0 language, 1 type, 5 author, -1 none. They are one less than the grid's
    // column numbers.
    connect(groups, &QActionGroup::triggered, this, [this](QAction* action) {
        SetGroupColumn(action == cmdGroupType     ? 1
                       : action == cmdGroupLang   ? 0
                       : action == cmdGroupAuthor ? 5
                                                  : -1);
    });
    connect(txtFilter, &QLineEdit::textChanged, this, [this] { ApplyFilter(); });
    connect(cmdDownload, &QPushButton::clicked, this, [this] { cmdDownloadClick(); });
    // The selection here is the set of modules ticked for download, not the row highlighted in the
    // tree.
    connect(FModel, &TGridModel::SelectionChanged, this, [this] { UpdateSummary(); });
    connect(FModel, &QAbstractItemModel::modelReset, this, [this] { vt->expandAll(); });
    // Group captions span the row.
    auto spanGroups = [this] {
        // Filtering, sorting and regrouping change which rows stand where, so the flag is set anew
        // for each top-level row. It is also set to false, since without grouping the top-level
        // rows are modules that need all their columns.
        for (int row = 0; row < FFilter->rowCount(); ++row)
            vt->setFirstColumnSpanned(row, {},
                                      FFilter->index(row, 0).data(TGridModel::ModuleRowRole).toInt() < 0);
    };
    connect(FFilter, &QAbstractItemModel::modelReset, this, spanGroups);
    connect(FFilter, &QAbstractItemModel::layoutChanged, this, spanGroups);
    connect(FFilter, &QAbstractItemModel::rowsInserted, this, spanGroups);
    // The titles whole: their column fitted once the rows changed, the grid
    // was resized or another column was.
    tmrFitTitles = new QTimer(this);
    tmrFitTitles->setSingleShot(true);
    // An interval of 0 waits for the event loop. A burst of signals, such as a reset followed by
    // many expanded groups, restarts the timer each time and leads to one fitting at the end.
    tmrFitTitles->setInterval(0);
    connect(tmrFitTitles, &QTimer::timeout, this, [this] { FitTitleColumn(); });
    const auto fitLater = [this] { tmrFitTitles->start(); };
    connect(FFilter, &QAbstractItemModel::modelReset, this, fitLater);
    connect(FFilter, &QAbstractItemModel::layoutChanged, this, fitLater);
    connect(FFilter, &QAbstractItemModel::rowsInserted, this, fitLater);
    connect(FFilter, &QAbstractItemModel::rowsRemoved, this, fitLater);
    connect(vt, &QTreeView::expanded, this, fitLater);
    // FitTitleColumn resizes column 4 itself. If that started the timer too, each fitting would
    // call for the next one.
    connect(vt->header(), &QHeaderView::sectionResized, this, [this](int column) {
        if (column != 4)
            tmrFitTitles->start();
    });
    // The header's signals do not tell of a change in the grid's own width; eventFilter picks it
    // up from the viewport.
    vt->viewport()->installEventFilter(this);
    // The selection model comes into being with setModel, so this connection has to follow it.
    // Another setModel would bring a new selection model, and the descriptions would no longer
    // follow the current row.
    connect(vt->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { CurrentChanged(); });
    // A double click on a module turns its tick over. Group rows carry a negative number and are
    // left to the tree, which opens or closes them.
    connect(vt, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
        const int row = index.data(TGridModel::ModuleRowRole).toInt();
        if (row >= 0)
            FModel->SetTicked(row, !FModel->IsTicked(row));
    });
    // The model calls this to have a choice confirmed. An answer other than Yes, such as closing
    // the box, counts as a refusal.
    FModel->SetConfirmReinstall([this](const TDLModuleInfo&) {
        TMessageBoxRequest request;
        request.text = GetMessageText("rc_dlm_latestversioninstalled");
        request.flags = MB_YESNO | MB_ICONINFORMATION;
        request.owner = this;
        return ShowMessageBox(request) == IDYES;
    });
    FModel->SetUserLanguage(LanguageName(GetLocaleIsoLanguageName(GetUserDefaultLangID())));
    // Read once for the life of the window, while Fetch reads its bounds anew for each download. A
    // changed setting for descriptions therefore takes effect only in the next window.
    fmHtmlBrowser->SetBounds(DownloadModules::FetchBounds(Settings(), TFetchKind::Description));

    polTr->SetManager(GetPolyglotManager());
    polTr->Translate();
    // As high as "Wq" at one point above the grid's font, and 8 more.
    QFont larger = vt->font();
    larger.setPointSizeF(larger.pointSizeF() + 1);
    vt->header()->setFixedHeight(GlobalUtils::TextHeightInControl(vt, larger, QStringLiteral("Wq")) + 8);
    SetUpColumns();
    Relayout();
    UpdateSummary();
}

TFrmDownloadModules::~TFrmDownloadModules() = default;

// The file given to the constructor comes first, else the program's configuration. It is not owned
// here and has to outlive the window, since done() still writes to it.
TTntCustomIniFile& TFrmDownloadModules::Settings() const {
    return FSettings ? *FSettings : *GetConfigIni();
}

// The pane downloads pages and pictures by itself and needs its own copy of the name. The window
// for the module files gets it in cmdDownloadClick.
void TFrmDownloadModules::SetCertificateAuthorities(const QString& file) {
    FCertificateAuthorities = file;
    fmHtmlBrowser->SetCertificateAuthorities(file);
}

// Returns once the fetch is over, with the wait window living only for this call. The repository
// list and the catalogues both go through here, so the catalogue's bounds hold for the list as
// well.
TFetchResult TFrmDownloadModules::Fetch(const QString& address, const QString& waitText) {
    TfrmFetchWait wait(this, waitText);
    return wait.Fetch(address.toStdString(), DownloadModules::FetchBounds(Settings(), TFetchKind::Catalogue),
                      FCertificateAuthorities);
}

// Joins the official list, fetched from the net, with the user's own repositories from the
// settings, so that a failed fetch still leaves the latter. True says that there is a repository
// to choose, not that a catalogue is loaded: the result of LoadCatalogue is not passed on.
bool TFrmDownloadModules::LoadRepositories() {
    TTntCustomIniFile& settings = Settings();
    const QString address = Config::Read(settings, kOfficialRepositoriesUrl, FDefaultListAddress);
    FRepositories.clear();
    bool cancelled = false;
    QString unreadable;
    // An address set to empty means that no official list is wanted: nothing is fetched and only
    // the user's repositories are offered.
    if (!address.isEmpty()) {
        const TFetchResult list =
            Fetch(DownloadModules::RepositoryListAddress(address), GetMessageText("rc_dlm_loadingrepinfo"));
        if (!list.Error.isEmpty())
            DebugLog(QStringLiteral("The repository list did not load: %1").arg(list.Error));
        cancelled = list.Cancelled;
        try {
            FRepositories =
                DownloadModules::ParseRepositories(list.Body, DownloadModules::CatalogueMaxEntries(settings));
        } catch (const std::exception& e) {
            // Told with the reader's words; the user's repositories remain.
            FRepositories.clear();
            unreadable =
                FormatMessage(GetMessageText("rc_dlm_repinfo_unreadable"), {QString::fromUtf8(e.what())});
            DebugLog(unreadable);
        }
    }
    for (TDLRepository& repository : FRepositories) {
        const QString translated = GetMessageText(DownloadModules::MessageKeyOf(repository.Description));
        // The text "..." counts as no translation, and the description stays as the list gave it.
        // The user's repositories are added after this loop, so their names are shown as the user
        // typed them.
        if (translated != u"...")
            repository.Description = translated;
    }
    FRepositories += TfrmDownloadModulesRepositories::LoadUserRepositories(settings);
    // A cancel stops the loading: the user's repositories can be chosen.
    if (cancelled) {
        FActive = -1;
        RebuildRepositoryMenu({});
        return !FRepositories.isEmpty();
    }
    // A list that could not be read is told even when the user has repositories of his own. One
    // that merely came back empty is told only when there is nothing at all to choose.
    if (!unreadable.isEmpty() || FRepositories.isEmpty()) {
        TMessageBoxRequest request;
        request.text = unreadable.isEmpty() ? GetMessageText("rc_dlm_repinfofail") : unreadable;
        request.flags = MB_OK | MB_ICONWARNING;
        request.owner = this;
        ShowMessageBox(request);
    }
    if (FRepositories.isEmpty()) {
        FActive = -1;
        return false;
    }
    // The active repository is remembered by its description, as translated above, not by its
    // place. Of equal descriptions the first wins, and without a match the first repository of the
    // list is taken.
    const QString active = Config::Read(settings, kActiveRepository);
    FActive = 0;
    for (int i = 0; i < FRepositories.size(); ++i)
        if (FRepositories[i].Description == active) {
            FActive = i;
            break;
        }
    RebuildRepositoryMenu(FRepositories[FActive].Description);
    LoadCatalogue(FActive);
    return true;
}

namespace {

// How the settings file names a setting: "[section] key".
QString SettingName(const Config::TInt& setting) {
    return u'[' + setting.Section() + QStringLiteral("] ") + setting.Key();
}

} // namespace

// Returns true only when the grid has received a new catalogue. On the other ways out the grid,
// its ticks and the shown description stay as they were, and ChooseRepository counts on this to
// keep the former repository active.
bool TFrmDownloadModules::LoadCatalogue(int index) {
    if (index < 0 || index >= FRepositories.size())
        return false;
    const TDLRepository& repository = FRepositories[index];
    const int lcid = DownloadModules::CatalogueLanguageId(
        GetPolyglotManager()->ReadString("_main_", "langid", std::string_view()));
    const QString address = DownloadModules::CatalogueAddress(
        repository.URL, lcid, GetLocaleIsoLanguageName(lcid), GetPolyglotManager()->CurrentLang(),
        GlobalUtils::GetFileVersionText(QCoreApplication::applicationFilePath()));
    TDLCatalogue catalogue;
    // A catalogue refused for one of its bounds is told with the bound (a
    // setting the user may raise), not as a failed connection.
    QString refused;
    if (!address.isEmpty()) {
        const TFetchResult fetched =
            Fetch(address, FormatMessage(GetMessageText("rc_dlm_loadingmods"), {repository.Description}));
        // Cancelled: the grid stays as it was, without a message.
        if (fetched.Cancelled)
            return false;
        const int maxEntries = DownloadModules::CatalogueMaxEntries(Settings());
        try {
            catalogue = DownloadModules::ParseCatalogue(fetched.Body, maxEntries);
        } catch (const std::exception& e) {
            // Told with the reader's words; the grid keeps what it shows.
            catalogue = {};
            catalogue.Error = QString::fromUtf8(e.what());
            refused = FormatMessage(GetMessageText("rc_dlm_modinfo_unreadable"),
                                    {repository.Description, catalogue.Error});
        }
        // The fetch's error goes into the log before the parser's, because a body that did not
        // arrive usually makes the parser complain as well.
        if (!catalogue.Valid)
            DebugLog(QStringLiteral("The catalogue %1 did not load: %2")
                         .arg(address, fetched.Error.isEmpty() ? catalogue.Error : fetched.Error));
        // Comes after the parsing, so that for an answer over the size bound the message names the
        // bound even when the parser has failed too. MaxBytes is shown in the unit of the setting:
        // 2097152 bytes read as 2048.
        if (fetched.TooLarge)
            refused = FormatMessage(GetMessageText("rc_dlm_modinfo_toolarge"),
                                    {repository.Description,
                                     QString::number(DownloadModules::FetchBounds(Settings(), TFetchKind::Catalogue)
                                                         .MaxBytes / 1024),
                                     SettingName(kCatalogueMaxKB)});
        else if (catalogue.TooMany)
            refused = FormatMessage(GetMessageText("rc_dlm_modinfo_toomany"),
                                    {repository.Description, QString::number(maxEntries),
                                     SettingName(kCatalogueMaxModules)});
    }
    if (!catalogue.Valid) {
        TMessageBoxRequest request;
        request.text = refused.isEmpty() ? GetMessageText("rc_dlm_modinfofail") : refused;
        request.flags = MB_OK | MB_ICONWARNING;
        request.owner = this;
        ShowMessageBox(request);
        return false;
    }
    fmHtmlBrowser->ShowHtmlText(GetMessageTextUtf8("rc_dlm_selmod"));
    // Row numbers now belong to another catalogue. If the old number stayed, CurrentChanged would
    // take the same row of the new catalogue for the one already shown and not load its
    // description.
    FShownRow = -1;
    FModel->SetCatalogue(catalogue.Modules, catalogue.Packages, FInstalled);
    // Each newly loaded catalogue starts grouped by type, whatever was chosen before. The search
    // text and the visibility mode stay, and ApplyFilter puts them to work on the new rows.
    SetGroupColumn(1);
    SetUpColumns();
    ApplyFilter();
    return true;
}

// The active index and the stored choice change only after the catalogue has loaded, so a failed
// or cancelled attempt does not become the repository of the next start.
void TFrmDownloadModules::ChooseRepository(int index) {
    if (!LoadCatalogue(index))
        return;
    FActive = index;
    Config::Write(Settings(), kActiveRepository, FRepositories[index].Description);
    RebuildRepositoryMenu(FRepositories[index].Description);
}

void TFrmDownloadModules::RebuildRepositoryMenu(const QString& activeDescription) {
    for (QAction* item : std::as_const(FRepositoryItems))
        delete item;
    FRepositoryItems.clear();
    auto* group = new QActionGroup(popupRepositories);
    // With the old items deleted, the menu is down to the caption at 0, the separator at 1 and the
    // edit command at 2. Inserting each item before the separator puts the repositories under the
    // caption in the order of the list.
    QAction* before = popupRepositories->actions().value(1);
    bool checked = false;
    lblCurrentRepository->setText(QStringLiteral("[no module repository selected]"));
    for (int i = 0; i < FRepositories.size(); ++i) {
        auto* item = new QAction(FRepositories[i].Description, popupRepositories);
        item->setObjectName(QStringLiteral("cmdRepositories_%1").arg(i));
        item->setCheckable(true);
        group->addAction(item);
        popupRepositories->insertAction(before, item);
        // Descriptions can repeat, so only the first match is ticked, the same one that the search
        // in LoadRepositories finds.
        if (!checked && FRepositories[i].Description == activeDescription) {
            item->setChecked(true);
            checked = true;
            lblCurrentRepository->setText(FRepositories[i].Description);
        }
        // The item keeps its index into FRepositories, so the menu has to be rebuilt when the list
        // changes; otherwise an item could load a repository other than the one it names.
        connect(item, &QAction::triggered, this, [this, i] { ChooseRepository(i); });
        FRepositoryItems.append(item);
    }
}

void TFrmDownloadModules::cmdEditRepositoriesClick() {
    TfrmDownloadModulesRepositories dialog(this);
    dialog.SetRepositories(FRepositories);
    const bool wasEmpty = FRepositories.isEmpty();
    const bool ok = FShowRepositories ? FShowRepositories(dialog) : dialog.exec() == QDialog::Accepted;
    if (!ok)
        return;
    // The list is about to be replaced and places can shift, so the active repository is held by
    // its description and looked up again, regardless of case. If it is gone, FActive stays -1
    // while the grid keeps its catalogue.
    const QString active =
        FActive >= 0 && FActive < FRepositories.size() ? FRepositories[FActive].Description : QString();
    FRepositories = dialog.GetRepositories();
    FActive = -1;
    for (int i = 0; i < FRepositories.size(); ++i)
        if (!active.isEmpty() && FRepositories[i].Description.compare(active, Qt::CaseInsensitive) == 0) {
            FActive = i;
            break;
        }
    TfrmDownloadModulesRepositories::SaveUserRepositories(Settings(), FRepositories);
    RebuildRepositoryMenu(FActive >= 0 ? FRepositories[FActive].Description : QString());
    // Only when there was nothing to choose before is a catalogue loaded straight away. Otherwise
    // an edited list takes effect with the next choice from the menu.
    if (wasEmpty && !FRepositories.isEmpty())
        ChooseRepository(0);
}

// Called from the menu and from showEvent, so it ticks the menu item itself. SetFilter takes text
// and mode together; the current text is handed over unchanged.
void TFrmDownloadModules::SetVisibilityMode(TVisibilityMode mode) {
    QAction* item = mode == TVisibilityMode::NotInstalled ? cmdVisNotInstalled
                    : mode == TVisibilityMode::NeedUpdate ? cmdVisNeedUpdate
                    : mode == TVisibilityMode::New        ? cmdVisNew
                                                          : cmdVisAll;
    item->setChecked(true);
    if (mode != FFilter->Mode())
        FFilter->SetFilter(txtFilter->text(), mode);
    vt->expandAll();
    Relayout();
}

void TFrmDownloadModules::SetGroupColumn(int column) {
    (column == 0   ? cmdGroupLang
     : column == 1 ? cmdGroupType
     : column == 5 ? cmdGroupAuthor
                   : cmdGroupNone)
        ->setChecked(true);
    if (column != FModel->GroupColumn())
        FModel->SetGroupColumn(column);
    // Hides the column whose content already stands in the group captions: grouping by type (1)
    // hides column 2, by author (5) column 6. Column 1 is hidden in any case. Without the test for
    // a negative number, no grouping (-1) would hide column 0. Relayout holds the same rule, and
    // the two have to agree.
    for (int c = 0; c < TGridModel::ColumnCount; ++c)
        vt->setColumnHidden(c, c == 1 || (FModel->GroupColumn() >= 0 && c == FModel->GroupColumn() + 1));
    vt->expandAll();
    Relayout();
}

// Keeps the mode and takes the text from the search box. The tree is opened again because groups
// that return after a wider search would come back closed.
void TFrmDownloadModules::ApplyFilter() {
    FFilter->SetFilter(txtFilter->text(), FFilter->Mode());
    vt->expandAll();
}

void TFrmDownloadModules::Relayout() {
    btnTitles->setText(popupTitles->actions().value(0)->actionGroup()->checkedAction()->text());
    btnGroupBY->setText(popupGroup->actions().value(0)->actionGroup()->checkedAction()->text());
    for (int c = 0; c < TGridModel::ColumnCount; ++c)
        vt->setColumnHidden(c, c == 1 || (FModel->GroupColumn() >= 0 && c == FModel->GroupColumn() + 1));
}

void TFrmDownloadModules::SetUpColumns() {
    QHeaderView* header = vt->header();
    const QFont font = vt->font();
    const QFontMetrics metrics(font, vt);
    // A column as wide as its widest text, or its caption with the room the
    // header leaves around it.
    auto fit = [&](int column, const QStringList& texts) {
        // The 25 pixels are the 5 on the left and 20 on the right that TGridHeader keeps around a
        // caption.
        int width = metrics.horizontalAdvance(TGridModel::ColumnTitle(column)) + 25;
        for (const QString& text : texts)
            width = std::max(width, GlobalUtils::TextWidthInControl(vt, font, text));
        header->resizeSection(column, width);
    };
    fit(5, {QStringLiteral("000.0 MB")});
    // "00/00/0000", and the user's short form of a date in every month.
    QStringList dates{QStringLiteral("00/00/0000")};
    // Short dates may contain the name of the month, so the widest one is found by trying all
    // twelve. The 28th exists in each month and has two digits.
    for (int month = 1; month <= 12; ++month)
        dates.append(GlobalUtils::FormatDateLocale(DATE_SHORTDATE, EncodeDate(2000, month, 28)));
    fit(7, dates);
    header->resizeSection(6, 150);
    // The tick box of a row inside a group, after two steps of the tree's
    // indentation (the groups' and the rows').
    header->resizeSection(0, 2 * vt->indentation() +
                                 vt->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, vt) + 12);
    // The state icon: margins of 2 and spacings of 3 on both sides.
    header->setSectionResizeMode(3, QHeaderView::Fixed);
    // Comes to 26 pixels, room for the icon of 16 that TStateDelegate draws. The column is fixed,
    // so the user cannot drag it narrower.
    header->resizeSection(3, 2 * 2 + 2 * 3 + 16);
    // The title takes the rest, or more for a long title (FitTitleColumn).
    header->setSectionResizeMode(4, QHeaderView::Interactive);
    tmrFitTitles->start();
}

// Sums the visible columns besides the title and gives the title what remains of the viewport. The
// cast is needed because QTreeView makes sizeHintForColumn protected, while QAbstractItemView has
// it public.
void TFrmDownloadModules::FitTitleColumn() {
    QHeaderView* header = vt->header();
    int others = 0;
    for (int column = 0; column < TGridModel::ColumnCount; ++column)
        if (column != 4 && !header->isSectionHidden(column))
            others += header->sectionSize(column);
    // The tree's own measure (group rows, which span, left out).
    const int titles = static_cast<const QAbstractItemView*>(vt)->sizeHintForColumn(4);
    // With a viewport of 700 pixels and 400 taken by the others, titles that need 250 get 300.
    // Titles that need 380 get 380, and the grid then scrolls sideways.
    header->resizeSection(4,
                          std::max({titles, vt->viewport()->width() - others, header->minimumSectionSize()}));
}

// Only listens: the event goes on to the base class, so the viewport still handles its own resize.
bool TFrmDownloadModules::eventFilter(QObject* watched, QEvent* event) {
    if (watched == vt->viewport() && event->type() == QEvent::Resize)
        tmrFitTitles->start();
    return TOVForm::eventFilter(watched, event);
}

void TFrmDownloadModules::CurrentChanged() {
    const int row = vt->currentIndex().data(TGridModel::ModuleRowRole).toInt();
    // An invalid index has no data, and toInt() makes 0 of that, which is a real catalogue row.
    // The test for a valid index is therefore needed beside the one for a group.
    if (!vt->currentIndex().isValid() || row < 0) {
        FShownRow = -1;
        fmHtmlBrowser->ShowPage({});
        return;
    }
    // Moving to another cell of the same row also changes the current index; the page is not
    // fetched again for that.
    if (row == FShownRow)
        return;
    FShownRow = row;
    const TDLModuleInfo& info = FModel->Modules().at(row);
    // Set along with the page, so that links in a description are completed with the address of
    // its own module and not of the one shown before.
    fmHtmlBrowser->BaseURL = info.BaseURL;
    fmHtmlBrowser->ShowPage(info.DescriptionURL);
}

// The label shows rich text, so the translated words are escaped before they go into the table.
// The size is kept in kilobytes: 2560 reads as 2.50 MB.
QString TFrmDownloadModules::SummaryText() const {
    const QList<int> rows = FModel->Selection();
    return QStringLiteral("<table><tr>    <td align=\"right\">%1:</td>  <td ><b>%2</b> %3</td></tr><tr>  "
                          "<td align=\"right\">%4:</td>  <td ><b>%5 MB</b></td></tr></table>")
        .arg(GetMessageText("rc_dlm_selected").toHtmlEscaped())
        .arg(rows.size())
        .arg(GetMessageText("rc_dlm_modules").toHtmlEscaped(),
             GetMessageText("rc_dlm_totalsize").toHtmlEscaped())
        .arg(QString::number(double(FModel->SelectedSizeKB()) / 1024.0, 'f', 2));
}

void TFrmDownloadModules::UpdateSummary() {
    lblSummary->setText(SummaryText());
}

// Takes the ticked modules, downloads them, and queues those that arrived with the installer. The
// size and checksum from the catalogue travel with each file, so that they are at hand when the
// arrived file is checked.
void TFrmDownloadModules::cmdDownloadClick() {
    const QList<int> rows = FModel->Selection();
    if (rows.isEmpty()) {
        TMessageBoxRequest request;
        request.text = GetMessageText("rc_dlm_selectone");
        request.owner = this;
        ShowMessageBox(request);
        return;
    }
    TDownloadFileInfos files;
    for (int row : rows) {
        const TDLModuleInfo& info = FModel->Modules().at(row);
        TDownloadFileInfo file;
        file.Title = info.Title;
        file.Url = info.URL;
        file.Size = info.Size;
        file.Sha256 = info.Sha256;
        files.append(file);
    }
    TDownloadFileInfos arrived;
    // A function set in FRunDownloads stands in for the download window and has to return the list
    // in the same form, with ResultPath filled for the files that arrived.
    if (FRunDownloads) {
        arrived = FRunDownloads(files);
    } else {
        TfrmDownloadFiles window(this);
        window.SetCertificateAuthorities(FCertificateAuthorities);
        arrived = window.Run(files, false);
    }
    TfrmInstallModules* installer = FInstallWindow ? FInstallWindow() : nullptr;
    if (!arrived.isEmpty() && installer) {
        int handed = 0;
        for (const TDownloadFileInfo& file : std::as_const(arrived))
            if (!file.ResultPath.isEmpty()) {
                installer->AddFile(file.ResultPath);
                ++handed;
            }
        // Installing starts only when a file was handed over; an installer window that is already
        // open takes the files without a second exec(). If nothing arrived, the queue is emptied
        // instead.
        if (handed > 0) {
            installer->SetAutoInstall();
            if (!installer->isVisible())
                installer->exec();
        } else {
            installer->ClearQueue();
        }
    }
    // Closes the window whatever arrived. This passes through done(), which saves the settings.
    accept();
}

void TFrmDownloadModules::LoadWindowSettings() {
    TTntCustomIniFile& settings = Settings();
    RestoreFormPlacement(this, &settings, WindowSection, false);
    const int pane = std::max(20, Config::Read(settings, kSplitterPos));
    // With a window 960 wide and a stored position of 250, the pane gets 250 and the grid 710. The
    // lower limits of 20 and 100 keep both in view when the stored position does not suit the
    // window.
    splt->setSizes({pane, std::max(100, width() - pane)});
    // A text that differs from the box's present one raises textChanged, and ApplyFilter runs from
    // there.
    txtFilter->setText(Config::Read(settings, kSearchText));
    SetGroupColumn(Config::Read(settings, kGroupByColumn));
    // One entry "position:width" for each column, in the order of the column numbers: "0:60,2:90"
    // puts column 0 first with 60 pixels and column 1 third with 90.
    const QStringList items = Config::Read(settings, kColumnWidths).split(u',');
    for (int column = 0; column < items.size() && column < TGridModel::ColumnCount; ++column) {
        const QStringList parts = items[column].split(u':');
        bool okPosition = false, okWidth = false;
        const int position = parts.value(0).toInt(&okPosition), width = parts.value(1).toInt(&okWidth);
        // An entry that is not two numbers, or is out of range, is passed over and its column
        // stays as set up. Widths from 11 to 999 count. A hidden column is stored with width 0, so
        // it is passed over as well.
        if (parts.size() != 2 || !okPosition || !okWidth || position < 0 ||
            position >= TGridModel::ColumnCount || width <= 10 || width >= 1000)
            continue;
        // moveSection works on places, not column numbers, so the column's present place is looked
        // up first.
        vt->header()->moveSection(vt->header()->visualIndex(column), position);
        // Column 3 has the fixed width of its icon and column 4 is fitted to the titles, so stored
        // widths are not applied to them.
        if (column != 4 && column != 3)
            vt->header()->resizeSection(column, width);
    }
    FSettingsLoaded = true;
}

// Writes the values LoadWindowSettings reads, so a change to the format of the column entries has
// to be made in both.
void TFrmDownloadModules::SaveWindowSettings() {
    TTntCustomIniFile& settings = Settings();
    SaveFormPlacement(this, &settings, WindowSection);
    Config::Write(settings, kSplitterPos, splt->sizes().value(0));
    Config::Write(settings, kSearchText, txtFilter->text());
    Config::Write(settings, kVisibleModules, int(FFilter->Mode()));
    Config::Write(settings, kGroupByColumn, FModel->GroupColumn());
    QStringList items;
    for (int column = 0; column < TGridModel::ColumnCount; ++column)
        items.append(QStringLiteral("%1:%2")
                         .arg(vt->header()->visualIndex(column))
                         .arg(vt->header()->sectionSize(column)));
    Config::Write(settings, kColumnWidths, items.join(u','));
}

void TFrmDownloadModules::showEvent(QShowEvent* event) {
    TOVForm::showEvent(event);
    // Done at the first show only; showing the window again would otherwise undo what the user has
    // changed since.
    if (!FSettingsLoaded)
        LoadWindowSettings();
    // A request for updates or new titles outranks the stored search text, which could hide some
    // of the titles asked for. Updates win if both are set, and the flags are cleared so that the
    // next show is an ordinary one.
    if (FRequestNeedUpdate || FRequestNewTitles) {
        SetVisibilityMode(FRequestNeedUpdate ? TVisibilityMode::NeedUpdate : TVisibilityMode::New);
        txtFilter->clear();
        ApplyFilter();
        FRequestNeedUpdate = FRequestNewTitles = false;
    }
}

void TFrmDownloadModules::done(int result) {
    // Saving comes before the base class hides the window. A window that was never shown has not
    // loaded its settings, and saving it would replace the user's stored layout with the defaults.
    if (isVisible())
        SaveWindowSettings();
    TOVForm::done(result);
}
