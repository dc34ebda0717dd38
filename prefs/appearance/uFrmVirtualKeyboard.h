#pragma once
// The on-screen keyboard of the Bible search view's query box: a pop-up
// with the Bible's letters as links (VirtualKeyboard.h). The host sets
// OnCharClick, calls SetVolume, pops it up under its query box and closes
// it for the close link.

#include "bibleview/TPopupForm.h"

#include <functional>
#include <memory>

class QLabel;
class TRVStyle;
class TRichView;
class TVolume;

class TfrmVirtualKeyboard : public TPopupForm {
    Q_OBJECT
public:
    explicit TfrmVirtualKeyboard(QWidget* parent = nullptr);
    ~TfrmVirtualKeyboard() override;

    // Builds the keys of the Bible's letters in its font, else in the
    // fallback font (none: no keys), and sets the height for the document
    // at the current width.
    void SetVolume(const std::shared_ptr<TVolume>& volume, const QString& fallbackFontName);
    // Builds the keys of the letters (NUL starts a new line).
    void SetLetters(const QString& letters, const QString& shortTitle, const QString& fontName);

    // A key's code point, -1 for the delete link, -2 for the close link.
    std::function<void(int code)> OnCharClick;

    TRichView* View() const { return rv; }
    QLabel* Heading() const { return lblTop; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rvJump(int jumpId);
    void FitHeight();

    QLabel* lblTop;
    TRichView* rv;
    std::unique_ptr<TRVStyle> rvs;
};
