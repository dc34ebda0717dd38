// The book view's topic selector: a verse-select edit on the toolbar that
// completes typed text to topics of the shown module (a commentary's topics
// for a typed passage), its drop-down with the module's topics tree, and the
// B, C and V buttons that step between a commentary's book, chapter and
// verse comments.

#include "bibleview/BibleViewPainting.h"
#include "bibleview/BibleViewShell.h"
#include "bibleview/TVerseSelectEdit.h"
#include "bookview/BookViewSettings.h"
#include "bookview/uFmBookTopics.h"
#include "bookview/uFmBookView.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/system/DebugLog.h"
#include "foundation/ui/SystemColors.h"
#include "platform/docking/FormPopup.h"
#include "platform/richview/ovRichViewEditEx.h"
#include "store/TCommentary.h"
#include "store/TVolume.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <set>

namespace {

// Where the drop-down's size is kept without an active Bible view.
const QString TemplateSection = QStringLiteral("tlbx.bibleview.template");

// A colour of the palette at the luminance given (0..240), as the lines of
// the list take it.
QColor WithLuminance(const QColor& color, int luminance) {
    // The target luminance is on a 0 to 240 scale while QColor counts to 255, so 225 becomes 225 *
    // 255 / 240 = 239 and 230 becomes 244. Hue and saturation are kept, and a grey with its hue of
    // -1 goes through fromHsl unharmed. The result is opaque whatever alpha the palette colour
    // had.
    QColor hsl = color.toHsl();
    return QColor::fromHsl(hsl.hslHue(), hsl.hslSaturation(), std::clamp(luminance * 255 / 240, 0, 255));
}

// The lines of the completion list: every other one shaded, headers (no
// topic) bold and centred.
class TTopicCandidateDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Draws the whole line itself without calling the base class, so nothing of the style's own
    // selection or focus drawing shows. The background is filled first, then the text goes over
    // it.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QString text = index.data(Qt::DisplayRole).toString();
        const QPalette& colors = option.palette;
        // The topic id sits in Qt::UserRole. An item without that data also reads as 0 and is
        // drawn as a header.
        const bool header = index.data(Qt::UserRole).toInt() == 0;
        const bool selected = option.state & QStyle::State_Selected;
        QColor back = colors.color(QPalette::Base);
        QColor pen = colors.color(QPalette::Text);
        // The order of the cases matters: a selected header takes the selection's background and
        // keeps the normal text colour, and only unselected topic lines are shaded by odd row
        // number.
        if (selected) {
            back = WithLuminance(colors.color(QPalette::Highlight), 225);
        } else if (header) {
            pen = colors.color(QPalette::Highlight);
        } else if (index.row() % 2 == 1) {
            back = WithLuminance(colors.color(QPalette::Button), 230);
        }
        painter->fillRect(option.rect, back);
        // A blank line still needs its background, so the fill comes before this return.
        if (text.isEmpty())
            return;
        QFont font = option.font;
        font.setBold(header);
        painter->setFont(font);
        painter->setPen(pen);
        const QRect area = option.rect.adjusted(2, 0, -2, 0);
        painter->drawText(
            area, Qt::TextSingleLine | Qt::AlignVCenter | (header ? Qt::AlignHCenter : Qt::AlignLeft), text);
    }
};

} // namespace

// ---- The selector ----------------------------------------------------------------------------

void TFmBookView::CreateTopicSelector() {
    edtTopics = new TVerseSelectEdit(tlbxMain);
    edtTopics->setObjectName(QStringLiteral("edtTopics"));
    // Its own drop-down takes the place of the Bible menu's button.
    for (QAction* action : edtTopics->actions())
        edtTopics->removeAction(action);
    edtTopics->SetOnVerseClick(nullptr);
    edtTopicsButton =
        new QAction(BibleViewPainting::TextIcon(QStringLiteral("\u25BE")), QString(), edtTopics);
    edtTopicsButton->setObjectName(QStringLiteral("edtTopicsSubEditButton0"));
    edtTopics->addAction(edtTopicsButton, QLineEdit::TrailingPosition);
    // OnClosePopup stamps the time when a press on the selector closed the drop-down. With a stamp
    // of 10000 and a click at 10120 the difference is 120, so the click is swallowed. The exchange
    // has set the stamp back to 0, so the next click sees a huge difference and toggles as usual.
    connect(edtTopicsButton, &QAction::triggered, this, [this] {
        // The press that closed the drop-down (outside it) goes on to the
        // button: that click only closes it.
        if (QDateTime::currentMSecsSinceEpoch() - std::exchange(FTopicsPopupClosedAt, 0) < 500)
            return;
        ShowTopicsPopup(!TopicsPopupVisible());
    });
    // B, C, V: small buttons inside the selector, left of its drop-down
    // button, without a frame of their own; light blue under the mouse.
    static const char* const letters[] = {"B", "C", "V"};
    for (int i = 0; i < 3; ++i) {
        // The action carries the enabled state and the click, and the tool button made below is
        // what the user sees. It is not added to the edit with addAction, which would place it
        // among the edit's own icons. BCVButtonClick counts from 1: book, chapter, verse.
        cmdBCV[i] = new QAction(QString::fromLatin1(letters[i]), edtTopics);
        cmdBCV[i]->setObjectName(QStringLiteral("cmdBCV%1").arg(i + 1));
        connect(cmdBCV[i], &QAction::triggered, this, [this, i] { BCVButtonClick(i + 1); });
        auto* button = new QToolButton(edtTopics);
        button->setObjectName(QStringLiteral("btnBCV%1").arg(i + 1));
        button->setDefaultAction(cmdBCV[i]);
        // Without a cursor of its own the button would inherit the text cursor of the edit it lies
        // in.
        button->setCursor(Qt::ArrowCursor);
        // A click must not take the keyboard focus away from the edit.
        button->setFocusPolicy(Qt::NoFocus);
        QFont small = button->font();
        small.setPixelSize(10);
        small.setBold(true);
        button->setFont(small);
        button->setStyleSheet(
            QStringLiteral("QToolButton { border: none; background: transparent; padding: 0; }"
                           "QToolButton:hover { background: rgb(231, 237, 247); }"
                           "QToolButton:disabled { color: gray; }"));
        button->setFixedSize(11, 14);
        button->hide();
        FBCVButtons[i] = button;
    }
    // All three start hidden, both as actions and as buttons, until ShowBCVButtons decides
    // otherwise.
    for (QAction* button : cmdBCV)
        button->setVisible(false);
    // TopicsPopupEvent waits for this edit's Resize to put the B, C and V buttons back in place.
    edtTopics->installEventFilter(this);
    // A view does not take ownership of its delegate, so the list box is made its parent and
    // deletes it.
    edtTopics->ListBox().setItemDelegate(new TTopicCandidateDelegate(&edtTopics->ListBox()));
    edtTopics->OnPopulate = [this](TVerseSelectEdit&, const QString& text, TTypedProposals& items) {
        edtTopicsPopulate(text, items);
    };
    edtTopics->OnSelectedItem = [this](TVerseSelectEdit&, const TTypedProposals& items, int index) {
        edtTopicsSelectedItem(items, index);
    };
    edtTopics->OnEnter = [](TVerseSelectEdit& edit) {
        edit.EditEnter();
        edit.SelectAllLater();
    };

    // The drop-down: a form with a topics tree of its own.
    popupTopics = new TFormPopup(this);
    popupTopics->setObjectName(QStringLiteral("popupTopics"));
    auto* form = new QWidget;
    form->setObjectName(QStringLiteral("frmBookTopics"));
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    fmPopupTopics = new TfmBookTopics(form);
    fmPopupTopics->setObjectName(QStringLiteral("fmPopupTopics"));
    column->addWidget(fmPopupTopics);
    form->resize(350, 400);
    popupTopics->SetPopupForm(form);
    // Mouse events of an item view arrive at its viewport and not at the view itself, so that is
    // the object to watch for a click on a topic.
    fmPopupTopics->vt->viewport()->installEventFilter(this);
    // Works out the size from what OnClosePopup saved for the same section. The drop-down is never
    // narrower than the edit nor lower than 50: a saved width of 300 under an edit of 420 gives
    // 420. With nothing saved, the width starts from the larger of the default and the edit, and
    // the height from the size passed in.
    popupTopics->OnBeforePopup = [this](TFormPopup&, QSize& size) {
        if (!FEvents.OnGetBibleContext)
            return;
        TVolumePtr volume;
        QString section;
        FEvents.OnGetBibleContext(this, volume, section);
        if (section.isEmpty())
            section = TemplateSection;
        const int width =
            Config::Read(BookViewSettings::kTopicsPopupWidth.For(section),
                         std::max(BookViewSettings::kTopicsPopupWidth.Default(), edtTopics->width()));
        const int height = Config::Read(BookViewSettings::kTopicsPopupHeight.For(section), size.height());
        size = QSize(std::max(width, edtTopics->width()), std::max(height, 50));
    };
    popupTopics->OnClosePopup = [this](TFormPopup& popup) {
        // Within the press that closes it, a click on the button only closes.
        const QPoint cursor = edtTopics->mapFromGlobal(QCursor::pos());
        // True only while a mouse button is down over the edit. A close from the code or by a
        // press elsewhere leaves 0, so the next click on the button opens the drop-down at once.
        const bool pressed = edtTopics->isVisible() && edtTopics->rect().contains(cursor) &&
                             QApplication::mouseButtons() != Qt::NoButton;
        FTopicsPopupClosedAt = pressed ? QDateTime::currentMSecsSinceEpoch() : 0;
        if (FEvents.OnGetBibleContext) {
            TVolumePtr volume;
            QString section;
            FEvents.OnGetBibleContext(this, volume, section);
            if (section.isEmpty())
                section = TemplateSection;
            // Saved under the same section that OnBeforePopup reads, with the same fallback, so
            // each Bible view section keeps a size of its own.
            Config::Write(BookViewSettings::kTopicsPopupWidth.For(section), popup.width());
            Config::Write(BookViewSettings::kTopicsPopupHeight.For(section), popup.height());
        }
        // The tree lets go of the module, whose list may be read again.
        fmPopupTopics->LoadModule(nullptr);
    };
}

void TFmBookView::FocusReferenceBox() {
    edtTopics->setFocus();
    edtTopics->SelectAllLater();
}

// Fills the completion list for the typed text. A commentary is asked by passage, another module
// by topic name. Each item carries a topic id as its value, which edtTopicsSelectedItem later
// displays. Without a module the items are left as they came.
void TFmBookView::edtTopicsPopulate(const QString& text, TTypedProposals& items) {
    TModule* module = FCurrentModule;
    if (!module)
        return;
    // The topics tree and the completion list take the same place under the edit, so the tree is
    // closed before the list can show.
    ShowTopicsPopup(false);
    items.clear();
    try {
        if (auto* commentary = dynamic_cast<TCommentary*>(module)) {
            TVolumePtr volume;
            QString section;
            if (FEvents.OnGetBibleContext)
                FEvents.OnGetBibleContext(this, volume, section);
            // FindBookCandidates fills these two from the typed text, and they then apply to every
            // candidate book.
            int chapter = 0, verse = 0;
            // The Bible of the active view is handed over when there is one, otherwise a null
            // module.
            const std::vector<int> candidates = TTypedReferences::FindBookCandidates(
                text, volume ? &volume->Module() : nullptr, chapter, verse);
            // Several candidates may fall in the same book, which would list its topics again. For
            // candidates in books 43, 43 and 62 with chapter 3 and verse 16, the commentary is
            // asked twice: for 43 3:16 and for 62 3:16.
            std::set<int> books;
            TNamedIds topics;
            for (const int candidate : candidates) {
                const int book = BCVBook(VerseIndexToBCV(candidate));
                if (books.insert(book).second)
                    commentary->ListTopicsForReference(topics, MakeBCV(book, chapter, verse));
            }
            for (const TNamedId& topic : topics)
                items.push_back({topic.Name.trimmed(), topic.Id});
        } else {
            // An id of 0 is not a topic but a dividing line: it gets a heading as its text, the
            // delegate draws it bold and centred, and choosing it only clears the edit.
            for (const TNamedId& topic : module->FindTopics(text))
                items.push_back(
                    {topic.Id == 0 ? GetMessageText("rc_bookview_inline_matches") : topic.Name, topic.Id});
        }
    } catch (const std::exception&) {
        DebugLogCaught(QStringLiteral("Book view: the topics of the selector"));
    }
}

// Displays the topic chosen in the list. The index is checked first, since it may be negative or
// lie beyond the items.
void TFmBookView::edtTopicsSelectedItem(const TTypedProposals& items, int index) {
    if (index < 0 || size_t(index) >= items.size())
        return;
    const int id = items[size_t(index)].Value;
    if (id == 0) {
        edtTopics->clear();
        return;
    }
    try {
        DisplayTopic(id, FCurrentModule, dtSetWord);
    } catch (const std::exception&) {
        DebugLogCaught(QStringLiteral("Book view: a topic of the selector"));
    }
    // With the text selected, whatever is typed next replaces it. This also happens when the topic
    // could not be displayed.
    edtTopics->selectAll();
}

// ---- The drop-down ---------------------------------------------------------------------------

bool TFmBookView::TopicsPopupVisible() const {
    return popupTopics->IsPoppedUp();
}

// Opens or closes the tree's drop-down. Asking for the state it is already in does nothing, so
// callers need not check first.
void TFmBookView::ShowTopicsPopup(bool show) {
    if (!show) {
        if (popupTopics->IsPoppedUp())
            popupTopics->ClosePopup();
        return;
    }
    if (popupTopics->IsPoppedUp())
        return;
    // The completion list has to go before the tree opens in its place.
    edtTopics->ClosePopup();
    if (TModule* module = FCurrentModule) {
        fmPopupTopics->SetHoverMode(cmdTreeShowPopup->isChecked() ? 1 : 2);
        fmPopupTopics->SetHostReader(reader);
        // The tree is loaded on each opening because OnClosePopup emptied it. Loading has to come
        // before SelectTopic, which needs the topics to be there.
        fmPopupTopics->LoadModule(module);
        fmPopupTopics->SelectTopic(FCurrentTopic);
    }
    // Placed at the lower left corner of the edit. Without a module it still opens, with nothing
    // loaded into the tree.
    popupTopics->Popup(edtTopics->mapToGlobal(QPoint(0, edtTopics->height())));
}

// Looks at events of the edit and of the tree's viewport. It returns false on every path, so the
// watched widget still handles the event itself.
bool TFmBookView::TopicsPopupEvent(QObject* watched, QEvent* event) {
    if (watched == edtTopics && event->type() == QEvent::Resize) {
        PlaceBCVButtons();
        return false;
    }
    // The edit's filter is installed before the tree is created, so an event may come while
    // fmPopupTopics is still null.
    if (!fmPopupTopics || watched != fmPopupTopics->vt->viewport() ||
        event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint pos = mouse->position().toPoint();
    const QModelIndex index = fmPopupTopics->vt->indexAt(pos);
    // Only the node's own area: its expand button stays the tree's.
    if (mouse->button() != Qt::LeftButton || !index.isValid() ||
        !fmPopupTopics->vt->visualRect(index).contains(pos))
        return false;
    // The id has to be read before ClosePopup: closing runs LoadModule(nullptr) on the tree, after
    // which the index no longer points to anything usable.
    const int id = TTopicsModel::TopicId(index);
    edtTopics->setFocus();
    popupTopics->ClosePopup();
    edtTopics->selectAll();
    if (IHoverPopup* hover = ExistingHoverPopup(); hover && hover->PopupVisible())
        hover->HidePopup(300);
    // Nodes without a topic are left out, and the topic already shown is not displayed again.
    if (id > 0 && id != FCurrentTopic)
        DisplayTopic(id, FCurrentModule, dtSetWord);
    return false;
}

// ---- B, C and V ------------------------------------------------------------------------------

QAction* TFmBookView::GetBCVButton(int number) const {
    // Numbers count from 1 as in BCVButtonClick; anything outside 1 to 3 gives null, which the
    // caller has to expect.
    return number >= 1 && number <= 3 ? cmdBCV[number - 1] : nullptr;
}

void TFmBookView::ShowBCVButtons(bool show) {
    const bool visible = show && cmdShowBCVButtons->isChecked();
    for (int i = 0; i < 3; ++i) {
        // A tool button does not follow the visibility of its default action, so both are set.
        // PlaceBCVButtons reads the action's state to decide on the text margin.
        cmdBCV[i]->setVisible(visible);
        FBCVButtons[i]->setVisible(visible);
    }
    PlaceBCVButtons();
}

void TFmBookView::PlaceBCVButtons() {
    // Right-aligned, left of the drop-down button, as B, C, V; the text
    // stops before them.
    const bool visible = cmdBCV[0]->isVisible();
    const int buttonWidth = FBCVButtons[0]->width();
    // The drop-down button is taken to be as wide as the edit is high. For an edit of 200 by 22
    // and buttons of 11 by 14, this gives 177, so B, C and V start at 144, 155 and 166, each 4
    // down from the top.
    const int right = edtTopics->width() - edtTopics->height() - 1;
    for (int i = 0; i < 3; ++i)
        FBCVButtons[i]->move(right - (3 - i) * buttonWidth,
                             (edtTopics->height() - FBCVButtons[i]->height()) / 2);
    QMargins margins = edtTopics->textMargins();
    // Three buttons of 11 reserve 35 pixels at the right. Hidden buttons give the whole space back
    // to the text.
    margins.setRight(visible ? 3 * buttonWidth + 2 : 0);
    edtTopics->setTextMargins(margins);
}

namespace {

// The verse B, C and V start from: where a B/C navigation started, else
// the first verse of the topic.
TBCV BaseVerse(const TModule& module, int topicId, const TBCVR& start) {
    return start.First != 0 ? start.First : module.GetTopicVerseRange(topicId).First;
}

} // namespace

// Greys out the buttons that have nowhere to go from the base verse. For another kind of module,
// or without a topic, their state stays as it was.
void TFmBookView::UpdateBCVButtons(int topicId) {
    auto* commentary = dynamic_cast<TCommentary*>(FCurrentModule);
    if (!commentary || topicId == 0)
        return;
    try {
        // During a navigation the base stays where it began. After B has led from 43 3:16 to the
        // book's comment, C therefore still looks for chapter 3.
        const TBCV base = BaseVerse(*commentary, topicId, FBCVStart);
        const int book = BCVBook(base), chapter = BCVChapter(base);
        // A zero chapter and verse stand for the book as a whole, a zero verse for the chapter.
        // From 43 3:16, B looks for 43 0:0 and C for 43 3:0.
        cmdBCV[0]->setEnabled(book != 0 && commentary->FindTopicByRange({MakeBCV(book, 0, 0), 0}) != 0);
        cmdBCV[1]->setEnabled(chapter != 0 &&
                              commentary->FindTopicByRange({MakeBCV(book, chapter, 0), 0}) != 0);
        cmdBCV[2]->setEnabled(BCVVerse(base) != 0);
    } catch (const std::exception&) {
        DebugLogCaught(QStringLiteral("Book view: the B, C and V buttons"));
    }
}

// B and C go up to the comment on the whole book or chapter and remember where they started; V
// goes back to that place. Nothing happens without a commentary, without a topic or when no
// matching comment exists.
void TFmBookView::BCVButtonClick(int number) {
    auto* commentary = dynamic_cast<TCommentary*>(FCurrentModule);
    if (!commentary || FCurrentTopic == 0 || number < 1 || number > 3)
        return;
    try {
        if (number == 3) {
            if (FBCVStart.First == 0)
                return;
            // Back where the navigation started: it ends there.
            if (const int topic = commentary->FindTopicForVerseRef(FBCVStart))
                DisplayTopic(topic, commentary, 0);
            return;
        }
        const TBCV base = BaseVerse(*commentary, FCurrentTopic, FBCVStart);
        const TBCV whole =
            number == 1 ? MakeBCV(BCVBook(base), 0, 0) : MakeBCV(BCVBook(base), BCVChapter(base), 0);
        const int topic = commentary->FindTopicByRange({whole, 0});
        if (topic == 0)
            return;
        // Taken before DisplayTopic, which changes the current verse. The first start is kept
        // through further steps: B and then C from 43 3:16 both leave 43 3:16 for V to return to.
        const TBCVR start = FBCVStart.First != 0 ? FBCVStart : FCurrentVerse;
        {
            // The flag holds only while the topic is being displayed. The rollback also restores
            // it when DisplayTopic throws.
            const QScopedValueRollback navigating(FBCVNavigating, true);
            DisplayTopic(topic, commentary, 0);
        }
        // Set after the topic is shown, so a failed display leaves the old start in place, and
        // before UpdateBCVButtons, which takes its base verse from it.
        FBCVStart = start;
        UpdateBCVButtons(topic);
    } catch (const std::exception&) {
        DebugLogCaught(QStringLiteral("Book view: the B, C and V buttons"));
    }
}
