/*
 * Builds the About dialog with its document pages, disabled modules, translator credits and file
 * locations. The constructor creates the widgets and fills Sources with callbacks for the data;
 * PrepareShow then loads the two documents once, decides which tabs are visible and fills the page
 * it opens. Afterwards tabsChange fills a page when the user turns to it, and lists once filled
 * are kept. The about and licence pages share one reader, which MoveReaderTo carries between them.
 * The credit and file lists are drawn from FCreditRows and FFileRows, which SortList reorders
 * before FillList rebuilds the items.
 */
#include "prefs/appearance/uSplashScreen.h"

#include "foundation/base/FileIO.h"
#include "foundation/base/ProcessInfo.h"
#include "foundation/lang/TbsPolyglotManager.h"
#include "foundation/lang/TbsPolyglotTranslator.h"
#include "foundation/lang/ovMessages.h"
#include "foundation/program/LibraryPaths.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/system/FileUtils.h"
#include "foundation/text/TTntStringList.h"
#include "foundation/text/VersionsDates.h"
#include "markup/document/uDataMod.h"
#include "markup/tags/Filters.h"
#include "markup/ui/ovRvBibleView.h"
#include "markup/ui/ovRvFuncs.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richview/TRichView.h"
#include "store/TFileManager.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <sqlite3.h>

// Static, so both sortable lists and every instance of the dialog share one sort state while the
// program runs.
AboutRules::TSortState TfrmSplash::SortState;

namespace {

// The about document beside the program: "about.htm", "about.html" or
// "about.rtf", the first that exists.
std::string ReadAboutDocument() {
    // The first name that exists decides: if about.htm is there but cannot be read, the answer is
    // empty and about.rtf is not tried. An empty answer makes PrepareShow hide the about tab.
    for (const char* name : {"about.htm", "about.html", "about.rtf"}) {
        const QString path = QDir(GetProgramFolder()).filePath(QString::fromLatin1(name));
        if (QFileInfo(path).isFile()) {
            try {
                return ReadFileBytes(path);
            } catch (const std::exception&) {
                return {};
            }
        }
    }
    return {};
}

// The ":/" path names a Qt resource and not a file on disk; if it cannot be opened the licence is
// an empty string.
std::string ReadLicense() {
    QFile file(QStringLiteral(":/prefs/license.rtf"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

QStringList ListOf(const TTntStringList& list) {
    QStringList result;
    for (int i = 0; i < list.Count(); ++i)
        result << list.Strings(i);
    return result;
}

QString LanguageFolder() {
    TbsPolyglotManager* manager = GetPolyglotManager();
    return manager ? manager->LangsDir() : QString();
}

QStringList Languages() {
    QStringList names;
    if (TbsPolyglotManager* manager = GetPolyglotManager())
        for (int i = 0; i < manager->GetLangCount(); ++i)
            names << manager->GetLangName(i);
    return names;
}

QTreeWidget* MakeList(QWidget* parent, const char* name, const QStringList& columns) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setRootIsDecorated(false);
    list->setHeaderLabels(columns);
    // The header emits sectionClicked only when its sections are clickable, and SortList hangs on
    // that signal. The tree's own sorting stays off, as the order comes from the row vectors.
    list->header()->setSectionsClickable(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

QLineEdit* AddFolderRow(QGridLayout* grid, QWidget* parent, const char* name, const QString& caption) {
    // Read before anything is added, since the first addWidget can raise the row count; caption,
    // field and button then share one new row.
    const int row = grid->rowCount();
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setReadOnly(true);
    auto* button = new QPushButton(QStringLiteral("..."), parent);
    button->setMaximumWidth(30);
    // The path is read at the click, so the button opens what ShowFilesPage last wrote there, and
    // an empty field does nothing. With edit as the context the connection ends with the field.
    QObject::connect(button, &QPushButton::clicked, edit, [edit] {
        if (!edit->text().isEmpty())
            GlobalUtils::ShowInExplorer(edit->text());
    });
    grid->addWidget(new QLabel(caption, parent), row, 0);
    grid->addWidget(edit, row, 1);
    grid->addWidget(button, row, 2);
    return edit;
}

} // namespace

TfrmSplash::TfrmSplash(QWidget* owner) : TOVForm(owner), RvStyle(std::make_unique<TRVStyle>()) {
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(QStringLiteral("About"));
    resize(640, 520);

    lblTitle = new QLabel(QStringLiteral("Orvanto"), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont titleFont = lblTitle->font();
    titleFont.setPointSize(titleFont.pointSize() * 2);
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);
    lblSQLiteVer = new QLabel(this);
    lblSQLiteVer->setObjectName(QStringLiteral("lblSQLiteVer"));
    auto* lblVerse = new QLabel(
        QStringLiteral("\"Thy word is a lamp unto my feet, and a light unto my path.\" (Psalm 119:105)"),
        this);
    lblVerse->setObjectName(QStringLiteral("lblVerse"));
    lblVerse->setWordWrap(true);
    auto* lblFree = new QLabel(
        QStringLiteral("This program is free: you may copy it and give it to others, free of charge."), this);
    lblFree->setObjectName(QStringLiteral("lblFree"));
    lblFree->setWordWrap(true);
    auto* lblWeb = new QLabel(this);
    lblWeb->setObjectName(QStringLiteral("lblWeb"));
    lblWeb->setText(QStringLiteral("<a href=\"https://orvanto.org\">https://orvanto.org</a>"));
    auto* lblMail = new QLabel(this);
    lblMail->setObjectName(QStringLiteral("lblMail"));
    lblMail->setText(QStringLiteral("<a href=\"mailto:info@orvanto.org\">info@orvanto.org</a>"));
    for (QLabel* link : {lblWeb, lblMail}) {
        link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        connect(link, &QLabel::linkActivated, this,
                [](const QString& target) { AboutRules::OpenLinkInText(target); });
    }

    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabs"));
    tabAbout = new QWidget;
    tabAbout->setObjectName(QStringLiteral("tabAbout"));
    tabCopyright = new QWidget;
    tabCopyright->setObjectName(QStringLiteral("tabCopyright"));
    tabDisabledModules = new QWidget;
    tabDisabledModules->setObjectName(QStringLiteral("tabDisabledModules"));
    tabCredits = new QWidget;
    tabCredits->setObjectName(QStringLiteral("tabCredits"));
    tabFiles = new QWidget;
    tabFiles->setObjectName(QStringLiteral("tabFiles"));
    tabs->addTab(tabAbout, QStringLiteral("About this version"));
    tabs->addTab(tabCopyright, QStringLiteral("License agreement"));
    tabs->addTab(tabDisabledModules, QStringLiteral("Disabled modules"));
    tabs->addTab(tabCredits, QStringLiteral("Credits"));
    tabs->addTab(tabFiles, QStringLiteral("File locations"));
    // MoveReaderTo uses its page's layout without a null check, so the two pages that can hold the
    // reader get one here. The other pages get theirs together with their widgets.
    for (QWidget* page : {tabAbout, tabCopyright})
        new QVBoxLayout(page);

    // The reader, on whichever document page is shown.
    pnlReader = new QWidget(tabCopyright);
    // The panel is a child of tabCopyright but not yet in its layout, so the first MoveReaderTo
    // finds it missing there and adds it.
    pnlReader->setObjectName(QStringLiteral("pnlReader"));
    reader = new TRichView(pnlReader);
    reader->setObjectName(QStringLiteral("reader"));
    auto* readerLayout = new QVBoxLayout(pnlReader);
    readerLayout->setContentsMargins(0, 0, 0, 0);
    readerLayout->addWidget(reader);
    {
        // Text style 0 is changed in place and the heading becomes style 1; the sheet must already
        // have one text and one paragraph style.
        std::vector<TRVTextStyle>& texts = RvStyle->TextStyles();
        texts[0].StyleName = QStringLiteral("Normal text");
        texts[0].FontName = QStringLiteral("Default");
        texts[0].SetSize(9);
        TRVTextStyle heading;
        heading.StyleName = QStringLiteral("Heading");
        heading.FontName = QStringLiteral("Arial");
        heading.SetSize(10);
        heading.Style = fsBold;
        heading.Color = 0xFF0000;
        texts.push_back(heading);
        // Copied by value, because push_back can move the elements and a reference into the vector
        // would then dangle.
        TRVParaStyle centred = RvStyle->ParaStyles()[0];
        centred.StyleName = QStringLiteral("Centered");
        centred.Alignment = TRVAlignment::Center;
        RvStyle->ParaStyles().push_back(centred);
    }
    RvApplyTextEngine(RvStyle.get());
    reader->SetStyle(RvStyle.get());
    reader->SetReadOnly(true);
    reader->SetOnRVMouseUp(
        [this](TRichView*, Qt::MouseButton button, Qt::KeyboardModifiers, int itemNo, int, int) {
            if (button == Qt::LeftButton)
                ReaderItemClicked(itemNo);
        });

    // Disabled modules.
    lvDisabledFiles = MakeList(tabDisabledModules, "lvDisabledFiles", {QStringLiteral("Disabled modules")});
    lblDisabledFix = new QLabel(
        QStringLiteral("To enable these modules, move them to the default modules' folder, which is '%s'."),
        tabDisabledModules);
    lblDisabledFix->setObjectName(QStringLiteral("lblDisabledFix"));
    lblDisabledFix->setWordWrap(true);
    auto* disabledLayout = new QVBoxLayout(tabDisabledModules);
    disabledLayout->addWidget(lvDisabledFiles, 1);
    disabledLayout->addWidget(lblDisabledFix);

    // Credits.
    auto* lblCredits = new QLabel(
        QStringLiteral("The program uses SQLite, PCRE2, Qt and Hunspell. The translations are the work of:"),
        tabCredits);
    lblCredits->setObjectName(QStringLiteral("lblCredits"));
    lblCredits->setWordWrap(true);
    lstTranslatorCredits =
        MakeList(tabCredits, "lstTranslatorCredits",
                 {QStringLiteral("Language"), QStringLiteral("File"), QStringLiteral("Translator/Credits")});
    auto* creditsLayout = new QVBoxLayout(tabCredits);
    creditsLayout->addWidget(lblCredits);
    creditsLayout->addWidget(lstTranslatorCredits, 1);
    // A click sorts the stored rows and refills the list from them, so the credits need not be
    // gathered again.
    connect(lstTranslatorCredits->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { SortList(lstTranslatorCredits, FCreditRows, column); });

    // File locations.
    lblCompact = new QLabel(QStringLiteral("(running in compact mode)"), tabFiles);
    lblCompact->setObjectName(QStringLiteral("lblCompact"));
    auto* grid = new QGridLayout;
    txtFExe = AddFolderRow(grid, tabFiles, "txtFExe", QStringLiteral("Program file:"));
    txtFDll = AddFolderRow(grid, tabFiles, "txtFDll", QStringLiteral("SQLite library:"));
    txtFPersonal = AddFolderRow(grid, tabFiles, "txtFPersonal", QStringLiteral("Personal files:"));
    txtFCache = AddFolderRow(grid, tabFiles, "txtFCache", QStringLiteral("Cache folder:"));
    txtFLang = AddFolderRow(grid, tabFiles, "txtFLang", QStringLiteral("Language files:"));
    txtFCommon = AddFolderRow(grid, tabFiles, "txtFCommon", QStringLiteral("Common modules folder:"));
    lstFiles = MakeList(tabFiles, "lstFiles",
                        {QStringLiteral("File"), QStringLiteral("Type"), QStringLiteral("Path")});
    connect(lstFiles->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { SortList(lstFiles, FFileRows, column); });
    // The path sits in column 0 whichever column was double-clicked; FillList put it there.
    connect(lstFiles, &QTreeWidget::itemDoubleClicked, this, [](QTreeWidgetItem* item) {
        if (item)
            GlobalUtils::ShowInExplorer(item->data(0, Qt::UserRole).toString());
    });
    auto* filesLayout = new QVBoxLayout(tabFiles);
    filesLayout->addWidget(lblCompact);
    filesLayout->addLayout(grid);
    filesLayout->addWidget(lstFiles, 1);

    lblVersion = new QLabel(this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblVersion->setAlignment(Qt::AlignRight);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    auto* header = new QVBoxLayout;
    header->addWidget(lblTitle);
    header->addWidget(lblSQLiteVer);
    header->addWidget(lblVerse);
    header->addWidget(lblFree);
    auto* links = new QHBoxLayout;
    links->addWidget(lblWeb);
    links->addWidget(lblMail);
    links->addStretch(1);
    header->addLayout(links);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(tabs, 1);
    layout->addWidget(lblVersion);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    layout->addLayout(buttons);

    polTr->setObjectName(QStringLiteral("polTr"));
    polTr->SetManager(GetPolyglotManager());
    polTr->Translate();
    // Done after Translate, so that the folder goes into the translated sentence in place of its
    // %s.
    lblDisabledFix->setText(lblDisabledFix->text().replace(QStringLiteral("%s"),
                                                           QDir::toNativeSeparators(GetCommonDataFolder())));
    lblSQLiteVer->setText(QStringLiteral("(sqlite3.dll version ") +
                          QString::fromLatin1(sqlite3_libversion()) + QStringLiteral(")"));
    setSizeGripEnabled(true);
    tabs->setCurrentWidget(tabAbout);
    // Connected only now, because adding the first tab already emits currentChanged and tabsChange
    // would run before Sources is set.
    connect(tabs, &QTabWidget::currentChanged, this, &TfrmSplash::tabsChange);

    // These defaults can be exchanged until PrepareShow, which reads the two documents only once.
    // Each use of a callback checks first whether it is set and otherwise goes on with empty data.
    Sources.AboutDocument = ReadAboutDocument;
    Sources.License = ReadLicense;
    Sources.DisabledFiles = [] { return ListOf(TFileManager::GetDisabledFiles()); };
    Sources.KnownFiles = [] { return ListOf(TFileManager::GetKnownFiles()); };
    Sources.LanguageFolder = LanguageFolder;
    Sources.Languages = Languages;
}

// Deleting the panel takes the reader with it while RvStyle still exists. Left to the base class,
// both would go after the members, and so after the sheet.
TfrmSplash::~TfrmSplash() {
    // The reader goes before its sheet.
    delete pnlReader;
}

// The version is read from the running executable each time the window becomes active. The event
// still goes on to the base class, which has its own work to do with it.
bool TfrmSplash::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate)
        lblVersion->setText(GetMessageText("rc_version") + QStringLiteral(" ") +
                            GlobalUtils::GetFileVersionText(RunningExecutable()));
    return TOVForm::event(event);
}

// Has to run before the dialog is shown, as the constructor loads no document and fills no page.
// The about and licence texts are kept after the first call, while the disabled files are asked
// for anew each time, so their tab can appear or vanish between showings. showDisabled forces that
// tab even with nothing to list.
void TfrmSplash::PrepareShow(bool showDisabled) {
    if (!FLoaded) {
        FAbout = Sources.AboutDocument ? Sources.AboutDocument() : std::string();
        FLicense = Sources.License ? Sources.License() : std::string();
        FLoaded = true;
    }
    const bool anyDisabled = Sources.DisabledFiles && !Sources.DisabledFiles().isEmpty();
    tabs->setTabVisible(tabs->indexOf(tabDisabledModules), anyDisabled || showDisabled);
    const bool hasAbout = !FAbout.empty();
    tabs->setTabVisible(tabs->indexOf(tabAbout), hasAbout);
    // The blocker keeps currentChanged from running tabsChange, which is then called once by hand.
    // That way the page is filled even if it was already the current one, when no signal would
    // come.
    const QSignalBlocker quiet(tabs);
    tabs->setCurrentWidget(tabCopyright);
    tabsChange(tabs->currentIndex());
}

// A panel already in the page's layout is left alone. After a move show is needed, because
// setParent hides the widget.
void TfrmSplash::MoveReaderTo(QWidget* page) {
    if (page->layout()->indexOf(pnlReader) >= 0)
        return;
    pnlReader->setParent(page);
    page->layout()->addWidget(pnlReader);
    pnlReader->show();
}

// The text itself decides the format, not the extension of the file it came from: with HTML tags
// it is added as HTML and formatted here, else it is shown as RTF.
void TfrmSplash::ShowDocument(const std::string& text, QWidget* page) {
    MoveReaderTo(page);
    reader->Clear();
    if (Filters::ContainsHtmlTags(text)) {
        RvAddHtmlUtf8(*reader, text);
        reader->Format();
    } else
        RvBibleUtil::ShowRtfText(*reader, text);
}

// An index of -1 gives a null page, which matches no branch. The two document pages are filled on
// each visit, because the shared reader may hold the other page's text. The disabled and credits
// lists are filled only while empty, so one that came out empty is asked for again at the next
// visit.
void TfrmSplash::tabsChange(int index) {
    QWidget* page = tabs->widget(index);
    if (page == tabAbout)
        ShowDocument(FAbout, tabAbout);
    else if (page == tabCopyright) {
        MoveReaderTo(tabCopyright);
        RvBibleUtil::ShowRtfText(*reader, FLicense);
    } else if (page == tabDisabledModules) {
        if (lvDisabledFiles->topLevelItemCount() == 0 && Sources.DisabledFiles)
            for (const QString& file : Sources.DisabledFiles())
                lvDisabledFiles->addTopLevelItem(
                    new QTreeWidgetItem(QStringList{QDir::toNativeSeparators(file)}));
    } else if (page == tabFiles)
        ShowFilesPage();
    else if (page == tabCredits && lstTranslatorCredits->topLevelItemCount() == 0) {
        FCreditRows = AboutRules::CreditRows(Sources.LanguageFolder ? Sources.LanguageFolder() : QString(),
                                             Sources.Languages ? Sources.Languages() : QStringList());
        FillList(lstTranslatorCredits, FCreditRows);
        for (int i = 0; i < lstTranslatorCredits->columnCount(); ++i)
            lstTranslatorCredits->resizeColumnToContents(i);
    }
}

// The paths are written on each visit, but the file list is gathered only while it is empty, which
// also keeps the order the user sorted it into.
void TfrmSplash::ShowFilesPage() {
    lblCompact->setVisible(IsPortable());
    txtFExe->setText(QDir::toNativeSeparators(RunningExecutable()));
    txtFDll->setText(QDir::toNativeSeparators(GetSqliteDllPath()));
    txtFPersonal->setText(QDir::toNativeSeparators(GetUserDataFolder()));
    txtFCache->setText(QDir::toNativeSeparators(GetCacheFolder()));
    const QString folder = Sources.LanguageFolder ? Sources.LanguageFolder() : QString();
    txtFLang->setText(QDir::toNativeSeparators(folder));
    txtFCommon->setText(QDir::toNativeSeparators(GetCommonDataFolder()));
    if (lstFiles->topLevelItemCount() == 0) {
        const QStringList known = Sources.KnownFiles ? Sources.KnownFiles() : QStringList();
        const QStringList languages = Sources.Languages ? Sources.Languages() : QStringList();
        FFileRows = AboutRules::FileRows(known, folder, languages);
        // The known files come first and the language files follow, so with 3 known files the
        // first language file is entry 3. FillList looks paths up by row.Index, so this order has
        // to agree with the indexes that FileRows gives, and FFilePaths must be complete before
        // FillList runs.
        FFilePaths = known;
        for (const QString& language : languages)
            FFilePaths << AboutRules::LanguageFilePath(folder, language);
        FillList(lstFiles, FFileRows);
    }
}

// A path is looked up by row.Index and not by the row's position, so it stays with its row after
// sorting. For an index outside the list value() gives an empty string.
void TfrmSplash::FillList(QTreeWidget* list, const std::vector<AboutRules::TRow>& rows) {
    list->clear();
    for (const AboutRules::TRow& row : rows) {
        auto* item = new QTreeWidgetItem(row.Cells);
        item->setData(0, Qt::UserRole + 1, row.Index);
        // The file a row of the file list stands for.
        if (list == lstFiles)
            item->setData(0, Qt::UserRole, FFilePaths.value(row.Index));
        list->addTopLevelItem(item);
    }
}

// Click comes first, because SortRows needs the direction it leaves in SortState. The rows are the
// member vector itself, so the new order is kept.
void TfrmSplash::SortList(QTreeWidget* list, std::vector<AboutRules::TRow>& rows, int column) {
    SortState.Click(column);
    AboutRules::SortRows(rows, column, SortState.Ascending);
    FillList(list, rows);
}

void TfrmSplash::ReaderItemClicked(int itemNo) {
    TRVDocument& doc = reader->Document();
    if (itemNo < 0 || itemNo >= doc.ItemCount())
        return;
    const int style = doc.GetItemStyle(itemNo);
    // The style number is held against the sheet's range before TextStyle is asked, so an item
    // whose number is no text style counts as no link.
    const bool link = style >= 0 && style < doc.Style().TextStyleCount() && doc.Style().TextStyle(style).Jump;
    const std::string& tag = doc.GetItemTag(itemNo);
    // A link with a tag passes its tag on. Plain text, or a link whose tag is empty, passes the
    // item's own text instead.
    AboutRules::OpenLinkInText(link && !tag.empty() ? QString::fromUtf8(tag) : doc.GetItemText(itemNo));
}
