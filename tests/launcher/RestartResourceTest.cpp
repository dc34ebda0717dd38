/*
 * Opens the file embedded as a Qt resource and the one at the build-time path OVRESTART_PROGRAM,
 * and requires the same, non-empty bytes in both.
 */
#include <QFile>
#include <gtest/gtest.h>

TEST(RestartResource, HoldsTheBuiltRestartProgram) {
    QFile resource(QStringLiteral(":/RESTART_EXE"));
    QFile built(QStringLiteral(OVRESTART_PROGRAM));
    ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
    ASSERT_TRUE(built.open(QIODevice::ReadOnly));
    const QByteArray program = built.readAll();
    EXPECT_FALSE(program.isEmpty());
    EXPECT_TRUE(resource.readAll() == program);
}
