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
#include "platform/metafile/PictureHelper.h"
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
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QScopeGuard>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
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

// What a background file shows: a metafile drawn, the rest decoded (the
// suffix the format's hint), asked without waiting; its bytes' key made
// once, where they are read. Empty bytes (a file that cannot be read) are
// refused as damaged without a helper. The size is BackgroundSize's.
PictureHelper::TAsk BackgroundAsk(const QString& path, const QByteArray& bytes) {
    PictureHelper::TAsk ask;
    ask.Data = bytes;
    ask.DataKey = PictureHelper::BytesKey(bytes);
    if (Metafile::KindOf(bytes) != Metafile::TKind::None) {
        ask.Kind = PictureHelper::TPictureKind::Metafile;
    } else {
        ask.Kind = PictureHelper::TPictureKind::Raster;
        ask.Format = QFileInfo(path).suffix().toLower().toLatin1();
    }
    return ask;
}

// The room a background shows in at most: the largest screen's (the
// widest and the tallest, in device pixels; a drawing's bounds where there
// is none). A view is never larger, whether it tiles, centres or stretches
// its picture.
QSize ScreensRoom() {
    QSize room;
    for (const QScreen* screen : QGuiApplication::screens())
        room = room.expandedTo((QSizeF(screen->size()) * screen->devicePixelRatio()).toSize());
    return room.isEmpty() ? QSize(Metafile::MaxSide, Metafile::MaxSide) : room;
}

// The size a background picture of that size of its own is asked at: its
// own, made smaller to fit the screens' room where it is larger (its
// proportions kept), within a drawing's bounds; empty for an unknown size.
// A tile, a centred picture and a stretched one show no more of it: its
// whole pixels (a picture of 10000 x 10000) never come into the program.
QSize BackgroundSize(QSize own) {
    return PictureHelper::FittedSize(own, ScreensRoom());
}

// A background file's bytes, read on a thread of its own (a file that does
// not answer, a pipe or a share, holds only that thread) and handed to the
// GUI thread, which asks for its picture. A reading cannot be stopped, so
// nothing here is ever destroyed: a thread still reading when the program
// ends keeps using it until the process goes.
class TBackgroundReadings {
public:
    static TBackgroundReadings& Get() {
        static auto* readings = new TBackgroundReadings; // made on the GUI thread, never destroyed
        return *readings;
    }

    // Reads the file on a thread of its own; done is called on the GUI
    // thread with what to ask for its bytes (empty when it cannot be read;
    // past the largest picture of its kind by one byte, so that the ask
    // refuses it).
    void Start(const QString& path, std::function<void(const PictureHelper::TAsk&)> done) {
        {
            const std::lock_guard lock(FLock);
            ++FRunning;
        }
        try {
            std::thread([this, path, done] {
                QByteArray bytes;
                try {
                    QFile file(path);
                    if (file.open(QIODevice::ReadOnly)) {
                        const bool metafile = Metafile::KindOf(file.peek(128)) != Metafile::TKind::None;
                        // Read once (a pipe gives its bytes once).
                        bytes =
                            file.read(metafile ? Metafile::MaxBytes + 1 : PictureHelper::MaxRasterBytes + 1);
                    }
                } catch (const std::exception& e) {
                    DebugLog(QStringLiteral("Background picture not read: ") + QString::fromUtf8(e.what()));
                    bytes.clear();
                }
                Hand(done, BackgroundAsk(path, bytes));
            }).detach();
        } catch (const std::system_error& e) {
            DebugLog(QStringLiteral("Background picture not read: ") + QString::fromUtf8(e.what()));
            Hand(done, BackgroundAsk(path, QByteArray()));
        }
    }

    // Waits up to msecs for the threads still reading; true when none is
    // left.
    bool Ended(int msecs) {
        std::unique_lock lock(FLock);
        return FEnded.wait_for(lock, std::chrono::milliseconds(std::max(msecs, 0)),
                               [this] { return FRunning == 0; });
    }

    // The GUI thread's object that what comes is queued to.
    QObject* Receiver() const { return FReceiver; }

private:
    TBackgroundReadings() : FReceiver(new QObject) {}

    void Hand(const std::function<void(const PictureHelper::TAsk&)>& done, const PictureHelper::TAsk& ask) {
        const std::lock_guard lock(FLock);
        QMetaObject::invokeMethod(
            FReceiver, [done, ask] { done(ask); }, Qt::QueuedConnection);
        --FRunning;
        FEnded.notify_all();
    }

    // Touched by the reading threads: guarded by FLock.
    std::mutex FLock;
    std::condition_variable FEnded;
    int FRunning = 0;
    QObject* const FReceiver; // on the GUI thread, never destroyed
};

// A picture come, or why there is none.
struct TBackgroundPicture {
    QImage Picture;
    Metafile::TRefusal Refusal = Metafile::TRefusal::None;
};

// What a view asked for last: a number every call of RvSetBackgroundImage
// renews, so that a picture arriving for an earlier call is not laid on;
// the file noted until the view's first paint; whether its picture is on
// its way. A child of the view, gone with it (and what it waited for given
// up, unless another view waits for it too).
class TBackgroundRequest final : public QObject {
public:
    static TBackgroundRequest& Of(TRichView& view) {
        for (QObject* child : view.children())
            if (auto* request = dynamic_cast<TBackgroundRequest*>(child))
                return *request;
        return *new TBackgroundRequest(view);
    }
    static const TBackgroundRequest* Find(const TRichView& view) {
        for (QObject* child : view.children())
            if (auto* request = dynamic_cast<TBackgroundRequest*>(child))
                return request;
        return nullptr;
    }
    ~TBackgroundRequest() override;

    // Takes the place of the request before (its file noted or on its way).
    quint64 Renew(TBackgroundRefused refused) {
        static quint64 last = 0;
        FNoted.clear();
        FComing = false;
        FRefused = std::move(refused);
        return FNumber = ++last;
    }
    quint64 Number() const { return FNumber; }
    bool Painted() const { return FPainted; }
    void Note(const QString& name) { FNoted = name; }
    // Lays the picture on the view, or takes the old one away where there
    // is none; says why once, after the call that asked for it has
    // returned, unless the view has asked again since.
    void Show(const TBackgroundPicture& picture);
    void SetComing(bool coming) { FComing = coming; }
    bool Waiting() const { return FComing || !FNoted.isEmpty(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TBackgroundRequest(TRichView& view) : QObject(&view), FView(view) {
        // Shown is not enough: a window restores its views while it is
        // shown but before the window system has exposed it; once exposed
        // (mapped), it has painted.
        FPainted = view.viewport()->isVisible() && view.window()->testAttribute(Qt::WA_Mapped);
        view.viewport()->installEventFilter(this);
    }

    TRichView& FView;
    quint64 FNumber = 0;
    TBackgroundRefused FRefused;
    QString FNoted;
    bool FComing = false;
    bool FPainted = false;
};

// The picture laid on the view's colour, as the view's background; none
// takes the old picture away.
void LayOn(TRichView& view, const QImage& picture) {
    if (picture.isNull()) {
        view.SetBackgroundBitmap(QImage());
        return;
    }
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

// The pictures of background files, each read and asked for once while the
// file stays the same and some view waits for it: the views that ask for
// one on its way wait for that one, and once none waits (each has asked for
// another, or is gone) it is given up, its drawing ended. What comes is
// kept by the program's pictures as shown (Metafile::Drawings(), bounded
// with every other picture); this keeps only which bytes each file gave (a
// key) and why a picture was refused, so a file is read again only once
// its picture has gone from there. GUI thread only.
class TBackgroundFiles {
public:
    static TBackgroundFiles& Get() {
        static auto* files = new TBackgroundFiles; // views may go after the statics
        return *files;
    }

    // The file's picture when it is there without reading it (come already,
    // the file unchanged and its picture still kept; null with the reason
    // when it could not be read or drawn).
    std::optional<TBackgroundPicture> Held(const QString& path) {
        const auto found = Find(path, StampOf(path));
        if (found == FEntries.end())
            return std::nullopt;
        std::rotate(found, found + 1, FEntries.end());
        TEntry& entry = FEntries.back();
        if (entry.Refusal != Metafile::TRefusal::None)
            return TBackgroundPicture{QImage(), entry.Refusal};
        if (const std::optional<PictureHelper::TAnswer> kept = Metafile::Drawings().Find(entry.Kept))
            return TBackgroundPicture{kept->Image,
                                      kept->Image.isNull() ? kept->Refusal : Metafile::TRefusal::None};
        FEntries.pop_back(); // let go by the drawings: read and asked again
        return std::nullopt;
    }

    // Reads the file and asks for its picture for the view's request,
    // unless the same file (unchanged) is on its way already: then the view
    // waits for that one. The picture, once there, is laid on each view
    // that still waits for it under the same request.
    void Ask(TRichView& view, quint64 request, const QString& path) {
        const TStamp stamp = StampOf(path);
        auto coming = std::find_if(FComing.begin(), FComing.end(),
                                   [&](const TComing& c) { return c.Path == path && c.Stamp == stamp; });
        if (coming == FComing.end()) {
            ++FReads;
            const quint64 id = ++FLastId;
            FComing.push_back({id, path, stamp, {}, {}, {}});
            coming = std::prev(FComing.end());
            TBackgroundReadings::Get().Start(path,
                                             [this, id](const PictureHelper::TAsk& ask) { Read(id, ask); });
        }
        coming->Waiting.push_back({&view, request});
    }

    // The request is no longer waited for (the view asked again, or is
    // gone): a picture no view waits for any more is given up.
    void Forget(quint64 request) {
        for (TComing& c : FComing)
            std::erase_if(c.Waiting, [request](const TWaiting& w) { return w.Request == request; });
        std::erase_if(FComing, [](const TComing& c) { return c.Waiting.empty(); });
    }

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
    // A file whose picture came: what it is known by among the program's
    // pictures (its bytes' key, without the bytes), or why it has none.
    struct TEntry {
        QString Path;
        TStamp Stamp;
        PictureHelper::TAsk Kept;
        Metafile::TRefusal Refusal;
    };
    struct TWaiting {
        QPointer<TRichView> View; // gone with the view
        quint64 Request;
    };
    // A file read or its picture asked for; dropped (its ticket with it)
    // once no view waits for it.
    struct TComing {
        quint64 Id;
        QString Path;
        TStamp Stamp;
        std::vector<TWaiting> Waiting;
        PictureHelper::TAsk Kept;
        PictureHelper::TTicket Ticket;
    };
    // The files remembered: a key and a reason each, no pixels.
    static constexpr size_t MaxEntries = 256;

    TBackgroundFiles() = default;

    std::vector<TComing>::iterator FindComing(quint64 id) {
        return std::find_if(FComing.begin(), FComing.end(), [id](const TComing& c) { return c.Id == id; });
    }

    // The file's bytes are there: its picture is asked for, unless no view
    // waits for it any more, at BackgroundSize: a metafile's own size is its
    // header's (none: drawn at its natural size), a raster picture's is
    // asked first, alone (a pixel, its header read).
    void Read(quint64 id, const PictureHelper::TAsk& ask) {
        const auto coming = FindComing(id);
        if (coming == FComing.end())
            return;
        if (ask.Kind == PictureHelper::TPictureKind::Metafile) {
            PictureHelper::TAsk shown = ask;
            shown.Size = BackgroundSize(Metafile::BoundedNaturalSize(ask.Data));
            AskShown(*coming, shown);
            return;
        }
        const PictureHelper::TAsk own = PictureHelper::OwnSizeAsk(ask);
        coming->Ticket = Metafile::Drawings().AskFor(
            own, TBackgroundReadings::Get().Receiver(), [this, id, ask](const PictureHelper::TAnswer& answer) {
                const auto coming = FindComing(id);
                if (coming == FComing.end())
                    return;
                PictureHelper::TAsk shown = ask;
                shown.Size = BackgroundSize(answer.Natural);
                if (answer.Image.isNull() || shown.Size.isEmpty()) {
                    const bool refused = answer.Image.isNull() && answer.Refusal != Metafile::TRefusal::None;
                    coming->Kept = shown;
                    coming->Kept.Data.clear();
                    Arrived(id, {QImage(), refused ? answer.Refusal : Metafile::TRefusal::Damaged});
                    return;
                }
                AskShown(*coming, shown);
            });
    }

    void AskShown(TComing& coming, const PictureHelper::TAsk& ask) {
        coming.Kept = ask;
        coming.Kept.Data.clear();
        coming.Ticket = Metafile::Drawings().AskFor(
            ask, TBackgroundReadings::Get().Receiver(), [this, id = coming.Id](const PictureHelper::TAnswer& answer) {
                Arrived(id,
                        {answer.Image, answer.Image.isNull() ? answer.Refusal : Metafile::TRefusal::None});
            });
    }

    void Arrived(quint64 id, const TBackgroundPicture& picture) {
        const auto coming = FindComing(id);
        if (coming == FComing.end())
            return;
        const QString path = coming->Path;
        const TStamp stamp = coming->Stamp;
        const PictureHelper::TAsk kept = coming->Kept;
        const std::vector<TWaiting> waiting = std::move(coming->Waiting);
        FComing.erase(coming);
        std::erase_if(FEntries, [&path](const TEntry& e) { return e.Path == path; });
        // Pending (the drawings stopped) is no outcome of the file: asked again.
        if (picture.Refusal != Metafile::TRefusal::Pending) {
            if (FEntries.size() >= MaxEntries)
                FEntries.erase(FEntries.begin());
            FEntries.push_back({path, stamp, kept, picture.Refusal});
        }
        for (const TWaiting& w : waiting) {
            if (!w.View)
                continue;
            TBackgroundRequest& request = TBackgroundRequest::Of(*w.View);
            if (request.Number() != w.Request)
                continue; // the view has asked for something else since
            request.SetComing(false);
            request.Show(picture);
        }
    }
    std::vector<TEntry>::iterator Find(const QString& path, const TStamp& stamp) {
        return std::find_if(FEntries.begin(), FEntries.end(),
                            [&](const TEntry& e) { return e.Path == path && e.Stamp == stamp; });
    }

    std::vector<TEntry> FEntries; // least recently used first
    std::vector<TComing> FComing;
    quint64 FLastId = 0;
    qint64 FReads = 0;
};

TBackgroundRequest::~TBackgroundRequest() {
    TBackgroundFiles::Get().Forget(FNumber);
}

void TBackgroundRequest::Show(const TBackgroundPicture& picture) {
    LayOn(FView, picture.Picture);
    FView.viewport()->update();
    if (picture.Picture.isNull() && FRefused)
        QTimer::singleShot(0, this, [this, number = FNumber, refusal = picture.Refusal] {
            if (number == FNumber && FRefused)
                std::exchange(FRefused, {})(refusal);
        });
}

// The held picture laid on at once; else the file read and its picture
// asked for the request.
void ShowBackground(TRichView& view, TBackgroundRequest& request, const QString& name) {
    if (const std::optional<TBackgroundPicture> held = TBackgroundFiles::Get().Held(name)) {
        request.Show(*held);
        return;
    }
    request.SetComing(true);
    TBackgroundFiles::Get().Ask(view, request.Number(), name);
}

bool TBackgroundRequest::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint && watched == FView.viewport() && !FPainted) {
        FPainted = true;
        // After this paint has reached the screen.
        if (!FNoted.isEmpty())
            QTimer::singleShot(0, this, [this] {
                const QString name = std::exchange(FNoted, QString());
                if (!name.isEmpty())
                    ShowBackground(FView, *this, name);
            });
    }
    return false;
}

} // namespace

void RvSetBackgroundImage(TRichView& view, const QString& fileName, TBackgroundTime when,
                          TBackgroundRefused refused) {
    TBackgroundRequest& request = TBackgroundRequest::Of(view);
    const QString name = fileName.trimmed();
    const bool there = !name.isEmpty() && QFileInfo::exists(name);
    const quint64 before = request.Number();
    request.Renew(there ? std::move(refused) : TBackgroundRefused());
    // What the request before waited for is given up once this one has
    // asked (the same file asked again goes on).
    const auto forget = qScopeGuard([before] { TBackgroundFiles::Get().Forget(before); });
    if (name.isEmpty())
        return;
    if (!there) { // a file gone: no picture, and nothing to say of one
        LayOn(view, QImage());
        view.viewport()->update();
        return;
    }
    if (when == TBackgroundTime::AfterFirstPaint && !request.Painted() &&
        !TBackgroundFiles::Get().Held(name)) {
        request.Note(name);
        return;
    }
    ShowBackground(view, request, name);
}

bool RvBackgroundWaiting(const TRichView& view) {
    const TBackgroundRequest* request = TBackgroundRequest::Find(view);
    return request && request->Waiting();
}

bool RvBackgroundDrawingsEnded(int msecs) {
    return TBackgroundReadings::Get().Ended(msecs);
}

bool RvEndBackgroundDrawings(int msecs) {
    Metafile::SetDrawingsStopped(true);
    // The pictures asked for, and those the GUI thread left on their way,
    // end as soon.
    const bool pictures = PictureHelper::OnTheirWayEnded(msecs);
    return RvBackgroundDrawingsEnded(msecs) && pictures;
}

qint64 RvBackgroundFileReads() {
    return TBackgroundFiles::Get().Reads();
}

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
