// The Challenge panel's leaderboard: the vehicle whose board is on show with its arrows,
// the sort tabs over the columns, the scrolling list with its row template, the loading
// and offline notes, the player's own best row, and the confirmation before a new
// challenge replaces a running one.

#include "content/flags/CountryFlags.h"
#include "content/scenes/Widgets.h"
#include "content/scenes/world/WorldPanels.h"

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/VerticalLayoutGroup.h"

namespace content::scenes::world {

using namespace engine;
using namespace engine::ui;

namespace {

// The last column ends exactly here: Loot starts at 630 and is 90 wide, which makes 720.
constexpr float kBoardWidth = 720;
constexpr float kRowHeight = 40;

/// the columns of a row: left edge and width, in board units
struct Column {
    const char* name;
    float x, width;
};
// The order counts, since the code below picks columns by index: 0 is the rank, 1 the flag, 2 the
// name, and those from 3 on are the sortable figures. A name here also becomes the cell's object
// name and, for a sortable column, the tail of the tab's text key and the value saved as the sort
// choice.
constexpr Column kColumns[] = {{"Ranking", 0, 60},   {"Flag", 64, 36},     {"Name", 110, 250}, {"Distance", 360, 90},
                               {"Speed", 450, 90},   {"Kill", 540, 90},    {"Loot", 630, 90}};

// Both anchors lie on the parent's left edge and span its height, so the offsets are plain
// distances from that edge: Speed runs from 450 to 540 whatever the parent's height. Rows, heads,
// tabs and the player's own row all use this, which keeps their columns in line.
RectTransform* Cell(const Column& c, Transform* row) {
    RectTransform* rt = CreateRect(c.name, row);
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({0, 1});
    rt->SetPivot({0, 0.5f});
    rt->SetOffsetMin({c.x, 0});
    rt->SetOffsetMax({c.x + c.width, 0});
    return rt;
}

Text* CellText(const Column& c, Transform* row, int size, TextAnchor align = TextAnchor::MiddleCenter) {
    Text* t = Label(Cell(c, row), "", size, align, palette::kText, false);
    t->text = "";
    return t;
}

constexpr const char* kRowTemplate = "UI/LeaderboardRow";

/// the row every entry is made from (a template)
GameObject* BuildRow() {
    // Built without a parent, as a template stands outside the panel.
    RectTransform* row = Box("LeaderboardRow", nullptr, {0, 1}, {0, 0}, {kBoardWidth, kRowHeight});
    Fill(row, {1, 1, 1, 0.9f})->color = {0.2f, 0.22f, 0.28f, 0.95f};
    RectTransform* highlight = Stretch("Highlight", row->transform());
    Fill(highlight, {palette::kAccent.r, palette::kAccent.g, palette::kAccent.b, 0.28f});
    Text* rank = CellText(kColumns[0], row->transform(), 30);
    rank->bold = true;
    RectTransform* flag = Cell(kColumns[1], row->transform());
    RectTransform* picture = Box("Image", flag->transform(), {0.5f, 0.5f}, {0, 0}, {30, 20});
    // Pivot and anchor both in the middle with no offset centre the picture, leaving 3 units on
    // either side in the 36 wide flag column.
    picture->SetPivot({0.5f, 0.5f});
    picture->SetAnchoredPosition({0, 0});
    picture->gameObject()->AddComponent<RawImage>()->raycastTarget = false;
    Text* name = CellText(kColumns[2], row->transform(), 20, TextAnchor::MiddleLeft);
    // Players type their names themselves, so markup in one is shown as written rather than
    // applied.
    name->richText = false;
    for (size_t i = 3; i < std::size(kColumns); ++i) CellText(kColumns[i], row->transform(), 20);
    return row->gameObject();
}

Button* Tab(const Column& c, Transform* tabs, WorldBuild& b) {
    RectTransform* rt = Cell(c, tabs);
    // light, so that the black label of a tab to press reads; the chosen one turns accent and white
    Fill(rt, {0.82f, 0.84f, 0.88f, 1}, true);
    Button* button = rt->gameObject()->AddComponent<Button>();
    button->colors.normal = {0.86f, 0.86f, 0.86f, 1};
    button->colors.highlighted = Color::white();
    // The chosen tab gets its accent colour through the disabled state, so it has to be made not
    // interactable to look chosen.
    button->colors.disabled = palette::kAccent;
    Text* t = Label(Stretch("Text", rt->transform()), std::string("Leaderboard/") + c.name, 18, TextAnchor::MiddleCenter,
                    Color::black());
    (void)t;
    // Save first, sort second: the sort is given no column and goes by the stored preference, so
    // in the other order a press would sort by the previous choice.
    button->onClick.AddBinding(b.world, "SaveLeaderboardSort", std::string(c.name));
    button->onClick.AddBinding(b.world, "SortLeaderboardByPreference");
    return button;
}

} // namespace

void BuildLeaderboard(RectTransform* panel, WorldBuild& b) {
    game::WorldController* w = b.world;
    w->countryFlag = content::CountryFlags();
    Transform* board = panel->transform()->Find("Leaderboard");
    // The fallback has the position and size of the board that BuildChallengePanel makes, so the
    // layout below holds either way.
    if (!board) board = Box("Leaderboard", panel->transform(), {0.5f, 0.5f}, {140, -10}, {kBoardWidth, 500})->transform();

    // the vehicle whose board this is, and the way to the others
    RectTransform* bar = Box("Vehicle", board, {0.5f, 1}, {0, 0}, {kBoardWidth, 44});
    Fill(bar, {0, 0, 0, 0.3f});
    RectTransform* vehicleName = Box("Name", bar->transform(), {0.5f, 0.5f}, {0, 0}, {400, 40});
    vehicleName->SetPivot({0.5f, 0.5f});
    vehicleName->SetAnchoredPosition({0, 0});
    w->leaderboardVehicleName = Label(vehicleName, "", 24);
    Button* prev = MenuButton("PrevVehicle", bar->transform(), {0, 0.5f}, {4, 0}, {56, 36}, "Leaderboard/Prev");
    Button* next = MenuButton("NextVehicle", bar->transform(), {1, 0.5f}, {-4, 0}, {56, 36}, "Leaderboard/Next");
    prev->onClick.AddBinding(w, "ChallengePrevVehicle");
    next->onClick.AddBinding(w, "ChallengeNextVehicle");

    // column heads: rank and name as labels, the four sortable columns as tabs
    RectTransform* heads = Box("Heads", board, {0, 1}, {0, -48}, {kBoardWidth, 34});
    Label(Cell(kColumns[0], heads->transform()), "Leaderboard/Rank", 16, TextAnchor::MiddleCenter, palette::kDim);
    Label(Cell(kColumns[2], heads->transform()), "Leaderboard/Player", 16, TextAnchor::MiddleLeft, palette::kDim);
    RectTransform* tabs = Box("SortTabs", heads->transform(), {0, 0}, {0, 0}, {kBoardWidth, 34});
    // Stretched over the whole of the heads, so that a tab's column offsets count from the same
    // left edge as the labels beside it.
    tabs->SetAnchorMin({0, 0});
    tabs->SetAnchorMax({1, 1});
    tabs->SetOffsetMin({0, 0});
    tabs->SetOffsetMax({0, 0});
    for (size_t i = 3; i < std::size(kColumns); ++i) Tab(kColumns[i], tabs->transform(), b);
    w->leaderboardSortTabs = tabs->gameObject();

    // the list: a clipped window that scrolls its content, rows stacked top down
    RectTransform* view = Box("List", board, {0, 1}, {0, -86}, {kBoardWidth, 334});
    view->gameObject()->AddComponent<RectMask>();
    // Practically invisible, but it gives the window a surface for the pointer, so a drag that
    // starts between or below the rows still scrolls.
    Fill(view, {0, 0, 0, 0.001f}, true);
    RectTransform* content = Box("Content", view->transform(), {0, 1}, {0, 0}, {kBoardWidth, 0});
    // Pinned to the window's top edge at full width with no height of its own; the layout group
    // below grows it downwards as rows are added.
    content->SetAnchorMin({0, 1});
    content->SetAnchorMax({1, 1});
    content->SetOffsetMin({0, 0});
    content->SetOffsetMax({0, 0});
    auto* layout = content->gameObject()->AddComponent<VerticalLayoutGroup>();
    layout->spacing = 2;
    layout->fitHeightToContent = true;
    auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
    scroll->content = content;
    scroll->viewport = view;
    // Takes the place of the plain "Content" object that BuildChallengePanel set, so rows go into
    // the scrolling list.
    w->leaderboardContent = content->gameObject();
    // Both notes hang on the window and not on the content, so they neither scroll nor take a
    // place among the rows.
    Label(Box("Loading", view->transform(), {0.5f, 0.5f}, {0, -20}, {500, 40}), "Leaderboard/Loading", 22,
          TextAnchor::MiddleCenter, palette::kDim);
    RectTransform* offline = Box("Offline", view->transform(), {0.5f, 0.5f}, {0, -20}, {600, 40});
    Label(offline, "Leaderboard/Offline", 22, TextAnchor::MiddleCenter, palette::kDim);
    offline->gameObject()->SetActive(false);
    w->leaderboardOffline = offline->gameObject();
    // The registration outlives this panel, so building the panel again finds the template
    // registered and skips this.
    if (!Resources::IsRegistered(kRowTemplate)) Resources::Register(kRowTemplate, BuildRow);
    w->leaderboardRow = Resources::LoadObject(kRowTemplate);

    // the player's own best with this vehicle
    RectTransform* mine = Box("SelfBest", board, {0, 0}, {0, 8}, {kBoardWidth, 48});
    Fill(mine, {palette::kAccent.r, palette::kAccent.g, palette::kAccent.b, 0.35f});
    // The question marks stand until a record is filled in through selfBestRecord.
    CellText(kColumns[0], mine->transform(), 26)->text = "?";
    Label(Cell(kColumns[2], mine->transform()), "Leaderboard/YourBest", 20, TextAnchor::MiddleLeft);
    for (size_t i = 3; i < std::size(kColumns); ++i) CellText(kColumns[i], mine->transform(), 20)->text = "?";
    w->selfBestRecord = mine->gameObject();

    // while a challenge runs, New asks first
    if (Button* fresh = w->challengeNewBtn.get()) {
        Transform* actions = fresh->transform()->parent();
        RectTransform* freshRect = fresh->GetComponent<RectTransform>();
        // Same parent, corner and size as New, so the two share one spot and are meant to be shown
        // one at a time. This one starts hidden.
        Button* ask = MenuButton("AskNew", actions, {0, 1}, {0, 0}, freshRect ? freshRect->sizeDelta() : Vector2{300, 64},
                                 "World/ChallengeNew", palette::kGo);
        ask->onClick.AddBinding(w, "AskNewChallenge");
        ask->gameObject()->SetActive(false);
    }
    // Covers the whole panel and takes the pointer, so the board and the buttons under it can't be
    // pressed while the question is open. It is made after them in order to be drawn on top.
    RectTransform* confirm = Stretch("ConfirmNew", panel->transform());
    Fill(confirm, {0, 0, 0, 0.6f}, true);
    RectTransform* card = Box("Card", confirm->transform(), {0.5f, 0.5f}, {0, 0}, {560, 240});
    card->SetPivot({0.5f, 0.5f});
    card->SetAnchoredPosition({0, 0});
    Fill(card, palette::kCard);
    Label(Box("Question", card->transform(), {0.5f, 1}, {0, -20}, {520, 120}), "Leaderboard/ConfirmNew", 22);
    Button* yes = MenuButton("Yes", card->transform(), {0.5f, 0}, {-130, 24}, {220, 60}, "Leaderboard/Yes", palette::kGo);
    Button* no = MenuButton("No", card->transform(), {0.5f, 0}, {130, 24}, {220, 60}, "Leaderboard/No");
    // The same two steps in the same order as the New button; only the question comes in between.
    yes->onClick.AddBinding(b.loader, "SetFlag", std::string("newChallenge"));
    yes->onClick.AddBinding(b.loader, "LoadAsync", std::string("Game"));
    no->onClick.AddBinding(w, "CancelNewChallenge");
    // The back key answers No, so leaving the question this way keeps the running challenge.
    no->backButton = true;
    confirm->gameObject()->SetActive(false);
    w->challengeConfirmNew = confirm->gameObject();
}

} // namespace content::scenes::world
