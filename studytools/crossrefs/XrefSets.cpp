/*
 * Collects the sets and files the cross-reference dialogs list, and supplies the services they
 * share. Bible sets come from the volume manager, user sets from the user data manager passed in.
 * Modal runs and file requests first consult a replaceable hook held for the whole process and
 * fall back to the Qt dialog when the hook is empty. The delegate and the double-click handler
 * work together on path lists: one shortens a path to fit, the other shows it whole.
 */
#include "studytools/crossrefs/XrefSets.h"

#include "foundation/lang/ovMessages.h"
#include "foundation/system/MessageBoxService.h"
#include "store/TBXrefs.h"
#include "store/TUserDataManager.h"
#include "store/TVolume.h"
#include "store/TVolumeManager.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QListWidget>
#include <QPainter>

namespace {

// The static local is built on first use and starts empty, which means that the default applies.
TXrefDialogRunner& DialogRunner() {
    static TXrefDialogRunner runner;
    return runner;
}

TXrefFileChooser& FileChooser() {
    static TXrefFileChooser chooser;
    return chooser;
}

} // namespace

std::vector<TBibleXrefSet> BibleXrefSets() {
    std::vector<TBibleXrefSet> sets;
    if (const TVolumeManager* manager = VolumeManager())
        for (const TVolumePtr& volume : manager->Volumes()) {
            // The try sits inside the loop, so a failing Bible is skipped and the ones after it
            // are still collected.
            try {
                if (volume && volume->HasXrefs())
                    if (TBXrefs* set = volume->GetXrefs())
                        sets.push_back({volume, set, volume->ShortTitle()});
            } catch (const std::exception&) {
                // A Bible whose side index cannot be read offers no set.
            }
        }
    return sets;
}

bool AnyBibleKnown() {
    const TVolumeManager* manager = VolumeManager();
    return manager && !manager->Volumes().empty();
}

std::vector<TBXrefs*> UserXrefSets(const TUserDataManager* manager) {
    std::vector<TBXrefs*> sets;
    // Null entries are dropped, so a position in the result may differ from the manager's index.
    if (manager)
        for (int i = 0; i < manager->GetXrefsCount(); ++i)
            if (TBXrefs* set = manager->GetXrefs(i))
                sets.push_back(set);
    return sets;
}

QStringList UserXrefFiles(const TUserDataManager* manager) {
    QStringList files;
    // Sets that share a file give one entry, at the place of the first of them.
    for (const TBXrefs* set : UserXrefSets(manager))
        if (!files.contains(set->Path()))
            files << set->Path();
    return files;
}

TXrefDialogRunner SetXrefDialogRunner(TXrefDialogRunner runner) {
    // Handing back the previous runner lets a caller restore it afterwards.
    return std::exchange(DialogRunner(), std::move(runner));
}

int RunXrefDialog(QDialog& dialog) {
    if (DialogRunner())
        return DialogRunner()(dialog);
    return dialog.exec();
}

TXrefFileChooser SetXrefFileChooser(TXrefFileChooser chooser) {
    return std::exchange(FileChooser(), std::move(chooser));
}

QString ChooseXrefFile(QWidget* owner, const TXrefFileRequest& request) {
    if (FileChooser())
        return FileChooser()(owner, request);
    QFileDialog dialog(owner, QString(), request.Folder, request.Filter);
    dialog.setAcceptMode(request.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // AnyFile accepts a name that does not exist yet, which saving needs; ExistingFile refuses
    // one.
    dialog.setFileMode(request.Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(request.DefaultSuffix);
    dialog.setSizeGripEnabled(true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}

QString XrefFilesFilter(bool withAllFiles) {
    QString filter = GetMessageText("rc_xrefs_files") + QStringLiteral(" (*.xrefs.ovm)");
    if (withAllFiles)
        filter += QStringLiteral(";;All files (*)");
    return filter;
}

void TPathEllipsisDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString path = opt.text;
    // The style draws the row without text, which leaves background, selection and focus to it.
    // The path is kept aside first and drawn on top, elided in the middle so that both its start
    // and the file name tend to stay readable.
    opt.text.clear();
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    const QRect area = opt.rect.adjusted(2, 0, -2, 0);
    // The view uses the same painter for other rows, so the pen must not leak out of this one.
    painter->save();
    painter->setPen(
        opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(area, Qt::AlignVCenter | Qt::AlignLeft,
                      opt.fontMetrics.elidedText(path, Qt::ElideMiddle, area.width()));
    painter->restore();
}

QSize TPathEllipsisDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), option.fontMetrics.boundingRect(QStringLiteral("qW")).height() + 2};
}

void ShowPathOnDoubleClick(QListWidget* list) {
    // With the list as context object the connection ends when the list is destroyed, so the
    // captured pointer is not used after that.
    QObject::connect(list, &QListWidget::itemDoubleClicked, list, [list](QListWidgetItem* item) {
        // The user role, when filled, takes precedence over the row's text, so a row can display
        // something other than its full path.
        if (item)
            AppMessageBox(item->data(Qt::UserRole).toString().isEmpty() ? item->text()
                                                                        : item->data(Qt::UserRole).toString(),
                          MB_ICONINFORMATION, list->window());
    });
}
