#pragma once
// "Delete cross reference": the pair behind a cross-reference link of a
// Bible view, deleted from the user's sets ticked in a list of those that
// hold it; the sets the view shows come ticked. Made once and kept.

#include "foundation/ui/ovForms.h"
#include "foundation/versification/ovConst.h"

#include <memory>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;
class TBXrefs;

class TfrmDelXRef : public TOVForm {
    Q_OBJECT
public:
    explicit TfrmDelXRef(QWidget* owner = nullptr);
    ~TfrmDelXRef() override;
    static TfrmDelXRef& EnsureCreated();

    // The sets the requesting view shows (a copy is kept) and the pair.
    void SetSets(const std::vector<std::shared_ptr<TBXrefs>>& sets) { FViewSets = sets; }
    void SetPair(const TBCVR& pair) { FPair = pair; }
    // Lists the writable user sets that hold the pair (done on show).
    void Prepare();
    // The listed sets and whether each is ticked.
    const std::vector<TBXrefs*>& ListedSets() const { return FListed; }
    bool OkEnabled() const;
    // OK: the pair deleted from every ticked set; the dialog closes.
    void OkClicked();

    QLabel* lblPair;
    QListWidget* lstSets;
    QPushButton* cmdOk;
    QPushButton* cmdCancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void UpdateOk();

    TBCVR FPair;
    std::vector<std::shared_ptr<TBXrefs>> FViewSets;
    std::vector<TBXrefs*> FListed;
};
