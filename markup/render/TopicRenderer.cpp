/*
 * Brings one stored topic into a rich-text document and evens out the result. LoadTopic reads the
 * content, lifts the style protection, puts the optional extra line and title in front, and then
 * picks a reader by content type: the program's own format, a picture, a plan page drawn by a
 * hook, or RTF. The passes after a reader start at the item count taken just before it: direction
 * and links first, then fonts, then merging. Items refer to styles of a shared sheet by number, so
 * giving one item a new look means finding or adding a style, whereas the font and protection
 * passes edit the sheet itself. AddLookupEntries and StepPicture are built on LoadTopic.
 */
#include "markup/render/TopicRenderer.h"

#include "foundation/base/ovColors.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/program/uUtils.h"
#include "foundation/refs/VerseRefDetection.h"
#include "foundation/text/MarkupEscapes.h"
#include "foundation/text/SearchFoldings.h"
#include "foundation/text/TextUtils.h"
#include "foundation/versification/BookNames.h"
#include "markup/document/ovRvDocFuncs.h"
#include "markup/document/uDataMod.h"
#include "markup/links/BibleDisplayOptions.h"
#include "markup/links/ovURLs.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVItems.h"
#include "platform/richtext/RVNativeFormat.h"
#include "platform/richtext/RVRtfReader.h"
#include "store/ModuleFormat.h"
#include "store/TModule.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QStringDecoder>
#include <climits>
#include <set>
#include <utility>

namespace RvBookUtil {

namespace {

// Text styles and paragraph styles of the book sheet used here.
constexpr int tsExtraMessage = 1;
// These are positions in the sheet, not identifiers, so their order must match the order of the
// styles there.
constexpr int tsTitleSubject = 2;
constexpr int tsModuleTitle = 3;
constexpr int tsTitleLink = 4;
constexpr int psTitleLine = 0;
constexpr int psExtraMessage = 1;

constexpr TColor OriginalScriptColor = 0x000080;
constexpr TColor TopicLinkColor = 0xFF0000;
// The same charset numbers that WrapRtfBody and AddLookupEntries write as \fcharset161 and
// \fcharset177 in their font tables.
constexpr int GreekCharset = 161;
constexpr int HebrewCharset = 177;

// Eleven characters long, which is the length ResolveSelfLink tests for.
constexpr std::string_view SelfLink = "ov://[self]";

// Holds the installed check in a function-local static, made on first use, and hands out a
// reference so that SetFontInstalledCheck can swap it. An empty function means the font database
// is asked.
TFontInstalledCheck& InstalledCheck() {
    static TFontInstalledCheck check;
    return check;
}

bool IsFontInstalled(const QString& name) {
    if (InstalledCheck())
        return InstalledCheck()(name);
    // The font database needs a GUI application. Without one each font counts as missing, and
    // FontPass then replaces any that is neither one of the reader's fonts nor preserved by the
    // module.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) && QFontDatabase::hasFamily(name);
}

bool IsUtf8(std::string_view text) {
    // Stateless makes a sequence cut off at the end count as an error instead of being kept for a
    // next call. The decoder works only when its result is turned into a string, so the conversion
    // has to come before hasError is asked.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)QString(decoder(QByteArrayView(text.data(), qsizetype(text.size()))));
    return !decoder.hasError();
}

bool IsAscii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 128)
            return false;
    return true;
}

// The items of the paragraph that holds the item get the paragraph style.
void SetParagraphStyle(TRVDocument& part, int itemNo, int paraNo) {
    // Goes back to the start of the paragraph, then forward to the next start. The test i == first
    // is needed because the first item is itself a paragraph start and would end the loop at once.
    // With starts at 4 and 7, item 6 changes items 4 to 6.
    int first = itemNo;
    while (first > 0 && !part.IsParaStart(first))
        --first;
    for (int i = first; i < part.ItemCount() && (i == first || !part.IsParaStart(i)); ++i)
        part.SetItemPara(i, paraNo);
}

// Right-to-left text gets a right-to-left text style; its paragraph reads
// right to left and aligns right in a right-to-left module, and left to
// right otherwise when it has no direction; mixed text makes the paragraph
// left to right when it has none.
void ApplyDirection(TRVDocument& part, int itemNo, bool moduleRtl) {
    // The text and paragraph styles are changed as copies and then looked up or added in the
    // sheet, so other items that share the old style numbers keep their direction.
    TRVStyle& sheet = part.Style();
    bool both = false;
    const bool rtl = GlobalUtils::IsRightToLeftText(part.GetItemText(itemNo), &both);
    const TRVParaStyle para = sheet.ParaStyle(part.GetItemPara(itemNo));
    TRVParaStyle wanted = para;
    if (rtl) {
        TRVTextStyle style = sheet.TextStyle(part.GetItemStyle(itemNo));
        if (style.BiDiMode != TRVBiDiMode::RightToLeft) {
            style.BiDiMode = TRVBiDiMode::RightToLeft;
            part.SetItemStyle(itemNo, sheet.AddTextStyleIfNeeded(style));
        }
        if (moduleRtl) {
            wanted.BiDiMode = TRVBiDiMode::RightToLeft;
            wanted.Alignment = TRVAlignment::Right;
        } else if (wanted.BiDiMode == TRVBiDiMode::Unspecified) {
            wanted.BiDiMode = TRVBiDiMode::LeftToRight;
        }
    } else if (both && wanted.BiDiMode == TRVBiDiMode::Unspecified) {
        wanted.BiDiMode = TRVBiDiMode::LeftToRight;
    }
    // An unchanged paragraph style is left alone, which spares the walk over the paragraph for
    // most plain text.
    if (!wanted.IsEqual(para))
        SetParagraphStyle(part, itemNo, sheet.AddParaStyleIfNeeded(wanted));
}

std::string ResolveSelfLink(const std::string& tag, const TModule* module) {
    if (!module || tag.size() <= 11 || tag.compare(0, SelfLink.size(), SelfLink) != 0)
        return tag;
    return "ov://" + WideToUTF8(module->Id()) + tag.substr(SelfLink.size());
}

// A style like the item's that is a link in the colour; plain drops bold,
// italic and underline.
int LinkStyle(TRVStyle& sheet, int styleNo, bool plain) {
    // The link colour replaces whatever colour the style had, so the colour test at the end of
    // TLinkPass::Item leaves such an item alone.
    TRVTextStyle style = sheet.TextStyle(styleNo);
    style.Jump = true;
    style.Color = TopicLinkColor;
    if (plain)
        style.Style &= ~(fsBold | fsItalic | fsUnderline);
    return sheet.AddTextStyleIfNeeded(style);
}

// The per-item pass over freshly read RTF, with the module facts it depends on. Module may be
// null, as for text loaded without a module; the flags are then left false by LoadTopic, apart
// from ResolveSelfLinks, which has no effect without a module.
struct TLinkPass {
    const TModule* Module = nullptr;
    bool ResolveSelfLinks = false;
    bool ModuleRtl = false;
    bool NoGreekHebrewColor = false;

    void Run(TRVDocument& part, int first) const {
        RvForEachItem(part, first, -1, false, [this](TRVDocument& p, int i) {
            Item(p, i);
            return true;
        });
    }

    // The steps build on each other, and each may give the item another style number. That is why
    // the style is looked up again by GetItemStyle at every step instead of being held from the
    // start.
    void Item(TRVDocument& part, int i) const {
        TRVStyle& sheet = part.Style();
        ApplyDirection(part, i, ModuleRtl);
        const int charset = sheet.TextStyle(part.GetItemStyle(i)).Charset;
        // Greek, and Hebrew outside a right-to-left module, gets the script colour. As that colour
        // is not zero, a link in these scripts keeps it at the end of this method, unless one of
        // the two reference forms below turns it into a blanket link style first.
        if (!NoGreekHebrewColor
            && (charset == GreekCharset || (charset == HebrewCharset && !ModuleRtl))) {
            TRVTextStyle style = sheet.TextStyle(part.GetItemStyle(i));
            style.Color = OriginalScriptColor;
            part.SetItemStyle(i, sheet.AddTextStyleIfNeeded(style));
        }
        QString text = part.GetItemText(i);
        // The pattern is not anchored, so it may match inside the item, and the whole item then
        // becomes a link. "Joh_3:16" and "see 1Co_13:4" both match; the limit of 20 characters
        // keeps running text that merely contains a reference out of this.
        static const QRegularExpression shortRef(QStringLiteral("\\d?\\w{1,3}_\\d{1,3}:\\d{1,3}"));
        if (text.size() < 20 && shortRef.match(text).hasMatch())
            part.SetItemStyle(i, LinkStyle(sheet, part.GetItemStyle(i), false));
        // Comes after the short-form test, which needs the underscore. In a link the reader sees
        // "Joh 3:16" for "Joh_3:16"; the tag is not touched.
        if (sheet.TextStyle(part.GetItemStyle(i)).Jump && text.contains(u'_')) {
            text.replace(u'_', u' ');
            part.SetItemText(i, text);
        }
        // The second written form: "#Jn 3:16|" has 9 characters, and the inner 7 are "Jn 3:16". At
        // least four inner characters are required.
        if (text.size() > 5 && text.startsWith(u'#') && text.endsWith(u'|')) {
            const QString inner = text.mid(1, text.size() - 2);
            const QString folded = Foldings::FoldText(inner);
            int16_t firstVerse = 0, lastVerse = 0;
            // The verse numbers serve only as the test. Text that does not parse as a reference
            // keeps its marks and its style.
            if (Utils::RefTextToVerseIndexes(folded, firstVerse, lastVerse)) {
                part.SetItemStyle(i, LinkStyle(sheet, part.GetItemStyle(i), true));
                part.SetItemText(i, inner);
            }
        }
        // Everything from here on concerns links only, including those the steps above have just
        // made.
        if (!sheet.TextStyle(part.GetItemStyle(i)).Jump)
            return;
        std::string tag = part.GetItemTag(i);
        // A tag that is not valid UTF-8 is taken to be in the code page of the item's charset and
        // converted. A lone byte 0xE9 in a Western charset becomes the two bytes C3 A9. Code-page
        // bytes that happen to form valid UTF-8 are kept as they are. The ASCII test comes first
        // only to spare the decoder.
        if (!IsAscii(tag) && !IsUtf8(tag)) {
            const int codePage = GlobalUtils::CharsetToCodePage(sheet.TextStyle(part.GetItemStyle(i)).Charset);
            tag = WideToUTF8(GlobalUtils::CodePageToWide(tag, codePage));
        }
        if (tag.find("ov://") != std::string::npos) {
            // The placeholder text gives way to the readable reference of its own link, but only
            // for a plain verse link: one without a command, not leading into a module, and with a
            // first verse. Otherwise the placeholder stays. The URL is parsed before the self
            // marker is resolved, with Module as its context.
            if (part.GetItemText(i).trimmed() == u"[vref]") {
                const IURLDataPtr url = ParseURL(tag, {const_cast<TModule*>(Module), {}, false});
                if (url && url->IsValid() && !url->IsModuleLink() && url->GetCmd().empty() && url->GetRange().First)
                    part.SetItemText(i, GlobalUtils::BCVRToDisplayText(url->GetRange(), 3));
            }
            if (ResolveSelfLinks)
                tag = ResolveSelfLink(tag, Module);
        }
        part.SetItemTag(i, tag);
        // Only a link whose style has no colour of its own turns into the link colour; colours set
        // by the module or by the steps above survive.
        const TColor color = sheet.TextStyle(part.GetItemStyle(i)).Color;
        if (color == 0 || color == clNone || color == clWindowText) {
            TRVTextStyle style = sheet.TextStyle(part.GetItemStyle(i));
            style.Color = TopicLinkColor;
            part.SetItemStyle(i, sheet.AddTextStyleIfNeeded(style));
        }
    }
};

// Right-to-left pass of content in the program's own format.
void RightToLeftPass(TRVDocument& part, int first, const TModule* module, bool resolveSelfLinks) {
    const bool moduleRtl = module && module->IsRightToLeft();
    RvForEachItem(part, first, -1, false, [&](TRVDocument& p, int i) {
        ApplyDirection(p, i, moduleRtl);
        // Runs over the tag of each visited item, link or not, since ResolveSelfLink gives back
        // other tags unchanged.
        if (resolveSelfLinks)
            p.SetItemTag(i, ResolveSelfLink(p.GetItemTag(i), module));
        return true;
    });
    // Goes over the whole sheet, so styles used only by items before first are changed as well.
    for (TRVTextStyle& style : part.Style().TextStyles())
        style.Unicode = true;
}

// The fonts of the new items that cannot be shown become the study font.
void FontPass(TRVDocument& part, int first, const TModule& module, const TTopicFonts& fonts) {
    const QString study = fonts.StudyOr(QStringLiteral("Tahoma"));
    const QString& greek = fonts.Greek;
    const QString& hebrew = fonts.Hebrew;
    // Items share styles, so each style number is examined once. The replacement is made in the
    // sheet itself and therefore also reaches earlier items that use the same style.
    std::set<int> seen;
    RvForEachItem(part, first, -1, false, [&](TRVDocument& p, int i) {
        const int styleNo = p.GetItemStyle(i);
        if (!seen.insert(styleNo).second)
            return true;
        TRVTextStyle& style = p.Style().TextStyle(styleNo);
        const QString& name = style.FontName;
        const bool known = name.compare(study, Qt::CaseInsensitive) == 0
                        || name.compare(greek, Qt::CaseInsensitive) == 0
                        || name.compare(hebrew, Qt::CaseInsensitive) == 0;
        // The empty name is tested on its own, because it would equal an empty Greek or Hebrew
        // font name and so pass as known. The installed check comes last, after the cheaper tests.
        if (name.isEmpty() || (!known && !module.IsFontPreserved(name) && !IsFontInstalled(name)))
            style.FontName = study;
        return true;
    });
}

// Neighbouring text items of one line with the same style and tag become
// one item.
void MergeItems(TRVDocument& part, int first) {
    // Starting one past first keeps the first new item from being joined to what stood before it;
    // with first 5, item 6 is the first one compared, with item 5. The index stands still after a
    // join, so "In ", "the " and "beginning" fold into one item one after the other.
    for (int i = std::max(first, 0) + 1; i < part.ItemCount();) {
        // Equality is that of style numbers, so this has to run after the passes that give items
        // new ones. An item with a checkpoint is kept, because deleting it would take the
        // checkpoint along.
        const bool join = part.GetItem(i).IsText() && part.GetItem(i - 1).IsText()
                       && part.GetItemStart(i) == TRVItemStart::Continue && !part.GetCheckpoint(i)
                       && part.GetItemStyle(i) == part.GetItemStyle(i - 1)
                       && part.GetItemTag(i) == part.GetItemTag(i - 1);
        if (!join) {
            ++i;
            continue;
        }
        part.SetItemText(i - 1, part.GetItemText(i - 1) + part.GetItemText(i));
        part.DeleteItems(i, 1);
    }
}

// The protection bits of text styles are overwritten as a whole, so single bits set earlier are
// lost. For paragraph styles only the read-only option is switched and the others stay.
void Protect(TRVStyle& sheet, bool protect) {
    constexpr std::uint16_t all = rvprModifyProtect | rvprDeleteProtect | rvprConcateProtect
                                | rvprParaStartProtect | rvprSticking | rvprStickToTop | rvprStickToBottom;
    for (TRVTextStyle& style : sheet.TextStyles())
        style.Protection = protect ? all : 0;
    for (TRVParaStyle& style : sheet.ParaStyles())
        style.Options = protect ? (style.Options | rvpaoReadOnly) : (style.Options & ~rvpaoReadOnly);
}

// Gathers the text of the whole part, including the extra line and the title, since the check is
// about what will be shown and not only about what was just read.
void CheckComplexScripts(TRVDocument& part) {
    QString text;
    RvForEachItem(part, 0, -1, false, [&text](TRVDocument& p, int i) {
        text += p.GetItemText(i);
        return true;
    });
    CheckComplexScriptSupport(text, WideToUTF8(text));
}

// The direction of the editor that shows the topic.
TRVBiDiMode EditorDirection(const TRVDocument& part, const TModule* module) {
    // The module's direction decides first, even for a topic without right-to-left text; the
    // content is looked at only for other modules and for loads without one.
    if (module && module->IsRightToLeft())
        return TRVBiDiMode::RightToLeft;
    return RvHasRightToLeftContent(part) ? TRVBiDiMode::LeftToRight : TRVBiDiMode::Unspecified;
}

bool LoadPicture(TRVDocument& part, const QByteArray& data, const std::string& type) {
    // The item joins the part only once its data has loaded, so a failure adds nothing.
    auto item = std::make_unique<TRVPictureItem>();
    if (!item->LoadFromData(data, QString::fromStdString(type)))
        return false;
    part.AddItem(QString(), std::move(item));
    return true;
}

} // namespace

// An empty function brings back the question to the font database.
TFontInstalledCheck SetFontInstalledCheck(TFontInstalledCheck check) {
    return std::exchange(InstalledCheck(), std::move(check));
}

std::string WrapRtfBody(const std::string& fragment, const TTopicFonts& topicFonts) {
    const QString study = topicFonts.StudyOr(PlatformDefaultFontName());
    // Slots 0 to 2 are the study, Greek and Hebrew fonts, and slots 3 to 13 take Scripts, which
    // therefore must not hold more than 11 entries. The slot is the number that \f in a fragment
    // refers to, so the order is fixed. A script without a font of its own gets the study font.
    QString fonts[14] = {study, topicFonts.Greek, topicFonts.Hebrew};
    for (size_t i = 0; i < topicFonts.Scripts.size(); ++i)
        fonts[3 + i] = topicFonts.Scripts[i].value_or(study);
    // Runs in step with fonts: entry 1 belongs to the Greek font, entry 2 to the Hebrew one. A
    // font moved in one array must move in the other.
    static constexpr const char* charsets[] = {"",           "\\fcharset161", "\\fcharset177", "\\fcharset0",
                                               "\\fcharset136", "\\fcharset204", "\\fcharset238", "\\fcharset134",
                                               "\\fcharset222", "\\fcharset129", "\\fcharset178", "\\fcharset162",
                                               "\\fcharset163", "\\fcharset128"};
    std::string rtf = "{\\rtf1\\ansi\\ansicpg0\\uc1\\deff0\\deflang0\\deflangfe0{\\fonttbl";
    for (int f = 0; f < 14; ++f)
        rtf += "{\\f" + std::to_string(f) + "\\fnil" + charsets[f] + " "
             + GlobalUtils::WideToRtfText(GlobalUtils::EscapeRtfW(fonts[f])) + ";}";
    // The empty entry before the first semicolon is the automatic colour 0, so \cf1 is black and
    // \cf2 blue. Fragments name colours by position, so an entry put in between would recolour
    // them.
    rtf += "}{\\colortbl ;\\red0\\green0\\blue0;\\red0\\green0\\blue255;\\red150\\green60\\blue100;\\red0\\green255"
           "\\blue0;\\red255\\green0\\blue255;\\red255\\green0\\blue0;\\red255\\green255\\blue0;\\red255\\green255"
           "\\blue255;\\red0\\green0\\blue128;\\red0\\green128\\blue128;\\red0\\green128\\blue0;\\red128\\green0"
           "\\blue128;\\red128\\green0\\blue0;\\red128\\green128\\blue0;\\red128\\green128\\blue128;\\red192"
           "\\green192\\blue192;}";
    rtf += "\\fs20\\uc1 " + fragment + "}";
    return rtf;
}

namespace {
TPlanTopicRenderer& PlanTopicRenderer() {
    // Empty until a hook is set; LoadTopic then answers false for plan topics.
    static TPlanTopicRenderer renderer;
    return renderer;
}
} // namespace

TPlanTopicRenderer SetPlanTopicRenderer(TPlanTopicRenderer renderer) {
    return std::exchange(PlanTopicRenderer(), std::move(renderer));
}

bool LoadTopic(TRVDocument& part, const TTopicLoad& load, TRVBiDiMode* direction) {
    TModule* module = load.Module;
    TRVStyle& sheet = part.Style();
    // The styles end protected or not, whatever happens on the way.
    struct TProtectAtEnd {
        TRVStyle& Sheet;
        bool On;
        // Runs on every way out, an exception included, and so also covers styles the readers
        // added to the sheet. On is settled at entry.
        ~TProtectAtEnd() { Protect(Sheet, On); }
    } const protectAtEnd{sheet, module && !module->GetIsUserModule()};

    // content and data own the bytes that the view rtf looks into further down, so they are
    // declared here to outlive the reading.
    std::string content;
    std::string type = "rtf";
    QByteArray data;
    if (module) {
        // The content is read before anything is added, so a missing or empty topic leaves the
        // items of the part as they were.
        const std::optional<QByteArray> read = module->ReadTopicContent(load.TopicId, true);
        if (!read || read->isEmpty())
            return false;
        data = *read;
    } else {
        content = GlobalUtils::WideToRtfText(load.Text);
    }
    Protect(sheet, false);

    if (module) {
        if (!load.Text.isEmpty())
            part.AddNL(load.Text, tsExtraMessage, psExtraMessage);
        type = module->GetTopicContentType(load.TopicId, true);
        if (load.AddTitle)
            AddTopicTitle(part, *module, load.TopicId, load.Fonts, -1);
    }
    // Counted after the extra line and the title, which keeps the link pass and the merging away
    // from them.
    const int first = part.ItemCount();
    const bool fixFonts = load.FixFonts && module && !module->GetPreserveFonts() && !module->GetIsUserModule();
    // Shared by the own-format and the RTF branch, after their direction and link passes. Fonts
    // are replaced before the script check, and merging comes after the last pass that changes
    // items. Pictures and plan pages do not come here, so direction keeps the caller's value for
    // them.
    const auto afterLoad = [&] {
        if (fixFonts)
            FontPass(part, first, *module, load.Fonts);
        CheckComplexScripts(part);
        if (load.MergeItems)
            MergeItems(part, first);
        if (direction)
            *direction = EditorDirection(part, module);
    };

    if (module && type == "rvf") {
        QString error;
        if (!LoadRVF(part, std::string_view(data.constData(), size_t(data.size())), &error))
            return false;
        RightToLeftPass(part, first, module, load.ResolveSelfLinks);
        afterLoad();
        return true;
    }
    if (module && ModuleFormat::IsPictureContentType(type))
        return LoadPicture(part, data, type);
    if (module && module->GetModuleKind() == TModuleKind::ReadingPlan) {
        // Plan pages are drawn by the study tools, into the view itself.
        const TPlanTopicRenderer& renderer = PlanTopicRenderer();
        // The page goes into the view and not into part. A missing hook or view gives false before
        // the hook is called.
        return renderer && load.View && renderer(*module, load.TopicId, *load.View);
    }

    // RTF as stored is read where it lies (a topic may hold megabytes of
    // picture data).
    std::string_view rtf = content;
    if (module) {
        // Content that does not open as RTF is text in the system code page. It is turned into RTF
        // text first and then, having no header, wrapped below like any other fragment.
        const std::string_view raw(data.constData(), size_t(data.size()));
        if (raw.substr(0, 5) == "{\\rtf")
            rtf = raw;
        else
            rtf = content = GlobalUtils::WideToRtfText(GlobalUtils::CodePageToWide(raw, SystemCodePage()));
    }
    // rtf may look into content itself, so the fragment is copied and wrapped before content is
    // replaced, and the view is then set to the new string.
    if (rtf.substr(0, 5) != "{\\rtf")
        rtf = content = WrapRtfBody(std::string(rtf), load.Fonts);
    // A topic numbers its endnotes 1, 2, 3 (a raw load keeps the document's numbering).
    TRVRtfReader reader;
    if (!load.Raw)
        reader.SetEndnoteNumbering(TRVSeqType::Decimal);
    reader.Read(part, rtf);
    // A raw load ends here with the items as read: no links, font replacement or merging, and
    // direction is not set, whatever the other fields of load ask for.
    if (!load.Raw) {
        TLinkPass pass;
        pass.Module = module;
        pass.ResolveSelfLinks = load.ResolveSelfLinks;
        pass.ModuleRtl = module && module->IsRightToLeft();
        pass.NoGreekHebrewColor = module && module->GetNoGreekHebrewColor();
        pass.Run(part, first);
        afterLoad();
    }
    return true;
}

void AddTopicTitle(TRVDocument& document, TModule& module, int topicId, const TTopicFonts& fonts,
                   int insertAt) {
    TRVStyle& sheet = document.Style();
    const QString study = fonts.StudyOr(PlatformDefaultFontName());
    // These styles belong to the sheet, so older titles in the same document change font too. The
    // count is checked because a sheet may hold fewer styles.
    for (int n : {tsTitleSubject, tsModuleTitle, tsTitleLink})
        if (n < sheet.TextStyleCount())
            sheet.TextStyle(n).FontName = study;
    const int before = document.ItemCount();
    const QString title = QStringLiteral(" (") + module.Title() + u')';
    // A dictionary held in memory gets no title line, since it does not match the commentary
    // branch either.
    if (module.GetModuleKind() == TModuleKind::Dictionary && !module.IsMemoryModule()) {
        document.AddNL(module.GetTopicCaption(topicId), tsTitleSubject, psTitleLine);
        document.Add(title, tsModuleTitle);
    } else if (module.GetModuleKind() == TModuleKind::Commentary) {
        const TBCVR range = module.GetTopicVerseRange(topicId);
        document.Add(GlobalUtils::BCVRToDisplayText(range, 3), tsTitleLink,
                     "ov://bible.*?id=" + BCVRToDottedStr(range));
        document.Add(title, tsModuleTitle);
    }
    // An index at or past the old end needs no move, as the new items already stand there.
    if (insertAt < 0 || insertAt >= before)
        return;
    // The new items move to the place asked for.
    std::vector<std::unique_ptr<TRVItem>> added;
    // Items are taken from the end and put at the front of the list, which restores their order.
    // With before 3 and new items 3 and 4, item 4 comes out first, then 3; insertAt 1 places them
    // at 1 and 2.
    while (document.ItemCount() > before)
        added.insert(added.begin(), document.ExtractItem(document.ItemCount() - 1));
    for (size_t k = 0; k < added.size(); ++k)
        document.InsertItem(insertAt + int(k), std::move(added[k]));
    document.Normalize();
}

bool AddLookupEntries(TRVDocument& part, const std::vector<TLookupEntry>& entries,
                      const TTopicFonts& topicFonts) {
    // The button face is a system colour, so it is resolved to real colour values before its
    // luminance can be changed.
    const TColor face = ColorToRGB(clBtnFace);
    const std::string colors =
        GlobalUtils::RtfColorTable({Utils::SetColorLuminance(face, 80), Utils::SetColorLuminance(face, 220)});
    const std::string fonts =
        "{\\fonttbl{\\f0\\fnil " + GlobalUtils::WideToRtfText(topicFonts.StudyOr(PlatformDefaultFontName())) +
        ";}{\\f1\\fnil\\fcharset161 " + GlobalUtils::WideToRtfText(topicFonts.Greek) +
        ";}{\\f2\\fnil\\fcharset177 " + GlobalUtils::WideToRtfText(topicFonts.Hebrew) + ";}}";
    bool any = false;
    for (const TLookupEntry& entry : entries) {
        if (entry.Module) {
            const QString caption = entry.Module->GetTopicCaption(entry.TopicId);
            // Picks the number of a font in the table above. A caption with both Greek and Hebrew
            // letters takes the Greek font.
            const char* font = GlobalUtils::HasGreekChars(caption) ? "f1" : GlobalUtils::HasHebrewChars(caption) ? "f2" : "f0";
            // The caption and title are escaped because a brace or backslash in them would upset
            // the groups of the heading. The field makes the heading a link for the moment, and
            // the _NOLINK_ mark lets the last step of this method find it.
            const std::string heading =
                "{\\rtf1\\ansi\\ansicpg0\\deff0\\deflang0" + colors + fonts + "\\uc1\\fs20\\cf0\\sa10\\sb10"
                + "{\\field{\\*\\fldinst HYPERLINK \"_MODULE_HEADER_|_NOLINK_\"}{\\fldrslt {\\" + font + "\\fs22 "
                + GlobalUtils::WideToRtfText(GlobalUtils::EscapeRtfW(caption)) + "} {\\fs16 ("
                + GlobalUtils::WideToRtfText(GlobalUtils::EscapeRtfW(entry.Title.isEmpty() ? entry.Module->Title() : entry.Title))
                + ")}}}}";
            // The heading does not pass through LoadTopic, so it gets its own link pass, limited
            // to the items it added.
            const int first = part.ItemCount();
            LoadRTF(part, heading);
            TLinkPass pass;
            pass.Module = entry.Module;
            pass.ModuleRtl = entry.Module->IsRightToLeft();
            pass.NoGreekHebrewColor = entry.Module->GetNoGreekHebrewColor();
            pass.Run(part, first);
        }
        TTopicLoad load;
        load.Module = entry.Module;
        load.TopicId = entry.TopicId;
        load.Text = entry.Text;
        load.ResolveSelfLinks = true;
        load.FixFonts = true;
        load.MergeItems = true;
        // The load stands on the left so that it runs for every entry; the other way round,
        // loading would stop after the first success.
        any = LoadTopic(part, load) || any;
    }
    // Once for the whole part, after the last entry, when all headings are in place.
    RvUnlinkNoLinkItems(part);
    return any;
}

namespace {

// Each picture is kept as a document and an index, because the index counts only within the
// document that holds the item. The order of the walk gives the pictures their ordinals.
std::vector<std::pair<TRVDocument*, int>> CollectPictures(TRVDocument& part) {
    std::vector<std::pair<TRVDocument*, int>> pictures;
    RvForEachItem(part, 0, -1, true, [&pictures](TRVDocument& p, int i) {
        if (dynamic_cast<const TRVPictureItem*>(&p.GetItem(i)))
            pictures.emplace_back(&p, i);
        return true;
    });
    return pictures;
}

} // namespace

int PictureOrdinal(TRVDocument& part, int itemNo) {
    const auto pictures = CollectPictures(part);
    // With pictures at items 2 and 5, item 5 gives 2. Where two documents hold a picture at the
    // same index, the first one found counts.
    for (size_t k = 0; k < pictures.size(); ++k)
        if (pictures[k].second == itemNo)
            return int(k) + 1;
    return 0;
}

// The document works on Sheet, which is declared before it and so is built first and destroyed
// last. Swapping the two members would break that.
TTopicPictures::TTopicPictures() : Document(std::make_unique<TRVDocument>(Sheet)) {}
TTopicPictures::~TTopicPictures() = default;

std::unique_ptr<TTopicPictures> StepPicture(TModule& module, bool forward, bool fetch, int& topicId,
                                            int& ordinal, TRVPictureItem* picture) {
    auto holder = std::make_unique<TTopicPictures>();
    std::set<int> visited; // a topic list that comes back on itself ends the walk
    while (topicId != 0 && visited.insert(topicId).second) {
        // One holder serves all topics tried; loading appends, so the pictures of the last topic
        // have to go first.
        holder->Document->Clear();
        TTopicLoad load;
        load.Module = &module;
        load.TopicId = topicId;
        // Only the pictures matter here, so the passes over text are left out. The answer of
        // LoadTopic is not needed: a topic that cannot be read simply shows no pictures, and the
        // walk goes on.
        load.Raw = true;
        LoadTopic(*holder->Document, load);
        const auto pictures = CollectPictures(*holder->Document);
        const int count = int(pictures.size());
        int take = 0;
        // With 3 pictures, forward from 1 takes 2; forward from 3 takes none and moves on with
        // ordinal 0, so the next topic starts at 1. Backward from 1 moves to the previous topic
        // with INT_MAX, which takes its last picture. An ordinal beyond the count, say 9 of 3,
        // steps back to 3.
        if (forward && ordinal < count)
            take = ordinal + 1;
        else if (!forward && ordinal > 1 && count > 0)
            take = ordinal == INT_MAX ? count : std::min(ordinal - 1, count);
        if (take > 0) {
            ordinal = take;
            if (fetch && picture) {
                // The cast holds because CollectPictures lists only picture items. The item is
                // copied, so the caller's picture does not depend on the returned holder.
                const auto& [part, item] = pictures[size_t(take - 1)];
                *picture = static_cast<const TRVPictureItem&>(part->GetItem(item));
            }
            return holder;
        }
        if (forward) {
            topicId = module.GetNextTopicId(topicId, true);
            ordinal = 0;
        } else {
            topicId = module.GetPrevTopicId(topicId, true);
            ordinal = INT_MAX;
        }
    }
    // By now topicId and ordinal have moved on with the walk; a caller that wants to stay where it
    // was must keep its own copies.
    return nullptr;
}

} // namespace RvBookUtil
