#pragma once
// "Graphics viewer" (TfrmMapView): the top-level window around the picture
// viewer frame. It remembers where its picture comes from (a module, a
// topic, the picture's place among the topic's pictures) and walks with
// "Previous Image" and "Next Image" through every picture of the module,
// across topics. One per run, made on first use; closing hides it. Its
// state lives in the settings section "graphics.viewer".

#include "platform/metafile/Metafile.h"

#include <QImage>
#include <QWidget>

class TfmMapView;
class TModule;
class TRVPictureItem;
class TTntCustomIniFile;
class TbsPolyglotTranslator;
class TSkinnedBorder;

class TfrmMapView : public QWidget {
    Q_OBJECT
public:
    // The settings object (the program's when none) is kept for the save
    // at destruction.
    explicit TfrmMapView(TTntCustomIniFile* settings = nullptr, QWidget* mainWindow = nullptr);
    ~TfrmMapView() override;

    // Stores the source, shows "abbreviation: topic caption (#n)" and
    // updates both navigation buttons. The caller gave the frame the
    // picture first; while it is being drawn the status says so, and a
    // picture that cannot be shown says why.
    void SetSource(TModule* module, int topicId, int pictureNumber);
    // The frame shows the picture (as it comes: TfmMapView::ShowPictureOf)
    // and the window its source.
    void ShowPicture(const TRVPictureItem& picture, TModule* module, int topicId, int pictureNumber);
    TModule* SourceModule() const { return FModule; }
    int SourceTopic() const { return FTopicId; }
    int SourcePicture() const { return FPictureNumber; }

    TfmMapView* Frame() const { return fmMapView; }
    void NextImage();
    void PrevImage();
    void SetOnTop(bool onTop);
    // The skinned border (the program's title bar), switched with the main
    // window's.
    void SetSkinnedBorder(bool on);
    TSkinnedBorder& SkinnedBorder() const { return *FBorder; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void UpdateNavigation(bool next, bool previous);
    void Step(bool forward);
    void ShowStatus();

    TSkinnedBorder* FBorder; // a child of the window
    TTntCustomIniFile* FSettings;
    TfmMapView* fmMapView;
    TbsPolyglotTranslator* polTr;
    TModule* FModule = nullptr;
    int FTopicId = 0;
    int FPictureNumber = 0;
    Metafile::TRefusal FRefusal = Metafile::TRefusal::None;
};
