/*
 * Presents the catalogue of downloadable modules as a Qt item model, flat or in groups one level
 * deep, with a proxy that filters and sorts it. SetCatalogue copies the lists, builds the lookups
 * for packages and installed titles and then the groups; after that, views read cells through
 * data(), which first turns an index into a row of the module list. Ticks are held as keys, not
 * rows, so they outlast regrouping but not a new catalogue. The proxy asks the model for each
 * row's state and for sort values that differ from the shown text.
 */
#include "modules/download/DownloadGrid.h"

#include "foundation/lang/ovMessages.h"
#include "foundation/text/VersionsDates.h"
#include "markup/document/LanguageTable.h"

#include <QApplication>
#include <QDateTime>
#include <QFont>
#include <QIcon>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

namespace {

// The internal id of an index tells its level: 0 for a top-level row, else the group's row plus 1.
// The third module of the second group thus has row 2 and id 2.
constexpr quintptr TopLevel = 0;

TDateTime ClockNow() {
    const QDateTime now = QDateTime::currentDateTime();
    // The time of day is added as a fraction of a day, so noon adds 0.5 and differences between
    // two values are in days.
    return FromQDate(now.date()) + now.time().msecsSinceStartOfDay() / 86400000.0;
}

QString MessageOr(const std::string& key, const QString& fallback) {
    const QString text = GetMessageText(key);
    // The text "..." counts as a missing message and gives way to the fallback.
    return text == u"..." ? fallback : text;
}

// The state icons: a dot in the state's colour.
QIcon StateIcon(TModuleState state) {
    // Icons are drawn on first use and kept. The state's number indexes both this array and the
    // colours below, so the enumeration's values and the two arrays must stay in step.
    static QIcon icons[3];
    QIcon& icon = icons[int(state)];
    if (icon.isNull()) {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor colours[] = {QColor(200, 200, 200), QColor(230, 150, 20), QColor(40, 160, 60)};
        painter.setBrush(colours[int(state)]);
        painter.setPen(colours[int(state)].darker(140));
        painter.drawEllipse(QRectF(3.5, 3.5, 9, 9));
        // The painter must let go of the pixmap before the icon takes its copy.
        painter.end();
        icon = QIcon(pixmap);
    }
    return icon;
}

// The flag of a language, whole for a group row, ghosted (half
// transparent) beside a title; none for a language the table lacks.
QIcon FlagIcon(int language, bool ghosted) {
    // One cache for whole flags and one for ghosted ones, chosen by the flag's truth value as
    // index 0 or 1. A null icon is not remembered as an answer: the flag is asked for again at the
    // next call.
    static QHash<int, QIcon> icons[2];
    if (language < 0)
        return {};
    QIcon& icon = icons[ghosted][language];
    if (icon.isNull()) {
        QImage flag = LanguageFlag(language);
        if (ghosted) {
            QImage faded(flag.size(), QImage::Format_ARGB32_Premultiplied);
            faded.fill(Qt::transparent);
            QPainter painter(&faded);
            painter.setOpacity(0.5);
            painter.drawImage(0, 0, flag);
            painter.end();
            flag = faded;
        }
        icon = QIcon(QPixmap::fromImage(flag));
    }
    return icon;
}

} // namespace

TGridModel::TGridModel(QObject* parent) : QAbstractItemModel(parent), FNow(ClockNow) {}

void TGridModel::SetCatalogue(const TDLModuleInfos& modules, const TDLPackages& packages,
                              const QList<TInstalledTitle>& installed) {
    beginResetModel();
    FModules = modules;
    FPackages = packages;
    FPackageOf.clear();
    // The first package of an identifier counts.
    for (int i = 0; i < FPackages.size(); ++i)
        if (!FPackageOf.contains(FPackages[i].Identifier))
            FPackageOf.insert(FPackages[i].Identifier, i);
    FInstalled.clear();
    // Identifiers are stored in lower case and looked up the same way, so case does not matter. Of
    // two titles with the same identifier the later one's version stays.
    for (const TInstalledTitle& title : installed)
        FInstalled.insert(title.Id.toLower(), title.Version);
    FSelection.clear();
    FGroupColumn = 1;
    BuildGroups();
    endResetModel();
    // Sent after the reset has ended, so that a listener asking for the selection or its size
    // meets the new, consistent lists.
    Q_EMIT SelectionChanged();
}

void TGridModel::SetGroupColumn(int column) {
    beginResetModel();
    // Only language (0), type (1) and author (5) can group; any other column gives the flat list,
    // marked by -1. The numbers are model columns, one less than the grid's.
    FGroupColumn = column == 0 || column == 1 || column == 5 ? column : -1;
    BuildGroups();
    endResetModel();
}

// Groups arise in the order their captions first appear, and each keeps its modules in catalogue
// order. Callers run this inside a model reset, because it invalidates every index given out
// before.
void TGridModel::BuildGroups() {
    FGroups.clear();
    if (FGroupColumn < 0)
        return;
    QHash<QString, int> byCaption;
    int userGroup = -1;
    for (int row = 0; row < FModules.size(); ++row) {
        const QString caption = CellText(row, FGroupColumn);
        auto found = byCaption.find(caption);
        if (found == byCaption.end()) {
            found = byCaption.insert(caption, int(FGroups.size()));
            FGroups.append({caption, {}});
        }
        FGroups[*found].Rows.append(row);
        // The first module in the user's language decides which group leads, whatever column
        // groups the list. Grouped by type, that is the type of this module.
        if (userGroup < 0 && !FUserLanguage.isEmpty() && CellText(row, 0) == FUserLanguage)
            userGroup = *found;
    }
    // Swapped only after the loop, since the caption lookup holds positions in the group list.
    // Groups A, B, C with the user's in C become C, B, A; a position of 0 or -1 needs no move.
    if (userGroup > 0)
        FGroups.swapItemsAt(0, userGroup);
}

// For a package the version argument has no effect: it counts as installed only when every member
// is there in at least the listed version. A package with one outdated member therefore reads as
// not installed, never as having a newer version.
bool TGridModel::IsInstalled(const TDLModuleInfo& info, bool checkVersion) const {
    const auto package = FPackageOf.constFind(info.Identifier);
    if (package == FPackageOf.cend())
        return InInstalledList(info, checkVersion);
    // Members are modules: a member that names a package (even its own) is
    // looked up in the installed list like any other.
    for (const TDLModuleInfo& member : FPackages.at(*package).Members)
        if (!InInstalledList(member, true))
            return false;
    return true;
}

bool TGridModel::InInstalledList(const TDLModuleInfo& info, bool checkVersion) const {
    const auto found = FInstalled.constFind(info.Identifier.toLower());
    if (found == FInstalled.cend())
        return false;
    // Both version words are compared as signed 32-bit numbers, so one with the top bit set ranks
    // below those without it.
    return !checkVersion || int32_t(*found) >= int32_t(info.VersionWord);
}

TModuleState TGridModel::State(int row) const {
    const TDLModuleInfo& info = FModules.at(row);
    if (!IsInstalled(info, false))
        return TModuleState::NotInstalled;
    return IsInstalled(info, true) ? TModuleState::LatestInstalled : TModuleState::NewerAvailable;
}

bool TGridModel::IsNew(int row) const {
    const TDLModuleInfo& info = FModules.at(row);
    // A date of 0 means unknown and is never new. The age is in days, with exactly 30 still
    // counting; a date in the future gives a negative age and counts as well.
    return info.VersionDate != 0 && !IsInstalled(info, true) && FNow() - info.VersionDate <= 30;
}

// A module whose address is empty or no more than the base address gets no check box and cannot be
// ticked.
bool TGridModel::Tickable(int row) const {
    const TDLModuleInfo& info = FModules.at(row);
    return !info.URL.isEmpty() && info.URL != info.BaseURL;
}

// Takes the model's column, one less than the grid's, whose first column holds the check boxes.
// Column 2, the state, has no text and falls to the default.
QString TGridModel::CellText(int row, int modelColumn) const {
    const TDLModuleInfo& info = FModules.at(row);
    switch (modelColumn) {
    case 0:
        return LanguageName(info.Language);
    case 1:
        return MessageOr(DownloadModules::MessageKeyOf(info.Type), info.Type);
    case 3:
        return info.Title;
    case 4:
        return QLocale().toString(info.DownloadSizeKB / 1024.0, 'f', 1) + QStringLiteral(" MB");
    case 5:
        return info.Author;
    case 6:
        return info.VersionDate == 0 ? QString()
                                     : GlobalUtils::FormatDateLocale(DATE_SHORTDATE, info.VersionDate);
    default:
        return {};
    }
}

QString TGridModel::ColumnTitle(int gridColumn) {
    static const char* const titles[] = {"",      "Language", "Type",   "!",
                                         "Title", "Size",     "Author", "Last updated"};
    return gridColumn >= 0 && gridColumn < ColumnCount ? QString::fromLatin1(titles[gridColumn]) : QString();
}

QString TGridModel::Key(int row) const {
    const TDLModuleInfo& info = FModules.at(row);
    // The line break keeps the two parts from running together: "ab" with "c" and "a" with "bc"
    // stay different keys.
    return info.Identifier + u'\n' + info.URL;
}

// Rows come in the order they were ticked, not in list order. Where several rows share a key, the
// first one stands for it.
QList<int> TGridModel::Selection() const {
    QList<int> rows;
    for (const QString& key : FSelection)
        for (int row = 0; row < FModules.size(); ++row)
            if (Key(row) == key) {
                rows.append(row);
                break;
            }
    return rows;
}

bool TGridModel::IsTicked(int row) const {
    return FSelection.contains(Key(row));
}

bool TGridModel::SetTicked(int row, bool ticked) {
    // A group row arrives here as -1 and is turned away, as is a request that would change
    // nothing, so no signal goes out without a change.
    if (row < 0 || row >= FModules.size() || !Tickable(row) || ticked == IsTicked(row))
        return false;
    if (ticked) {
        // The question is put only for a module already installed in the listed version or a later
        // one; a refusal leaves the tick off. Without a callback the tick is simply set.
        if (IsInstalled(FModules.at(row), true) && FConfirm && !FConfirm(FModules.at(row)))
            return false;
        FSelection.append(Key(row));
    } else {
        FSelection.removeAll(Key(row));
    }
    // The whole row is reported, not just the check box, because a tick also turns the row's font
    // bold.
    const QModelIndex first = IndexOfRow(row, 0), last = IndexOfRow(row, ColumnCount - 1);
    Q_EMIT dataChanged(first, last);
    Q_EMIT SelectionChanged();
    return true;
}

int64_t TGridModel::SelectedSizeKB() const {
    int64_t total = 0;
    for (int row : Selection())
        total += FModules.at(row).DownloadSizeKB;
    return total;
}

// The reverse of ModuleRowOf: searches the groups for the module's row and gives its place inside
// the group, with the group's number in the id. An index that is not valid means no group holds
// the row.
QModelIndex TGridModel::IndexOfRow(int row, int column) const {
    if (FGroupColumn < 0)
        return index(row, column);
    for (int g = 0; g < FGroups.size(); ++g) {
        const qsizetype at = FGroups[g].Rows.indexOf(row);
        if (at >= 0)
            return createIndex(int(at), column, quintptr(g + 1));
    }
    return {};
}

QStringList TGridModel::GroupCaptions() const {
    QStringList captions;
    for (const TGroup& group : FGroups)
        captions.append(group.Caption);
    return captions;
}

int TGridModel::columnCount(const QModelIndex&) const {
    return ColumnCount;
}

int TGridModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid())
        return FGroupColumn < 0 ? int(FModules.size()) : int(FGroups.size());
    // Only the first column of a group row has children. Modules have none, which keeps the tree
    // at two levels.
    if (parent.column() != 0 || FGroupColumn < 0 || parent.internalId() != TopLevel)
        return 0;
    return int(FGroups.at(parent.row()).Rows.size());
}

QModelIndex TGridModel::index(int row, int column, const QModelIndex& parent) const {
    // hasIndex checks against rowCount and columnCount, so a row outside the group or a child of a
    // module ends here.
    if (!hasIndex(row, column, parent))
        return {};
    if (!parent.isValid())
        return createIndex(row, column, TopLevel);
    return createIndex(row, column, quintptr(parent.row() + 1));
}

QModelIndex TGridModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.internalId() == TopLevel)
        return {};
    // The id less 1 is the group's row. Parents are given in column 0, the one column under which
    // rowCount reports children.
    return createIndex(int(child.internalId() - 1), 0, TopLevel);
}

// Gives the row in the module list, or -1 for a group row or an invalid index. A top-level index
// is a module only when the list is flat; otherwise the id picks the group and the row a place in
// it.
int TGridModel::ModuleRowOf(const QModelIndex& index) const {
    if (!index.isValid())
        return -1;
    if (index.internalId() == TopLevel)
        return FGroupColumn < 0 ? index.row() : -1;
    return FGroups.at(int(index.internalId() - 1)).Rows.at(index.row());
}

QVariant TGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const int row = ModuleRowOf(index);
    const int column = index.column();
    // Answered before the group rows branch off, so that the proxy can read -1 and recognise a
    // group.
    if (role == ModuleRowRole)
        return row;
    if (row < 0) {
        const TGroup& group = FGroups.at(index.row());
        if (role == Qt::DisplayRole && column == 0)
            return group.Caption;
        // Only a grouping by language has captions that name a language, from which the flag is
        // found again.
        if (role == Qt::DecorationRole && column == 0 && FGroupColumn == 0) {
            const QIcon flag = FlagIcon(LanguageIndexByName(group.Caption), false);
            return flag.isNull() ? QVariant() : QVariant(flag);
        }
        if (role == Qt::FontRole) {
            QFont font = QApplication::font();
            font.setBold(true);
            return font;
        }
        return {};
    }
    const TDLModuleInfo& info = FModules.at(row);
    switch (role) {
    case Qt::DisplayRole:
        return column == 0 ? QString() : CellText(row, column - 1);
    case SecondaryTextRole:
        return column == 4 && !info.Abbreviation.isEmpty() ? QStringLiteral("(%1)").arg(info.Abbreviation)
                                                           : QString();
    case Qt::CheckStateRole:
        // Rows that cannot be ticked return no value at all rather than unchecked, so a view draws
        // no box for them.
        if (column == 0 && Tickable(row))
            return IsTicked(row) ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::DecorationRole:
        if (column == 3)
            return StateIcon(State(row));
        if (column == 4) {
            const QIcon flag = FlagIcon(LanguageFlagIndex(info.Language), true);
            return flag.isNull() ? QVariant() : QVariant(flag);
        }
        return {};
    case Qt::FontRole:
        if (IsTicked(row)) {
            QFont font = QApplication::font();
            font.setBold(true);
            return font;
        }
        return {};
    case Qt::TextAlignmentRole:
        return column == 5 ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    // Sizes and dates sort by their numbers: as text, "10.0 MB" would come before "9.0 MB".
    case SortRole:
        switch (column) {
        case 0:
            return IsTicked(row) ? 1 : 0;
        case 3: {
            const TModuleState state = State(row);
            // Ranks the states -1 for the latest installed, 0 for a newer one available and 1 for
            // not installed. A first click on the header sorts descending and so puts modules not
            // yet installed on top.
            return state == TModuleState::NotInstalled ? 1 : state == TModuleState::NewerAvailable ? 0 : -1;
        }
        case 5:
            return info.DownloadSizeKB;
        case 7:
            return info.VersionDate;
        default:
            return CellText(row, column - 1);
        }
    case Qt::ToolTipRole: {
        if (column == 3) {
            const TModuleState state = State(row);
            return GetMessageText(state == TModuleState::NotInstalled     ? "rc_dlm_st_notinstalled"
                                  : state == TModuleState::NewerAvailable ? "rc_dlm_st_neweravail"
                                                                          : "rc_dlm_st_latestinstalled");
        }
        QStringList lines{GetMessageText("rc_bookview_tip_title") + QStringLiteral(": ") + info.Title};
        // The abbreviation gets a line only when it tells more than the title.
        if (info.Abbreviation != info.Title)
            lines.append(GetMessageText("rc_bookview_tip_abbrev") + QStringLiteral(": ") + info.Abbreviation);
        if (!info.Author.isEmpty())
            lines.append(GetMessageText("rc_bookview_tip_author") + QStringLiteral(": ") + info.Author);
        lines.append(QStringLiteral("%1: %2.%3")
                         .arg(GetMessageText("rc_dlm_version"))
                         .arg(info.MajorVersion)
                         .arg(info.MinorVersion));
        lines.append(GetMessageText("rc_dlm_versiondate") + QStringLiteral(": ") + CellText(row, 6));
        return lines.join(u'\n');
    }
    default:
        return {};
    }
}

bool TGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::CheckStateRole || index.column() != 0)
        return false;
    // SetTicked sends the change signals itself, and its false, for instance after a refused
    // question, tells the view that nothing changed.
    return SetTicked(ModuleRowOf(index), value.toInt() == Qt::Checked);
}

Qt::ItemFlags TGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const int row = ModuleRowOf(index);
    // The same condition as for the check state in data(); the two must agree, or a box would show
    // that cannot be clicked, or the reverse.
    if (index.column() == 0 && row >= 0 && Tickable(row))
        result |= Qt::ItemIsUserCheckable;
    return result;
}

QVariant TGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return ColumnTitle(section);
    case Qt::TextAlignmentRole:
        return section == 5 ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    case Qt::InitialSortOrderRole:
        // A column clicked the first time sorts descending.
        return Qt::DescendingOrder;
    default:
        return {};
    }
}

// --- TDownloadFilter ---------------------------------------------------------

TDownloadFilter::TDownloadFilter(QObject* parent) : QSortFilterProxyModel(parent) {
    // A group row stays visible as long as one of its modules is accepted, even when the filter
    // turns down the group row itself.
    setRecursiveFilteringEnabled(true);
    setSortRole(TGridModel::SortRole);
}

TGridModel* TDownloadFilter::Grid() const {
    return qobject_cast<TGridModel*>(sourceModel());
}

void TDownloadFilter::SetFilter(const QString& search, TVisibilityMode mode) {
    FSearch = search;
    FMode = mode;
    // Called once both fields are set, so the rows are judged by the new text and mode together.
    invalidateFilter();
}

bool TDownloadFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    // Null while no source model is set or when it is of another class; rows are then all let
    // through.
    TGridModel* grid = Grid();
    if (!grid)
        return true;
    const QModelIndex index = grid->index(sourceRow, 0, sourceParent);
    const int row = index.data(TGridModel::ModuleRowRole).toInt();
    if (row < 0) {
        // A group row counts as installed: it shows by its own caption only
        // in mode 0, else through its rows.
        return FMode == TVisibilityMode::All &&
               (FSearch.isEmpty() || index.data().toString().contains(FSearch, Qt::CaseInsensitive));
    }
    // The mode is tested first and the search text after it; a module must pass both.
    switch (FMode) {
    case TVisibilityMode::NotInstalled:
        if (grid->State(row) != TModuleState::NotInstalled)
            return false;
        break;
    case TVisibilityMode::NeedUpdate:
        if (grid->State(row) != TModuleState::NewerAvailable)
            return false;
        break;
    case TVisibilityMode::New:
        if (!grid->IsNew(row))
            return false;
        break;
    case TVisibilityMode::All:
        break;
    }
    if (FSearch.isEmpty())
        return true;
    QString text;
    // The search covers the texts of all columns, the hidden ones too, and the abbreviation beside
    // the title. The spaces keep the end of one cell and the start of the next from forming a
    // match.
    for (int column = 0; column < TGridModel::ColumnCount; ++column) {
        const QModelIndex cell = grid->index(sourceRow, column, sourceParent);
        text +=
            u' ' + cell.data().toString() + u' ' + cell.data(TGridModel::SecondaryTextRole).toString() + u' ';
    }
    return text.contains(FSearch, Qt::CaseInsensitive);
}

bool TDownloadFilter::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    // Neither of two group rows is less than the other, so sorting leaves the groups in the
    // model's order and the user's own group stays in front in both directions.
    if (left.data(TGridModel::ModuleRowRole).toInt() < 0 || right.data(TGridModel::ModuleRowRole).toInt() < 0)
        return false;
    const QVariant a = left.data(TGridModel::SortRole), b = right.data(TGridModel::SortRole);
    // Both values come from the same column and so have the same type; testing the left one is
    // enough. Texts compare without regard to case, numbers by value.
    if (a.typeId() == QMetaType::QString)
        return a.toString().compare(b.toString(), Qt::CaseInsensitive) < 0;
    return QVariant::compare(a, b) == QPartialOrdering::Less;
}
