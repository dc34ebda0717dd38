#pragma once
// "Insert/edit hyperlink": the target of a link in the user's own topics (a
// Bible verse, a topic of the current module, of a commentary, dictionary or
// book, or a target typed by hand), its pop-up mode, visible text and
// colours. The link texts come from HyperlinkRules. Made on first use and
// kept for the run; the shell reaches it as IHyperlinkDialog.

#include "bookview/HyperlinkRules.h"
#include "foundation/ui/ovForms.h"
#include "shell/api/ShellServices.h"
#include "store/TTypedReferences.h"

#include <QPoint>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TModule;
class TFormPopup;
class TOvColorButton;
class TfmBookTopics;
class TVerseSelectEdit;

class TfrmHyperlink : public TOVForm {
    Q_OBJECT
public:
    explicit TfrmHyperlink(QWidget* owner = nullptr);
    ~TfrmHyperlink() override;

    static TfrmHyperlink& Instance();

    // Prepares the dialog for the target (UTF-8, empty for a new link).
    void InitFromLink(const std::string& target, TModule* currentModule, int currentTopicId);

    void optModClick(QRadioButton* option);
    void cmbChange();
    void cmbBibleChange();
    void txtRefPopulate(const QString& text, TTypedProposals& items);
    void txtRefSelectedItem(const TTypedProposals& items, int index);
    void edtTopicsPopulate(const QString& text, TTypedProposals& items);
    void edtTopicsSelectedItem(const TTypedProposals& items, int index);
    // The topic picked (by id) as the target.
    void ChooseTopic(int topicId);
    // The topic box's drop-down button: the topic tree pop-up, or closes
    // it when the click that reached the button closed it.
    void edtTopicsButtonClick();
    void popupTopicsBeforePopup(QSize& size);
    void popupTopicsPopup();
    void popupTopicsBeforeClosePopup();
    // A topic picked in the pop-up's tree.
    void TopicTreeChange(int topicId);
    void cmdDefaultTextClick();
    void cmdSetAsDefaultClick();
    void cmdDeleteClick();
    void cmdOKClick();

    TModule* TargetModule() const { return FTargetModule; }

    QRadioButton *optModBible, *optModCur, *optModCmt, *optModDct, *optModBk, *optModMan;
    QComboBox *cmbBible, *cmbCmt, *cmbDct, *cmbBk;
    QLabel *lblVerseTopic, *lblRef;
    TVerseSelectEdit* txtRef;
    TVerseSelectEdit* edtTopics;
    QLabel *lblBkms, *lblBkms2;
    QComboBox *cmbBkms, *cmbBkms2;
    QCheckBox* chkUseTopicID;
    QLineEdit* txtText;
    QPushButton* cmdDefaultText;
    QLineEdit* txtTarget;
    QComboBox* cmbPopup;
    TOvColorButton *clrText, *clrTextBack, *clrHover, *clrHoverBack;
    QCheckBox* chkUnderline;
    QPushButton *cmdSetAsDefault, *cmdDelete, *cmdOK, *cmdCancel;
    TFormPopup* popupTopics;
    TfmBookTopics* FTopicTree;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    QRadioButton* CheckedOption() const;
    QComboBox* ListOf(QRadioButton* option) const;
    void UpdateTargetModule();
    void RefillLists();
    void BuildBibleLink();
    void BuildTopicLink();
    void SetDefaultText(const QString& text);
    void UpdateOK();
    // The topic's bookmarks, with the anchor of a link being edited selected.
    void SetBookmarks(TModule* module, int topicId, const QString& start, HyperlinkRules::TAnchorEnd endKind,
                      const QString& end);
    // The end list: none, the next bookmark, the bookmarks after the start.
    void FillEndBookmarks();

    TModule* FCurrentModule = nullptr;
    int FCurrentTopicId = 0;
    TModule* FTargetModule = nullptr;
    int FTopicId = 0;
    TBCVR FRange;
    // What the reference box's candidates were made from: whether a chapter
    // and a verse were typed (the candidates always name both).
    bool FChapterTyped = false;
    bool FVerseTyped = false;
    bool FUserTyped = false;
    bool FFirstPreparation = true;
    QString FOptCurCaption;
    // The pop-up was open as the mouse went down on the topic box's button;
    // where a press closed it last.
    static constexpr QPoint NoPoint{-1000000, -1000000};
    bool FPopupToggle = false;
    QPoint FClosedByPressAt = NoPoint;
};

// The dialog as the shell's IHyperlinkDialog; program/ registers it.
class THyperlinkDialogService : public IHyperlinkDialog {
public:
    bool Run(QWidget* mainWindow, TModule* module, int topicId, bool insertNew, QString& text,
             QString& target, TrvActionInsertHyperlinkEx& action) override;
};
