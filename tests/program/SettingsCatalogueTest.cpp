#include "AllSettingsCatalogues.h"
#include "foundation/ini/TTntMemIniFile.h"
#include "foundation/program/Settings.h"
#include "foundation/text/TTntStringList.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <map>

namespace {

QString Where(const Config::TDeclaration& d) {
    return QStringLiteral("[") + d.Section + QStringLiteral("] ") + d.Key;
}

// A pattern as a regular expression: each name placeholder stands for any
// text.
QRegularExpression PatternExpression(const QString& text) {
    QStringList parts;
    for (const QString& part : text.split(QRegularExpression(QStringLiteral("%[12]"))))
        parts << QRegularExpression::escape(part);
    return QRegularExpression(QRegularExpression::anchoredPattern(parts.join(QStringLiteral(".*"))),
                              QRegularExpression::CaseInsensitiveOption);
}

// Every catalogue of the program together: no key declared twice (ini keys
// and sections are matched without regard to case), none empty. A pattern
// over a section its caller names (a bare "%1": a toolbar's, a tab
// layout's) may share its key with another library's pattern of another
// type: they are used with different sections.
TEST(SettingsCatalogues, EachSectionAndKeyDeclaredOnce) {
    const std::vector<Config::TDeclaration>& all = Config::Catalogue();
    ASSERT_GT(all.size(), 100u);
    std::map<QString, int> seen;
    for (const Config::TDeclaration& d : all) {
        EXPECT_FALSE(d.Key.trimmed().isEmpty()) << Where(d).toStdString();
        EXPECT_FALSE(d.Section.trimmed().isEmpty()) << Where(d).toStdString();
        QString id = d.Section.toLower() + QChar(u'\n') + d.Key.toLower();
        if (d.Pattern)
            id += QStringLiteral("\npattern ") + QString::number(int(d.Kind));
        EXPECT_EQ(++seen[id], 1) << "declared twice: " << Where(d).toStdString();
    }
}

// A settings file written by the previous version, before the keys were
// declared: every key it holds is one the catalogues know, and a value of
// a declared bool or integer reads as such.
TEST(SettingsCatalogues, AFileOfThePreviousVersionReadsBack) {
    TTntMemIniFile ini(QStringLiteral(SETTINGS_FIXTURE));
    TTntStringList sections;
    ini.ReadSections(sections);
    ASSERT_GT(sections.Count(), 10);

    std::vector<std::pair<QRegularExpression, QRegularExpression>> patterns;
    for (const Config::TDeclaration& d : Config::Catalogue())
        if (d.Pattern)
            patterns.emplace_back(PatternExpression(d.Section), PatternExpression(d.Key));

    QStringList unknown;
    for (int s = 0; s < sections.Count(); ++s) {
        const QString section = sections.Strings(s);
        TTntStringList keys;
        ini.ReadSection(section, keys);
        for (int k = 0; k < keys.Count(); ++k) {
            const QString key = keys.Strings(k);
            const QString value = ini.ReadString(section, key, QString());
            const Config::TDeclaration* declared = nullptr;
            for (const Config::TDeclaration& d : Config::Catalogue())
                if (!d.Pattern && d.Section.compare(section, Qt::CaseInsensitive) == 0 &&
                    d.Key.compare(key, Qt::CaseInsensitive) == 0)
                    declared = &d;
            if (declared) {
                bool number = false;
                value.toInt(&number);
                if (declared->Kind == Config::TKind::Bool || declared->Kind == Config::TKind::Integer) {
                    EXPECT_TRUE(number || value.isEmpty()) << "[" << section.toStdString() << "] "
                                                           << key.toStdString() << "=" << value.toStdString();
                }
                continue;
            }
            bool matched = false;
            for (const auto& [sectionPattern, keyPattern] : patterns)
                if (sectionPattern.match(section).hasMatch() && keyPattern.match(key).hasMatch())
                    matched = true;
            if (!matched)
                unknown << QStringLiteral("[") + section + QStringLiteral("] ") + key;
        }
    }
    EXPECT_TRUE(unknown.isEmpty()) << unknown.join(QChar(u'\n')).toStdString();
}

} // namespace
