// The font files a module carries, and the config values that steer how its
// topics and its topic list are shown.

#include "foundation/program/ovGlobals.h"
#include "foundation/system/DebugLog.h"
#include "foundation/text/TextUtils.h"
#include "store/StoreSettings.h"
#include "store/TFileManager.h"
#include "store/TModule.h"

namespace {

std::string ConfigFlagText(bool flag) {
    return flag ? "1" : "0";
}

} // namespace

// ---- Embedded fonts --------------------------------------------------------------

void TModule::LoadEmbeddedFonts() {
    if (FEmbeddedFontsDone)
        return;
    // Set before the work, so a load that throws halfway is not tried again; the fonts installed
    // up to then stay listed in FEmbeddedFonts.
    FEmbeddedFontsDone = true;
    sqlite3* db = Connection();
    try {
        const std::string cached = FConfig.Value("_cache.embedded.fonts");
        // The stored answer spares a look at the tables on later starts: "1" means there are
        // fonts, other text means none, and an empty value makes the code ask the database.
        const bool hasFonts = cached.empty() ? sql_table_exists(db, "fonts") : cached == "1";
        // Kept under the "_cache." prefix, which TModuleManager::WriteCache carries over to the
        // cache file.
        FConfig.Set("_cache.embedded.fonts", ConfigFlagText(hasFonts));
        if (!hasFonts)
            return;
        TSqlStatement stmt = sql_prepare(db, "select filename, data from fonts");
        while (sql_step(stmt.get())) {
            const QString fileName = UTF8ToWide(sql_column_text(stmt.get(), 0));
            const QByteArray data = sql_column_blob(stmt.get(), 1);
            // A refused name (a path, no font file) is never remembered, so
            // nothing of that name is removed at the end either.
            if (TFileManager::InstallFont(fileName, data.toStdString(), false))
                FEmbeddedFonts.append(fileName);
        }
    } catch (const Exception&) {
        DebugLogCaught(QStringLiteral("Embedded fonts of \"") + FTitle + u'"');
    }
}

// Removes just the names that LoadEmbeddedFonts noted. FEmbeddedFontsDone stays set, so a later
// LoadEmbeddedFonts returns at once.
void TModule::UnloadEmbeddedFonts() {
    for (const QString& fileName : FEmbeddedFonts)
        TFileManager::RemoveFont(fileName);
    FEmbeddedFonts.clear();
}

// ---- Display settings ------------------------------------------------------------

bool TModule::GetPreserveFonts() const {
    return QString::fromStdString(FConfig.Value("preserve.fonts")).trimmed() == u"1";
}

bool TModule::SetPreserveFonts(bool preserve) {
    return WriteConfigValue("preserve.fonts", ConfigFlagText(preserve));
}

// Appends to the list passed in, and the result tells whether that list holds anything afterwards,
// so a caller asking about stored names must pass an empty one.
bool TModule::GetPreserveFontsList(QStringList& fonts) const {
    QString text = GetConfigText("preserve.fonts.list");
    // Commas and line ends both separate names: "Arial,Georgia" and the same names on two lines
    // give the same two entries.
    text.replace(u',', u'\n');
    if (!text.trimmed().isEmpty()) {
        // Names are taken as they stand: the setter writes them without
        // blanks around the separators.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(u'\r', u'\n');
        fonts.append(text.split(u'\n'));
    }
    return !fonts.isEmpty();
}

bool TModule::SetPreserveFontsList(const QStringList& fonts) {
    if (!WriteConfigValue("preserve.fonts.list", WideToUTF8(fonts.join(u','))))
        return false;
    // The remembered list changes only once the write has succeeded, so IsFontPreserved keeps
    // agreeing with the file.
    FPreservedFonts = fonts;
    return true;
}

bool TModule::IsFontPreserved(const QString& fontName) const {
    // Read on first use and then kept. A list that was read and found empty counts as read too.
    if (!FPreservedFonts) {
        QStringList fonts;
        GetPreserveFontsList(fonts);
        FPreservedFonts = std::move(fonts);
    }
    return FPreservedFonts->contains(fontName, Qt::CaseInsensitive);
}

bool TModule::SetRightToLeft(bool rightToLeft) {
    if (rightToLeft == IsRightToLeft())
        return true;
    return WriteConfigValue("r2l", ConfigFlagText(rightToLeft));
}

bool TModule::SetImagesAllowAutoResize(bool allow) {
    return WriteConfigValue("images.allow.autoresize", ConfigFlagText(allow));
}

// An empty name removes the value instead of storing an empty one; SetSubjectsFontSize treats 0
// the same way.
bool TModule::SetSubjectsFont(const QString& fontName) {
    return fontName.isEmpty() ? DeleteConfigValue("subjects.font")
                              : WriteConfigValue("subjects.font", WideToUTF8(fontName));
}

bool TModule::SetSubjectsFontSize(int size) {
    return size == 0 ? DeleteConfigValue("subjects.font.size")
                     : WriteConfigValue("subjects.font.size", std::to_string(size));
}

// "[hebrew]" and "[greek]", in any letter case, stand for a font the caller supplies. With
// "[Greek]" stored and greekFont "Georgia" the result is "Georgia"; without a greekFont the text
// "[Greek]" itself comes back.
QString TModule::ResolveSubjectsFont(const std::optional<QString>& greekFont,
                                     const std::optional<QString>& hebrewFont) const {
    const QString font = GetSubjectsFont();
    if (font.compare(QLatin1String("[hebrew]"), Qt::CaseInsensitive) == 0)
        return hebrewFont.value_or(font);
    if (font.compare(QLatin1String("[greek]"), Qt::CaseInsensitive) == 0)
        return greekFont.value_or(font);
    return font;
}

bool TModule::SetShowHiddenTopics(bool show) {
    if (show == FShowHidden)
        return true;
    if (!WriteConfigValue("show.hidden.topics", ConfigFlagText(show)))
        return false;
    FShowHidden = show;
    // The list is loaded only after FShowHidden has its new value, so it is built under that flag.
    LoadTopicList(FlatTopicLevel);
    return true;
}

// A missing value, text that is no number, and numbers other than 0 and 1 leave the choice to the
// program: a stored "2" gives ProgramSetting.
TModule::TBookPopups TModule::GetShowBookPopups() const {
    int value = 0;
    if (!TryStrToInt(FConfig.Value("show.book.popups"), value))
        return TBookPopups::ProgramSetting;
    switch (value) {
    case 0:
        return TBookPopups::Hide;
    case 1:
        return TBookPopups::Show;
    default:
        return TBookPopups::ProgramSetting;
    }
}
