#pragma once
// A hover pop-up for tests: records what it was filled with and for which
// control it was shown; Bible text gets the Bible sheet and book text the
// book sheet, as the program's pop-up gives them.

#include "bibleview/BibleViewShell.h"
#include "markup/document/uDataMod.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richview/TRichViewEdit.h"

#include <functional>
#include <memory>
#include <vector>

class FakeHoverPopup final : public IHoverPopup {
public:
    bool PopupVisible() const override { return visible; }
    void HidePopup(int) override {
        visible = false;
        ++hides;
        content = {};
    }
    void ActivatePopup() override { ++activations; }
    QPoint PopupTopLeft() const override { return {100, 100}; }
    // Only a showable pop-up is filled.
    bool CanShow() const override { return showable; }
    TRichView* PrepareContent(THoverContentKind kind) override {
        kinds.push_back(kind);
        style = std::make_unique<TRVStyle>(kind == THoverContentKind::Bible ? dataMod().rvsBibleDef
                                                                             : dataMod().rvsBookDef);
        if (!reader)
            reader = std::make_unique<TRichViewEdit>();
        reader->Clear();
        reader->SetStyle(style.get());
        return reader.get();
    }
    THoverContent* Content() override { return &content; }
    void SetLinkHandler(std::function<void(TRichView*, int)> handler) override { jump = std::move(handler); }
    void PopupAtCursor(QWidget* control) override {
        shownFor.push_back(control);
        visible = true;
    }

    bool visible = false;
    bool showable = false;
    int activations = 0;
    int hides = 0;
    std::vector<THoverContentKind> kinds;
    std::vector<QWidget*> shownFor;
    std::function<void(TRichView*, int)> jump;
    THoverContent content;
    std::unique_ptr<TRVStyle> style;
    std::unique_ptr<TRichViewEdit> reader;
};
