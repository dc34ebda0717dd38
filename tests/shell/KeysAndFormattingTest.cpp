/*
 * Drives the main window by keys and actions: global hot keys, directly and through the desktop
 * portal, bookmarks, Bible-text formatting, and the book editor's toolbar with its lists, tables,
 * fonts and pictures. MainWindowKeys builds the window on the first call of Form(), over fake
 * views that record what reaches them, so settings written before that call shape the window.
 * Message boxes, menus and stored formats land in the fixture's lists and are compared there.
 * PortalHotKeys adds a private session bus with a fake portal and lets the window use the
 * platform's own hot keys.
 */
#include "foundation/base/ovExceptions.h"
#include "foundation/ini/TTntMemIniFileEx.h"
#include "foundation/program/ovGlobals.h"
#include "foundation/system/MessageBoxService.h"
#include "foundation/text/TTntStringList.h"
#include "foundation/ui/CustomColorSet.h"
#include "foundation/versification/BookNames.h"
#include "platform/metafile/PictureHelper.h"
#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVItems.h"
#include "platform/richtext/RVNativeFormat.h"
#include "platform/richview/RVListTableCommands.h"
#include "platform/richview/RVPrint.h"
#include "platform/richview/TRichViewEdit.h"
#include "shell/ShellSettings.h"
#include "shell/api/MainMessages.h"
#include "shell/api/ShellServices.h"
#include "shell/api/ShellViews.h"
#include "shell/format/BibleFormatting.h"
#include "shell/format/Bookmarks.h"
#include "shell/format/HotKeys.h"
#include "shell/nav/ReaderNav.h"
#include "shell/rules/FormattingRules.h"
#include "shell/rules/ShellRulesSettings.h"
#include "shell/uMainReaderForm.h"
#include "shell/views/ovTBXDkPanelsEx.h"
#include "store/TDictionary.h"
#include "store/TVolume.h"
#include "tests/foundation_ui/TestFont.h"
#include "tests/shell/ShellFakes.h"
#include "tests/support/LargePng.h"
#include "tests/store/VolumeTestSupport.h"
#include "tests/support/MetafileBytes.h"
#include "tests/support/PdfFiles.h"
#include "tests/support/ProcessWait.h"
#include "tests/support/RecordingHotKeys.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDir>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <chrono>
#include <optional>

using namespace Qt::Literals::StringLiterals;
using FormattingRules::TFamily;

namespace {

// Book, chapter and verse count from 1, as in Index(43, 3, 16) for John 3:16.
int Index(int book, int chapter, int verse) {
    return GlobalUtils::BookChapterVerseToVerseIndex(book, chapter, verse);
}

// --- The main window -------------------------------------------------------------------------------

// Hot keys kept outside the window, so that a test sees what the window
// left registered when it went.
class TOutsideHotKeys final : public IGlobalHotKeys {
public:
    // The recorder calls back into this wrapper, which looks up its own OnHotKey when a key fires.
    // A handler set after construction is therefore found, and a key fired with no handler set
    // does nothing.
    explicit TOutsideHotKeys(TRecordingHotKeys& keys) : FKeys(keys) {
        FKeys.OnHotKey = [this](int id) {
            if (OnHotKey)
                OnHotKey(id);
        };
    }
    // The recorder outlives the wrapper, so the callback that captured this must go. Registered
    // keys are deliberately left in place: a key the window forgot to release then shows up in the
    // recorder.
    ~TOutsideHotKeys() override { FKeys.OnHotKey = nullptr; }
    bool Register(int id, int key) override { return FKeys.Register(id, key); }
    void Unregister(int id) override { FKeys.Unregister(id); }
    bool Available() const override { return FKeys.Available(); }

private:
    TRecordingHotKeys& FKeys;
};

// A Bible view without any text: tests set its type, verse, volume and selection through the
// public fields, and it counts refreshes and notes the keys it is sent. MoveTo is the one path
// that reports a change to the window.
class TKeysBibleView : public ShellFakes::TFakeBibleView {
public:
    void SetActive(bool active) override { FActive = active; }
    bool Active() const override { return FActive; }
    void SetEvents(const TBibleViewEvents& events) override { Events = events; }
    TViewType ViewType() const override { return Type; }
    int VerseAbsolute() const override { return Verse; }
    std::shared_ptr<TVolume> Volume() const override { return Bible; }
    // Follows the first reference alone; the list must not be empty.
    void ShowReference(const TVsRefArray& refs) override { MoveTo(refs.front().VerseIndex); }
    void RefreshView() override { ++Refreshes; }
    void ReaderKeyDown(int key, Qt::KeyboardModifiers modifiers) override {
        // Kept as text such as "Alt+2", so that key and modifiers are compared together.
        Keys << QKeySequence(QKeyCombination(modifiers, Qt::Key(key))).toString();
    }
    // Start 3 and length 5 are fixed, which is why the formatting tests expect ranges from 3 to 8.
    // Without a selection the output parameters stay untouched.
    bool GetSelectionInVerse(int& verse, int& start, int& length) override {
        if (!Selection)
            return false;
        verse = Verse;
        start = 3;
        length = 5;
        return true;
    }
    // Parts set in Verses take precedence; otherwise the base class answers. With Selection off,
    // Verses is ignored as well, so that flag alone is enough to take the selection away.
    std::vector<BibleViewRules::TVerseSelection> GetSelectionInVerses() override {
        if (Selection && !Verses.empty())
            return Verses;
        return IBibleView::GetSelectionInVerses();
    }
    void SetShowUserFormatting(bool show) override { ShowsFormatting = show; }
    bool ShowsUserFormatting() const override { return ShowsFormatting; }

    // Reports even when the verse stays the same, so a test that has changed Type calls it to make
    // the window notice. The volume goes along for a single view only; parallel and list views
    // send null. The verse index is narrowed to 16 bits for the reference.
    void MoveTo(int verse) {
        Verse = verse;
        if (Events.OnViewChanged) {
            TVsRef ref;
            ref.VerseIndex = int16_t(verse);
            Events.OnViewChanged(this, ref, Type == TViewType::vtSingle ? Bible : nullptr, Type);
        }
    }

    TBibleViewEvents Events;
    TViewType Type = TViewType::vtSingle;
    int Verse = 0;
    TVolumePtr Bible;
    int Refreshes = 0;
    QStringList Keys;
    bool Selection = true;
    // A selection across verses: each verse's part (none: 3 and 5 in Verse).
    std::vector<BibleViewRules::TVerseSelection> Verses;
    bool ShowsFormatting = false;

private:
    bool FActive = false;
};

// A book view with a real editor, so that toolbar actions work on a real document, while the new
// and delete commands are just noted.
class TKeysBookView : public ShellFakes::TFakeBookView {
public:
    void NewTopic() override { Calls << u"new topic"_s; }
    void DeleteClick() override { Calls << u"delete"_s; }
    TRichViewEdit* Editor() const override { return FEditor; }
    TModule* CurrentModule() const override { return Module; }
    QStringList Calls;
    // Not owned: the tests point it at a module of their own.
    TModule* Module = nullptr;

private:
    // The view is the editor's Qt parent and deletes it.
    TRichViewEdit* FEditor = new TRichViewEdit(this);
};

// A module the user writes in.
class TUserNotes final : public TMemDictionary {
public:
    bool GetIsUserModule() const override { return true; }
};

// Takes the place of the study tools and notes the order of calls. XrefsChanged is what
// OrganizeXRefs answers, so a test can play both the run that changed something and the one that
// did not.
class TRecordingStudyTools final : public ShellFakes::TFakeStudyTools {
public:
    void PasteVersesFromClipboard() override { Calls << u"paste"_s; }
    void ParseClipboardNow() override { Calls << u"parse"_s; }
    bool OrganizeXRefs(QWidget*, const std::shared_ptr<TVolume>& volume, const QString& section) override {
        Calls << u"organize"_s;
        OrganizedVolume = volume;
        OrganizedSection = section;
        return XrefsChanged;
    }
    QStringList Calls;
    std::shared_ptr<TVolume> OrganizedVolume;
    QString OrganizedSection;
    bool XrefsChanged = false;
};

// One stored range of formatting.
struct TStored {
    // The formatting tests expect kind 1 for an underline, 2 for a highlight, 3 for a text colour,
    // 4 for bold and 5 for italic.
    int Verse, Kind;
    std::string Value;
    // Last is one past the end: a selection of 5 characters from 3 is kept as 3 and 8.
    int First, Last;
    bool operator==(const TStored&) const = default;
};

// The main window built over fake views and the sample Bible, with recorded
// hot keys, message boxes, menus and stored formatting.
class MainWindowKeys : public VolumeFixture {
protected:
    // The sample Bible has to be copied before the volume manager is created, as kjv is looked up
    // there by name. A skip returns from here at once, but TearDown still runs, so it has to cope
    // with a fixture that has no window and no box hook.
    void SetUp() override {
        VolumeFixture::SetUp();
        StartPortable();
        if (!CopySampleBible({QStringLiteral("kjv")}))
            GTEST_SKIP() << "no sample Bible";
        TFileManager::Initialize();
        CreateVolumeManager();
        VolumeManager()->SortVolumes();
        kjv = VolumeManager()->FindByName(u"kjv"_s);
        ASSERT_TRUE(kjv);
        boxHook.emplace(SetMessageBoxHandler, [this](const TMessageBoxRequest& request) {
            boxes << request.text;
            // Answers are used up in the order they were queued. With none queued the box is
            // answered No, so a test that queues nothing plays a user who declines.
            return answers.isEmpty() ? IDNO : answers.takeFirst();
        });
    }
    // The window goes first, while the settings, the volumes and the hooks it uses are still
    // there. The box hook follows before the base class takes down its own recorder, since nested
    // hooks must be undone in reverse order.
    void TearDown() override {
        form.reset();
        boxHook.reset();
        VolumeFixture::TearDown();
    }

    TTntCustomIniFile& Settings() { return *GetConfigIni(); }

    TMainReaderForm& Form() {
        // Built once and then kept; a test that needs a new window resets form. Settings are
        // written before the first call if the window is to find them while it is built.
        if (!form) {
            form = std::make_unique<TMainReaderForm>(Settings());
            // Fixed answers for the modifier keys, so that a key held on the real keyboard during
            // a run cannot change a result.
            form->Views().ShiftHeld = [] { return false; };
            form->Nav().CtrlHeld = [] { return false; };
            form->AltGrHeld = [] { return false; };
            // Must come before Build(), during which the window registers its keys. With
            // platformHotKeys set, the window keeps the implementation it brings along.
            if (!platformHotKeys)
                form->HotKeys().SetGlobalHotKeys(std::make_unique<TOutsideHotKeys>(hotKeys));
            form->resize(1000, 700);
            form->show();
            form->Build();
            // Menus are kept rather than opened, so a test reads and triggers their items without
            // a popup that waits for the user.
            form->Bookmarks().PopupMenu = [this](QMenu* menu) { menus << menu; };
            form->BibleFormatting().ApplyVerseFormat = [this](IBibleView*, int verse, int kind, const std::string& value, int first,
                                            int last) {
                // Thrown from the place where the highlights would be written, to see what the
                // window makes of such an error.
                if (failStoring)
                    throw EFileError(u"Cannot write the highlights file"_s);
                stored.push_back({verse, kind, value, first, last});
            };
        }
        return *form;
    }

    // The cast holds because the factory registered below makes every Bible view a TKeysBibleView.
    TKeysBibleView* NewBible() { return static_cast<TKeysBibleView*>(Form().Views().NewBibleView(QString(), true)); }

    // The key as the window's key handler gets it; true when it was taken.
    bool Press(int key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        return Form().FormKeyDown(event);
    }

    QStringList MenuTexts(int index = -1) const {
        QStringList texts;
        // Any negative index stands for the last menu shown; there must be at least one.
        const QMenu* menu = index < 0 ? menus.back() : menus[index];
        for (const QAction* item : menu->actions())
            texts << item->text();
        return texts;
    }

    TVolumePtr kjv;
    // Belongs to the fixture and not to the window, so it can still be read after form.reset().
    TRecordingHotKeys hotKeys;
    TRecordingStudyTools tools;
    // The factory reads kjv when a view is made and not when it is registered, so the volume that
    // SetUp finds later still reaches the views.
    TScopedHook<TViewFactories> views{
        RegisterViewFactories,
        ShellFakes::Factories(
            ShellFakes::Factory<TKeysBibleView>([this](TKeysBibleView& view) { view.Bible = kjv; }),
            ShellFakes::Factory<TKeysBookView>())};
    // Declared after tools, so it is undone before the object it points to is destroyed.
    TScopedHook<IStudyTools*> toolsHook{SetStudyTools, &tools};
    // Set over the program fixture's own recorder, and taken away before it.
    std::optional<TScopedHook<TMessageBoxHandler>> boxHook;
    std::unique_ptr<TMainReaderForm> form;
    QStringList boxes;
    QList<int> answers;
    QList<QMenu*> menus;
    std::vector<TStored> stored;
    bool failStoring = false;
    // The window takes the platform's hot keys, as the program does.
    bool platformHotKeys = false;
};

// --- Hot keys --------------------------------------------------------------------------------------

TEST_F(MainWindowKeys, HotKeysAreRegisteredAsClipviewSaysAndAllGoWithTheWindow) {
    struct Case {
        bool paste, parse;
        std::map<int, int> keys;
        const char* parseShortcut;
    };
    const Case cases[] = {
        {true, false, {{THotKeys::hkLanguage, 76}, {THotKeys::hkPaste, 86}, {THotKeys::hkReload, 82}}, ""},
        {false, false, {{THotKeys::hkLanguage, 76}, {THotKeys::hkReload, 82}}, ""},
        // The tray item shows the fixed text whatever key the settings name.
        {false, true, {{THotKeys::hkLanguage, 76}, {THotKeys::hkParse, 65}, {THotKeys::hkReload, 82}},
         "Ctrl+Shift+P"},
    };
    for (const Case& c : cases) {
        // The window reads these while it is built, so they are written before Form(), and the
        // reset at the end of the round makes the next round build anew. Language and reload are
        // registered in all three cases; paste adds its key when kClipHotKey is on, and parse adds
        // the 65 written here when kClipHotKeyParse is on.
        Config::Write(Settings(), ShellSettings::kClipHotKey, c.paste);
        Config::Write(Settings(), ShellSettings::kClipHotKeyParse, c.parse);
        Config::Write(Settings(), ShellSettings::kClipParseHotKey, 65);
        Form();
        EXPECT_EQ(hotKeys.Keys, c.keys) << c.paste << c.parse;
        ASSERT_TRUE(form->Actions().Action("mnuParseClipboard"));
        EXPECT_EQ(form->Actions().Action("mnuParseClipboard")->shortcut().toString(), QString::fromUtf8(c.parseShortcut));
        form.reset();
        // Readable just because the recorder lives outside the window that has gone.
        EXPECT_TRUE(hotKeys.Keys.empty()) << "the window releases every hot key it holds";
    }
}

TEST_F(MainWindowKeys, APressedHotKeyRunsItsCommandAndARefusedOneNeverFires) {
    // Set before the window exists, as the keys are registered during its construction. 82 is the
    // reload key, so that one is refused and the others are accepted.
    hotKeys.Refuse = [](int key) { return key == 82; };
    TKeysBibleView* view = NewBible();
    EXPECT_EQ(Form().HotKeys().HotKeyId(THotKeys::hkReload), 0) << "a taken combination is not reported";
    EXPECT_FALSE(hotKeys.Fire(THotKeys::hkReload));

    EXPECT_TRUE(hotKeys.Fire(THotKeys::hkPaste));
    // Registers the parse key by hand, whatever the settings say; taking it back must also clear
    // the shortcut that the menu item shows.
    Form().HotKeys().RegisterParseHotKey();
    EXPECT_TRUE(hotKeys.Fire(THotKeys::hkParse));
    EXPECT_EQ(tools.Calls, QStringList({u"paste"_s, u"parse"_s}));
    Form().HotKeys().UnregisterParseHotKey();
    EXPECT_TRUE(Form().Actions().Action("mnuParseClipboard")->shortcut().isEmpty());

    // Reloading the Bibles re-renders each view that shows one.
    hotKeys.Refuse = nullptr;
    // Lifting the refusal changes nothing by itself: the set has to be dropped and registered
    // again before the reload key gets its id.
    Form().HotKeys().UnregisterHotKeys();
    Form().HotKeys().RegisterHotKeys();
    const int before = view->Refreshes;
    EXPECT_TRUE(hotKeys.Fire(THotKeys::hkReload));
    EXPECT_EQ(view->Refreshes, before + 1);
}

// Every view with a Bible has it read again from its file: parallel and
// list views as well as single ones.
TEST_F(MainWindowKeys, TheReloadHotKeyReloadsTheBibleOfEveryKindOfView) {
    for (const TViewType type : {TViewType::vtSingle, TViewType::vtParallel, TViewType::vtVerseList}) {
        SCOPED_TRACE(int(type));
        // The views of earlier rounds stay open, so the later rounds reload with views of several
        // kinds side by side.
        TKeysBibleView* view = NewBible();
        view->Type = type;
        view->Bible = VolumeManager()->FindByName(u"kjv"_s);
        // Holding the old volume keeps its address in use. Otherwise the volume read again could
        // land at the same address, and the comparison of pointers below would fail by chance.
        const TVolumePtr before = view->Bible;
        ASSERT_TRUE(before);
        EXPECT_TRUE(hotKeys.Fire(THotKeys::hkReload));
        EXPECT_NE(VolumeManager()->FindByName(u"kjv"_s), before) << "read again from its file";
    }
}

TEST_F(MainWindowKeys, OrganizingCrossReferencesRefreshesTheBibleViewsOnlyAfterAChange) {
    TKeysBibleView* view = NewBible();
    view->Bible = kjv;
    Form().Views().SetActiveBibleView(view);
    // Counted from here, because opening and activating the view may have refreshed it already.
    const int before = view->Refreshes;
    Form().Actions().Action("actOrganizeXRefs")->trigger();
    EXPECT_EQ(tools.Calls, QStringList({u"organize"_s}));
    EXPECT_EQ(tools.OrganizedVolume, kjv);
    EXPECT_EQ(tools.OrganizedSection, Form().Nav().GetActiveBibleViewSection());
    EXPECT_EQ(view->Refreshes, before);

    // The add dialog's "Organize..." sends the message.
    tools.XrefsChanged = true;
    // Takes the same way as the action, this time with a change reported: one more call to the
    // tools and exactly one refresh of the view.
    SendMainMessage(WM_OV_ORGANIZEXREFS);
    EXPECT_EQ(tools.Calls.size(), 2);
    EXPECT_EQ(view->Refreshes, before + 1);
}

TEST_F(MainWindowKeys, WithoutGlobalHotKeysTheParseItemSaysSo) {
    class TNone final : public IGlobalHotKeys {
    public:
        bool Register(int, int) override { return false; }
        void Unregister(int) override {}
        bool Available() const override { return false; }
    };
    Config::Write(Settings(), ShellSettings::kClipHotKeyParse, true);
    // Built by hand, since Form() would put in the recording hot keys. It is still kept in form,
    // so that TearDown destroys it in the usual order.
    form = std::make_unique<TMainReaderForm>(Settings());
    form->Views().ShiftHeld = [] { return false; };
    form->Nav().CtrlHeld = [] { return false; };
    form->HotKeys().SetGlobalHotKeys(std::make_unique<TNone>());
    form->Build();
    EXPECT_TRUE(form->Actions().Action("mnuParseClipboard")->shortcut().isEmpty());
    // The parse key is switched on in the settings yet cannot be had: the item shows no shortcut,
    // and its status tip carries the explanation.
    EXPECT_FALSE(form->Actions().Action("mnuParseClipboard")->statusTip().isEmpty());
    EXPECT_EQ(form->HotKeys().HotKeyId(THotKeys::hkLanguage), 0);
}

// --- Hot keys through the desktop portal -------------------------------------------------------------

const QString PortalPath = u"/org/freedesktop/portal/desktop"_s;
const QString ShortcutsInterface = u"org.freedesktop.portal.GlobalShortcuts"_s;

// The desktop portal's global shortcuts, on a bus connection of its own:
// it records the calls it gets ("BindShortcuts" with each id and its
// preferred trigger), answers every request with a successful Response on
// the request's object, and sends Activated when told.
class TFakePortal final : public QDBusVirtualObject {
public:
    // A named connection apart from the shared session connection, so that calls and signals
    // really cross the bus. SubPath also delivers calls to objects below the portal's path, such
    // as Close on a session. The object is registered before the service name, so whoever sees the
    // name finds the object behind it.
    explicit TFakePortal(const QString& address)
        : FBus(QDBusConnection::connectToBus(address, u"fakePortal"_s)) {
        FBus.registerVirtualObject(PortalPath, this, QDBusConnection::SubPath);
        FBus.registerService(u"org.freedesktop.portal.Desktop"_s);
    }
    // Undone in reverse: the name goes first, so that no new caller is led to an object about to
    // vanish.
    ~TFakePortal() override {
        FBus.unregisterService(u"org.freedesktop.portal.Desktop"_s);
        FBus.unregisterObject(PortalPath, QDBusConnection::UnregisterTree);
        QDBusConnection::disconnectFromBus(u"fakePortal"_s);
    }
    TFakePortal(const TFakePortal&) = delete;
    TFakePortal& operator=(const TFakePortal&) = delete;

    QString BaseService() const { return FBus.baseService(); }

    // No interface description is offered; handleMessage decides by the names in the message
    // alone.
    QString introspect(const QString&) const override { return QString(); }

    // Returning false tells QtDBus that the message was not handled, and it then sends the caller
    // an error itself. Returning true means that a reply has gone out from here.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        // The client asks for a property of the shortcuts interface to learn whether the portal
        // has it. HasShortcuts chooses between version 1 and an error, and neither is put into
        // Calls, so the counts in the tests leave this question out.
        if (message.interface() == "org.freedesktop.DBus.Properties"_L1 && message.member() == "Get"_L1 &&
            message.arguments().value(0).toString() == ShortcutsInterface) {
            connection.send(HasShortcuts
                                ? message.createReply(QVariant::fromValue(QDBusVariant(uint(1))))
                                : message.createErrorReply(QDBusError::InvalidArgs, u"No such interface"_s));
            return true;
        }
        if (message.interface() == "org.freedesktop.portal.Session"_L1 && message.member() == "Close"_L1) {
            // Close is sent to the session's own object, so the path of the message tells which
            // session was closed.
            Calls << u"Close "_s + message.path();
            connection.send(message.createReply());
            return true;
        }
        if (message.interface() != ShortcutsInterface)
            return false;
        // The options are the last argument of both methods handled below, whatever stands before
        // them.
        const QVariantMap options = qdbus_cast<QVariantMap>(message.arguments().last());
        // The portal builds its object paths from the caller's unique bus name, without the colon
        // and with underscores for the dots: ":1.42" becomes "1_42". The client can thus work out
        // the request's path from its own token and listen there before the answer comes.
        const QString sender = message.service().mid(1).replace(u'.', u'_');
        const QString request =
            PortalPath + u"/request/"_s + sender + u'/' + options.value(u"handle_token"_s).toString();
        QVariantMap results;
        if (message.member() == "CreateSession"_L1) {
            // Just the latest session is remembered, so a binding made for an older one is marked
            // as "another session" below.
            Session = PortalPath + u"/session/"_s + sender + u'/' +
                      options.value(u"session_handle_token"_s).toString();
            Calls << u"CreateSession"_s;
            results.insert(u"session_handle"_s, Session);
        } else if (message.member() == "BindShortcuts"_L1) {
            QString call = u"BindShortcuts"_s;
            if (message.arguments().value(0).value<QDBusObjectPath>().path() != Session)
                call += u" (another session)"_s;
            // The argument is an array of structures, each with an id and a map of properties, and
            // has to be read in exactly that nesting. The result is one line for the whole set,
            // such as "BindShortcuts id=CTRL+SHIFT+L", in the order the client sent.
            const QDBusArgument shortcuts = message.arguments().value(1).value<QDBusArgument>();
            shortcuts.beginArray();
            while (!shortcuts.atEnd()) {
                QString id;
                QVariantMap properties;
                shortcuts.beginStructure();
                shortcuts >> id >> properties;
                shortcuts.endStructure();
                call += u' ' + id + u'=' + properties.value(u"preferred_trigger"_s).toString();
                if (properties.value(u"description"_s).toString().isEmpty())
                    call += u" (no description)"_s;
            }
            shortcuts.endArray();
            Calls << call;
        } else {
            return false;
        }
        // Two answers, as the portal protocol has it: the reply names the request object, and the
        // result follows as a signal on that object. The 0 stands for success; the results hold
        // the session handle after CreateSession and are empty after BindShortcuts.
        connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        QDBusMessage response =
            QDBusMessage::createSignal(request, u"org.freedesktop.portal.Request"_s, u"Response"_s);
        response << uint(0) << results;
        connection.send(response);
        return true;
    }

    // The user pressed the shortcut bound in the session.
    void Activate(const QString& session, const QString& id) {
        QDBusMessage activated = QDBusMessage::createSignal(PortalPath, ShortcutsInterface, u"Activated"_s);
        activated << QVariant::fromValue(QDBusObjectPath(session)) << id << qulonglong(1) << QVariantMap();
        FBus.send(activated);
    }

    QStringList Calls;
    QString Session;
    // False: a portal without the interface (GNOME 43's).
    bool HasShortcuts = true;

private:
    QDBusConnection FBus;
};

// The main window as the program builds it where X11 cannot grab keys,
// with a private session bus (dbus-daemon) on which the portal is a fake.
// The bus is this process's session bus: the suite sets it before anything
// reaches one, so it runs on its own (ctest runs each suite in a process).
// Its socket lies in a folder of the suite's in the temporary folder (the
// session's own configuration put one in /tmp at every run, whatever
// TMPDIR said), named relative to the daemon's folder and reached through
// it ("/proc/PID/cwd/"): a deep temporary folder makes a path longer than
// a socket's address holds.
class PortalHotKeys : public MainWindowKeys {
protected:
    // Failure is not reported here: busAddress simply stays empty, and SetUp skips each test
    // because of it.
    static void SetUpTestSuite() {
        busFolder = new QTemporaryDir(QDir::tempPath() + u"/portal-bus-XXXXXX"_s);
        daemon = new QProcess;
        daemon->setWorkingDirectory(busFolder->path());
        daemon->start(u"dbus-daemon"_s, {u"--session"_s, u"--nofork"_s, u"--print-address"_s,
                                         u"--address=unix:path=session-bus"_s});
        // The daemon prints its address once it listens, so the first output means that clients
        // may connect. The printed text itself is not used.
        if (!busFolder->isValid() || !daemon->waitForStarted(5000) || !daemon->waitForReadyRead(5000))
            return;
        // The link in /proc leads to the daemon's working directory, which is busFolder, where the
        // relative socket name was created.
        const QByteArray address =
            "unix:path=/proc/" + QByteArray::number(daemon->processId()) + "/cwd/session-bus";
        // Has to happen before anything in this process asks for the session bus, because QtDBus
        // keeps the first connection it makes.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        busAddress = QString::fromUtf8(address);
    }
    static void TearDownTestSuite() {
        if (daemon) {
            // The daemon must have ended before its folder is removed, as its socket and working
            // directory lie in it.
            daemon->kill();
            ProcessEnded(*daemon, 5000);
        }
        delete daemon;
        daemon = nullptr;
        delete busFolder;
        busFolder = nullptr;
    }
    void SetUp() override {
        if (busAddress.isEmpty())
            GTEST_SKIP() << "dbus-daemon did not start (Debian package \"dbus\")";
        MainWindowKeys::SetUp();
        // The skip in the base class returns from its own SetUp only; without this check the
        // portal would be set up for a test that will not run.
        if (IsSkipped())
            return;
        // The portal stands before any window is built, since the window turns to it for its keys.
        portal.emplace(busAddress);
        // Compares the owner seen on the shared session connection with the portal's unique name.
        // They differ if this process reached another bus first, and then real desktop settings
        // could be touched.
        ASSERT_EQ(QDBusConnection::sessionBus()
                      .interface()
                      ->serviceOwner(u"org.freedesktop.portal.Desktop"_s)
                      .value(),
                  portal->BaseService())
            << "the session bus is another than this suite's";
        // Read by Form() at its first call, so it is set here, while no window exists.
        platformHotKeys = true;
    }
    void TearDown() override {
        // The window closes its session when it goes, so the portal has to outlive it.
        form.reset();
        portal.reset();
        MainWindowKeys::TearDown();
    }

    // Lets the bus's messages arrive until the portal got the calls.
    bool WaitForCalls(qsizetype count) {
        // Waits by running the event loop, in which the fake portal also answers; a plain sleep
        // would leave both sides silent. More calls than asked for pass too, so the tests compare
        // the full list afterwards.
        return QTest::qWaitFor([&] { return portal->Calls.size() >= count; }, 5000);
    }

    static inline QTemporaryDir* busFolder = nullptr;
    static inline QProcess* daemon = nullptr;
    static inline QString busAddress;
    std::optional<TFakePortal> portal;
};

TEST_F(PortalHotKeys, TheKeysAreBoundThroughThePortalAndItsActivationRunsTheCommand) {
    Config::Write(Settings(), ShellSettings::kClipHotKey, true);
    Config::Write(Settings(), ShellSettings::kClipHotKeyParse, false);
    Form();
    // One call for the session and one for the binding, which holds all the keys of the set at
    // once.
    ASSERT_TRUE(WaitForCalls(2)) << portal->Calls.join(u" | "_s).toStdString();
    EXPECT_EQ(portal->Calls,
              (QStringList{u"CreateSession"_s, u"BindShortcuts OV-Hotkey-ChangeLang=CTRL+SHIFT+L "
                                               u"OV-Hotkey-PasteFromCM=CTRL+SHIFT+V "
                                               u"OV-Hotkey-ReloadBibleModule=CTRL+SHIFT+R"_s}));
    EXPECT_TRUE(Form().HotKeys().GlobalHotKeys()->Available());
    EXPECT_NE(Form().HotKeys().HotKeyId(THotKeys::hkPaste), 0);

    // The user presses the paste key.
    const QString first = portal->Session;
    portal->Activate(first, u"OV-Hotkey-PasteFromCM"_s);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !tools.Calls.isEmpty(); }, 5000));
    EXPECT_EQ(tools.Calls, QStringList{u"paste"_s});

    // The preferences add the parse key: the set is bound in a new session.
    Config::Write(Settings(), ShellSettings::kClipHotKeyParse, true);
    Form().ApplyPreferences();
    // Three more calls than before: the old session closed, a new one created, and the larger set
    // bound in it. mid(2) leaves out the first two, which are checked above.
    ASSERT_TRUE(WaitForCalls(5)) << portal->Calls.join(u" | "_s).toStdString();
    EXPECT_EQ(
        portal->Calls.mid(2),
        (QStringList{u"Close "_s + first, u"CreateSession"_s,
                     u"BindShortcuts OV-Hotkey-ChangeLang=CTRL+SHIFT+L OV-Hotkey-PasteFromCM=CTRL+SHIFT+V "
                     u"OV-Hotkey-ParseClipboard=CTRL+SHIFT+P OV-Hotkey-ReloadBibleModule=CTRL+SHIFT+R"_s}));
    EXPECT_EQ(Form().Actions().Action("mnuParseClipboard")->shortcut().toString(), u"Ctrl+Shift+P"_s);
    // A key of the closed session does nothing; the new session's does.
    portal->Activate(first, u"OV-Hotkey-PasteFromCM"_s);
    // Sent after the key of the closed session. Messages between two connections keep their order,
    // so once this one has run its command, the earlier one has arrived too and was ignored.
    portal->Activate(portal->Session, u"OV-Hotkey-ParseClipboard"_s);
    EXPECT_TRUE(QTest::qWaitFor([&] { return tools.Calls.size() >= 2; }, 5000));
    // A little longer, so that a command that should not run would have had time to appear in the
    // list.
    QTest::qWait(50);
    EXPECT_EQ(tools.Calls, (QStringList{u"paste"_s, u"parse"_s}));

    // The window's end closes the session.
    form.reset();
    EXPECT_TRUE(WaitForCalls(6));
    EXPECT_EQ(portal->Calls.back(), u"Close "_s + portal->Session);
}

TEST_F(PortalHotKeys, APortalWithoutGlobalShortcutsBindsNothing) {
    // Set before Form(), for the window puts its question to the portal when it takes the keys.
    portal->HasShortcuts = false;
    Config::Write(Settings(), ShellSettings::kClipHotKeyParse, true);
    Form();
    // The portal's answer comes through the event loop, so Available() turns false some time after
    // the window was built. The further 50 ms give an unwanted binding the chance to show.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Form().HotKeys().GlobalHotKeys()->Available(); }, 5000));
    QTest::qWait(50);
    EXPECT_EQ(portal->Calls, QStringList());
    // A key asked for now is refused, and the parse item says so.
    Form().HotKeys().UnregisterParseHotKey();
    Form().HotKeys().RegisterParseHotKey();
    // An id of 0 means that the key is not held.
    EXPECT_EQ(Form().HotKeys().HotKeyId(THotKeys::hkParse), 0);
    EXPECT_TRUE(Form().Actions().Action("mnuParseClipboard")->shortcut().isEmpty());
    EXPECT_FALSE(Form().Actions().Action("mnuParseClipboard")->statusTip().isEmpty());
}

// --- Keys ---------------------------------------------------------------------------------------------

TEST_F(MainWindowKeys, AltDigitsGoToTheActiveBibleViewAndNextViewWraps) {
    TKeysBibleView* first = NewBible();
    TKeysBibleView* second = NewBible();
    Form().activateWindow();
    QApplication::setActiveWindow(&Form());
    QKeyEvent alt2(QEvent::KeyPress, Qt::Key_2, Qt::AltModifier);
    // Some platforms do not let a test window become active; the check is made just where that
    // worked.
    if (Form().isActiveWindow()) {
        EXPECT_TRUE(Form().AppShortCut(alt2));
        EXPECT_EQ(second->Keys, QStringList({u"Alt+2"_s}));
    }
    // On many layouts AltGr with a digit types a character, so the same event must pass through
    // unhandled when AltGr is held.
    Form().AltGrHeld = [] { return true; };
    EXPECT_FALSE(Form().AppShortCut(alt2)) << "AltGr keeps the key";
    Form().AltGrHeld = [] { return false; };

    ASSERT_EQ(Form().Views().ActiveBibleView(), second);
    // Two views are enough to see the wrap: from the second, which is the last, the next one is
    // the first again.
    EXPECT_TRUE(Press(Qt::Key_F11, Qt::ControlModifier));
    EXPECT_EQ(Form().Views().ActiveBibleView(), first) << "from the last to the first";
    EXPECT_TRUE(Press(Qt::Key_F11, Qt::ControlModifier));
    EXPECT_EQ(Form().Views().ActiveBibleView(), second);

    // Without search views the search keys go on to the control.
    EXPECT_FALSE(Press(Qt::Key_F10, Qt::ControlModifier | Qt::ShiftModifier));
    // The active book view's commands.
    auto* book = static_cast<TKeysBookView*>(Form().Views().NewBookView(QString(), true));
    // Nothing activates the book view by hand: opening it is enough for the keys to reach it.
    EXPECT_TRUE(Press(Qt::Key_N, Qt::ControlModifier));
    EXPECT_TRUE(Press(Qt::Key_D, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier));
    EXPECT_EQ(book->Calls, QStringList({u"new topic"_s, u"delete"_s}));
}

// --- Bookmarks ----------------------------------------------------------------------------------------

TEST_F(MainWindowKeys, CtrlShiftDigitSetsABookmarkAndCtrlDigitReturnsToIt) {
    TKeysBibleView* view = NewBible();
    const int john = Index(43, 3, 16);
    view->MoveTo(john);
    // Shift changes the digit into another key code, here the exclamation mark, so the window has
    // to map it back to slot 1.
    EXPECT_TRUE(Press(Qt::Key_Exclam, Qt::ControlModifier | Qt::ShiftModifier)) << "Shift+1 as the US layout sends it";
    EXPECT_EQ(Config::Read(Settings(), ShellSettings::kBookmark.For(u"1"_s)), john);
    EXPECT_TRUE(Form().Bookmarks().GetBookmarkAction(1)->isEnabled());
    EXPECT_EQ(Form().Bookmarks().GetBookmarkAction(1)->toolTip(), GlobalUtils::VerseIndexRangeToDisplayText(john, 1) + u" (Ctrl+1)"_s);
    EXPECT_EQ(Form().Bookmarks().GetBookmarkAction(3)->toolTip(),
              u"[no bookmark defined - press Ctrl+Shift+3 to set this bookmark]"_s);
    // The Bookmarks menu names the verse; the button keeps its digit.
    EXPECT_EQ(Form().Bookmarks().GetBookmarkAction(1)->text(), u"&1  "_s + GlobalUtils::VerseIndexRangeToDisplayText(john, 1));
    EXPECT_EQ(Form().Bookmarks().GetBookmarkAction(1)->iconText(), u"1"_s);
    EXPECT_EQ(Form().Bookmarks().GetBookmarkAction(3)->text(), u"3"_s);

    view->MoveTo(Index(1, 1, 1));
    EXPECT_TRUE(Press(Qt::Key_1, Qt::ControlModifier));
    EXPECT_EQ(view->Verse, john);
    // Taken without an effect: the view stays where slot 1 had brought it.
    EXPECT_TRUE(Press(Qt::Key_3, Qt::ControlModifier)) << "an empty slot takes the key too";
    EXPECT_EQ(view->Verse, john);
}

TEST_F(MainWindowKeys, BookmarksAreWrittenWithACapitalBAndFoundWithoutRegardToCase) {
    // Settings files hold "Bookmark<digit>"; a key spelled with a small b
    // is the same slot.
    TTntMemIniFile file{QString()};
    TTntStringList lines;
    lines.SetText(u"[bookmarks]\nbookmark4=1001\n"_s);
    file.SetStrings(lines);
    EXPECT_EQ(Config::Read(file, ShellSettings::kBookmark.For(u"4"_s)), 1001);
    // Writing over the small-b key replaces its value: the lookup by the old spelling finds 1002,
    // not the 1001 the file began with.
    Config::Write(file, ShellSettings::kBookmark.For(u"4"_s), 1002);
    EXPECT_EQ(file.ReadInteger(u"bookmarks"_s, u"bookmark4"_s, 0), 1002);
    Config::Write(file, ShellSettings::kBookmark.For(u"5"_s), 1003);
    file.GetStrings(lines);
    // Slot 5 had no entry before, so its spelling is the program's own.
    EXPECT_TRUE(lines.Text().contains(u"Bookmark5=1003"_s)) << lines.Text().toStdString();
}

TEST_F(MainWindowKeys, AddingFillsTheSlotsInOrderAndAsksBeforeDoublesAndOverwrites) {
    TKeysBibleView* view = NewBible();
    // Slots 1 to 9 get the first nine verses of Genesis, so the slot number is also the verse
    // number and slot 0 alone is free.
    for (int slot = 1; slot <= 9; ++slot)
        Config::Write(Settings(), ShellSettings::kBookmark.For(QString::number(slot)), Index(1, 1, slot));
    // The settings were written behind the window's back, so its actions have to read them again
    // before the slots count as filled.
    Form().Bookmarks().UpdateBookmarkActions();
    view->MoveTo(Index(2, 1, 1));
    Form().Actions().Action("actAddBkm")->trigger();
    EXPECT_EQ(Config::Read(Settings(), ShellSettings::kBookmark.For(u"0"_s)), Index(2, 1, 1))
        << "slot 0 comes last";
    EXPECT_TRUE(boxes.isEmpty());

    // All ten slots are filled now, and the next verse finds no place.
    view->MoveTo(Index(2, 1, 2));
    Form().Actions().Action("actAddBkm")->trigger();
    EXPECT_EQ(boxes.value(0), u"No more bookmarks allowed. Please, delete some bookmark first and try again."_s);

    // A verse slot 4 holds: asked first; No keeps everything, Yes stores it again.
    Config::Delete(Settings(), ShellSettings::kBookmark.For(u"7"_s));
    Form().Bookmarks().UpdateBookmarkActions();
    // Genesis 1:4 is what slot 4 holds, while slot 7 has just been emptied. The question about the
    // double therefore comes although there is room.
    view->MoveTo(Index(1, 1, 4));
    boxes.clear();
    Form().Actions().Action("actAddBkm")->trigger();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(u"You already have a bookmark on \""_s));
    // The unanswered box counts as No, so slot 7 still reads as 0, the value of an empty slot.
    EXPECT_EQ(Config::Read(Settings(), ShellSettings::kBookmark.For(u"7"_s)), 0);
    answers << IDYES;
    Form().Actions().Action("actAddBkm")->trigger();
    EXPECT_EQ(Config::Read(Settings(), ShellSettings::kBookmark.For(u"7"_s)), Index(1, 1, 4));

    // Ctrl+Shift+3 on a filled slot asks before overwriting.
    boxes.clear();
    view->MoveTo(Index(5, 1, 1));
    Press(Qt::Key_3, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(boxes, QStringList({u"You already have a bookmark in this position. Would you like to overwrite?"_s}));
    // Answered No again: slot 3 keeps Genesis 1:3.
    EXPECT_EQ(Config::Read(Settings(), ShellSettings::kBookmark.For(u"3"_s)), Index(1, 1, 3));
}

TEST_F(MainWindowKeys, BookmarkMenusListAddAndDelete) {
    TKeysBibleView* view = NewBible();
    Config::Write(Settings(), ShellSettings::kBookmark.For(u"2"_s), Index(1, 1, 2));
    Config::Write(Settings(), ShellSettings::kBookmark.For(u"0"_s), Index(1, 1, 10));
    Form().Bookmarks().UpdateBookmarkActions();
    const QString gen2 = GlobalUtils::VerseIndexRangeToDisplayText(Index(1, 1, 2), 1);
    const QString gen10 = GlobalUtils::VerseIndexRangeToDisplayText(Index(1, 1, 10), 1);

    Form().Actions().Action("actGotoBkm")->trigger();
    EXPECT_EQ(MenuTexts(), QStringList({u"[0]: "_s + gen10, u"[2]: "_s + gen2})) << "slot 0 first";
    // Item 1 belongs to slot 2, since the menu lists the filled slots alone.
    menus.back()->actions().value(1)->trigger();
    EXPECT_EQ(view->Verse, Index(1, 1, 2));

    Form().Actions().Action("actAddBkmTo")->trigger();
    // For adding, the slots run from 1 to 9 with 0 at the end, the order in which they are filled;
    // the menu for going to a bookmark starts with 0.
    EXPECT_EQ(MenuTexts().first(), u" [1] "_s);
    EXPECT_EQ(MenuTexts().last(), u" [0] "_s);

    Form().Bookmarks().BookmarkContextMenu(2);
    EXPECT_EQ(MenuTexts(), QStringList({u"Delete bookmark \""_s + gen2 + u'"'}));
    // Deleting a single bookmark from its menu asks nothing; deleting all of them does.
    menus.back()->actions().first()->trigger();
    EXPECT_FALSE(Form().Bookmarks().GetBookmarkAction(2)->isEnabled());
    const qsizetype shown = menus.size();
    Form().Bookmarks().BookmarkContextMenu(2);
    EXPECT_EQ(menus.size(), shown) << "an empty slot has no menu";

    // Delete all asks; No keeps them.
    Form().Actions().Action("actDelAllBkm")->trigger();
    EXPECT_EQ(boxes.value(0), u"Are you sure you want to delete all your bookmarks?"_s);
    EXPECT_TRUE(Form().Bookmarks().GetBookmarkAction(0)->isEnabled());
    answers << IDYES;
    Form().Actions().Action("actDelAllBkm")->trigger();
    EXPECT_FALSE(Form().Bookmarks().GetBookmarkAction(0)->isEnabled());
}

// --- Bible-text formatting ----------------------------------------------------------------------------

TEST_F(MainWindowKeys, EveryFamilyStoresItsValueAndColour) {
    TKeysBibleView* view = NewBible();
    view->MoveTo(Index(43, 3, 16));
    const int v = Index(43, 3, 16);
    TMainReaderForm& f = Form();
    // Each case triggers one action and names the single record it must store. The range from 3 to
    // 8 comes from the fake view's selection, and the commands that remove a format store
    // "_tag_no_value_" instead of a colour.
    struct Case {
        const char* name;
        QAction* sender;
        TStored expected;
    };
    const auto family = [&](TFamily which) { return f.BibleFormatting().FmtFamily(which); };
    const Case cases[] = {
        {"highlight", family(TFamily::Back).Apply, {v, 2, "#FFFF00", 3, 8}},
        {"text colour", family(TFamily::Fore).Apply, {v, 3, "#FF0000", 3, 8}},
        {"underline", family(TFamily::Underline).Apply, {v, 1, "2px solid #000000", 3, 8}},
        {"dashed", family(TFamily::Dashed).Apply, {v, 1, "2px dashed #000000", 3, 8}},
        {"dotted", family(TFamily::Dotted).Apply, {v, 1, "3px dotted #000000", 3, 8}},
        {"bold", f.Actions().Action("actFmtBold"), {v, 4, "", 3, 8}},
        {"italic", f.Actions().Action("actFmtItalic"), {v, 5, "", 3, 8}},
        {"no underline", f.Actions().Action("actFmtUnderlineNone"), {v, 1, "_tag_no_value_", 3, 8}},
        {"no highlight", family(TFamily::Back).None, {v, 2, "_tag_no_value_", 3, 8}},
        {"no text colour", family(TFamily::Fore).None, {v, 3, "_tag_no_value_", 3, 8}},
    };
    for (const Case& c : cases) {
        stored.clear();
        c.sender->trigger();
        // One record and no more: a command that stored twice would fail here even if the first
        // record were right.
        ASSERT_EQ(stored.size(), 1u) << c.name;
        EXPECT_EQ(stored[0], c.expected) << c.name << ": " << stored[0].Value;
    }
    EXPECT_TRUE(f.Actions().Action("actFmtToggle")->isChecked()) << "formatting is shown once a command runs";
    EXPECT_TRUE(view->ShowsFormatting);
    // The last highlight command of the loop was None, so none is now the family's colour. The
    // default of 0 differs from clNone, which proves that the value was really written.
    EXPECT_EQ(Config::Read(Settings(), ShellRulesSettings::kFmtBackColor, 0), clNone);
    EXPECT_EQ(f.BibleFormatting().FmtFamily(TFamily::Back).Command->data().toInt(), clNone);

    // The button part applies the family's colour: "none" as well.
    Config::Write(Settings(), ShellRulesSettings::kFmtUnderlineColor, clNone);
    // Setting and action are both set by hand here; the action's data is what the button applies.
    f.BibleFormatting().FmtFamily(TFamily::Underline).Command->setData(clNone);
    stored.clear();
    f.BibleFormatting().FmtFamily(TFamily::Underline).Command->trigger();
    // With the colour none, width and style are still written before the marker, unlike the No
    // Underline action, which stores the marker alone.
    EXPECT_EQ(stored.at(0).Value, "2px solid _tag_no_value_");

    // A palette's pick applies its colour and becomes the family's.
    stored.clear();
    f.BibleFormatting().FmtFamily(TFamily::Fore).Palette->PickCell(0, 0);
    ASSERT_EQ(stored.size(), 1u);
    // Taken from the palette and not written out as a number, so the test does not depend on which
    // colour its first cell holds.
    const TColor picked = f.BibleFormatting().FmtFamily(TFamily::Fore).Palette->Color();
    EXPECT_EQ(Config::Read(Settings(), ShellRulesSettings::kFmtForeColor, 0), picked);
    EXPECT_EQ(f.BibleFormatting().FmtFamily(TFamily::Fore).Command->data().toInt(), picked);
}

TEST_F(MainWindowKeys, NothingIsFormattedWithoutASelectionInOneVerseOrWhenASubmenuOpens) {
    TKeysBibleView* view = NewBible();
    view->MoveTo(Index(43, 3, 16));
    view->Selection = false;
    Form().BibleFormatting().FmtFamily(TFamily::Back).Apply->trigger();
    EXPECT_TRUE(stored.empty());

    view->Selection = true;
    for (TFamily family : {TFamily::Back, TFamily::Fore, TFamily::Underline, TFamily::Dashed, TFamily::Dotted}) {
        // Sends the signal that an opening submenu gives, without showing a menu on the screen.
        // Opening must neither apply a colour nor store anything.
        Q_EMIT Form().BibleFormatting().FmtFamily(family).Command->menu()->aboutToShow();
        EXPECT_FALSE(Form().BibleFormatting().FmtFamily(family).Used->isVisible()) << "no last-used colours without a list";
    }
    EXPECT_TRUE(stored.empty());
}

// A selection that takes in words of two verses applies nothing; within
// one verse it applies to its part.
TEST_F(MainWindowKeys, ASelectionAcrossVersesAppliesNothing) {
    TKeysBibleView* view = NewBible();
    const int v = Index(43, 3, 16);
    view->MoveTo(v);
    // One action of each sort, a colour, a plain style and a removal, so that the rule is checked
    // for all three.
    QAction* const senders[] = {Form().BibleFormatting().FmtFamily(TFamily::Back).Apply,
                                Form().Actions().Action("actFmtBold"),
                                Form().Actions().Action("actFmtUnderlineNone")};
    // The selection runs over the end of verse v into the next one, as two parts.
    view->Verses = {{v, 10, 20}, {v + 1, 0, 6}};
    for (QAction* sender : senders)
        sender->trigger();
    EXPECT_TRUE(stored.empty());
    view->Verses = {{v + 1, 0, 6}};
    Form().Actions().Action("actFmtBold")->trigger();
    // The verse is the one named by the selection's part, v + 1, and not v, where the view stands.
    // Start 0 and length 6 give the range 0 to 6.
    EXPECT_EQ(stored, (std::vector<TStored>{{v + 1, 4, "", 0, 6}}));
}

TEST_F(MainWindowKeys, FormattingButtonsAreOffForParallelAndListViews) {
    TKeysBibleView* view = NewBible();
    view->MoveTo(Index(1, 1, 1));
    EXPECT_TRUE(Form().BibleFormatting().FmtFamily(TFamily::Back).Command->isEnabled());
    for (TViewType type : {TViewType::vtParallel, TViewType::vtVerseList}) {
        view->Type = type;
        // The same verse again: the call is there to report the new type, and the buttons follow
        // that report.
        view->MoveTo(Index(1, 1, 1));
        EXPECT_FALSE(Form().BibleFormatting().FmtFamily(TFamily::Back).Command->isEnabled()) << int(type);
        EXPECT_FALSE(Form().Actions().Action("actFmtBold")->isEnabled()) << int(type);
    }
    view->Type = TViewType::vtSingle;
    view->MoveTo(Index(1, 1, 1));
    EXPECT_TRUE(Form().Actions().Action("actFmtItalic")->isEnabled());
}

TEST_F(MainWindowKeys, AFailureToStoreFormattingIsShown) {
    TKeysBibleView* view = NewBible();
    view->MoveTo(Index(1, 1, 1));
    failStoring = true;
    Form().Actions().Action("actFmtBold")->trigger();
    // The text of the exception reaches the user unchanged, and the error does not leave the
    // action.
    EXPECT_EQ(boxes, QStringList({u"Cannot write the highlights file"_s}));
}

// --- The book formatting toolbar ---------------------------------------------------------------------

TEST_F(MainWindowKeys, AReusedBookColourMovesToTheFrontAndTypedSizesNeedANumber) {
    Form().Views().NewBookView(QString(), true);
    Form().BindBookViewActions(true);
    ASSERT_TRUE(Form().BoundBookView());
    const TColor red = 255, blue = 0xFF0000;
    // Red, blue and red again give two entries with red in front; a colour already in the list is
    // moved and not added a second time.
    Form().BkvColorApply(true, red);
    Form().BkvColorApply(true, blue);
    Form().BkvColorApply(true, red);
    EXPECT_EQ(Form().BkvBackColorRecent, QList<TColor>({red, blue}));
    EXPECT_EQ(Form().Actions().Action("cmdFmtBackColorBKV")->data().toInt(), red);
    Form().BkvColorNone(true);
    EXPECT_EQ(Form().BkvBackColorRecent, QList<TColor>({red, blue})) << "None leaves the list";

    // Enter after a text that is no number goes on to the box.
    QLineEdit* edit = Form().cmbFontsSize->lineEdit();
    edit->setText(u"abc"_s);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    EXPECT_FALSE(Form().FontBoxKey(edit, enter));
    edit->setText(u"5000"_s);
    EXPECT_TRUE(Form().FontBoxKey(edit, enter));
}

TEST_F(MainWindowKeys, ParagraphItemsAlignIndentAndFollowTheCaret) {
    TUserNotes notes;
    auto* book = static_cast<TKeysBookView*>(Form().Views().NewBookView(QString(), true));
    book->Module = &notes;
    TRichViewEdit& editor = *book->Editor();
    editor.Document().AddNL(u"first"_s, 0, 0);
    editor.Document().AddNL(u"second"_s, 0, 0);
    editor.Format();
    Form().BindBookViewActions(true);
    ASSERT_EQ(Form().BoundBookView(), book);
    // A paragraph is looked up through its first item; in this document each paragraph has exactly
    // one.
    const auto para = [&](int item) { return editor.Style().ParaStyle(editor.Document().GetItem(item).ParaNo); };

    // Equal start and end place the caret without selecting anything. It stands in the second
    // paragraph, so the first must keep its alignment.
    editor.SetSelectionBounds(editor.Document(), 1, 2, 1, 2);
    Form().Actions().Action("rvActionAlignCenter")->trigger();
    EXPECT_EQ(para(1).Alignment, TRVAlignment::Center);
    EXPECT_EQ(para(0).Alignment, TRVAlignment::Left);
    EXPECT_TRUE(Form().Actions().Action("rvActionAlignCenter")->isChecked());
    EXPECT_FALSE(Form().Actions().Action("rvActionAlignLeft")->isChecked());
    // The checks follow the caret into the other paragraph.
    editor.SetSelectionBounds(editor.Document(), 0, 2, 0, 2);
    EXPECT_TRUE(Form().Actions().Action("rvActionAlignLeft")->isChecked());

    Form().Actions().Action("rvActionIndentInc")->trigger();
    Form().Actions().Action("rvActionIndentInc")->trigger();
    // One step is 24, so two steps give 48.
    EXPECT_EQ(para(0).LeftIndent, 48);
    for (int i = 0; i < 3; ++i)
        Form().Actions().Action("rvActionIndentDec")->trigger();
    // Three steps back from 48 go to 24, to 0 and again to 0; the third has nothing left to take
    // away.
    EXPECT_EQ(para(0).LeftIndent, 0) << "never left of the margin";
    // Each step that changed something is one undo step.
    Form().Actions().Action("rvActionUndo")->trigger();
    // The step that changed nothing left no undo entry, so two undos lead from 0 over 24 to 48.
    // Had it left one, the result here would be 24.
    Form().Actions().Action("rvActionUndo")->trigger();
    EXPECT_EQ(para(0).LeftIndent, 48);
    Form().Actions().Action("rvActionRedo")->trigger();
    EXPECT_EQ(para(0).LeftIndent, 24);

    // Numbering and bullets toggle on the selected paragraphs; the caret's
    // list shows checked.
    editor.SetSelectionBounds(editor.Document(), 0, 2, 1, 2);
    Form().Actions().Action("rvActionParaList")->trigger();
    EXPECT_EQ(para(0).ListKind, TRVListKind::Decimal);
    EXPECT_EQ(para(1).ListKind, TRVListKind::Decimal);
    EXPECT_TRUE(Form().Actions().Action("rvActionParaList")->isChecked());
    // Changes the kind of a list that is already there; a second trigger of the same command takes
    // the list away from both paragraphs.
    Form().Actions().Action("rvActionParaBullets")->trigger();
    EXPECT_EQ(para(1).ListKind, TRVListKind::Bullet);
    EXPECT_TRUE(Form().Actions().Action("rvActionParaBullets")->isChecked());
    EXPECT_FALSE(Form().Actions().Action("rvActionParaList")->isChecked());
    Form().Actions().Action("rvActionParaBullets")->trigger();
    EXPECT_EQ(para(0).ListKind, TRVListKind::None);
    EXPECT_FALSE(Form().Actions().Action("rvActionParaBullets")->isChecked());

    // Justify shows only while the text has no direction of its own.
    EXPECT_TRUE(Form().Actions().Action("rvActionAlignJustify")->isVisible());
    editor.SetBiDiMode(TRVBiDiMode::RightToLeft);
    // Visibility is brought up to date when the actions are bound, so the editor is bound again
    // after the change of direction.
    Form().BindBookViewActions(true);
    EXPECT_FALSE(Form().Actions().Action("rvActionAlignJustify")->isVisible());
}

// The list and table commands are the window's editor actions, named for
// the book view's menus, captioned from the language file, aimed at the
// bound editor.
TEST_F(MainWindowKeys, ListAndTableActionsWorkOnTheBoundEditor) {
    TUserNotes notes;
    auto* book = static_cast<TKeysBookView*>(Form().Views().NewBookView(QString(), true));
    book->Module = &notes;
    TRichViewEdit& editor = *book->Editor();
    editor.Document().AddNL(u"item"_s, 0, 0);
    // The table becomes item 1, after the text, which is where GetTable(1) finds it.
    editor.Document().AddItem({}, std::make_unique<TRVTableItem>(2, 2, editor.Style()));
    editor.Format();
    Form().BindBookViewActions(true);
    ASSERT_EQ(Form().BoundBookView(), book);
    EXPECT_EQ(Form().Actions().Action("actTableInsertRowBelow")->text(), u"Insert Row &Below"_s);

    // The caret goes into the cell's own document, in the last of the two rows.
    editor.SetSelectionBounds(editor.Document().GetTable(1)->Cells(1, 0)->Data(), 0, 1, 0, 1);
    Form().Actions().Action("actTableInsertRowBelow")->trigger();
    EXPECT_EQ(editor.Document().GetTable(1)->RowCount(), 3);
    Form().Actions().Action("actTableSelectRow")->trigger();
    Form().Actions().Action("actTableMergeCells")->trigger();
    // The merged cells are in row 2, the one just inserted, so the insertion leaves the caret in
    // the new row.
    EXPECT_EQ(editor.Document().GetTable(1)->Cells(2, 0)->ColSpan(), 2);

    editor.SetSelectionBounds(editor.Document(), 0, 1, 0, 1);
    // Stands in for the dialog that would ask for the settings; true means that the user
    // confirmed. The hook is global to the program and must be cleared afterwards, since later
    // tests would otherwise find it set.
    RVCommands::AskListSettings = [](QWidget*, TRVListSettings& settings) {
        settings.Kind = TRVListKind::UpperRoman;
        return true;
    };
    Form().Actions().Action("actBulletsNumbering")->trigger();
    RVCommands::AskListSettings = nullptr;
    EXPECT_EQ(editor.CurListKind(), TRVListKind::UpperRoman);
    // The item is named for one kind of numbering yet stays checked for the others; here the
    // paragraph has Roman numerals.
    EXPECT_TRUE(Form().Actions().Action("rvActionParaList")->isChecked()) << "checked for every numbered kind";
}

TEST_F(MainWindowKeys, TheFontBoxesFollowTheCaretButNotTheirOwnChanges) {
    TUserNotes notes;
    auto* book = static_cast<TKeysBookView*>(Form().Views().NewBookView(QString(), true));
    book->Module = &notes;
    TRichViewEdit& editor = *book->Editor();
    TRVTextStyle large;
    large.FontName = u"Courier"_s;
    large.SetSize(18);
    const int largeNo = editor.Style().AddTextStyle(large);
    editor.Document().AddNL(u"plain "_s, 0, 0);
    // Added to the same paragraph as a second item with its own style, so the caret can change its
    // font size without changing paragraph.
    editor.Document().Add(u"large"_s, largeNo);
    editor.Format();
    Form().BindBookViewActions(true);
    editor.SetSelectionBounds(editor.Document(), 1, 3, 1, 3);
    EXPECT_EQ(Form().cmbFontsSize->currentText(), u"18"_s);
    editor.SetSelectionBounds(editor.Document(), 0, 2, 0, 2);
    EXPECT_EQ(Form().cmbFontsSize->currentText(), u"10"_s);

    // Applying a size changes the selection, and the box keeps what was typed.
    editor.SetSelectionBounds(editor.Document(), 0, 1, 0, 6);
    Form().cmbFontsSize->setEditText(u"14"_s);
    // The text is typed into the box first, as a user does it, because the change of style moves
    // the selection and could otherwise write over the box.
    Form().SetFontSize(14);
    EXPECT_EQ(editor.Style().TextStyle(editor.Document().GetItem(0).StyleNo()).Size(), 14);
    EXPECT_EQ(Form().cmbFontsSize->currentText(), u"14"_s);

    // A symbol font brings the symbol character set; another font after it
    // the default set again.
    const QString symbols = u"Orvanto Test Symbols"_s;
    // A font made for the test, as the machine need not have a symbol font. A negative id would
    // mean that Qt did not accept it, and the name would then lead to some other font.
    ASSERT_GE(QFontDatabase::addApplicationFontFromData(MakeTestFont({{1033, 1, symbols}}, true)), 0);
    const auto charset = [&] { return editor.Style().TextStyle(editor.Document().GetItem(0).StyleNo()).Charset; };
    // The order matters: the ordinary font comes second, to show that the symbol character set 2
    // does not stay behind and goes back to 1.
    for (const auto& [font, expected] : {std::pair{symbols, 2}, std::pair{u"DejaVu Sans"_s, 1}}) {
        editor.SetSelectionBounds(editor.Document(), 0, 1, 0, 6);
        Form().ApplyFontName(font);
        EXPECT_EQ(editor.Style().TextStyle(editor.Document().GetItem(0).StyleNo()).FontName, font);
        EXPECT_EQ(charset(), expected) << font.toStdString();
    }
}

TEST_F(MainWindowKeys, APictureFileGoesInAtTheCaretAndABadOneIsReported) {
    TUserNotes notes;
    auto* book = static_cast<TKeysBookView*>(Form().Views().NewBookView(QString(), true));
    book->Module = &notes;
    TRichViewEdit& editor = *book->Editor();
    editor.Document().AddNL(u"text"_s, 0, 0);
    editor.Format();
    Form().BindBookViewActions(true);
    QTemporaryDir dir;
    const QString good = dir.filePath(u"dot.png"_s), bad = dir.filePath(u"notes.png"_s);
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::green);
    ASSERT_TRUE(image.save(good));
    // A file with a picture's name and the contents of a text.
    QFile text(bad);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();

    QString chosen;
    Form().ChoosePictureFile = [&] { return chosen; };
    // Behind the last of the four letters, so the picture becomes item 1 and the text is not split
    // in two.
    editor.SetSelectionBounds(editor.Document(), 0, 5, 0, 5);
    // The empty path is a cancelled choice and passes in silence; the other two bring one box
    // each, hence two boxes for three rounds.
    for (const QString& path : {QString(), bad, dir.filePath(u"missing.png"_s)}) {
        chosen = path;
        Form().Actions().Action("rvActionInsertPicture")->trigger();
    }
    EXPECT_EQ(editor.Document().ItemCount(), 1) << "nothing inserted";
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes[0].contains(bad));

    chosen = good;
    Form().Actions().Action("rvActionInsertPicture")->trigger();
    ASSERT_EQ(editor.Document().ItemCount(), 2);
    const auto* picture = dynamic_cast<const TRVPictureItem*>(&editor.Document().GetItem(1));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->Format, u"png"_s);
    QFile png(good);
    ASSERT_TRUE(png.open(QIODevice::ReadOnly));
    // The document keeps the bytes of the file and not a picture encoded anew.
    EXPECT_EQ(picture->Data, png.readAll());
    // Continue means that the picture stands in the line of the text and begins no paragraph.
    EXPECT_EQ(picture->Start, TRVItemStart::Continue);
}

// The document's one picture; none when it has none or more.
const TRVPictureItem* OnlyPicture(const TRVDocument& document) {
    const TRVPictureItem* found = nullptr;
    // Looks at the document's own items and not into table cells. The pointer belongs to the
    // document and is good until the document is cleared or changed.
    for (int i = 0; i < document.ItemCount(); ++i)
        if (const auto* picture = dynamic_cast<const TRVPictureItem*>(&document.GetItem(i))) {
            if (found)
                return nullptr;
            found = picture;
        }
    return found;
}

// A picture far larger than any view goes in without a word: whether it
// can be shown is asked of its own size alone, never of its whole pixels
// (a picture of 10000 x 10000 has more than may come into the program, and
// was said to be too complex to draw).
TEST_F(MainWindowKeys, AVeryLargePictureGoesInWithoutAWord) {
    TUserNotes notes;
    auto* book = static_cast<TKeysBookView*>(Form().Views().NewBookView(QString(), true));
    book->Module = &notes;
    TRichViewEdit& editor = *book->Editor();
    editor.Document().AddNL(u"text"_s, 0, 0);
    editor.Format();
    Form().BindBookViewActions(true);
    QTemporaryDir dir;
    QFile file(dir.filePath(u"large.png"_s));
    const QByteArray png = LargePng::Make(10000, 10000, QColor(Qt::green));
    // A short write would leave a damaged picture and a misleading failure further down, so the
    // size is checked.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(png) == png.size());
    file.close();
    Form().ChoosePictureFile = [&] { return file.fileName(); };
    // In front of the last letter, so the text is split around the picture; the picture is
    // therefore looked for by its type and not by its index.
    editor.SetSelectionBounds(editor.Document(), 0, 4, 0, 4);
    {
        // Holds for the trigger alone and ends with the block, before the loop below waits for the
        // answer.
        const PictureHelper::TWithoutWaiting gui;
        Form().Actions().Action("rvActionInsertPicture")->trigger();
    }
    ASSERT_TRUE(OnlyPicture(editor.Document()));
    // The command's watch of the answer goes once the answer has come.
    const auto watching = [&] {
        // The watch is a child of the editor and is recognised by its "ticket" property; when no
        // child has one, the answer has been dealt with.
        for (const QObject* child : editor.children())
            if (child->property("ticket").isValid())
                return true;
        return false;
    };
    // An upper limit for slow machines: the loop ends as soon as the watch is gone, and the
    // assertion after it tells an answer from a timeout.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(300);
    while (watching() && std::chrono::steady_clock::now() < until)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_FALSE(watching());
    // Checked after the wait, because a complaint about the picture would come with the answer and
    // not with the command.
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
}

// Every kind of picture a topic keeps goes in through the picture command,
// its bytes and kind kept as they are; the topic saved, read back and
// printed shows it. A metafile that cannot be drawn is reported.
TEST_F(MainWindowKeys, EveryPictureKindATopicKeepsGoesInAndIsPrinted) {
    TUserNotes notes;
    auto* book = static_cast<TKeysBookView*>(Form().Views().NewBookView(QString(), true));
    book->Module = &notes;
    TRichViewEdit& editor = *book->Editor();
    Form().BindBookViewActions(true);
    QTemporaryDir dir;
    // Gives back the full path. The file is closed when the lambda returns, so its bytes are on
    // disk before anyone opens it, and a name used again is overwritten from the start.
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        return file.fileName();
    };
    QByteArray ico;
    {
        // Scoped so that the buffer is done with before ico is copied into the table.
        QBuffer buffer(&ico);
        buffer.open(QIODevice::WriteOnly);
        QImage red(64, 64, QImage::Format_ARGB32);
        red.fill(Qt::red);
        ASSERT_TRUE(red.save(&buffer, "ICO"));
    }
    // Drawn in red, as the icon above is, so that one count of red pixels serves for all the
    // pictures on the printed page.
    const QByteArray wmf = MetafileBytes::Wmf(200, 100, 96, 0x0000FF),
                     emf = MetafileBytes::Emf(5292, 2646, 0x0000FF);
    const struct {
        QString File;
        QByteArray Bytes;
        QString Format;
    } cases[] = {
        {u"map.wmf"_s, wmf, u"wmf"_s},
        {u"map.emf"_s, emf, u"emf"_s},
        {u"mark.ico"_s, ico, u"ico"_s},
        {u"named.png"_s, wmf, u"wmf"_s}, // the kind by its bytes, not its name
    };
    QString chosen;
    Form().ChoosePictureFile = [&] { return chosen; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File.toStdString());
        // Removes the picture of the round before; with two in the document OnlyPicture would
        // answer null.
        editor.Clear();
        editor.Document().AddNL(u"text"_s, 0, 0);
        editor.Format();
        editor.SetSelectionBounds(editor.Document(), 0, 4, 0, 4);
        chosen = write(c.File, c.Bytes);
        Form().Actions().Action("rvActionInsertPicture")->trigger();
        const TRVPictureItem* inserted = OnlyPicture(editor.Document());
        ASSERT_TRUE(inserted);
        EXPECT_EQ(inserted->Format, c.Format);
        EXPECT_EQ(inserted->Data, c.Bytes);
        // The kept bytes must also give an image to draw, and not just be stored.
        EXPECT_FALSE(inserted->Pixels().Image.isNull());

        // Saved as the book view saves a topic, read back, printed.
        TRichView view;
        view.resize(400, 300);
        // Goes into a second view through the saved form, so that what is checked and printed next
        // comes from the stored topic and not from the editor's memory.
        ASSERT_TRUE(LoadRVF(view.Document(), SaveRVF(editor.Document())));
        view.Format();
        const TRVPictureItem* read = OnlyPicture(view.Document());
        ASSERT_TRUE(read);
        EXPECT_EQ(read->Format, c.Format);
        EXPECT_EQ(read->Data, c.Bytes);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(c.File + u".pdf"_s));
        TPrintCopy(view, TPrintOptions()).Print(printer);
        // The printed file is turned back into an image, so the check covers the whole way through
        // the printer.
        const QImage page = PdfFiles::PdfPicture(printer.outputFileName(), 1, 50);
        ASSERT_FALSE(page.isNull());
        int red = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x) {
                const QColor pixel = page.pixelColor(x, y);
                // The comparison counts as 1 or 0. The bounds leave room for softened edges: (230,
                // 40, 40) counts as red, (255, 128, 128) does not.
                red += pixel.red() > 200 && pixel.green() < 60 && pixel.blue() < 60;
            }
        EXPECT_GT(red, 300) << "the picture on the printed page";
    }
    // Not one of the four kinds may have brought a message.
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();

    // A kind Qt does not read and a file that is not there are no picture:
    // said at once, nothing inserted. A picture that cannot be drawn goes
    // in at once as any (the view shows it as it comes) and is said with
    // the picture viewer's words once its answer came.
    const QString unreadable = u"PNG, JPEG, GIF, BMP, ICO, WMF or EMF"_s;
    // Inserted tells the two ways of failing apart: a kind that is known but cannot be drawn still
    // goes into the document and is reported later, while an unknown kind or a missing file leaves
    // the document as it was.
    const struct {
        const char* Name;
        QByteArray Bytes; // empty: no file
        QString Said;
        bool Inserted;
    } refused[] = {
        {"a WMF whose records cannot be read", wmf.left(40), u"the picture is damaged"_s, true},
        {"an EMF cut in its records", emf.left(100), u"the picture is damaged"_s, true},
        {"a sound EMF too complex to draw", MetafileBytes::EmfBeyondTheBudget(),
         u"the picture is too complex to draw"_s, true},
        {"a PNG cut short", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16), u"the picture is damaged"_s, true},
        {"a kind Qt does not read", QByteArray("II*\0\x08\0\0\0", 8), unreadable, false},
        {"no file", {}, unreadable, false},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.Name);
        editor.Clear();
        editor.Document().AddNL(u"text"_s, 0, 0);
        editor.Format();
        // Emptied for each round, because the wait below ends with the first box that appears.
        boxes.clear();
        // No bytes means a path that was never written. The others share one file without an
        // extension, so the kind has to be found from the bytes.
        chosen = c.Bytes.isEmpty() ? dir.filePath(u"gone.emf"_s) : write(u"bad"_s, c.Bytes);
        {
            const PictureHelper::TWithoutWaiting gui;
            Form().Actions().Action("rvActionInsertPicture")->trigger();
        }
        EXPECT_EQ(OnlyPicture(editor.Document()) != nullptr, c.Inserted);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        // Pictures refused at once have their box already, and the loop is not entered. For the
        // others the box comes out of the event loop, with 120 seconds as the limit.
        while (boxes.isEmpty() && std::chrono::steady_clock::now() < until)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_TRUE(boxes[0].contains(c.Said)) << boxes[0].toStdString();
        // The message names the file as well as the reason, so the user can tell which picture is
        // meant.
        EXPECT_TRUE(boxes[0].contains(chosen)) << boxes[0].toStdString();
    }
}

} // namespace
