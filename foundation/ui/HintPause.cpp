#include "foundation/ui/HintPause.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QMenu>
#include <QPointer>
#include <QTabBar>
#include <QTimer>
#include <QToolTip>

namespace {

// How many tips ShowHint has shown.
int& HintsShown() {
    static int count = 0;
    return count;
}

// The tip on the screen: the window that shows it, and its text.
struct TShownTip {
    QWidget* Window = nullptr;
    QString Text;
};

TShownTip ShownTip() {
    if (!QToolTip::isVisible())
        return {};
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == QLatin1String("qtooltip_label") && window->isVisible())
            return {window, QToolTip::text()};
    return {};
}

// Whether the tip is a widget's own, which Qt shows with the widget's
// duration: the first widget from the receiver up that has a tip has this
// text.
bool IsWidgetsOwnTip(QWidget* receiver, const QString& text) {
    for (QWidget* widget = receiver; widget; widget = widget->parentWidget()) {
        if (!widget->toolTip().isEmpty())
            return widget->toolTip() == text;
        if (widget->isWindow())
            break;
    }
    return false;
}

// The part of the widget under the point that a tip belongs to, in the
// widget's coordinates: an item view's cell, a menu's item, a tab; empty
// for anything else (the whole widget).
QRect PartUnder(QWidget* widget, const QPoint& pos) {
    if (auto* view = qobject_cast<QAbstractItemView*>(widget->parentWidget());
        view && view->viewport() == widget)
        return view->visualRect(view->indexAt(pos));
    if (auto* menu = qobject_cast<QMenu*>(widget))
        if (QAction* action = menu->actionAt(pos))
            return menu->actionGeometry(action);
    if (auto* bar = qobject_cast<QTabBar*>(widget))
        return bar->tabRect(bar->tabAt(pos));
    return QRect();
}

class THintHidePause final : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ToolTip || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        // A widget's own tip: Qt shows it with the widget's duration.
        if (widget->toolTipDuration() < 0)
            widget->setToolTipDuration(HintHidePause);
        if (FDispatching)
            return false;
        auto* help = static_cast<QHelpEvent*>(event);
        // Qt asks the receiver's parents in turn while the tip event stays
        // unaccepted; the dispatch below asked them already.
        if (FAsked && FAsked != widget && widget->isAncestorOf(FAsked) && help->globalPos() == FAskedAt) {
            event->ignore();
            return true;
        }
        // The tips Qt shows for the parts of a widget (a menu's items, an
        // item view's cells, a tab bar's tabs) take no duration: the event
        // is handed on here, and a tip it brought up that neither ShowHint
        // nor a widget's own tip showed is shown again through ShowHint.
        const TShownTip before = ShownTip();
        const int shown = HintsShown();
        {
            const QPointer<QWidget> receiver(widget);
            FDispatching = true;
            struct TReset {
                bool& Flag;
                ~TReset() { Flag = false; }
            } reset{FDispatching};
            QCoreApplication::sendEvent(widget, event);
            if (!receiver)
                return true;
        }
        FAsked = widget;
        FAskedAt = help->globalPos();
        QTimer::singleShot(0, this, [this] { FAsked = nullptr; });
        const TShownTip after = ShownTip();
        if (HintsShown() != shown || !after.Window ||
            (after.Window == before.Window && after.Text == before.Text) ||
            IsWidgetsOwnTip(widget, after.Text))
            return true;
        // Hidden at once (hideText waits), so the tip is made anew.
        after.Window->hide();
        ShowHint(help->globalPos(), after.Text, widget, PartUnder(widget, help->pos()));
        return true;
    }

private:
    bool FDispatching = false;
    QPointer<QWidget> FAsked;
    QPoint FAskedAt;
};

} // namespace

void ShowHint(const QPoint& globalPos, const QString& text, QWidget* widget, const QRect& rect) {
    ++HintsShown();
    QToolTip::showText(globalPos, text, widget, rect, HintHidePause);
}

void InstallHintHidePause() {
    if (qApp->findChild<QObject*>(QStringLiteral("hintHidePause"), Qt::FindDirectChildrenOnly))
        return;
    auto* filter = new THintHidePause(qApp);
    filter->setObjectName(QStringLiteral("hintHidePause"));
    qApp->installEventFilter(filter);
}
