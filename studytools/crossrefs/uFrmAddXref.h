#pragma once
// "Add cross reference": from the verse the user right-clicked to a verse
// or a range of up to 256 verses, typed or picked in a verse-select box,
// in one of the user's sets. The set used last is offered again
// ([general] "xrefs.selected.set"). Made once and kept; each use starts
// with ShowForVerse.

#include "foundation/ui/ovForms.h"
#include "foundation/versification/ovConst.h"
#include "store/TVolumes.h"

#include <QString>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;
class TBXrefs;
class TVerseSelectEdit;

class TfrmAddXref : public TOVForm {
    Q_OBJECT
public:
    explicit TfrmAddXref(QWidget* owner = nullptr);
    ~TfrmAddXref() override;
    static TfrmAddXref& EnsureCreated();

    // Prepares the dialog for the source verse (Prepare) and shows it
    // modally.
    void ShowForVerse(const TVolumePtr& volume, TBCV source, const QString& section);
    void Prepare(const TVolumePtr& volume, TBCV source, const QString& section);

    // The set chosen in the list, none when none is selected.
    TBXrefs* GetSelectedSet() const;
    // The target chosen (first verse, following verses in the low byte); 0
    // while none is.
    TBCV Target() const { return FTarget; }
    bool Accepted() const { return FAccepted; }
    bool Changed() const { return FChanged; }
    bool OkEnabled() const;

    // The box's choices: a candidate range (refused beyond 256 verses) and
    // a verse of the verse picker.
    void ChooseRange(const TBCVR& range);
    void ChooseVerse(int book, int chapter, int verse);
    // Text typed into the box: a reference (the candidate Enter would
    // choose) becomes the target and enables OK; anything else, or a range
    // beyond 256 verses, leaves no target and OK disabled.
    void TypedTextChanged(const QString& text);
    // OK: with the candidate list open it first picks the highlighted
    // candidate (a refused one keeps the dialog); then the set is stored as
    // the last used and the dialog closes accepted.
    void OkClicked();
    // "Organize...": the main window's organiser, then every user set listed.
    void OrganizeClicked();
    // "...": the viewer on the selected set.
    void ExploreClicked();

    TVerseSelectEdit* vse;
    QListWidget* lstSets;
    QLabel* lblVerse;
    QPushButton* cmdOk;
    QPushButton* cmdCancel;
    QPushButton* cmdOrganize;
    QPushButton* cmdExplore;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void FillSets(bool withReadOnly);

    TVolumePtr FVolume;
    QString FSection;
    TBCV FSource = 0;
    TBCV FTarget = 0;
    bool FAccepted = false;
    bool FChanged = false;
    bool FChoiceRefused = false; // the last candidate chosen was too large a range
    std::vector<TBXrefs*> FSets;
};
