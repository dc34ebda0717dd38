/*
 * Checks that a font file on disk can be made a Qt application font through the registrar that
 * InstallApplicationFontRegistrar puts in place, and can be withdrawn again. It works on a copy of
 * an installed font and is skipped where that font is missing.
 */
#include "foundation/ui/ApplicationFonts.h"

#include "foundation/base/FileIO.h"
#include "foundation/system/FontRegistry.h"
#include "foundation/base/ScopedHook.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(ApplicationFonts, FontFilesBecomeApplicationFonts) {
    const QString system = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    if (!QFileInfo::exists(system))
        GTEST_SKIP() << "no DejaVu font";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString font = dir.filePath(QStringLiteral("DejaVuSans.ttf"));
    ASSERT_TRUE(QFile::copy(system, font));
    const QString broken = dir.filePath(QStringLiteral("broken.ttf"));
    WriteFileAtomically(broken, "not a font");

    // The registrar is program-wide. Starting from null means that the one found below comes from
    // the install call.
    TScopedHook<IFontRegistrar*> installed(SetFontRegistrar, nullptr);
    InstallApplicationFontRegistrar();
    IFontRegistrar* registrar = GetFontRegistrar();
    ASSERT_EQ(registrar, &ApplicationFontRegistrar());
    const int id = registrar->AddFont(font);
    // Qt numbers application fonts from 0 and answers -1 on failure.
    ASSERT_GE(id, 0);
    EXPECT_TRUE(QFontDatabase::applicationFontFamilies(id).contains(QStringLiteral("DejaVu Sans")));
    EXPECT_EQ(registrar->AddFont(broken), -1);
    registrar->RemoveFont(id);
    EXPECT_TRUE(QFontDatabase::applicationFontFamilies(id).isEmpty());
}

} // namespace
