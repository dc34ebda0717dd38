#pragma once
// What the cross-reference dialogs share: the Bibles that bring a set of
// their own, the files of the user's sets, the list delegate that draws a
// path with an ellipsis in its middle, and the two hooks through which the
// dialogs run other dialogs and ask for files (tests put recorders there).

#include "store/TVolumes.h"

#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>
#include <functional>
#include <vector>

class QDialog;
class QListWidget;
class QWidget;
class TBXrefs;
class TUserDataManager;

// A Bible's own set, shown under its short title; always read-only.
struct TBibleXrefSet {
    TVolumePtr Volume;
    TBXrefs* Set = nullptr;
    QString Title;
};
// Every Bible of the volume manager that has a cross-reference table.
std::vector<TBibleXrefSet> BibleXrefSets();
// Whether the volume manager knows any Bible.
bool AnyBibleKnown();

// The user's sets, in their order, and their distinct files.
std::vector<TBXrefs*> UserXrefSets(const TUserDataManager* manager);
QStringList UserXrefFiles(const TUserDataManager* manager);

// Runs a dialog modally and answers its result; the default is exec().
using TXrefDialogRunner = std::function<int(QDialog& dialog)>;
TXrefDialogRunner SetXrefDialogRunner(TXrefDialogRunner runner);
int RunXrefDialog(QDialog& dialog);

// Asks for a file: save (a new file) or open (an existing one), with the
// filter, the default suffix and the folder to start in; empty when the
// user cancelled. The default is the desktop's file dialog.
struct TXrefFileRequest {
    bool Save = false;
    QString Filter;
    QString DefaultSuffix;
    QString Folder;
};
using TXrefFileChooser = std::function<QString(QWidget* owner, const TXrefFileRequest& request)>;
TXrefFileChooser SetXrefFileChooser(TXrefFileChooser chooser);
QString ChooseXrefFile(QWidget* owner, const TXrefFileRequest& request);

// The filter of cross-reference files as Qt writes it: "rc_xrefs_files"
// (*.xrefs.ovm), with all files after it when asked.
QString XrefFilesFilter(bool withAllFiles);

// Rows of paths: text height of "qW" + 2, the path drawn with an ellipsis
// in its middle, 2 pixels from the left.
class TPathEllipsisDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
// A double click on a row shows its full path in an information box.
void ShowPathOnDoubleClick(QListWidget* list);
