// The book-tab layouts of a settings file read from any bytes: every section
// read as a layout, explicit or virtual; the tree a tab bar shows is finite
// and its groups stand before their items; a layout saved and read again
// has the same items (the hidden ones left out) or kinds.

#include "FuzzSupport.h"

#include "bookview/layouts/uTabsLayout.h"
#include "foundation/base/ovExceptions.h"
#include "foundation/ini/TTntMemIniFile.h"
#include "foundation/text/TTntStringList.h"

#include <QFile>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::InitCoreApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = Fuzz::TemporaryFolder() + QStringLiteral("/layouts.ini");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    try {
        TTntMemIniFile settings(path);
        const QString prefix = QStringLiteral("BTL.");
        for (const TLayoutListEntry& entry : TTabsLayout::ListLayouts(settings, true, prefix))
            TTabsLayout::FindLayoutSection(settings, prefix + entry.Name, prefix);
        TTntStringList sections;
        settings.ReadSections(sections);
        for (int s = 0; s < sections.Count(); ++s) {
            TTabsLayout layout;
            layout.LoadFromIni(settings, sections[s], prefix);
            const TShownTabItems shown = layout.ShownItems();
            FUZZ_CHECK(shown.size() <= layout.Items().size());
            for (size_t i = 0; i < shown.size(); ++i) {
                FUZZ_CHECK(shown[i].Parent < int(i));
                FUZZ_CHECK(shown[i].Parent < 0 || shown[size_t(shown[i].Parent)].Group);
            }

            TTntMemIniFile copy{QString()};
            layout.SaveToIni(copy, QStringLiteral("BTL.copy"));
            TTabsLayout again;
            again.LoadFromIni(copy, QStringLiteral("BTL.copy"), prefix);
            FUZZ_CHECK(again.IsVirtual() == layout.IsVirtual());
            FUZZ_CHECK(again.Kinds() == layout.Kinds());
            FUZZ_CHECK(again.TypeOrder() == layout.TypeOrder());
            if (layout.IsVirtual())
                continue;
            TTabLayoutRecs visible;
            for (const TTabLayoutRec& item : layout.Items())
                if (item.Visible)
                    visible.push_back(item);
            FUZZ_CHECK(again.Items().size() == visible.size());
            for (size_t i = 0; i < visible.size(); ++i) {
                FUZZ_CHECK(again.Items()[i].Id == visible[i].Id);
                FUZZ_CHECK(again.Items()[i].ParentId == visible[i].ParentId);
                FUZZ_CHECK(again.Items()[i].Caption == visible[i].Caption);
            }
        }
    } catch (const Exception&) {
        // A file that cannot be read: a clear error.
    }
    return 0;
}
