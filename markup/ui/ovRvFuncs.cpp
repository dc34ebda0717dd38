#include "markup/ui/ovRvFuncs.h"

#include "foundation/program/ovGlobals.h"
#include "foundation/system/DebugLog.h"
#include "foundation/text/MarkupEscapes.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/ui/SystemColors.h"
#include "markup/document/ovRvDocFuncs.h"
#include "markup/document/uDataMod.h"
#include "markup/links/LinksSettings.h"
#include "markup/ui/MarkupUiSettings.h"
#include "markup/ui/ovGR32.h"
#include "markup/ui/ovRvActionsInsertHyperlinkEx.h"
#include "platform/metafile/Metafile.h"
#include "platform/metafile/MetafileCache.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVTable.h"
#include "platform/richview/RVHtmlImport.h"
#include "platform/richview/TRichView.h"
#include "platform/richview/TRichViewEdit.h"

#include <QBuffer>
#include <QDateTime>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

struct TCheckpointPlace {
    TRVDocument* Part = nullptr;
    int Item = -1;
};

// The first checkpoint in document order (table cells where their table
// stands) whose name, or with subjects also whose tag subject, is the name.
std::optional<TCheckpointPlace> FindNamedCheckpoint(TRVDocument& document, const QString& name,
                                                    bool subjects) {
    for (int i = 0; i < document.ItemCount(); ++i) {
        if (const TRVCheckpoint* checkpoint = document.GetCheckpoint(i)) {
            if (checkpoint->Name == name)
                return TCheckpointPlace{&document, i};
            if (subjects) {
                const QString subject = RvFindTagSubject(checkpoint->Tag);
                if (!subject.isEmpty() && subject == name)
                    return TCheckpointPlace{&document, i};
            }
        }
        if (const TRVTableItem* table = document.GetTable(i))
            for (TRVTableCell* cell : table->CellsInOrder())
                if (auto place = FindNamedCheckpoint(cell->Data(), name, subjects))
                    return place;
    }
    return std::nullopt;
}

} // namespace

void RvAddHtmlUtf8(TRichView& view, const std::string& html, const QString& serverRoot) {
    const std::string page =
        "<html><head><meta HTTP-EQUIV=\"content-type\" CONTENT=\"text/html; charset=UTF-8\"></head><body>" +
        html + "</body></html>";
    QString text;
    try {
        const std::unique_ptr<QBuffer> stream = GlobalUtils::HtmlTextToStream(page);
        text = QString::fromUtf8(stream->data());
    } catch (const std::exception&) {
        // Text that is not UTF-8 throughout: shown as far as it decodes.
        DebugLogCaught(QStringLiteral("RvAddHtmlUtf8"));
        text = QString::fromUtf8(page);
    }
    if (!view.OnReadHyperlink())
        view.SetOnReadHyperlink(RVEHelper().ReadHyperlinkHandler(view));
    // The view's background picture outlives the page.
    const QImage background = view.BackgroundBitmap();
    const TBackgroundStyle backgroundStyle = view.BackgroundStyle();
    view.Clear();
    ImportHtml(view.Document(), text, serverRoot, view.OnReadHyperlink());
    if (!background.isNull() &&
        (view.BackgroundBitmap().isNull() || view.BackgroundStyle() == TBackgroundStyle::bsNoBitmap)) {
        view.SetBackgroundBitmap(background);
        view.SetBackgroundStyle(backgroundStyle);
    }
}

QString RvGetWordAt(TRichView& view, int x, int y, QStringView delimiters) {
    try {
        if (view.SelectionExists())
            return view.GetSelText();
        return RvGetWordAtDocPoint(view, view.ClientToDocument(QPoint(x, y)), delimiters);
    } catch (const std::exception&) {
        return {};
    }
}

QString RvGetWordAtDocPoint(TRichView& view, const QPoint& docPoint, QStringView delimiters) {
    try {
        TRVDocument* part = nullptr;
        int itemNo = -1, offset = 0;
        if (!view.GetItemAt(view.DocumentToClient(docPoint), part, itemNo, offset, true) || !part)
            return {};
        return RvGetWordAtItem(*part, itemNo, offset, delimiters);
    } catch (const std::exception&) {
        return {};
    }
}

void RvListCheckpoints(TRichView& view, std::vector<std::pair<QString, int>>& names,
                       std::vector<std::pair<QString, TRVDocument*>>& subjects) {
    RvForEachItem(view.Document(), 0, -1, true, [&](TRVDocument& part, int itemNo) {
        if (const TRVCheckpoint* checkpoint = part.GetCheckpoint(itemNo)) {
            names.emplace_back(checkpoint->Name, itemNo);
            subjects.emplace_back(RvTagSubject(checkpoint->Tag), &part);
        }
        return true;
    });
}

bool RvGoToCheckpoint(TRichView& view, const QString& name, bool centre) {
    try {
        TRVDocument& document = view.Document();
        std::optional<TCheckpointPlace> place = FindNamedCheckpoint(document, name, false);
        if (!place)
            place = FindNamedCheckpoint(document, name, true);
        if (!place)
            return false;
        // Positions are in the document, cell origins included.
        std::optional<int> y = view.GetCheckpointY(*place->Part, place->Item);
        if (!y)
            return false;
        if (centre)
            *y -= view.viewport()->height() / 2;
        view.ScrollTo(std::max(0, *y));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool RvKeepCheckpointRange(TRichView& view, const QString& from, const QString& to) {
    if (!RvKeepCheckpointRange(view.Document(), from, to))
        return false;
    view.Format();
    return true;
}

namespace {

// The pictures of background files, each read once while the file stays the
// same. Bounded as the bitmap cache is: the least recently used go while the
// pixels held pass its limit (the newest stays). GUI thread only.
class TBackgroundFiles {
public:
    // The file's picture; null when it cannot be read or drawn.
    QImage Picture(const QString& path) {
        const TStamp stamp = StampOf(path);
        if (const auto found = Find(path, stamp); found != FEntries.end()) {
            std::rotate(found, found + 1, FEntries.end());
            return FEntries.back().Picture;
        }
        ++FReads;
        QImage picture;
        QFile file(path);
        // A metafile is drawn at its natural size; Qt's readers take the rest.
        const QByteArray head = file.open(QIODevice::ReadOnly) ? file.peek(128) : QByteArray();
        if (Metafile::KindOf(head) != Metafile::TKind::None)
            picture = Metafile::RenderOnce(file.read(Metafile::MaxBytes + 1)); // a larger one is refused
        else
            picture = QImageReader(path).read();
        FEntries.erase(std::remove_if(FEntries.begin(), FEntries.end(),
                                      [&](const TEntry& e) { return e.Path == path; }),
                       FEntries.end());
        FEntries.push_back({path, stamp, picture});
        Trim();
        return picture;
    }
    // Whether the file's picture is held (read already and unchanged).
    bool Holds(const QString& path) { return Find(path, StampOf(path)) != FEntries.end(); }
    qint64 Reads() const { return FReads; }

private:
    struct TStamp {
        qint64 Size;
        qint64 Modified;
        bool operator==(const TStamp&) const = default;
    };
    static TStamp StampOf(const QString& path) {
        const QFileInfo info(path);
        return {info.size(), info.lastModified().toMSecsSinceEpoch()};
    }
    struct TEntry {
        QString Path;
        TStamp Stamp;
        QImage Picture;
    };
    std::vector<TEntry>::iterator Find(const QString& path, const TStamp& stamp) {
        return std::find_if(FEntries.begin(), FEntries.end(),
                            [&](const TEntry& e) { return e.Path == path && e.Stamp == stamp; });
    }
    void Trim() {
        qint64 sum = 0;
        for (size_t i = FEntries.size(); i-- > 0;) {
            sum += qint64(FEntries[i].Picture.sizeInBytes());
            if (sum > TBitmapCache::DefaultLimit && i + 1 < FEntries.size()) {
                FEntries.erase(FEntries.begin(), FEntries.begin() + std::ptrdiff_t(i + 1));
                return;
            }
        }
    }

    std::vector<TEntry> FEntries; // least recently used first
    qint64 FReads = 0;
};

TBackgroundFiles& BackgroundFiles() {
    static TBackgroundFiles files;
    return files;
}

void ApplyBackgroundPicture(TRichView& view, const QString& name) {
    const QImage picture = BackgroundFiles().Picture(name);
    if (picture.isNull())
        return;
    QImage bitmap(picture.size(), QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(ToQColor(view.Color() == clNone ? clWindow : view.Color()));
    {
        QPainter painter(&bitmap);
        DrawCachedGraphic(painter, bitmap.rect(), picture);
    }
    view.SetBackgroundBitmap(bitmap);
    if (view.BackgroundStyle() == TBackgroundStyle::bsNoBitmap)
        view.SetBackgroundStyle(TBackgroundStyle::bsTiled);
}

// The background picture a view waits to draw until it has painted once:
// a window restored with its views shows at once, and the picture follows.
class TPendingBackground final : public QObject {
public:
    explicit TPendingBackground(TRichView& view) : QObject(&view), FView(view) {
        // Shown is not enough: a window restores its views while it is
        // shown but before the window system has exposed it; once exposed
        // (mapped), it has painted.
        FPainted = view.viewport()->isVisible() && view.window()->testAttribute(Qt::WA_Mapped);
        view.viewport()->installEventFilter(this);
    }
    static TPendingBackground* Of(TRichView& view) {
        for (QObject* child : view.children())
            if (auto* pending = dynamic_cast<TPendingBackground*>(child))
                return pending;
        return nullptr;
    }
    bool Painted() const { return FPainted; }
    void Wait(const QString& name) { FName = name; }
    void Cancel() { FName.clear(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched == FView.viewport() && !FPainted) {
            FPainted = true;
            // After this paint has reached the screen.
            if (!FName.isEmpty())
                QTimer::singleShot(0, this, [this] {
                    const QString name = std::exchange(FName, QString());
                    if (name.isEmpty())
                        return;
                    ApplyBackgroundPicture(FView, name);
                    FView.viewport()->update();
                });
        }
        return false;
    }

private:
    TRichView& FView;
    QString FName;
    bool FPainted = false;
};

} // namespace

void RvSetBackgroundImage(TRichView& view, const QString& fileName, TBackgroundTime when) {
    TPendingBackground* pending = TPendingBackground::Of(view);
    if (pending)
        pending->Cancel();
    const QString name = fileName.trimmed();
    if (name.isEmpty() || !QFileInfo::exists(name))
        return;
    if (when == TBackgroundTime::AfterFirstPaint && !BackgroundFiles().Holds(name)) {
        if (!pending)
            pending = new TPendingBackground(view);
        if (!pending->Painted()) {
            pending->Wait(name);
            return;
        }
    }
    ApplyBackgroundPicture(view, name);
}

qint64 RvBackgroundFileReads() { return BackgroundFiles().Reads(); }

QString RvBackgroundImageFilter() {
    return QStringLiteral("Pictures (*.png *.jpg *.jpeg *.bmp *.gif *.wmf *.emf)");
}

bool RvHasRightToLeftContent(TRichView& view) {
    return RvHasRightToLeftContent(view.Document());
}

void RvApplyTextEngineToView(TRichView* view) {
    if (view)
        RvApplyTextEngine(&view->Style());
}

void RvUnlinkNoLinkItems(TRichView& view) {
    RvUnlinkNoLinkItems(view.Document());
}

TRVEHelperForm::TRVEHelperForm() : FAction(std::make_unique<TrvActionInsertHyperlinkEx>()) {}

TRVEHelperForm::~TRVEHelperForm() = default;

TRVReadHyperlinkEvent TRVEHelperForm::ReadHyperlinkHandler(TRichView& view) const {
    return [this, &view](const QString& target, const QString&, TRVLinkFormat format, int& styleNo,
                         std::string& tag, QString&) {
        if (format == TRVLinkFormat::URL)
            if (auto* editor = qobject_cast<TRichViewEdit*>(&view))
                styleNo = FAction->GetHyperlinkStyleNo(*editor, styleNo);
        tag = target.toStdString();
    };
}

void TRVEHelperForm::DrawCheckpointMark(TRichView* sender, QPainter& painter, int x, int y,
                                        const TRVDocument&, int itemNo, const TRVCheckpoint&,
                                        bool& doDefault) const {
    doDefault = false;
    if (itemNo < 0 || !sender)
        return;
    const TRVStyle& sheet = sender->Style();
    const bool readOnly = sheet.ParaStyleCount() > 0 && (sheet.ParaStyle(0).Options & rvpaoReadOnly);
    const bool ctrl = GlobalUtils::IsCtrlDown();
    if (readOnly && !ctrl)
        return;
    const TColor pen = TColor(
        Config::Read(MarkupUiSettings::kBookmarksColor, int(ctrl ? RGB(0, 128, 0) : RGB(136, 136, 136))));
    const TColor brush = ctrl ? RGB(0, 255, 0) : RGB(187, 187, 187);
    painter.save();
    painter.setPen(ToQColor(pen));
    painter.setBrush(ToQColor(brush));
    painter.drawEllipse(QRect(QPoint(x - 1, y - 1), QPoint(x + 2, y + 2)));
    painter.restore();
}

void TRVEHelperForm::DrawSearchMark(TRichView*, QPainter& painter, const TRVDocument& part, int itemNo, int,
                                    const QRect& box, bool selected, bool& doDefault) const {
    if (itemNo < 0 || itemNo >= part.ItemCount() ||
        part.GetItemTag(itemNo).find("_MARKSEARCH_") == std::string::npos)
        return;
    if (!selected)
        painter.fillRect(box, QColor(255, 255, 0));
    if (!Config::Read(LinksSettings::kSuppressSearchUnderline)) {
        const int left = box.left(), width = box.width(), bottom = box.top() + box.height();
        const auto zigzag = [&](int base, const QColor& color) {
            painter.setPen(color);
            QPoint last(left, base - 1);
            int h = -1;
            for (int i = 0; left + i < left + width; i += 2) {
                const QPoint next(left + i, base + h);
                painter.drawLine(last, next);
                last = next;
                h = -h;
            }
        };
        zigzag(bottom + 1, QColor(255, 0, 0));
        zigzag(bottom + 2, ToQColor(GlobalUtils::ColorWithLuminance(RGB(255, 0, 0), 180)));
    }
    doDefault = true;
}

TRVEHelperForm& RVEHelper() {
    static TRVEHelperForm helper;
    return helper;
}
