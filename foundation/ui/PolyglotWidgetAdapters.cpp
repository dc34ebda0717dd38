/*
 * Maps the property names of the language files to writes on Qt widgets. Resolve looks at the name
 * and the object's class and returns a TPolyglotProperty whose closures do the work later; a
 * default-constructed one means that nothing here matches. Since a widget may be gone by then, the
 * closures hold a QPointer and check it. Item view columns take further steps, through small
 * TPolyglotObject classes that resolve the next part of the name. RegisterPolyglotWidgetAdapters
 * hands Resolve and the hint wrapping to the translator.
 */
#include "foundation/ui/PolyglotWidgetAdapters.h"

#include "foundation/lang/PolyglotProperties.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTextLayout>
#include <QToolTip>
#include <QTreeView>
#include <QTableView>
#include <QVariant>
#include <mutex>

namespace {

bool Is(const QString& name, const char* alias) {
    return name.compare(QLatin1String(alias), Qt::CaseInsensitive) == 0;
}

// Builds a text property from a setter. The setter is stored in the closure and runs at write
// time, so it must not capture anything that may die earlier; the object itself comes back through
// the guarded pointer, and a write after its end does nothing.
template <typename T, typename Setter>
TPolyglotProperty Text(T* object, Setter set) {
    TPolyglotProperty p;
    p.Kind = TPolyglotPropertyKind::WideString;
    QPointer<T> target(object);
    p.Write = [target, set](const QVariant& value) {
        if (target)
            set(target.data(), value.toString());
    };
    return p;
}

// The counterpart of Text for a list of strings, with the same guard on the object.
template <typename T, typename Setter>
TPolyglotProperty TextList(T* object, Setter set) {
    TPolyglotProperty p;
    p.Kind = TPolyglotPropertyKind::WideStrings;
    QPointer<T> target(object);
    p.Write = [target, set](const QVariant& value) {
        if (target)
            set(target.data(), value.toStringList());
    };
    return p;
}

// One column of an item view's horizontal header.
class TColumnTarget : public TPolyglotObject {
public:
    TColumnTarget(QAbstractItemView* view, int column) : FView(view), FColumn(column) {}

    TPolyglotProperty Property(const QString& name) override {
        int role = -1;
        if (Is(name, "Text") || Is(name, "Caption"))
            role = Qt::DisplayRole;
        else if (Is(name, "Hint"))
            role = Qt::ToolTipRole;
        if (role < 0 || !FView)
            return {};
        const int column = FColumn;
        // Column and role are captured by value because the property can outlive this
        // TColumnTarget. The model is fetched at write time, so the one then set on the view gets
        // the text.
        return Text(FView.data(), [column, role](QAbstractItemView* view, const QString& text) {
            if (QAbstractItemModel* model = view->model())
                model->setHeaderData(column, Qt::Horizontal, text, role);
        });
    }

private:
    QPointer<QAbstractItemView> FView;
    int FColumn;
};

TPolyglotProperty Columns(QAbstractItemView* view) {
    TPolyglotProperty p;
    p.Kind = TPolyglotPropertyKind::Collection;
    QPointer<QAbstractItemView> target(view);
    // Counted at each call, so columns added later are included; a view that is gone or has no
    // model counts 0.
    p.Count = [target] { return target && target->model() ? target->model()->columnCount() : 0; };
    p.Item = [target](int column) -> std::unique_ptr<TPolyglotObject> {
        // If the view is gone the target holds null, and its Property answers with an empty
        // property.
        return std::make_unique<TColumnTarget>(target.data(), column);
    };
    return p;
}

class THeaderTarget : public TPolyglotObject {
public:
    explicit THeaderTarget(QAbstractItemView* view) : FView(view) {}
    TPolyglotProperty Property(const QString& name) override {
        return Is(name, "Columns") && FView ? Columns(FView) : TPolyglotProperty();
    }

private:
    QPointer<QAbstractItemView> FView;
};

// The casts also accept subclasses such as QTreeWidget and QTableWidget. Resolve relies on this
// test for its static_cast to QAbstractItemView.
bool HasHorizontalHeader(QObject* object) {
    return qobject_cast<QTreeView*>(object) || qobject_cast<QTableView*>(object);
}

// A page of a tab widget: the tab widget whose stack holds it.
QTabWidget* TabWidgetOfPage(QWidget* page) {
    // QTabWidget keeps its pages in an inner QStackedWidget, so the tab widget is the page's
    // grandparent. A widget without a parent gives null at either step.
    auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget());
    return stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
}

// The order of the tests matters: a QMenu is also a window and would get a window title if the
// general widget case came first. Likewise a label used as a tab page gets its own text, not the
// tab's.
TPolyglotProperty Caption(QObject* object) {
    if (auto* button = qobject_cast<QAbstractButton*>(object))
        return Text(button, [](QAbstractButton* b, const QString& s) { b->setText(s); });
    if (auto* label = qobject_cast<QLabel*>(object))
        return Text(label, [](QLabel* l, const QString& s) { l->setText(s); });
    if (auto* group = qobject_cast<QGroupBox*>(object))
        return Text(group, [](QGroupBox* g, const QString& s) { g->setTitle(s); });
    if (auto* action = qobject_cast<QAction*>(object))
        return Text(action, [](QAction* a, const QString& s) { a->setText(s); });
    if (auto* menu = qobject_cast<QMenu*>(object))
        return Text(menu, [](QMenu* m, const QString& s) { m->setTitle(s); });
    if (auto* widget = qobject_cast<QWidget*>(object)) {
        if (TabWidgetOfPage(widget))
            return Text(widget, [](QWidget* page, const QString& s) {
                // Looked up again because the page may have left its tab widget since the property
                // was made.
                if (QTabWidget* tabs = TabWidgetOfPage(page))
                    tabs->setTabText(tabs->indexOf(page), s);
            });
        // A docked dock widget is not a window, so it needs its own test.
        if (widget->isWindow() || qobject_cast<QDockWidget*>(widget))
            return Text(widget, [](QWidget* w, const QString& s) { w->setWindowTitle(s); });
    }
    return {};
}

// Item texts: the same number of items keeps each item's data and only
// renames it; another number replaces the items.
TPolyglotProperty Items(QObject* object) {
    if (auto* combo = qobject_cast<QComboBox*>(object))
        return TextList(combo, [](QComboBox* c, const QStringList& items) {
            if (c->count() == items.size()) {
                for (int i = 0; i < items.size(); ++i)
                    c->setItemText(i, items[i]);
                return;
            }
            // Read before clear, which resets it. With item 4 current and 3 new items, item 2
            // becomes current; -1, no selection, stays -1.
            const int current = c->currentIndex();
            c->clear();
            c->addItems(items);
            c->setCurrentIndex(std::min(current, int(items.size()) - 1));
        });
    if (auto* list = qobject_cast<QListWidget*>(object))
        return TextList(list, [](QListWidget* l, const QStringList& items) {
            if (l->count() == items.size()) {
                for (int i = 0; i < items.size(); ++i)
                    l->item(i)->setText(items[i]);
                return;
            }
            // Deletes the old items together with their data and selection.
            l->clear();
            l->addItems(items);
        });
    return {};
}

// Tries the names in turn, without regard to case. A known name on an object of the wrong class
// ends in an empty property, not in an error.
TPolyglotProperty Resolve(QObject* object, const QString& name) {
    if (Is(name, "Caption"))
        return Caption(object);
    if (Is(name, "Hint")) {
        if (auto* action = qobject_cast<QAction*>(object))
            return Text(action, [](QAction* a, const QString& s) { a->setToolTip(s); });
        if (auto* widget = qobject_cast<QWidget*>(object))
            return Text(widget, [](QWidget* w, const QString& s) { w->setToolTip(s); });
        return {};
    }
    if (Is(name, "Items"))
        return Items(object);
    if (Is(name, "Lines")) {
        // QPlainTextEdit and QTextEdit do not derive from each other, so each needs its own cast.
        if (auto* edit = qobject_cast<QPlainTextEdit*>(object))
            return TextList(edit, [](QPlainTextEdit* e, const QStringList& l) { e->setPlainText(l.join(u'\n')); });
        if (auto* edit = qobject_cast<QTextEdit*>(object))
            return TextList(edit, [](QTextEdit* e, const QStringList& l) { e->setPlainText(l.join(u'\n')); });
        return {};
    }
    if (Is(name, "Tabs")) {
        if (auto* tabs = qobject_cast<QTabWidget*>(object))
            return TextList(tabs, [](QTabWidget* t, const QStringList& l) {
                // Stops at the shorter of the two: 3 texts for 5 tabs leave the last two tabs as
                // they are.
                for (int i = 0; i < std::min(int(l.size()), t->count()); ++i)
                    t->setTabText(i, l[i]);
            });
        if (auto* bar = qobject_cast<QTabBar*>(object))
            return TextList(bar, [](QTabBar* t, const QStringList& l) {
                for (int i = 0; i < std::min(int(l.size()), t->count()); ++i)
                    t->setTabText(i, l[i]);
            });
        return {};
    }
    if (HasHorizontalHeader(object)) {
        auto* view = static_cast<QAbstractItemView*>(object);
        if (Is(name, "Columns"))
            return Columns(view);
        if (Is(name, "Header")) {
            TPolyglotProperty p;
            p.Kind = TPolyglotPropertyKind::Object;
            QPointer<QAbstractItemView> target(view);
            // The view is checked again when the object is asked for; null means it is gone.
            p.Object = [target]() -> std::unique_ptr<TPolyglotObject> {
                return target ? std::make_unique<THeaderTarget>(target.data()) : nullptr;
            };
            return p;
        }
    }
    return {};
}

} // namespace

QString WrapTextToWidth(const QString& text, const QFont& font, int width) {
    // The pair \r\n stands first so that it counts as one break; otherwise it would add an empty
    // line.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList out;
    for (const QString& paragraph : text.split(lineBreak)) {
        // Blank lines are kept, so paragraphs stay apart.
        if (paragraph.isEmpty()) {
            out.append(QString());
            continue;
        }
        QTextLayout layout(paragraph, font);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width decides how many characters the line takes, so it must be set before the
            // line's start and length are read. Trimming drops the space at which the line broke,
            // and any indentation too.
            line.setLineWidth(width);
            out.append(paragraph.mid(line.textStart(), line.textLength()).trimmed());
        }
        layout.endLayout();
    }
    return out.join(u'\n');
}

void RegisterPolyglotWidgetAdapters() {
    static std::once_flag once;
    // A repeated call neither adds the resolver twice nor sets the wrapper again.
    std::call_once(once, [] {
        AddPolyglotPropertyResolver(Resolve);
        // The tool-tip font is read for each hint, so a later change of font counts.
        SetHintWrapper([](const QString& text) { return WrapTextToWidth(text, QToolTip::font(), 450); });
    });
}
