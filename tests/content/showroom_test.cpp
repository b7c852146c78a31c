// The showroom of the world menu as a player meets it: vehicles stepped through with the
// arrows, the keys and the wheel, unlocked and upgraded for G, painted, and chosen for the
// next run. Everything goes through clicks, keys and wheel turns.

#include "tests/content/Framing.h"
#include "tests/content/MenuDriver.h"

#include "app/Sim.h"

#include "game/front/DialogModal.h"
#include "game/world/GarageController.h"
#include "game/world/WorldController.h"

#include "engine/anim/Animator.h"
#include "engine/anim/DollyPath.h"
#include "engine/render/Render.h"
#include "engine/ui/CanvasGroup.h"

#include <gtest/gtest.h>

namespace {

using namespace engine;
using game::PlayerData;
using game::WorldController;
using menu_test::MenuDriver;

const std::string kPanel = "Canvas/Modes/Vehicle/";
const std::string kRows = kPanel + "Showroom/AttributeList/";

/// a second vehicle, a copy of the Golf with a price of its own
void RegisterVan(int unlockCost, int paints = 3) {
    // The template is a function that runs when the vehicle is loaded, after this call has
    // returned, so price and paint count are captured by value. Call it once the driver exists and
    // before the world opens, as the menu gathers its vehicles then.
    Resources::Register("Vehicles/Van", [unlockCost, paints] {
        GameObject* g = Instantiate(Resources::LoadObject("Vehicles/Golf"));
        auto* v = g->GetComponent<game::Vehicle>();
        v->unlockCost = unlockCost;
        // Cuts or lengthens the Golf's list to the wanted number of paints; entries added this way
        // are empty.
        v->paintMaterials.resize(static_cast<size_t>(paints));
        return g;
    });
}

std::string TextOf(const std::string& path) {
    GameObject* g = GameObject::Find(path);
    auto* t = g ? g->GetComponent<ui::Text>() : nullptr;
    // A missing text gives a string naming the path, so a failed comparison says what was not
    // found.
    return t ? t->text : "<none at " + path + ">";
}

ui::Button* ButtonAt(const std::string& path) {
    GameObject* g = GameObject::Find(path);
    return g ? g->GetComponent<ui::Button>() : nullptr;
}

// False also when the dialog cannot be found, so a check that it is open fails in that case too.
bool NoGOpen() {
    GameObject* g = GameObject::Find("Canvas/Dialogs/NoG");
    auto* d = g ? g->GetComponent<game::DialogModal>() : nullptr;
    return d && d->isOpen();
}

std::string Shown() {
    const WorldController* w = WorldController::Instance;
    const game::Vehicle* v = w ? w->ShownVehicle() : nullptr;
    // The empty name stands for no menu or no vehicle shown, which matches none of the names the
    // tests expect.
    return v ? v->gameObject()->name : "";
}

void OpenShowroom(MenuDriver& d) {
    // The flag must be set before the world opens, because the scene looks at it to start in the
    // showroom instead of the main buttons.
    game::SceneLoader::flag = "Vehicles";
    d.Open("World");
    ASSERT_TRUE(WorldController::Instance);
    d.Seconds(0.6f);
}

int Level(const PlayerData::VehicleData& r, game::VehicleAttributeType t) {
    for (const auto& a : r.attributeList)
        if (a.type == t) return a.value;
    // -1 marks an attribute missing from the record, which must not be mistaken for one at level
    // 0.
    return -1;
}

TEST(Showroom, AFreshRecordGetsItsGolfAndPaysExactlyThePriceShown) {
    MenuDriver d;
    OpenShowroom(d);
    // A reference to the live record, so balances set below count at once and changes made by the
    // menu show up here.
    PlayerData& p = game::Data::Player();
    ASSERT_EQ(p.vehicleList.size(), 1u);
    EXPECT_EQ(p.vehicleList[0].name, "Golf");
    EXPECT_EQ(Shown(), "Golf");
    EXPECT_FALSE(GameObject::Find(kPanel + "Showroom/Unlock"));
    EXPECT_EQ(TextOf(kPanel + "Showroom/Name"), "Golf");

    // the sheet's price shown; with one G less the press opens the dialog and nothing changes
    const game::Vehicle* golf = WorldController::Instance->ShownVehicle();
    ASSERT_TRUE(golf);
    const int64_t price = golf->UpgradePrice(0);
    // The price must be above 1, so that one G less is still a positive balance and the refusal is
    // not just that of an empty purse.
    ASSERT_GT(price, 1);
    ASSERT_EQ(TextOf(kRows + "Weapon/UpgradeBtn/Cost"), std::to_string(price) + " G");
    p.money = price - 1;
    ASSERT_TRUE(d.Click(kRows + "Weapon/UpgradeBtn"));
    EXPECT_TRUE(NoGOpen());
    EXPECT_EQ(p.money, price - 1);
    EXPECT_EQ(Level(p.vehicleList[0], game::VehicleAttributeType::Weapon), 0);
    // The dialog has to be closed and faded out before the next click, or it would lie over the
    // upgrade button.
    d.Key(Key::Escape);
    d.Seconds(0.5f);

    Animator* helper = WorldController::Instance->helperAnimator.get();
    ASSERT_TRUE(helper);
    // Checked before the purchase, so the clap further down can be put down to it.
    EXPECT_TRUE(helper->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    p.money = price;
    ASSERT_TRUE(d.Click(kRows + "Weapon/UpgradeBtn"));
    EXPECT_FALSE(NoGOpen());
    EXPECT_TRUE(d.TickUntil([&] { return helper->GetCurrentAnimatorStateInfo(0).IsName("Clap"); }, 10));
    // The balance equalled the price shown, so exactly 0 proves that the charge was neither higher
    // nor lower.
    EXPECT_EQ(p.money, 0);
    EXPECT_EQ(p.upgradeCount, 1);
    EXPECT_EQ(Level(p.vehicleList[0], game::VehicleAttributeType::Weapon), 1);
    // the next level's price, and the saved record agrees
    EXPECT_EQ(TextOf(kRows + "Weapon/UpgradeBtn/Cost"), std::to_string(golf->UpgradePrice(1)) + " G");
    // Loads a second record from storage instead of looking at the live one, so the purchase must
    // have been saved without any further action by the player.
    const PlayerData saved = game::Data::Load<PlayerData>();
    EXPECT_EQ(saved.money, 0);
    EXPECT_EQ(saved.vehicleList, p.vehicleList);
}

TEST(Showroom, TheTopLevelShowsMaxWithADisabledButtonAndTheLastOneStarsTheName) {
    MenuDriver d;
    OpenShowroom(d);
    PlayerData& p = game::Data::Player();
    const game::Vehicle* golf = WorldController::Instance->ShownVehicle();
    ASSERT_TRUE(golf);
    // every attribute at its top but the weapon, one below
    p.vehicleList[0].attributeList = golf->maxAttributeList;
    // Taking a single level off the weapon leaves one purchase between this vehicle and the top in
    // everything.
    for (auto& a : p.vehicleList[0].attributeList)
        if (a.type == game::VehicleAttributeType::Weapon) --a.value;
    p.money = 100000;
    // The record was changed behind the panel's back, so the showroom is left and entered again to
    // make it draw the new levels.
    ASSERT_TRUE(d.Click("Canvas/Modes/Vehicle/BackButton"));
    d.Seconds(0.6f);
    ASSERT_TRUE(d.Click("Canvas/Modes/Main/Buttons/Vehicle"));
    d.Seconds(0.6f);
    EXPECT_EQ(TextOf(kRows + "Armor/UpgradeBtn/Cost"), "MAX");
    EXPECT_FALSE(ButtonAt(kRows + "Armor/UpgradeBtn")->interactable);
    // Still without the star: one attribute is short of its top.
    EXPECT_EQ(TextOf(kPanel + "Showroom/Name"), "Golf");

    ASSERT_TRUE(d.Click(kRows + "Weapon/UpgradeBtn"));
    EXPECT_EQ(TextOf(kRows + "Weapon/UpgradeBtn/Cost"), "MAX");
    EXPECT_FALSE(ButtonAt(kRows + "Weapon/UpgradeBtn")->interactable);
    // The button's caption must be gone as well, as there is nothing left to buy.
    EXPECT_FALSE(GameObject::Find(kRows + "Weapon/UpgradeBtn/Text"));
    EXPECT_EQ(TextOf(kPanel + "Showroom/Name"), "Golf ★");
}

TEST(Showroom, ArrowsKeysAndWheelWrapAndSpinTheWheels) {
    MenuDriver d;
    // Registered before the showroom opens, so that the Van is in the list when the menu sorts it.
    RegisterVan(300);
    OpenShowroom(d);
    WorldController& w = *WorldController::Instance;
    // ordered by price: the free Golf, then the Van, then whatever the roster holds
    ASSERT_GE(w.vehicles.size(), 2u);
    EXPECT_EQ(w.vehicles[0]->gameObject()->name, "Golf");
    EXPECT_EQ(w.vehicles[1]->gameObject()->name, "Van");
    for (size_t i = 1; i < w.vehicles.size(); ++i) EXPECT_LE(w.vehicles[i - 1]->unlockCost, w.vehicles[i]->unlockCost);
    // Taken from the list and not written out, so the wrap check holds whatever vehicles the
    // roster has.
    const std::string last = w.vehicles.back()->gameObject()->name;
    // A vehicle without a controller gives -1, which fails the check for spinning wheels.
    auto throttle = [&] {
        auto* c = w.ShownVehicle()->GetComponentInChildren<VehicleController>();
        return c ? c->throttleInput : -1;
    };
    // The Golf is at index 0, so one step back has to wrap to the end of the list.
    ASSERT_TRUE(d.Click(kPanel + "PrevVehicle"));
    EXPECT_EQ(Shown(), last);
    EXPECT_GT(throttle(), 0.9f);
    // The opposite wrap: one step on from the last vehicle is the first again.
    d.Key(Key::Right);
    EXPECT_EQ(Shown(), "Golf");
    d.Key(Key::Right);
    EXPECT_EQ(Shown(), "Van");
    d.Key(Key::Left);
    EXPECT_EQ(Shown(), "Golf");
    // the wheel over the vehicle: toward the player goes on, away goes back
    Input::SetMousePosition({300, 360});
    d.Wheel(-1);
    EXPECT_EQ(Shown(), "Van");
    // a vehicle not owned is never the one the next run takes
    EXPECT_EQ(game::Data::Player().vehicle, "Golf");
    // Showing the Van offers it for sale, but the record checked above still names the Golf.
    EXPECT_TRUE(GameObject::Find(kPanel + "Showroom/Unlock"));
    EXPECT_EQ(TextOf(kPanel + "Showroom/Unlock/Button/Cost"), "300 G");
    d.Wheel(1);
    EXPECT_EQ(Shown(), "Golf");
}

TEST(Showroom, UnlockingChargesTheListedPriceShowsTheModulesAndSelectsIt) {
    MenuDriver d;
    RegisterVan(300);
    OpenShowroom(d);
    PlayerData& p = game::Data::Player();
    ASSERT_TRUE(d.Click(kPanel + "NextVehicle"));
    ASSERT_EQ(Shown(), "Van");
    // One G short of the price of 300: the press must open the dialog and add no vehicle to the
    // record.
    p.money = 299;
    ASSERT_TRUE(d.Click(kPanel + "Showroom/Unlock/Button"));
    EXPECT_TRUE(NoGOpen());
    EXPECT_EQ(p.vehicleList.size(), 1u);
    d.Key(Key::Escape);
    d.Seconds(0.5f);

    p.money = 300;
    ASSERT_TRUE(d.Click(kPanel + "Showroom/Unlock/Button"));
    EXPECT_EQ(p.money, 0);
    // Unlocking appends a record, so the Van stands at index 1 behind the Golf, and the next check
    // expects it to be chosen for the run as well.
    ASSERT_EQ(p.vehicleList.size(), 2u);
    EXPECT_EQ(p.vehicleList[1].name, "Van");
    EXPECT_EQ(p.vehicle, "Van");
    EXPECT_FALSE(GameObject::Find(kPanel + "Showroom/Unlock"));
    // at once the bought vehicle wears its level-0 modules, as a visit later would show them
    const game::Vehicle* van = WorldController::Instance->ShownVehicle();
    ASSERT_TRUE(van);
    EXPECT_EQ(TextOf(kRows + "Armor/UpgradeBtn/Cost"), std::to_string(van->UpgradePrice(0)) + " G");
    Transform* modules = van->transform()->Find("ModuleList");
    ASSERT_TRUE(modules);
    // Modules sit two levels down, in groups below ModuleList. The active ones are added up over
    // the groups, because which of them belong to level 0 is up to the vehicle.
    int shown = 0;
    for (int g = 0; g < modules->childCount(); ++g)
        for (int m = 0; m < modules->GetChild(g)->childCount(); ++m)
            shown += modules->GetChild(g)->GetChild(m)->gameObject()->activeSelf() ? 1 : 0;
    EXPECT_GT(shown, 0);
}

TEST(Showroom, PaintCyclesTheLookAndOnlyAnOwnedVehicleKeepsIt) {
    // The looks are the paint index expected after each press, starting from 0. With three paints
    // the presses give 1, 2 and then 0 again; with one paint the index stays at 0.
    const struct {
        const char* name;
        int paints;
        bool owned;
        std::vector<int> looks;
    } cases[] = {{"three paints", 3, true, {1, 2, 0}}, {"one paint", 1, true, {0, 0}}, {"not owned", 3, false, {1, 2}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new driver for each case, so that neither the paint nor the record of the case before
        // is carried over.
        MenuDriver d;
        RegisterVan(300, c.paints);
        OpenShowroom(d);
        PlayerData& p = game::Data::Player();
        // The record is added before the arrow is pressed, so the Van is already owned when it
        // comes into view.
        if (c.owned) p.vehicleList.push_back({.name = "Van"});
        ASSERT_TRUE(d.Click(kPanel + "NextVehicle"));
        const game::Vehicle* van = WorldController::Instance->ShownVehicle();
        ASSERT_EQ(van->gameObject()->name, "Van");
        for (int look : c.looks) {
            ASSERT_TRUE(d.Click(kPanel + "PaintButton"));
            // The material on the vehicle itself is compared, so the press must change what is
            // seen and not just a number.
            EXPECT_EQ(van->meshs[0]->sharedMaterial(), van->paintMaterials[static_cast<size_t>(look)]);
            if (c.owned) {
                EXPECT_EQ(p.vehicleList.back().paint, look);
            }
        }
        // Trying paints on a vehicle that is not owned must not create a record for it.
        if (!c.owned) {
            EXPECT_EQ(p.vehicleList.size(), 1u);
        }
    }
}

TEST(Showroom, DraggingTurnsTheCameraTheWayOfTheLastDrag) {
    MenuDriver d;
    OpenShowroom(d);
    DollyCart* cart = WorldController::Instance->vechielsScene.dollyCart.get();
    ASSERT_TRUE(cart);
    // Presses at x = 300, moves in two halves and lets go where it stopped. With dx = -200 the
    // pointer goes over 200 to 100.
    auto drag = [&](float dx) {
        const Vector2 from{300, 360};
        d.Mouse(from, true);
        d.Mouse(from + Vector2{dx / 2, 0}, true);
        d.Mouse(from + Vector2{dx, 0}, true);
        d.Mouse(from + Vector2{dx, 0}, false);
    };
    const float before = cart->position;
    drag(-200);
    // The sign of the speed follows the drag: left gives a negative one, and the drag to the right
    // further down turns it positive.
    EXPECT_LT(cart->speed, 0);
    EXPECT_NE(cart->position, before);
    drag(200);
    EXPECT_GT(cart->speed, 0);
    // a still step of a drag keeps the circling forward
    WorldController::Instance->vechielsScene.dollyCart->speed = -0.1f;
    // The handler is called directly with an event left at its defaults, as the pointer helpers
    // above always move. The speed was set to -0.1 just before, so a positive result must come
    // from this call.
    ui::PointerEventData still;
    WorldController::Instance->DragDollyCart(&still);
    EXPECT_GT(cart->speed, 0);
}

TEST(Showroom, ARecordNamingAVehicleWithNoTemplateShowsTheFirstOwnedWithOneLogLine) {
    MenuDriver d;
    RegisterVan(300);
    // The record is prepared before the menu opens, because that is when the named vehicle is
    // looked up. The Van is put in as the owned vehicle to fall back on.
    PlayerData& p = game::Data::Player();
    p.vehicle = "Hovercraft";
    p.vehicleList.push_back({.name = "Van", .attributeList = {}, .paint = 0, .nowChallenge = {}, .bestChallenge = {}});
    // Capturing has to start before the showroom opens to catch the line. Exactly one is expected,
    // so the lookup may not report the same name repeatedly.
    Log::Capture log;
    OpenShowroom(d);
    EXPECT_EQ(log.Count("Hovercraft"), 1);
    EXPECT_EQ(Shown(), "Van");
    // The record itself must be corrected too, so that the next run does not ask for the missing
    // vehicle again.
    EXPECT_EQ(p.vehicle, "Van");
}

TEST(Showroom, APriceBeyondAnyBalanceIsRefusedNotWrapped) {
    MenuDriver d;
    OpenShowroom(d);
    game::Vehicle* golf = WorldController::Instance->ShownVehicle();
    PlayerData& p = game::Data::Player();
    golf->upgradeCost = 2000000000;
    p.vehicleList[0].attributeList[0].value = 2;
    // The price needs more than 32 bits. Cut down to a signed 32-bit number, 7000000000 would
    // become -1589934592, which any balance could pay.
    EXPECT_GT(WorldController::UpgradeCost(*golf, game::VehicleAttributeType::Armor), 7000000000LL);
    // The largest signed 32-bit number, so even the fullest purse of that size is below the price.
    p.money = 2147483647;
    ASSERT_TRUE(d.Click(kRows + "Fuel/UpgradeBtn"));
    EXPECT_TRUE(NoGOpen());
    EXPECT_EQ(p.money, 2147483647);
}

} // namespace

namespace {

TEST(ShowroomWalk, APlayerBuysThePickupUpgradesPaintsAndDrivesTheFirstStageWithIt) {
    // Declared outside the block, because the record has to outlive the driver and its menu for
    // the second half of the test.
    PlayerData walked;
    {
        MenuDriver d;
        game::Data::Player().money = 10000;
        // Saved before the world opens, so the stored record and the live one start with the same
        // balance.
        game::Data::Player().Save();
        d.Open("World");
        d.Seconds(0.6f);
        ASSERT_TRUE(d.Click("Canvas/Modes/Main/Buttons/Vehicle"));
        d.Seconds(0.6f);
        // Steps on until the Pickup shows, without relying on its place in the list. The limit of
        // 8 presses ends the loop if it is not there, and the check below then says so.
        for (int i = 0; i < 8 && Shown() != "Pickup"; ++i) ASSERT_TRUE(d.Click(kPanel + "NextVehicle"));
        ASSERT_EQ(Shown(), "Pickup") << "the roster has no Pickup";
        const game::Vehicle* pickup = WorldController::Instance->ShownVehicle();
        const int unlock = pickup->unlockCost;
        ASSERT_TRUE(d.Click(kPanel + "Showroom/Unlock/Button"));
        // Both prices are read before buying: the first takes the weapon from level 0 to 1, the
        // second from 1 to 2. Their sum and the unlock price must be exactly what is missing from
        // the 10000 at the end.
        const int64_t first = pickup->UpgradePrice(0), second = pickup->UpgradePrice(1);
        ASSERT_EQ(TextOf(kRows + "Weapon/UpgradeBtn/Cost"), std::to_string(first) + " G");
        ASSERT_TRUE(d.Click(kRows + "Weapon/UpgradeBtn"));
        ASSERT_TRUE(d.Click(kRows + "Weapon/UpgradeBtn"));
        // One press on a newly bought vehicle goes from paint 0 to 1, the value the record is
        // checked for below.
        ASSERT_TRUE(d.Click(kPanel + "PaintButton"));
        ASSERT_TRUE(d.Click("Canvas/Modes/Vehicle/BackButton"));
        d.Seconds(0.6f);
        // Read back from storage while the driver still exists, so what is compared is what the
        // menu saved.
        walked = game::Data::Load<PlayerData>();
        EXPECT_EQ(walked.money, 10000 - unlock - first - second);
    }
    EXPECT_EQ(walked.vehicle, "Pickup");
    ASSERT_EQ(walked.vehicleList.size(), 2u);
    // Index 1, as the Golf the player began with comes first.
    const PlayerData::VehicleData& record = walked.vehicleList[1];
    EXPECT_EQ(record.name, "Pickup");
    EXPECT_EQ(Level(record, game::VehicleAttributeType::Weapon), 2);
    EXPECT_EQ(Level(record, game::VehicleAttributeType::Armor), 0);
    EXPECT_EQ(record.paint, 1);

    // the next run takes the record as the menu left it
    testing_support::TempDataDir dir;
    game::Data::Player() = walked;
    // The new folder starts without this record, so it is put both in memory and in storage before
    // the stage is played.
    walked.Save();
    auto r = deadline::app::PlayStage({.stage = "1.1", .vehicle = "", .seed = 3});
    ASSERT_TRUE(r.started) << r.error;
    EXPECT_TRUE(r.ended());
    EXPECT_GT(r.shotsFired, 0);
    const PlayerData after = game::Data::Load<PlayerData>();
    EXPECT_EQ(after.vehicle, "Pickup");
    // Playing may change other parts of the player's data, so just the choice and the Pickup's own
    // record are compared: levels and paint must come through the run untouched.
    EXPECT_EQ(after.vehicleList.at(1), record);
}

} // namespace

namespace {

TEST(Garage, PricesShowRoundedChargeTruncatedAndTheRowWraps) {
    {
        // This runtime lives in a block of its own, so it is gone before the menu driver further
        // down starts.
        Runtime rt;
        content::RegisterAll();
        game::Vehicle* v = Resources::Load<game::Vehicle>("Vehicles/Golf");
        ASSERT_TRUE(v);
        // The rows fit cost * (1 + markup * level): 100 * (1 + 1.25 * 2) = 350. The last row gives
        // 10 * 2.25 = 22.5, which is shown rounded as 23 but charged cut off as 22.
        const struct {
            int cost;
            float markup;
            int level;
            int64_t shown, charged;
        } cases[] = {{100, 1.25f, 0, 100, 100}, {100, 1.25f, 2, 350, 350}, {10, 1.25f, 1, 23, 22}};
        for (const auto& c : cases) {
            v->upgradeCost = c.cost;
            v->upgradeCostMarkup = c.markup;
            EXPECT_EQ(game::GarageController::ShownPrice(*v, c.level), c.shown) << c.cost << " at " << c.level;
            EXPECT_EQ(game::GarageController::ChargedPrice(*v, c.level), c.charged) << c.cost << " at " << c.level;
        }
    }
    MenuDriver d;
    game::SceneLoader::flag = "";
    d.Open("World");
    d.Seconds(0.6f);
    ASSERT_TRUE(d.Click("Canvas/Modes/Main/Buttons/Vehicle"));
    d.Seconds(0.6f);
    ASSERT_TRUE(d.Click(kPanel + "GarageButton"));
    // The garage is a scene of its own, so the test waits until it is the current one, with a
    // limit in case the change does not come.
    ASSERT_TRUE(d.TickUntil([&] { return d.Scene() == "Garage"; }, 300));
    d.Seconds(0.5f);
    PlayerData& p = game::Data::Player();
    const game::Vehicle* golf = Resources::Load<game::Vehicle>("Vehicles/Golf");
    ASSERT_TRUE(golf);
    // exactly the charge in hand buys the level
    p.money = game::GarageController::ChargedPrice(*golf, 0);
    // With a price of zero the empty balance checked after the purchase would prove nothing.
    ASSERT_GT(p.money, 0);
    // The label carries the rounded price while the balance was set from the truncated one; the
    // two can differ by 1 G, so each is compared with its own function.
    ASSERT_EQ(TextOf("Canvas/Layout/AttributeList/Armor/UpgradeBtn/Cost"),
              std::to_string(game::GarageController::ShownPrice(*golf, 0)) + " G");
    ASSERT_TRUE(d.Click("Canvas/Layout/AttributeList/Armor/UpgradeBtn"));
    EXPECT_EQ(p.money, 0);
    EXPECT_EQ(Level(p.vehicleList.at(0), game::VehicleAttributeType::Armor), 1);
    EXPECT_EQ(TextOf("Canvas/Layout/AttributeList/Armor/UpgradeBtn/Cost"),
              std::to_string(game::GarageController::ShownPrice(*golf, 1)) + " G");
    // once round the row and back to the first, the camera with it
    GameObject* cam = GameObject::Find("Camera");
    // As many presses as there are vehicles make one full round, whatever the size of the roster.
    const int count = static_cast<int>(Resources::LoadAll<game::Vehicle>("Vehicles").size());
    for (int i = 0; i < count; ++i) ASSERT_TRUE(d.Click("Canvas/Next"));
    // Gives the camera time to travel back to the first vehicle, which stands at x = 0.
    d.Seconds(0.7f);
    EXPECT_NEAR(cam->transform()->position().x, 0, 0.01f);
    EXPECT_EQ(p.vehicle, "Golf");
}

} // namespace

namespace {

// The card's left edge in screen pixels, used as the right-hand limit of the space a vehicle may
// fill.
float CardLeft(const std::string& path) { return GameObject::Find(path)->GetComponent<ui::RectTransform>()->screenRect().x; }

TEST(Garage, EveryVehicleTurnsClearOfTheCardAndInsideTheScreen) {
    MenuDriver d;
    d.Open("Garage");
    d.Seconds(0.5f);
    auto* garage = GameObject::Find("GarageController")->GetComponent<game::GarageController>();
    for (size_t i = 0; i < garage->vehicles.size(); ++i) {
        // The first vehicle is in view when the garage opens, so the arrow is pressed from the
        // second one on.
        if (i > 0) {
            ASSERT_TRUE(d.Click("Canvas/Next"));
        }
        // The camera has to come to rest first, or the framing would be judged while it is still
        // moving.
        d.Seconds(0.7f);
        EXPECT_TRUE(framing_test::InView(garage->vehicles[i].get(), framing_test::Sweep(garage->vehicles[i].get()), CardLeft("Canvas/Layout")));
    }
}

TEST(Showroom, EveryVehicleStaysInViewAllRoundTheDolly) {
    MenuDriver d;
    OpenShowroom(d);
    WorldController* w = WorldController::Instance;
    const float cardLeft = CardLeft(kPanel + "Showroom");
    for (size_t i = 0; i < w->vehicles.size(); ++i) {
        // Makes sure the arrow moved exactly one place, so the loop really looks at each vehicle
        // in the list once.
        ASSERT_EQ(w->vehicleIndex, static_cast<int>(i));
        // once round the platform by dragging, a look at every step
        const Vector2 from{300, 360};
        d.Mouse(from, true);
        // Twenty steps of 20 pixels to the left, 400 in all. The last is at x = -100, outside the
        // window, and the drag goes on because the button is still held.
        for (int step = 1; step <= 20; ++step) {
            d.Mouse(from - Vector2{20.0f * static_cast<float>(step), 0}, true);
            ASSERT_TRUE(framing_test::InView(w->ShownVehicle(), framing_test::Corners(w->ShownVehicle()), cardLeft)) << "drag step " << step;
        }
        // Lets go where the last step ended, so the release does not turn the camera to an angle
        // that was not looked at.
        d.Mouse(from - Vector2{400, 0}, false);
        ASSERT_TRUE(d.Click(kPanel + "NextVehicle"));
        d.Seconds(0.6f);
    }
}

} // namespace
