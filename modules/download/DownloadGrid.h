#pragma once
// The catalogue grid's model and filter. TGridModel holds one catalogue's
// modules and packages and the installed list; it tells each module's
// state (not installed, newer version available, latest installed) and
// whether it is new (not installed in its version and dated within 30 days
// of "now", which tests inject). As a Qt model it is a tree of grid columns
// (0 tick box, 1 "Language", 2 "Type", 3 "!", 4 "Title", 5 "Size",
// 6 "Author", 7 "Last updated"), its rows under group rows when a group
// column is set (0 language, 1 type, 5 author; -1 none). The ticked rows
// are kept by identifier and address, in ticking order, and survive
// regrouping, filtering and sorting; a new catalogue clears them.
// TDownloadFilter shows the rows of a visibility mode that match the search
// text, and sorts as the grid's header asks.

#include "modules/download/ovDownloadModules.h"
#include "shell/api/ShellServices.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QSortFilterProxyModel>
#include <functional>

enum class TModuleState { NotInstalled, NewerAvailable, LatestInstalled };

class TGridModel : public QAbstractItemModel {
    Q_OBJECT
public:
    static constexpr int ColumnCount = 8;
    // The abbreviation "(abbr)" of the title column, drawn after the title.
    static constexpr int SecondaryTextRole = Qt::UserRole + 1;
    // The model row of a module, -1 for a group row.
    static constexpr int ModuleRowRole = Qt::UserRole + 2;
    // Sort keys of the columns that do not sort by text.
    static constexpr int SortRole = Qt::UserRole + 3;

    explicit TGridModel(QObject* parent = nullptr);

    // "Now" for the new-titles test (default: the clock).
    void SetNow(std::function<TDateTime()> now) { FNow = std::move(now); }
    // Asked before a row whose module is installed in its version is ticked;
    // false leaves it unticked.
    void SetConfirmReinstall(std::function<bool(const TDLModuleInfo&)> confirm) {
        FConfirm = std::move(confirm);
    }
    // The user's language as a display name: its group goes first.
    void SetUserLanguage(const QString& displayName) { FUserLanguage = displayName; }

    // A new catalogue: the selection is cleared, the rows grouped by type.
    void SetCatalogue(const TDLModuleInfos& modules, const TDLPackages& packages,
                      const QList<TInstalledTitle>& installed);
    const TDLModuleInfos& Modules() const { return FModules; }

    void SetGroupColumn(int column);
    int GroupColumn() const { return FGroupColumn; }

    bool IsInstalled(const TDLModuleInfo& info, bool checkVersion) const;
    TModuleState State(int row) const;
    bool IsNew(int row) const;
    // Whether the row gets a tick box (its module has a file of its own).
    bool Tickable(int row) const;

    // The main text of a model column (0 language .. 6 date) of a row.
    QString CellText(int row, int modelColumn) const;
    static QString ColumnTitle(int gridColumn);

    // The ticked rows, in ticking order.
    QList<int> Selection() const;
    bool IsTicked(int row) const;
    // Ticks or unticks as the user would (asking before a reinstall); true
    // when the row's tick changed.
    bool SetTicked(int row, bool ticked);
    int64_t SelectedSizeKB() const;

    // The index of a module row (in the grid column given).
    QModelIndex IndexOfRow(int row, int column = 0) const;
    // The groups' captions, in their order (empty without grouping).
    QStringList GroupCaptions() const;

    int columnCount(const QModelIndex& parent = {}) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

Q_SIGNALS:
    void SelectionChanged();

private:
    struct TGroup {
        QString Caption;
        QList<int> Rows;
    };
    void BuildGroups();
    QString Key(int row) const;
    int ModuleRowOf(const QModelIndex& index) const;
    bool InInstalledList(const TDLModuleInfo& info, bool checkVersion) const;

    TDLModuleInfos FModules;
    TDLPackages FPackages;
    // Identifier (exact) -> the first package of that identifier.
    QHash<QString, int> FPackageOf;
    // Lower-cased identifier -> installed version word.
    QHash<QString, uint32_t> FInstalled;
    int FGroupColumn = 1;
    QList<TGroup> FGroups;
    // Identifier and address of the ticked rows, in ticking order.
    QStringList FSelection;
    QString FUserLanguage;
    std::function<TDateTime()> FNow;
    std::function<bool(const TDLModuleInfo&)> FConfirm;
};

// The visibility modes of the "Show ..." menu.
enum class TVisibilityMode { All = 0, NotInstalled = 1, NeedUpdate = 2, New = 3 };

class TDownloadFilter : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit TDownloadFilter(QObject* parent = nullptr);
    void SetFilter(const QString& search, TVisibilityMode mode);
    TVisibilityMode Mode() const { return FMode; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    TGridModel* Grid() const;
    QString FSearch;
    TVisibilityMode FMode = TVisibilityMode::All;
};
