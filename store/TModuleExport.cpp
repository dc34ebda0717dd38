// The export of a module's topics into files of a folder, flat or as a
// folder tree that follows the topics' hierarchy.

#include "foundation/base/FileIO.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/system/DebugLog.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/text/MarkupEscapes.h"
#include "foundation/text/TextUtils.h"
#include "store/TModule.h"

#include <QDir>
#include <QFileInfo>
#include <unordered_set>

namespace {

// Every character a file name may not hold becomes "%" and its code, so a
// subject or content type from the module never names another folder.
QString SafeName(const QString& name) {
    return GlobalUtils::SanitizeFileName(name, u':');
}

QString Subject(const TTopic& topic) {
    return TrimBlanksW(UTF8ToWide(topic.Subject));
}

// "00007_Grace": the order keeps siblings in their order, and no name is
// ever "." or "..".
QString OrderedName(const TTopic& topic) {
    return QString::asprintf("%.5d_", topic.Order) + SafeName(Subject(topic));
}

} // namespace

bool TModule::ExportTopicsToFolder(const QString& folder, bool nested) {
    QString root = folder;
    if (!root.endsWith(u'/'))
        root += u'/';
    if (!QFileInfo(root).isDir())
        return false;

    for (int i = 0; i < FTopics.Count(); ++i) {
        const TTopic& topic = FTopics.Items(i);
        DebugLog(UTF8ToWide(topic.Subject));
        if (topic.IsGroup || IsStoredLinkTopic(topic.Id))
            continue;
        const std::string contentType = GetTopicContentType(topic.Id, true);
        const std::optional<QByteArray> data = ReadTopicContent(topic.Id, true);
        if (!data || data->isEmpty())
            continue;
        const QString type = UTF8ToWide(contentType);

        QString path = root;
        QString fileName;
        if (nested) {
            // The ancestors' folders, root first; a parent that is not
            // loaded, or a ring of parents in a damaged file, ends the climb.
            QStringList folders;
            std::unordered_set<int> seen{topic.Id};
            for (const TTopic* parent = FTopics.Find(topic.ParentId);
                 parent && seen.insert(parent->Id).second; parent = FTopics.Find(parent->ParentId))
                folders.prepend(OrderedName(*parent));
            // A topic with children lies in its own folder beside theirs.
            if (topic.ChildCount() > 0)
                folders.append(OrderedName(topic));
            for (const QString& name : folders)
                path += name + u'/';
            if (!folders.isEmpty())
                QDir().mkpath(path);
            fileName = SafeName(QString::asprintf("%.5d_", topic.Order) + Subject(topic) + u'.' + type);
        } else {
            fileName = SafeName(
                QString::asprintf("order_%.5d id_%d pid_%d subj_", topic.Order, topic.Id, topic.ParentId) +
                Subject(topic) + u'.' + type);
        }
        path += fileName;
        try {
            WriteFileAtomically(path, data->toStdString());
        } catch (const Exception&) {
            DebugLogCaught(QStringLiteral("Exporting topic ") + QString::number(topic.Id));
            AppMessageBox(QStringLiteral("Failed so save file: ") + path, MB_ICONERROR);
        }
    }
    return true;
}
