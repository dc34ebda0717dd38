#pragma once
// A main window laid out as the program's: the top multi-dock, then the
// left dock, the centre and the right dock in a row, then the bottom dock;
// the centre is an inner QMainWindow ("pnlBibleMain") whose central widget
// is the centre dock and whose left toolbar area holds the bookmarks.

#include "platform/docking/DockablePanel.h"
#include "platform/docking/MultiDock.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QStringList>
#include <QTest>
#include <map>

inline QStringList Names(std::initializer_list<const char*> names) {
    QStringList out;
    for (const char* name : names)
        out << QLatin1String(name);
    return out;
}

struct TDockForm {
    QMainWindow Form;
    QMainWindow* BibleMain = nullptr;
    TMultiDock* Left = nullptr;
    TMultiDock* Right = nullptr;
    TMultiDock* Top = nullptr;
    TMultiDock* Bottom = nullptr;
    TMultiDock* Main = nullptr;
    // Docking events heard per panel name: "changing:<dock or float>" and
    // "changed".
    std::map<QString, QStringList> Events;

    TDockForm() {
        Form.setObjectName(QStringLiteral("MainReaderForm"));
        auto* central = new QWidget(&Form);
        auto* column = new QVBoxLayout(central);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        Top = MakeDock(TDockPosition::dpTop, "mdckTop", central);
        column->addWidget(Top);
        auto* row = new QHBoxLayout;
        row->setSpacing(0);
        column->addLayout(row, 1);
        Left = MakeDock(TDockPosition::dpLeft, "mdckLeft", central);
        row->addWidget(Left);
        BibleMain = new QMainWindow(central);
        BibleMain->setWindowFlags(Qt::Widget);
        BibleMain->setObjectName(QStringLiteral("pnlBibleMain"));
        Main = MakeDock(TDockPosition::dpClient, "mdckMain", BibleMain);
        BibleMain->setCentralWidget(Main);
        row->addWidget(BibleMain, 1);
        Right = MakeDock(TDockPosition::dpRight, "mdckRight", central);
        row->addWidget(Right);
        Bottom = MakeDock(TDockPosition::dpBottom, "mdckBottom", central);
        column->addWidget(Bottom);
        Form.setCentralWidget(central);
        Form.setGeometry(0, 0, 800, 600);
    }

    static TMultiDock* MakeDock(TDockPosition position, const char* name, QWidget* parent) {
        auto* dock = new TMultiDock(position, parent);
        dock->setObjectName(QLatin1String(name));
        return dock;
    }

    TDockablePanel* AddPanel(const QString& name, TMultiDock* dock = nullptr, int index = -1) {
        auto* panel = new TDockablePanel(&Form);
        panel->setObjectName(name);
        panel->SetCaption(name);
        panel->SetClient(new QLabel(name));
        panel->OnDockChanging = [this](TDockablePanel& p, TMultiDock* to) {
            Events[p.objectName()] << QStringLiteral("changing:") + (to ? to->objectName() : QStringLiteral("float"));
        };
        panel->OnDockChanged = [this](TDockablePanel& p) { Events[p.objectName()] << QStringLiteral("changed"); };
        if (dock) {
            dock->InsertPanel(panel, index);
            Events.clear();
        }
        return panel;
    }

    void Show() {
        Form.show();
        [[maybe_unused]] const bool exposed = QTest::qWaitForWindowExposed(&Form);
        QCoreApplication::processEvents();
    }

    static QStringList Order(const TMultiDock* dock) {
        QStringList names;
        for (const TDockablePanel* panel : dock->Panels())
            names << panel->objectName();
        return names;
    }

    // The middle of a widget on screen.
    static QPoint Middle(const QWidget* widget) { return widget->mapToGlobal(widget->rect().center()); }
};
