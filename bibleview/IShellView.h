#pragma once
// What every kind of view shows the main window that hosts it: the frame
// widget its dockable panel owns, and the number the window gave it. Each
// kind of view adds an interface of its own on top (the Bible view's is
// IBibleView).

class QWidget;

class IShellView {
public:
    virtual ~IShellView() = default;
    virtual QWidget* Frame() = 0;
    // The number the main window gave it (its tag, or its view number).
    virtual void SetViewNumber(int number) = 0;
};
