// The side index of a Bible: cross-references (RX tags), headings and
// paragraphs indexed from any verse text, in any encoding; no verse makes
// the indexing raise.

#include "FuzzSupport.h"

#include "foundation/sql/ovSQLite3.h"
#include "foundation/versification/ovConst.h"
#include "store/TBHeadings.h"
#include "store/TBParas.h"
#include "store/TBXrefs.h"

#include <memory>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::InitCoreApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 8000)
        return 0;
    static const QString path = Fuzz::TemporaryFolder() + QStringLiteral("/fuzz.idx3");
    // The rows live in memory: a run costs no disk writes.
    static TSharedConnection db = ShareConnection(sql_open(QStringLiteral(":memory:")));
    static auto xrefs = [] {
        auto set = std::make_unique<TBXrefs>(path, db, "xrefs", false, QString(), false);
        set->CreateTable();
        return set;
    }();
    static auto headings = [] {
        auto set = std::make_unique<TBHeadings>(path, db, "headings", false, QString());
        set->CreateTable();
        return set;
    }();
    static auto paragraphs = [] {
        auto set = std::make_unique<TBParas>(path, db, "paragraphs", false, QString());
        set->CreateTable();
        return set;
    }();
    const std::string text(Fuzz::Bytes(data, size));
    const TBCV verse = MakeBCV(43, 3, 16);
    xrefs->IndexVerse(verse, text);
    headings->IndexVerse(verse, text);
    paragraphs->IndexVerse(verse, text);
    sql_exec(db.get(), "delete from xrefs; delete from headings; delete from paragraphs;");
    return 0;
}
