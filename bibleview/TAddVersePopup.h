#pragma once
// The add-verse pop-up: a small pop-up that the verse list opens at the
// mouse pointer when the user adds a verse. It holds one verse-select edit
// in which the user types a reference or a range, or picks a verse from the
// edit's Bible menu. When it closes it tells its owner, through OnClose,
// whether a range was chosen (Chosen, ChosenRange). Escape and a click
// outside close it without a choice.
//
// Unlike the completion list this pop-up takes the activation, since its
// edit needs the keys; it closes when it loses it.

#include "bibleview/TPopupForm.h"
#include "foundation/versification/ovConst.h"
#include "store/TTypedReferences.h"
#include "store/TVolumes.h"

class QLabel;
class TVerseSelectEdit;
class TbsPolyglotTranslator;

class TfrmAddVerse : public TPopupForm {
    Q_OBJECT
public:
    explicit TfrmAddVerse(QWidget* parent = nullptr);
    ~TfrmAddVerse() override;

    // The one instance of the run, made on first use.
    static TfrmAddVerse& EnsureCreated();

    // Shows the pop-up at the mouse pointer for the owner window, with the
    // edit focused and its text selected; Chosen is false until a choice.
    void ShowAtCursor(QWidget* ownerForm);
    // The same at a given screen point.
    void ShowAt(QWidget* ownerForm, const QPoint& globalPos);

    bool Chosen() const { return FChosen; }
    const TBCVR& ChosenRange() const { return FRange; }
    // Whose book names read the typed references; none: the language's.
    const TVolumePtr& Volume() const { return FVolume; }
    void SetVolume(const TVolumePtr& volume) { FVolume = volume; }
    TVerseSelectEdit& Edit() const { return *vse; }

protected:
    void PopupClosed() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void vsePopulate(const QString& text, TTypedProposals& items);
    void vseSelectedItem(const TTypedProposals& items, int itemIndex);
    void vseVerseClick(int book, int chapter, int verse);

    QLabel* lblVerse;
    TVerseSelectEdit* vse;
    QLabel* lblTip;
    TbsPolyglotTranslator* polTr;
    TBCVR FRange;
    bool FChosen = false;
    TVolumePtr FVolume;
};
