#pragma once
// The skin option table: for each component and state one option holding a
// body entry, a border entry and a text colour. An entry holds a type code
// (how the skin style paints it) and four colours; an invalid QColor is "no
// colour". A skin is pure data: it fills the table and draws nothing.

#include <QColor>
#include <QString>
#include <array>

enum class TSkinComponent {
    Dock,
    DockablePanel,
    DockablePanelTitleBar,
    Panel,
    Popup,
    Splitter,
    StatusBar,
    StatusBarGrip,
    Window,
    WindowTitleBar,
    ToolbarGrip,
    Gutter,
    Separator,
    ToolbarItem,
    MenuBarItem,
    MenuItem,
    Button,
    ListItem,
    CheckBox,
    RadioButton,
    EditButton,
    EditFrame,
    Tab,
    TabBackground,
    ProgressBar,
    TrackBar,
    TrackBarButton,
    Header,
    Count
};

// In the order the table keeps them.
enum class TSkinState { Normal, Disabled, HotTrack, Pushed, Checked, CheckedAndHotTrack, Count };

constexpr int SkinComponentCount = int(TSkinComponent::Count);
constexpr int SkinStateCount = int(TSkinState::Count);

// Body types the style paints: plain (colour 1), two-colour vertical gradient
// (1 to 2), and four-colour split gradients (1 to 2 above the split, 3 to 4
// below; 7 splits at two fifths, 9 at the middle). Border types: 0 square
// corners, 1 rounded corners; colours 1 and 2 the outer line (top-left,
// bottom-right), 3 and 4 the inner line.
struct TSkinEntry {
    int Type = 0;
    QColor Color1, Color2, Color3, Color4;

    bool IsEmpty() const {
        return !Color1.isValid() && !Color2.isValid() && !Color3.isValid() && !Color4.isValid();
    }
    bool operator==(const TSkinEntry&) const = default;
};

struct TSkinOption {
    TSkinEntry Body;
    TSkinEntry Borders;
    QColor TextColor;

    bool IsEmpty() const { return Body.IsEmpty() && Borders.IsEmpty() && !TextColor.isValid(); }
    bool operator==(const TSkinOption&) const = default;
};

// Whether a component has states of its own; the others use their Normal
// option for every state.
bool SkinComponentHasStates(TSkinComponent component);

class TSkinOptions {
public:
    virtual ~TSkinOptions() = default;

    // Resets the table and fills it (the skin's own data).
    void Build();

    QString SkinName() const { return FSkinName; }
    void SetSkinName(const QString& name) { FSkinName = name; }

    // The option of a component in a state (the Normal one for components
    // without states).
    const TSkinOption& Options(TSkinComponent component, TSkinState state = TSkinState::Normal) const;
    TSkinOption& Options(TSkinComponent component, TSkinState state = TSkinState::Normal);

    // Copies body, borders and text colour of one option to another.
    void CopyOptions(TSkinComponent from, TSkinState fromState, TSkinComponent to, TSkinState toState);
    // Copies every state of one component to the same state of another.
    void CopyOptions(TSkinComponent from, TSkinComponent to);

    // Sets a body or border entry.
    static void Set(TSkinEntry& entry, int type, QColor c1, QColor c2 = {}, QColor c3 = {}, QColor c4 = {});

    // Every option empty (the plain style paints).
    void Reset();

protected:
    virtual void FillOptions() {}

private:
    QString FSkinName;
    std::array<std::array<TSkinOption, SkinStateCount>, SkinComponentCount> FTable{};
};

// The base the program's skin builds on: sets its name and leaves the colours
// to FillColors.
class TSpTBXOffice2007Skin : public TSkinOptions {
protected:
    void FillOptions() override;
    virtual void FillColors() {}
};
