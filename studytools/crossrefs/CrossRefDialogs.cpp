/*
 * Runs the add, delete and organise dialogs for their callers. Each function fetches its dialog
 * through EnsureCreated, hands it the input, runs it and then reads the outcome back from it.
 */
#include "studytools/crossrefs/CrossRefDialogs.h"

#include "studytools/crossrefs/XrefSets.h"
#include "studytools/crossrefs/uFrmAddXref.h"
#include "studytools/crossrefs/uFrmDelXRef.h"
#include "studytools/crossrefs/uFrmOrganizeXRefs.h"

TAddXrefResult TXrefDialogs::AddXref(const TVolumePtr& volume, TBCV source, const QString& section) {
    TfrmAddXref& dialog = TfrmAddXref::EnsureCreated();
    dialog.ShowForVerse(volume, source, section);
    TAddXrefResult result;
    // Target and set are copied even when the dialog was not accepted, so a caller has to check
    // Accepted before using them.
    result.Accepted = dialog.Accepted();
    result.Target = dialog.Target();
    result.Set = dialog.GetSelectedSet();
    result.Changed = dialog.Changed();
    return result;
}

bool TXrefDialogs::DeleteXref(const TBCVR& pair, const std::vector<std::shared_ptr<TBXrefs>>& viewSets) {
    TfrmDelXRef& dialog = TfrmDelXRef::EnsureCreated();
    dialog.SetSets(viewSets);
    dialog.SetPair(pair);
    return RunXrefDialog(dialog) == QDialog::Accepted;
}

bool OrganizeXRefs(const TVolumePtr& volume, const QString& section) {
    TfrmOrganizeXRefs& dialog = TfrmOrganizeXRefs::EnsureCreated();
    dialog.SetVolume(volume);
    dialog.SetSection(section);
    // The dialog's result is ignored, since changes count however it was closed.
    RunXrefDialog(dialog);
    return dialog.Changed();
}
