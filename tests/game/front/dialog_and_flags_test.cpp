// Message dialogs open, close and close as a group; country flags are found by code.

#include "game/front/CountryFlag.h"
#include "game/front/DialogModal.h"

#include "tests/support/World.h"

#include "engine/ui/UI.h"

#include <gtest/gtest.h>

namespace {

using namespace engine;
using game::DialogModal;

// Dialogs are assembled in code, so the references a DialogModal works with are wired by hand
// before its first frame.
class Dialogs : public testing_support::World {
protected:
    DialogModal* Make(const std::string& name, Transform* parent) {
        ui::RectTransform* rt = ui::CreateRect(name, parent);
        auto* d = rt->gameObject()->AddComponent<DialogModal>();
        d->rect = rt;
        d->canvasGroup = rt->gameObject()->AddComponent<ui::CanvasGroup>();
        d->canvasGroup->SetAlpha(0);
        // The box hangs under the dialog's own rect, so a dialog parented to another dialog's box
        // sits two levels below it, not one.
        ui::RectTransform* box = ui::CreateRect("Box", rt);
        d->box = box->transform();
        return d;
    }
};

TEST_F(Dialogs, ADialogHidesAtStartPopsOpenAndFadesAwayOnClose) {
    ui::Canvas* canvas = ui::CreateCanvas("Canvas");
    DialogModal* d = Make("NoG", canvas->transform());
    // No Close has been called yet, so this single frame alone has to leave the object inactive.
    Tick();
    EXPECT_FALSE(d->gameObject()->activeSelf());
    d->Open();
    Tick(30);
    EXPECT_TRUE(d->isOpen());
    EXPECT_FLOAT_EQ(d->canvasGroup->alpha(), 1);
    EXPECT_NEAR(d->box->localScale().x, 1, 1e-3);
    d->Close();
    // Close flips isOpen at once while the object stays active for the fade, so both states are
    // read before the next Tick.
    EXPECT_FALSE(d->isOpen());
    EXPECT_TRUE(d->gameObject()->activeSelf()) << "still fading";
    Tick(30);
    EXPECT_FALSE(d->gameObject()->activeSelf());
}

TEST_F(Dialogs, ClosingAGroupClosesItsDirectChildDialogsOnly) {
    ui::Canvas* canvas = ui::CreateCanvas("Canvas");
    DialogModal* group = Make("Dialogs", canvas->transform());
    DialogModal* child = Make("Child", group->transform());
    // Parented to the child's box, which puts it outside the group's direct children although it
    // is still inside its hierarchy.
    DialogModal* grandChild = Make("GrandChild", child->box.get());
    Tick();
    group->Open();
    child->Open();
    grandChild->Open();
    Tick(30);
    group->CloseGroup();
    Tick(30);
    EXPECT_FALSE(child->gameObject()->activeSelf());
    EXPECT_TRUE(group->isOpen()) << "the group itself stays";
    EXPECT_TRUE(grandChild->isOpen()) << "dialogs further down are not the group's";
}

TEST(CountryFlags, ACodeFindsTheTextureOfItsLowerCaseNameAndNothingElse) {
    game::CountryFlag flags;
    // A default is set so that a lookup falling back to it would return non-null and fail the last
    // two checks.
    flags.defaultFlag = std::make_shared<Texture2D>(1, 1, "default");
    flags.flag = {std::make_shared<Texture2D>(1, 1, "de"), std::make_shared<Texture2D>(1, 1, "us")};
    EXPECT_EQ(flags.Find("DE"), flags.flag[0]);
    EXPECT_EQ(flags.Find("us"), flags.flag[1]);
    EXPECT_EQ(flags.Find("fr"), nullptr);
    EXPECT_EQ(flags.Find(""), nullptr) << "not the default either";
}

} // namespace
