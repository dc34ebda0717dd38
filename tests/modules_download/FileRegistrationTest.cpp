/*
 * Checks how module file extensions are claimed for a program through class keys, a desktop entry
 * and a MIME package, and how the claims are given up again. The fixture points the registration
 * at data folders below the test's own root and collects its refresh calls in a list. Each test
 * registers a program path first, then compares keys, files and the reported extensions with what
 * should be ours.
 */
#include "tests/support/ProgramFixture.h"

#include "foundation/program/KeyStore.h"
#include "modules/download/ovFileRegistration.h"

using namespace Qt::Literals::StringLiterals;

namespace {

class FileRegistration : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        registration.SetRefresh([this](const QString& folder) { refreshed.append(folder); });
    }
    static QString Extension(const QString& extension) {
        return KeyStore::ReadString(TRegistryRoot::CurrentUser, u"Software\\Classes\\."_s + extension, u"Default"_s);
    }
    static void SetExtension(const QString& extension, const QString& value) {
        KeyStore::WriteString(TRegistryRoot::CurrentUser, u"Software\\Classes\\."_s + extension, u"Default"_s, value);
    }
    // Another program's MIME package, in the user's or the system's folder.
    void OtherPackage(const QString& folder, const QString& glob) {
        Write(Root(folder + u"/mime/packages/other.xml"_s),
              QString(u"<mime-info><mime-type type=\"text/x-other\"><glob pattern=\""_s + glob +
                      u"\"/></mime-type></mime-info>"_s)
                  .toStdString());
    }
    QString Package() const { return QString::fromStdString(Read(registration.MimePackage())); }

    TModuleFileRegistration registration{Root(u"data"_s), {Root(u"share"_s)}};
    QStringList refreshed;
    // The space, quotes and dollar sign make the Exec line need quoting: the path must stand in
    // double quotes there, with a backslash before each inner quote and the dollar.
    const QString program = u"/opt/my \"odd\" $path/orvanto"_s;
};

TEST_F(FileRegistration, OtherProgramsKeepTheirTypesUnlessForced) {
    SetExtension(u"ont"_s, u"OtherBibleProgram"_s);
    // An extension can be taken in two ways: "ont" by a key, "nt" only by another package's glob.
    // An unforced registration must respect both, which leaves ovm, ot and ovzip.
    OtherPackage(u"share"_s, u"*.nt"_s);
    EXPECT_FALSE(registration.IsModuleFileTypeRegistered());
    registration.RegisterModuleFileTypes(program, {}, false);

    EXPECT_TRUE(registration.IsModuleFileTypeRegistered());
    EXPECT_EQ(Extension(u"ont"_s), u"OtherBibleProgram"_s);
    EXPECT_EQ(Extension(u"nt"_s), QString());
    EXPECT_EQ(registration.GetRegisteredModuleExtensions(program), (QStringList{u"ovm"_s, u"ot"_s, u"ovzip"_s}));
    const std::string entry = Read(registration.DesktopFile());
    EXPECT_NE(entry.find(R"(Exec="/opt/my \"odd\" \$path/orvanto" -install %f)"), std::string::npos) << entry;
    // The closing quote in the "ot" pattern ends the attribute, so a longer extension starting
    // with the same letters would not match.
    for (const QString& glob : {u"*.ovm"_s, u"*.ot\""_s, u"*.ovzip"_s})
        EXPECT_TRUE(Package().contains(glob)) << glob.toStdString();
    for (const QString& glob : {u"*.ont"_s, u"*.nt\""_s})
        EXPECT_FALSE(Package().contains(glob)) << glob.toStdString();
    EXPECT_EQ(refreshed, QStringList{Root(u"data"_s)});

    // Forced, the ticked ones become ours; the others stay as they are.
    registration.RegisterModuleFileTypes(program, {u"ont"_s, u"nt"_s}, true);
    EXPECT_EQ(registration.GetRegisteredModuleExtensions(program),
              (QStringList{u"ovm"_s, u"ont"_s, u"ot"_s, u"nt"_s, u"ovzip"_s}));
    // A glob without a weight counts as 50 in the shared MIME database, so 60 wins over the other
    // package's "*.nt".
    EXPECT_TRUE(Package().contains(u"<glob pattern=\"*.nt\" weight=\"60\"/>"_s)) << Package().toStdString();
}

TEST_F(FileRegistration, UnregisteringRemovesOnlyWhatIsOurs) {
    registration.RegisterModuleFileTypes(program, {}, false);
    // Changed after registering, so the key no longer holds what was written; removal by extension
    // name alone would delete it.
    SetExtension(u"ot"_s, u"OrvantoModuleOld"_s);
    registration.UnregisterModuleFileTypes();
    EXPECT_FALSE(registration.IsModuleFileTypeRegistered());
    EXPECT_EQ(Extension(u"ovm"_s), QString());
    EXPECT_EQ(Extension(u"ot"_s), u"OrvantoModuleOld"_s) << "only an exact value is ours";
    EXPECT_FALSE(QFileInfo::exists(registration.DesktopFile()));
    EXPECT_FALSE(QFileInfo::exists(registration.MimePackage()));
}

TEST_F(FileRegistration, ExtensionsBelongToTheCopyThatRegistered) {
    registration.RegisterModuleFileTypes(program, {}, false);
    const struct {
        QString path;
        bool ours;
    } cases[] = {
        {program, true},
        {program.toUpper(), true},
        {u"/elsewhere/orvanto"_s, false},
    };
    // The keys stay the same for all the cases; only the path asked about differs. Upper case
    // still matches, another folder gives an empty list.
    for (const auto& c : cases)
        EXPECT_EQ(registration.GetRegisteredModuleExtensions(c.path).isEmpty(), !c.ours) << c.path.toStdString();
}

TEST_F(FileRegistration, StalePortableRegistrationIsRemoved) {
    Write(Program(u"orvanto"_s), "program");
    const struct {
        const char* name;
        QString program;
        bool portable;
        bool removed;
    } cases[] = {
        {"portable, program gone", Root(u"usb/orvanto"_s), true, true},
        {"portable, program there", Program(u"orvanto"_s), true, false},
        {"installed, program gone", Root(u"usb/orvanto"_s), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The second case leaves a registration marked portable. If that mark outlived this call
        // and the new registration, the third case, whose program is missing, would be removed as
        // stale.
        registration.UnregisterModuleFileTypes();
        registration.RegisterModuleFileTypes(c.program, {}, false);
        if (c.portable) {
            registration.MarkRegistrationPortable();
            // Marked twice on purpose: a repeated mark must neither spoil the registration nor
            // hide that it is portable.
            registration.MarkRegistrationPortable();
        }
        registration.RemoveStalePortableRegistration();
        EXPECT_EQ(registration.IsModuleFileTypeRegistered(), !c.removed);
        EXPECT_EQ(QFileInfo::exists(registration.MimePackage()), !c.removed);
    }
}

} // namespace
