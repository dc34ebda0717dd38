// Window layouts: a layout text (kept in the layouts file, exchanged as
// text) read into an INI, written back as text, and its dock and toolbar
// positions applied to a main window laid out as the program's; window
// rectangles read from any value. A damaged layout moves panels and
// toolbars only where they can go; its text reads back as itself.

#include "FuzzSupport.h"
#include "FuzzWidgets.h"

#include "foundation/base/ovExceptions.h"
#include "foundation/ini/TTntMemIniFile.h"
#include "foundation/text/MarkupEscapes.h"
#include "foundation/text/TTntStringList.h"
#include "foundation/text/TextUtils.h"
#include "platform/docking/DockPositions.h"
#include "platform/docking/DockToolbar.h"
#include "platform/docking/DockablePanel.h"
#include "platform/docking/MultiDock.h"
#include "shell/layouts/LayoutText.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMainWindow>

namespace {

const QString Prefix = QStringLiteral("tlbx.");

// The program's arrangement: docks around an inner main window whose
// centre is the main dock, panels in them, toolbars on both windows.
struct TForm {
    QMainWindow Window;
    TForm() {
        Window.setObjectName(QStringLiteral("MainReaderForm"));
        auto* central = new QWidget(&Window);
        auto* column = new QVBoxLayout(central);
        auto* row = new QHBoxLayout;
        auto* inner = new QMainWindow(central);
        inner->setWindowFlags(Qt::Widget);
        inner->setObjectName(QStringLiteral("pnlBibleMain"));
        TMultiDock* main = Dock(TDockPosition::dpClient, "mdckMain", inner);
        inner->setCentralWidget(main);
        TMultiDock* left = Dock(TDockPosition::dpLeft, "mdckLeft", central);
        column->addWidget(Dock(TDockPosition::dpTop, "mdckTop", central));
        column->addLayout(row, 1);
        row->addWidget(left);
        row->addWidget(inner, 1);
        row->addWidget(Dock(TDockPosition::dpRight, "mdckRight", central));
        column->addWidget(Dock(TDockPosition::dpBottom, "mdckBottom", central));
        Window.setCentralWidget(central);
        Window.setGeometry(0, 0, 800, 600);
        Panel("_bible_view_dock_1", main);
        Panel("_book_view_dock_1", main);
        Panel("_search_view_dock_1", left);
        Panel("dckBibleTree", left);
        Toolbar(&Window, "tlbxApp", Qt::TopToolBarArea);
        Toolbar(inner, "tlbxBkm", Qt::LeftToolBarArea);
        Window.show();
    }
    static TMultiDock* Dock(TDockPosition position, const char* name, QWidget* parent) {
        auto* dock = new TMultiDock(position, parent);
        dock->setObjectName(QLatin1String(name));
        return dock;
    }
    void Panel(const char* name, TMultiDock* dock) {
        auto* panel = new TDockablePanel(&Window);
        panel->setObjectName(QLatin1String(name));
        panel->SetCaption(QLatin1String(name));
        panel->SetClient(new QLabel(QLatin1String(name)));
        dock->InsertPanel(panel);
    }
    static void Toolbar(QMainWindow* window, const char* name, Qt::ToolBarArea area) {
        auto* bar = new TDockToolbar(QLatin1String(name), window);
        bar->setObjectName(QLatin1String(name));
        bar->addAction(QStringLiteral("a"));
        window->addToolBar(area, bar);
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::InitWidgetApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 20000)
        return 0;
    // Kept to the end of the process: widgets outlive Qt's own statics badly.
    static TForm& form = *new TForm;
    const QString text = UTF8ToWide(Fuzz::Bytes(data, size));
    try {
        TTntMemIniFile layout{QString()};
        LayoutText::ToIni(text, layout);
        const QString written = LayoutText::FromIni(layout);
        TTntMemIniFile again{QString()};
        LayoutText::ToIni(written, again);
        FUZZ_CHECK(LayoutText::FromIni(again) == written);
        LayoutText::HoldsViews(layout);
        LayoutText::SectionsStartingWith(layout, LayoutText::BibleViewPanels);

        LoadDockPositions(&form.Window, layout, Prefix);
        TTntMemIniFile saved{QString()};
        SaveDockPositions(&form.Window, saved, Prefix);
        LoadDockPositions(&form.Window, saved, Prefix);

        // Every value as a window's rectangle.
        TTntStringList sections, values;
        layout.ReadSections(sections);
        for (int s = 0; s < sections.Count() && s < 20; ++s) {
            layout.ReadSectionValues(sections[s], values);
            for (int v = 0; v < values.Count(); ++v)
                GlobalUtils::StrToRect(values[v], QRect(1, 2, 3, 4));
        }
    } catch (const Exception&) {
    }
    return 0;
}
