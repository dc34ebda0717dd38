#pragma once
// The clipboard: rich text (RTF), HTML and Unicode text put on it together,
// content that is made only when a program asks for a format, and notice of
// every change of the clipboard's content.

#include <QMimeData>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QObject;
class QWidget;

namespace RVClipboard {

inline constexpr char MimeRtf[] = "text/rtf";
inline constexpr char MimeRtfAlt[] = "application/rtf";
inline constexpr char MimeHtml[] = "text/html";
inline constexpr char MimeText[] = "text/plain";
// The program's own document format (docs/rvf-format.md).
inline constexpr char MimeRvf[] = "application/x-orvanto-rvf";

// Content whose formats are made on request: each format's render function
// runs the first time any program asks for it, and its bytes are kept for
// later requests. Text formats are UTF-8.
class TDelayedMimeData : public QMimeData {
    Q_OBJECT
public:
    using TRender = std::function<QByteArray()>;
    void AddFormat(const QString& mime, TRender render);
    void RemoveFormat(const QString& mime);
    QStringList formats() const override;
    bool hasFormat(const QString& mime) const override;

protected:
    QVariant retrieveData(const QString& mime, QMetaType type) const override;

private:
    struct Entry {
        QString Mime;
        TRender Render;
        mutable std::optional<QByteArray> Data;
    };
    std::vector<Entry> FEntries;
};

// RTF, HTML and Unicode text, all made now.
QMimeData* MakeMimeData(const std::string& rtf, const QString& html, const QString& text);
// The content of a document snapshot in the native format: RTF, HTML,
// Unicode text and the native format, each made on request.
QMimeData* MakeDocumentMimeData(std::string rvf);
// The content of a copy of a document snapshot, as MakeDocumentMimeData
// makes it; when the snapshot holds pictures from outside, RTF and HTML
// are made now, their pictures waited for with the window answering
// (TWaitingWork over the window: a progress dialog with Cancel), so that a
// picture still being drawn goes with the copy whole (in HTML inside the
// page as a data address). Null when the user gave the copy up.
QMimeData* MakeCopyMimeData(std::string rvf, QWidget* window);
// Puts the content on the clipboard, which takes it over.
void PutOnClipboard(QMimeData* data);
// Calls the handler after every change of the clipboard's content while the
// context object lives.
QMetaObject::Connection WatchClipboard(QObject* context, std::function<void()> handler);

} // namespace RVClipboard
