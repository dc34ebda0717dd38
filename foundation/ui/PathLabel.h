#pragma once
// A label that shows a file path on one line: when the label is narrower
// than the path, the middle gives way to an ellipsis, so that the start of
// the folder and the file name stay in sight. text() is the whole path; the
// label never asks for more width than a few characters, so a long path
// neither widens its window nor wraps into lines the window has no room
// for.

#include <QLabel>

class TPathLabel : public QLabel {
public:
    explicit TPathLabel(QWidget* parent = nullptr);

    // The text as shown at the label's present width.
    QString ShownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
