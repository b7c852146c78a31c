/*
 * Checks how renderers share and copy materials, how a Material keeps its colors, keywords and
 * texture placement, and how the fog factor follows from distance. The renderer tests compare
 * shared_ptr identities: a copy shows as a different pointer, and an edit through a shared pointer
 * shows in each holder. The fog test works on static RenderSettings, so its later checks build on
 * the values set earlier in the same test.
 */
#include "engine/render/Render.h"
#include "tests/support/World.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

using MaterialTest = testing_support::World;

TEST_F(MaterialTest, RendererInstanceIsMadeOnceAndLeavesTheSharedMaterialAlone) {
    auto paint = std::make_shared<Material>("Red", Color::red());
    GameObject* a = CreatePrimitive(PrimitiveType::Cube, paint);
    GameObject* b = CreatePrimitive(PrimitiveType::Cube, paint);
    auto* ra = a->GetComponent<MeshRenderer>();
    auto* rb = b->GetComponent<MeshRenderer>();

    // The first material() call copies the shared material and puts the copy in this renderer's
    // slot, which is why sharedMaterial() below returns the copy as well.
    auto own = ra->material();
    EXPECT_NE(own, paint);
    EXPECT_EQ(own->name, "Red (Instance)");
    EXPECT_EQ(ra->material(), own) << "a second call must not copy again";
    EXPECT_EQ(ra->sharedMaterial(), own);
    own->SetColor(Color::green());
    EXPECT_EQ(paint->color(), Color::red());
    EXPECT_EQ(rb->sharedMaterial(), paint);

    // editing the shared material changes every renderer still using it
    rb->sharedMaterial()->SetColor("_Color", Color::blue());
    EXPECT_EQ(paint->color(), Color::blue());

    // putting a shared material back makes the next material() copy again
    ra->SetSharedMaterial(paint);
    auto second = ra->material();
    EXPECT_NE(second, own);
    EXPECT_NE(second, paint);
    // The copy takes the values of the moment: the blue set on paint just before, not its original
    // red or the first copy's green.
    EXPECT_EQ(second->color(), Color::blue());
}

TEST_F(MaterialTest, MaterialArraysRoundTripAndInstanceEverySlot) {
    auto m1 = std::make_shared<Material>("A");
    auto m2 = std::make_shared<Material>("B");
    GameObject* g = CreatePrimitive(PrimitiveType::Sphere);
    auto* r = g->GetComponent<MeshRenderer>();
    r->SetSharedMaterials({m1, m2});
    // A copy of the array, so it survives the slots being overwritten with Fade and can be put
    // back.
    std::vector<std::shared_ptr<Material>> recorded = r->sharedMaterials();
    auto fade = std::make_shared<Material>("Fade");
    r->SetSharedMaterials(std::vector<std::shared_ptr<Material>>(recorded.size(), fade));
    EXPECT_EQ(r->sharedMaterials()[1], fade);
    r->SetSharedMaterials(recorded);
    EXPECT_EQ(r->sharedMaterials()[0], m1);
    EXPECT_EQ(r->sharedMaterials()[1], m2);
    auto own = r->materials();
    ASSERT_EQ(own.size(), 2u);
    EXPECT_EQ(own[1]->name, "B (Instance)");
    EXPECT_EQ(r->materials()[1], own[1]);
}

TEST(Material, PropertiesKeywordsAndTextureOffsets) {
    Material m("Glow");
    EXPECT_EQ(m.GetColor("_Color"), Color::white());
    EXPECT_EQ(m.GetColor("_EmissionColor"), Color::black());
    EXPECT_TRUE(m.HasProperty("_EmissionColor"));
    EXPECT_FALSE(m.HasProperty("_Nothing"));

    // emission shows only with the keyword on
    m.SetColor("_EmissionColor", Color{1, 0.5f, 0, 1});
    EXPECT_EQ(m.effectiveEmission(), Color::black());
    m.EnableKeyword("_EMISSION");
    // Keywords are not counted: after two enables a single disable must turn this one off.
    m.EnableKeyword("_EMISSION");
    EXPECT_EQ(m.effectiveEmission(), (Color{1, 0.5f, 0, 1}));
    m.DisableKeyword("_EMISSION");
    EXPECT_FALSE(m.IsKeywordEnabled("_EMISSION"));

    uint64_t v = m.version();
    m.SetTextureOffset("_MainTex", {0, 12.5f});
    EXPECT_GT(m.version(), v);
    EXPECT_EQ(m.GetTextureOffset("_MainTex"), (Vector2{0, 12.5f}));
    EXPECT_EQ(m.mainTextureOffset(), (Vector2{0, 12.5f}));
    EXPECT_EQ(m.GetTextureScale("_MainTex"), (Vector2{1, 1}));

    auto copy = m.CreateInstance();
    // An instance keeps the property values but gets an id of its own.
    EXPECT_NE(copy->id(), m.id());
    EXPECT_EQ(copy->GetTextureOffset("_MainTex"), (Vector2{0, 12.5f}));
    EXPECT_EQ(copy->GetColor("_EmissionColor"), (Color{1, 0.5f, 0, 1}));
}

TEST_F(MaterialTest, FogFactorIsLinearBetweenStartAndEnd) {
    EXPECT_EQ(RenderSettings::FogFactor(1000), 0) << "fog is off by default";
    RenderSettings::SetFog(true);
    RenderSettings::SetFogStartDistance(0);
    RenderSettings::SetFogEndDistance(100);
    // Inside the range the factor is (distance - start) / (end - start), so 25 of 0 to 100 gives
    // 0.25; outside it is held at 0 or 1.
    struct Case {
        float distance, factor;
    } cases[] = {{-5, 0}, {0, 0}, {25, 0.25f}, {50, 0.5f}, {100, 1}, {250, 1}};
    for (auto c : cases) EXPECT_FLOAT_EQ(RenderSettings::FogFactor(c.distance), c.factor) << c.distance;
    // start and end equal: a hard edge, no division by zero
    RenderSettings::SetFogStartDistance(100);
    // The end is still 100 from above, and the edge itself already counts as full fog.
    EXPECT_EQ(RenderSettings::FogFactor(99), 0);
    EXPECT_EQ(RenderSettings::FogFactor(100), 1);
}

} // namespace
