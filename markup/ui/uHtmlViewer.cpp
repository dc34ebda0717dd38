/*
 * Shows a piece of text in a rich-text view, choosing by its content whether it goes in as HTML,
 * RTF or one plain paragraph. ShowText makes that choice, formats the view and gives it a mouse-up
 * handler that opens the link under the pointer. It works on the window's own reader or on a view
 * the caller passes. The bottom panel's widgets are placed by hand, so their positions are worked
 * out again after each panel resize and each translation. The window owns the style sheet that the
 * reader uses.
 */
#include "markup/ui/uHtmlViewer.h"

#include "foundation/system/DebugLog.h"
#include "foundation/system/FileUtils.h"
#include "foundation/text/MarkupEscapes.h"
#include "foundation/lang/TbsPolyglotManager.h"
#include "foundation/lang/TbsPolyglotTranslator.h"
#include "foundation/text/TextUtils.h"
#include "foundation/text/pcre5.h"
#include "foundation/ui/FormUtils.h"
#include "foundation/ui/WebLinks.h"
#include "foundation/ui/ovSizeGrip.h"
#include "markup/tags/Filters.h"
#include "markup/ui/ovRvFuncs.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVRtfReader.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richview/TRichView.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <utility>

namespace {

// The document an RTF fragment without a header is put into.
constexpr std::string_view RtfHeadBeforeText =
    "{\\rtf1\\ansi\\ansicpg0\\uc1\\deff0\\deflang0\\deflangfe0{\\fonttbl{\\f0\\fnil\\fcharset1 Arial;}}"
    "{\\colortbl;\\red0\\green0\\blue0;\\red0\\green0\\blue255;\\red0\\green255\\blue255;\\red0\\green255\\blue0;"
    "\\red255\\green0\\blue255;\\red255\\green0\\blue0;\\red255\\green255\\blue0;\\red255\\green255\\blue255;"
    "\\red0\\green0\\blue128;\\red0\\green128\\blue128;\\red0\\green128\\blue0;\\red128\\green0\\blue128;"
    "\\red128\\green0\\blue0;\\red128\\green128\\blue0;\\red128\\green128\\blue128;\\red192\\green192\\blue192;}"
    "\\uc1\\pard\\fi0\\li0\\ql\\ri0\\sb0\\sa0\\itap0 \\plain \\f0\\fs20 ";
constexpr std::string_view RtfTailAfterText = "}";

// An HTML text in a Windows code page named by its meta tag ("charset=win"
// and the number) becomes UTF-8, and the meta tags naming a charset go.
std::string HtmlToUtf8(const std::string& text) {
    try {
        // Compiled once, at the first call. The digits must follow "win" directly: charset=win1251
        // gives "1251", while charset=windows-1251 does not match and the text goes back with its
        // meta tags still in it.
        static const IRegexPtr charset =
            RegexCreateWithOptions(R"(<\s*meta\s*.*charset\s*=\s*"?win(\d+))", RegexOptions::Caseless);
        const IMatchPtr match = charset->Match(text);
        if (!match->Success())
            return text;
        std::string result = text;
        int codePage = 0;
        // An unknown code page would convert to nothing: the text stays.
        if (TryStrToInt(match->Groups()->Item(1)->Value(), codePage) && GlobalUtils::IsCodePageAvailable(codePage))
            result = GlobalUtils::CodePageToUTF8(text, codePage);
        // The tags go even when no conversion took place. After a conversion they would name a
        // code page the bytes are no longer in, and RvAddHtmlUtf8 puts the fragment into a page
        // that declares its own charset.
        return RegexReplace(result, R"(<\s*meta\s*[^>]+charset.*?>)", std::string(), RegexOptions::Caseless);
    } catch (const std::exception&) {
        DebugLogCaught(QStringLiteral("TfrmHtmlViewer.ShowText"));
        return text;
    }
}

// Case-sensitive substring tests, so longer control words count too: "\par" also finds \pard, and
// "\b" finds \bullet. ShowText asks only after the HTML test has failed, so markup with both kinds
// goes in as HTML.
bool LooksLikeRtf(const std::string& text) {
    return text.find("\\par") != std::string::npos || text.find("\\b") != std::string::npos
           || text.find("\\rtf") != std::string::npos;
}

// Every line end a blank, then no two blanks in a row.
QString PlainTextParagraph(std::string text) {
    // Working byte by byte is sound for UTF-8, because bytes of blanks and line ends do not occur
    // inside a multi-byte character. "a", CR LF, CR LF, "b" first becomes "a", two blanks, "b",
    // and the second pass leaves "a b".
    std::string joined;
    joined.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Skips the CR of a CR LF pair, so the pair yields one blank; a lone CR or LF yields one
        // as well.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        joined += text[i] == '\r' || text[i] == '\n' ? ' ' : text[i];
    }
    std::string single;
    single.reserve(joined.size());
    for (const char c : joined)
        if (c != ' ' || single.empty() || single.back() != ' ')
            single += c;
    return UTF8ToWide(single);
}

} // namespace

TfrmHtmlViewer::TfrmHtmlViewer(QWidget* owner) : TOVForm(owner), RvStyle(std::make_unique<TRVStyle>()) {
    setObjectName(QStringLiteral("frmHtmlViewer"));
    setWindowTitle(QStringLiteral("Information"));
    setMinimumSize(300, 250);
    resize(560, 420);
    setModal(false);

    const auto named = [](auto* widget, const char* name) {
        widget->setObjectName(QLatin1String(name));
        return widget;
    };
    Panel1 = named(new QFrame(this), "Panel1");
    reader = named(new TRichView(Panel1), "reader");
    // The reader gets a bare pointer while RvStyle keeps ownership, so the destructor has to
    // detach it.
    reader->SetStyle(RvStyle.get());
    auto* panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(reader);

    pnlBottom = named(new QFrame(this), "pnlBottom");
    pnlBottom->setFixedHeight(71);
    lblVerInfo = named(new QLabel(QStringLiteral("New version features:"), pnlBottom), "lblVerInfo");
    lblModuleVersion = named(new QLabel(QStringLiteral("Version:"), pnlBottom), "lblModuleVersion");
    lblVer = named(new QLabel(pnlBottom), "lblVer");
    lblIdentifier = named(new QLabel(QStringLiteral("Identifier:"), pnlBottom), "lblIdentifier");
    lblID = named(new QLabel(QStringLiteral("-"), pnlBottom), "lblID");
    lblFilePath = named(new QLabel(QStringLiteral("File path:"), pnlBottom), "lblFilePath");
    txtPath = named(new QLineEdit(pnlBottom), "txtPath");
    txtPath->setReadOnly(true);
    cmdFileOpen = named(new QPushButton(QStringLiteral("..."), pnlBottom), "cmdFileOpen");
    cmdClose = named(new QPushButton(QStringLiteral("Close"), pnlBottom), "cmdClose");
    // The version, identifier and path widgets start hidden. lblVerInfo and lblModuleVersion share
    // the place (10, 10), so showing both would draw one over the other.
    for (QLabel* label : {lblVerInfo, lblModuleVersion, lblVer, lblIdentifier, lblID, lblFilePath}) {
        label->adjustSize();
        label->hide();
    }
    txtPath->hide();
    cmdFileOpen->hide();
    lblVerInfo->move(10, 10);
    lblModuleVersion->move(10, 10);
    lblVer->move(10, 10);
    lblIdentifier->move(10, 28);
    lblID->move(10, 28);
    lblFilePath->move(10, 48);
    txtPath->setGeometry(10, 45, 100, 21);
    cmdFileOpen->setGeometry(0, 45, 25, 21);
    cmdClose->setGeometry(0, 10, 75, 25);
    cmdClose->setDefault(true);
    // Installed once the widgets that pnlBottomResize moves exist, since a resize of the panel
    // leads straight to them.
    pnlBottom->installEventFilter(this);
    SizeGrip1 = named(new TSizeGrip(pnlBottom), "SizeGrip1");

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1, 1);
    layout->addWidget(pnlBottom);

    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdCloseClick(); });
    connect(cmdFileOpen, &QPushButton::clicked, this, [this] { cmdFileOpenClick(); });
    reader->SetOnKeyDown(
        [this](TRichView* sender, int& key, Qt::KeyboardModifiers modifiers) { readerKeyDown(sender, key, modifiers); });

    // Set before Translate, so that the handler is in place for the first translation too.
    polTr->AfterTranslate = [this](TbsPolyglotTranslator&) { polTrAfterTranslate(); };
    polTr->SetManager(GetPolyglotManager());
    polTr->Translate();
    GlobalUtils::ScaleToScreenDPI(this);
    // Laid out again after the scaling, because the positions derive from the widgets' current
    // widths.
    pnlBottomResize();
}

// Members are destroyed before the base class deletes the child widgets. Without the detaching,
// the reader would outlive the sheet it still points to.
TfrmHtmlViewer::~TfrmHtmlViewer() {
    // The reader goes with the window's children, after the sheet.
    reader->SetStyle(nullptr);
}

// With a null view the text goes to the window's reader, which is emptied first. A view passed in
// is not cleared here, so plain text is added to what it already holds, while the HTML import
// replaces the content.
void TfrmHtmlViewer::ShowText(const std::string& text, TRichView* view) {
    if (!view) {
        view = reader;
        view->Clear();
    }
    if (Filters::ContainsHtmlTags(text)) {
        RvAddHtmlUtf8(*view, HtmlToUtf8(text));
    } else if (LooksLikeRtf(text)) {
        // A fragment such as "\b Hi" has no font or colour table of its own. The head supplies
        // them and leaves its outer group open; the tail closes it.
        if (text.find("\\rtf") == std::string::npos)
            LoadRTF(view->Document(), std::string(RtfHeadBeforeText) + text + std::string(RtfTailAfterText),
                    view->OnReadHyperlink());
        else
            LoadRTF(view->Document(), text, view->OnReadHyperlink());
    } else {
        view->Document().AddNL(PlainTextParagraph(text), 0, 0);
    }
    // One call serves all the branches; RvAddHtmlUtf8 leaves the formatting to its caller.
    view->Format();
    // The handler captures nothing, so it stays valid on a caller's view that outlives this
    // window. It passes on the point, from which OpenLinkAt finds the item again together with the
    // document part holding it.
    view->SetOnRVMouseUp([](TRichView* sender, Qt::MouseButton, Qt::KeyboardModifiers, int itemNo, int x, int y) {
        if (itemNo >= 0)
            OpenLinkAt(*sender, QPoint(x, y));
    });
}

void TfrmHtmlViewer::ShowFile(const std::string&) {}

// The link is the item's tag or, for a text item without one, its visible text. An address found
// in it is opened whatever the item's style; anything else is opened only from a text style marked
// as a jump. The catch keeps exceptions from passing out through the view's event handling.
void TfrmHtmlViewer::OpenLinkAt(TRichView& view, const QPoint& client) {
    try {
        TRVDocument* part = nullptr;
        int itemNo = -1, offset = 0;
        // The item number counts within the part returned, which need not be the view's main
        // document, so tag, text and style are all read from that part.
        if (!view.GetItemAt(client, part, itemNo, offset, true) || !part)
            return;
        std::string link = part->GetItemTag(itemNo);
        if (link.empty() && part->GetItem(itemNo).IsText())
            link = WideToUTF8(part->GetItemText(itemNo));
        if (link.empty())
            return;
        // The pattern is not anchored: words ahead of the address are dropped, and everything from
        // it to the end of the line is kept.
        static const IRegexPtr address = RegexCreateWithOptions("([a-zA-Z0-9]{1,10}://.*)|(www.*)",
                                                                RegexOptions::Caseless | RegexOptions::UTF8);
        std::string target;
        if (const IMatchPtr match = address->Match(link); match->Success()) {
            // Only one alternative takes part in a match: group 1 holds an address with a scheme,
            // group 2 one starting with "www".
            target = match->Groups()->Item(1)->Success() ? match->Groups()->Item(1)->Value()
                                                         : match->Groups()->Item(2)->Value();
        } else {
            const int styleNo = part->GetItemStyle(itemNo);
            const TRVStyle& sheet = std::as_const(part->Style());
            // The range check comes first because the style number of a non-text item can be
            // negative and would not index the text styles.
            if (styleNo < 0 || styleNo >= sheet.TextStyleCount() || !sheet.TextStyle(styleNo).Jump)
                return;
            target = link;
        }
        const QString trimmed = UTF8ToWide(target).trimmed();
        if (!GlobalUtils::OpenWebLink(trimmed))
            DebugLog(QStringLiteral("TfrmHtmlViewer: not opened: ") + trimmed);
    } catch (const std::exception&) {
        DebugLogCaught(QStringLiteral("TfrmHtmlViewer.readerRVMouseUp"));
    }
}

void TfrmHtmlViewer::cmdCloseClick() { close(); }

void TfrmHtmlViewer::cmdFileOpenClick() { GlobalUtils::ShowInExplorer(txtPath->text()); }

bool TfrmHtmlViewer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pnlBottom && event->type() == QEvent::Resize)
        pnlBottomResize();
    // The event is passed on, so the panel still handles its own resize.
    return TOVForm::eventFilter(watched, event);
}

// Works from right to left, each place depending on the one before. In a panel 560 wide, unscaled,
// Close (75 wide) goes to x = 475 and the path button (25 wide) to 440; a path field at x = 10
// then becomes 425 wide. In a narrow panel the field's width stops at 0.
void TfrmHtmlViewer::pnlBottomResize() {
    cmdClose->move(pnlBottom->width() - 10 - cmdClose->width(), cmdClose->y());
    // The path's button keeps its place before Close, the path field ends
    // 5 pixels before its button.
    cmdFileOpen->move(cmdClose->x() - 10 - cmdFileOpen->width(), cmdFileOpen->y());
    txtPath->resize(std::max(0, cmdFileOpen->x() - 5 - txtPath->x()), txtPath->height());
    // The version and the identifier are set after the labels were made:
    // they reach to Close, so no value is cut to its first characters.
    for (QLabel* value : {lblVer, lblID})
        value->resize(std::max(value->sizeHint().width(), cmdClose->x() - 10 - value->x()),
                      std::max(value->height(), value->fontMetrics().height()));
}

// Lines the three values up behind the widest caption: captions at x = 10 with widths 40, 55 and
// 50 give right = 65.
void TfrmHtmlViewer::polTrAfterTranslate() {
    int right = 0;
    for (QLabel* label : {lblModuleVersion, lblIdentifier, lblFilePath}) {
        label->adjustSize();
        right = std::max(right, label->x() + label->width());
    }
    for (QWidget* control : {static_cast<QWidget*>(lblVer), static_cast<QWidget*>(lblID),
                             static_cast<QWidget*>(txtPath)})
        PlaceAfterX(right, control);
    // Moving the path field changes its left edge but not where it must end, so the widths are
    // worked out again.
    pnlBottomResize();
}

void TfrmHtmlViewer::readerKeyDown(TRichView* sender, int& key, Qt::KeyboardModifiers modifiers) {
    // The modifiers must be exactly Ctrl, so Ctrl+Shift+A is left alone.
    if (key == Qt::Key_A && modifiers == Qt::ControlModifier) {
        sender->SelectAll();
        sender->viewport()->update();
        // The key is a reference, so the view gets 0 back in place of the A.
        key = 0;
    }
}
