#pragma once
// The topics of one module as a tree (`TfmBookTopics`): the book view's
// topics panel holds one. The tree keeps no copy of the topics: its model
// asks the module for every row (ids, captions, children, content), so the
// module's own list is the only one. Topics are dragged within a module and
// between modules, also between two views, and the module's file follows:
// new topics, moves and copies in nested transactions of both modules,
// rolled back whole when the user asks to undo after an error.
//
// The rules without widgets (texts, painting, which drops are accepted) are
// bookview/TopicsTreeRules.h.

#include "bookview/TopicsTreeRules.h"
#include "foundation/ui/ovVirtualStringTreeEx.h"

#include <QAbstractItemModel>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

class TModule;
class TRichView;
class TfmBookTopics;

// The rows of a module's topics, made as the view asks for them. An index's
// internal id is the topic id (negative for groups); an id the module no
// longer has answers an empty row, so a tree whose module changed under it
// shows blanks until it is reset, never a freed topic.
class TTopicsModel : public QAbstractItemModel {
public:
    enum TRole { ChildCountRole = Qt::UserRole + 1, TopicIdRole };

    explicit TTopicsModel(QObject* parent = nullptr) : QAbstractItemModel(parent) {}
    // Shows the module's loaded topics anew (none: empty).
    void SetModule(TModule* module);
    TModule* Module() const { return FModule; }
    void SetFonts(const QFont& regular);

    static int TopicId(const QModelIndex& index) {
        return index.isValid() ? int(qint32(index.internalId())) : 0;
    }
    // The index of a topic whose parents are made (each a row of its
    // parent); invalid when the module has none.
    QModelIndex IndexOfTopic(int topicId) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& = {}) const override { return 1; }
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::CopyAction | Qt::MoveAction; }
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction | Qt::MoveAction; }
    QStringList mimeTypes() const override;

private:
    int RowInParent(int topicId) const;

    TModule* FModule = nullptr;
    QFont FRegular;
};

// The tree: the frame's drag and drop and its mouse.
class TTopicsTreeView : public TVirtualStringTreeEx {
public:
    explicit TTopicsTreeView(TfmBookTopics& frame);

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    // The tree the drag comes from, when it is a topics tree of this
    // process whose module is the one the drag names.
    TfmBookTopics* DragSource(const QDropEvent* e) const;
    TopicsTreeRules::TDropMark MarkAt(const QPoint& pos, int& targetId) const;
    bool Judge(QDropEvent* e, TfmBookTopics*& source, int& targetId, TopicsTreeRules::TDropMark& mark,
               bool& moves) const;

    TfmBookTopics& FFrame;
};

class TfmBookTopics : public QWidget {
    Q_OBJECT
public:
    // The tree's tag: drops come only from trees that carry it.
    static constexpr int TreeTag = 387234;
    // The MIME type of dragged topics: the process, the module and the ids.
    static const char* const MimeType;

    explicit TfmBookTopics(QWidget* parent = nullptr);

    // Shows the module's topics as it has them loaded (none: empty).
    void LoadModule(TModule* module);
    TModule* Module() const { return FModule; }
    // On: drags and a multiple selection; off: a single selection.
    void SetDragEnabled(bool enabled);
    // Selects the topic's node, making its parents' rows as needed, and
    // scrolls it to the middle; nothing for 0 or the focused topic.
    void SelectTopic(int topicId);
    int FocusedTopic() const;
    // The selected topics in tree order.
    QList<int> SelectedTopics() const;
    void SelectTopics(const QList<int>& ids);
    // 1: pop-ups while hovering; 2: only with Ctrl held; 0: none.
    void SetHoverMode(int mode) { FHoverMode = mode; }
    // Links clicked in a hover pop-up go to this reader's handler.
    void SetHostReader(TRichView* reader) { FHostReader = reader; }
    // The selection and scroll offsets around a rebuild.
    void SaveTreeState(bool withOffsets);
    void RestoreTreeState();
    void ExpandAll();
    void CollapseAll();

    // ---- Dropping ---------------------------------------------------------------------
    // Whether the tree takes topics of the source dropped there.
    bool AcceptsDrop(const TfmBookTopics& source, const QList<int>& ids, int targetId,
                     TopicsTreeRules::TDropMark mark) const;
    // Copies or moves the source's topics (with their subtrees) to the place;
    // asks what the module kinds call for, reports errors and offers to undo
    // everything. False when nothing was dropped.
    bool DropTopics(TfmBookTopics& source, const QList<int>& ids, int targetId,
                    TopicsTreeRules::TDropMark mark, bool move);
    // Raised after every completed drop: this frame, the source, the target
    // and their modules.
    std::function<void(TfmBookTopics* sender, TfmBookTopics* source, TfmBookTopics* target,
                       TModule* sourceModule, TModule* targetModule)>
        OnDnDOccured;

    TTopicsTreeView* vt = nullptr;
    TTopicsModel* Model() const { return FModel; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TTopicsTreeView;
    void HoverAt(const QPoint& viewportPos);
    void ShowDiagnostics(bool details);
    // Commentary targets: topics whose captions name no single range are
    // deselected with their ancestors when the user agrees once; false when
    // he does not.
    bool DeselectUnconvertibleTopics(TfmBookTopics& source, QList<int>& ids);
    bool ConfirmOverwrites(TfmBookTopics& source, const QList<int>& ids);

    TTopicsModel* FModel = nullptr;
    TModule* FModule = nullptr;
    int FHoverMode = 1;
    // The host's reader lives as long as the frame (both the view's).
    TRichView* FHostReader = nullptr;
    QList<int> FSavedSelection;
    QPoint FSavedOffsets;
    bool FSavedWithOffsets = false;
};
