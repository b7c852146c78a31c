/*
 * Renders small scenes with known colours and checks the pixels, and in places the renderer's
 * counts of items, draw calls and triangles. Most tests use unlit materials, so the expected
 * colour is the material's own and any difference comes from the feature under test. The scenes
 * look along +z from a camera at the origin. Settings such as fog, ambient light and render scale
 * are global and act on the next Draw, so they are set before it.
 */
#include "tests/engine/platform/GLFixture.h"

#include "engine/render/RenderWorld.h"

using namespace engine;
using testing_support::ColorNear;

namespace {

class GLRender : public testing_support::GLWorld {
protected:
    std::shared_ptr<Material> Unlit(Color c) {
        auto m = std::make_shared<Material>("Unlit", c);
        m->lit = false;
        return m;
    }
};

TEST_F(GLRender, CamerasClearToTheirBackgroundInDepthOrderAndViewport) {
    Camera* a = MakeCamera({0.2f, 0.4f, 0.6f, 1});
    Draw();
    EXPECT_TRUE(ColorNear(At(centreX(), centreY()), {0.2f, 0.4f, 0.6f, 1}));

    // This camera covers the right half, x 160 to 319, and its higher depth puts it after the
    // first one. Samples at x 10 and x 310 fall on either side of the split.
    Camera* b = MakeCamera({1, 0, 0, 1});
    b->rect = {0.5f, 0, 0.5f, 1};
    b->depth = 1;
    Draw();
    EXPECT_TRUE(ColorNear(At(10, centreY()), {0.2f, 0.4f, 0.6f, 1}));
    EXPECT_TRUE(ColorNear(At(kWidth - 10, centreY()), {1, 0, 0, 1}));

    // drawn first, the small camera is covered by the full one
    b->depth = -1;
    Draw();
    EXPECT_TRUE(ColorNear(At(kWidth - 10, centreY()), {0.2f, 0.4f, 0.6f, 1}));

    // One camera is switched off through its object and the other through its component; both ways
    // have to keep it from drawing.
    a->gameObject()->SetActive(false);
    b->SetEnabled(false);
    Draw();
    EXPECT_TRUE(ColorNear(At(centreX(), centreY()), Color::black())) << "no camera: nothing drawn";
}

TEST_F(GLRender, BoxColourFollowsMaterialLightsAndEmission) {
    MakeCamera(Color::black());
    GameObject* sunObject = GameObject::Create("Sun");
    // light travelling along +z falls straight onto the face turned to the camera
    sunObject->transform()->SetRotation(Quaternion::identity());
    Light* sun = sunObject->AddComponent<Light>();
    // The box starts without a material because each case below gives it a new one.
    GameObject* box = Box({0, 0, 10}, nullptr, {4, 4, 1});
    auto* r = box->GetComponent<MeshRenderer>();

    struct Case {
        const char* what;
        bool lit;
        Color base, ambient;
        float sunIntensity;
        bool emission;
        Color emissionColor;
        Color expected;
    } cases[] = {
        {"unlit", false, {0.9f, 0.1f, 0.3f, 1}, {0, 0, 0, 1}, 1, false, {}, {0.9f, 0.1f, 0.3f, 1}},
        // facing ambient light is 0.85 of the ambient colour on a vertical face
        {"sun and ambient", true, {0.8f, 0.6f, 0.4f, 1}, {0.2f, 0.2f, 0.2f, 1}, 0.5f, false, {},
         {0.8f * 0.67f, 0.6f * 0.67f, 0.4f * 0.67f, 1}},
        {"no light", true, {0.8f, 0.6f, 0.4f, 1}, {0, 0, 0, 1}, 0, false, {}, Color::black()},
        {"emission on", true, {0.8f, 0.6f, 0.4f, 1}, {0, 0, 0, 1}, 0, true, {0.1f, 0.7f, 0.2f, 1}, {0.1f, 0.7f, 0.2f, 1}},
        {"emission colour without the keyword", true, {0.8f, 0.6f, 0.4f, 1}, {0, 0, 0, 1}, 0, false,
         {0.1f, 0.7f, 0.2f, 1}, Color::black()},
    };
    // In the sun and ambient case the light adds up to 0.5 + 0.2 * 0.85 = 0.67, so a red of 0.8 is
    // drawn as 0.536. An emission colour counts only while its keyword is enabled, which the last
    // two cases tell apart.
    for (const Case& c : cases) {
        auto m = std::make_shared<Material>(c.what, c.base);
        m->lit = c.lit;
        m->SetColor("_EmissionColor", c.emissionColor);
        if (c.emission) m->EnableKeyword("_EMISSION");
        r->SetSharedMaterial(m);
        RenderSettings::SetAmbientLight(c.ambient);
        sun->intensity = c.sunIntensity;
        Draw();
        EXPECT_TRUE(ColorNear(At(centreX(), centreY()), c.expected)) << c.what;
    }

    // a renderer's own material changes only that renderer
    auto shared = std::make_shared<Material>("Shared", Color::white());
    shared->lit = false;
    r->SetSharedMaterial(shared);
    GameObject* other = Box({-3, 0, 10}, shared);
    // material() gives this renderer a material of its own, so the neighbour still using the
    // shared one stays white.
    r->material()->SetColor(Color::blue());
    Draw();
    Vector3 otherOnScreen = Camera::main()->WorldToScreenPoint(other->transform()->position());
    EXPECT_TRUE(ColorNear(At(centreX() + 20, centreY()), Color::blue()));
    EXPECT_TRUE(ColorNear(At(otherOnScreen), Color::white()));
}

TEST_F(GLRender, FogTurnsFarObjectsTowardTheFogColour) {
    Camera* cam = MakeCamera(Color::black());
    // The farthest box stands at 150, so the far plane has to lie beyond it.
    cam->farClipPlane = 500;
    RenderSettings::SetFog(true);
    RenderSettings::SetFogColor({0, 1, 0, 1});
    RenderSettings::SetFogStartDistance(0);
    RenderSettings::SetFogEndDistance(100);
    GameObject* box = Box({0, 0, 10}, Unlit({1, 0, 1, 1}), {40, 40, 1});
    for (float face : {5.0f, 30.0f, 75.0f, 150.0f}) {
        // The box is 1 thick, so adding 0.5 puts its near face exactly at the distance under test.
        // Scaling it by the distance keeps its size on screen the same.
        box->transform()->SetPosition({0, 0, face + 0.5f});
        box->transform()->SetLocalScale({face * 4, face * 4, 1});
        Draw();
        // The expected colour uses the engine's own fog factor, so this checks that the drawn fog
        // agrees with it. Three distances lie inside the range of 0 to 100, and 150 lies past its
        // end.
        float f = RenderSettings::FogFactor(face);
        EXPECT_TRUE(ColorNear(At(centreX(), centreY()), Color::Lerp({1, 0, 1, 1}, {0, 1, 0, 1}, f))) << face;
    }
    RenderSettings::SetFog(false);
    // The box is still at 150, where the fog was at its strongest, and now shows its plain colour.
    Draw();
    EXPECT_TRUE(ColorNear(At(centreX(), centreY()), {1, 0, 1, 1}));
}

TEST_F(GLRender, MainTexOffsetMovesTheTexture) {
    MakeCamera(Color::black());
    auto tex = std::make_shared<Texture2D>(2, 1);
    tex->SetPixel(0, 0, Color::red());
    tex->SetPixel(1, 0, Color::blue());
    tex->Apply();
    // Point filtering keeps the two texels from blending, so the samples are pure red or blue.
    tex->filterMode = FilterMode::Point;
    auto m = Unlit(Color::white());
    m->SetMainTexture(tex);
    GameObject* quad = CreatePrimitive(PrimitiveType::Quad, m);
    quad->transform()->SetPosition({0, 0, 5});
    quad->transform()->SetLocalScale({4, 4, 1});
    // The quad spans x -2 to 2, so x -1 reads u 0.25, the red texel, and x 1 reads u 0.75, the
    // blue one.
    Vector3 left = Camera::main()->WorldToScreenPoint({-1, 0, 5});
    Vector3 right = Camera::main()->WorldToScreenPoint({1, 0, 5});
    Draw();
    EXPECT_TRUE(ColorNear(At(left), Color::red()));
    EXPECT_TRUE(ColorNear(At(right), Color::blue()));
    // Moved by half, the left sample reads u 0.75, which is blue. The right one reads 1.25, which
    // wraps round to 0.25 and is red.
    m->SetTextureOffset("_MainTex", {0.5f, 0});
    Draw();
    EXPECT_TRUE(ColorNear(At(left), Color::blue()));
    EXPECT_TRUE(ColorNear(At(right), Color::red()));
}

// A texture seen from far off is drawn from its smaller levels: a fine red and blue
// checker blends to purple instead of flickering between the two, at any size (odd sides
// included), and a changed picture brings its smaller levels along.
TEST_F(GLRender, FarTexturesShowTheMeanOfTheirTexels) {
    MakeCamera(Color::black());
    auto m = Unlit(Color::white());
    GameObject* quad = CreatePrimitive(PrimitiveType::Quad, m);
    quad->transform()->SetPosition({0, 0, 60});
    quad->transform()->SetLocalScale({2, 2, 1});
    // 64 halves evenly down to 1, while 63 leaves a remainder at each halving: 31, 15, 7, 3, 1.
    for (int side : {64, 63}) {
        auto tex = Texture2D::Checker(side, side, Color::red(), Color::blue());
        m->SetMainTexture(tex);
        Draw();
        Color c = At(centreX(), centreY());
        EXPECT_NEAR(c.r, 0.5f, 0.12f) << side;
        EXPECT_NEAR(c.b, 0.5f, 0.12f) << side;
        EXPECT_LT(c.g, 0.05f) << side;
        // If Apply renewed just the full-size picture, the far quad would still show the old
        // purple from its smaller levels.
        tex->Fill(Color::green());
        tex->Apply();
        Draw();
        EXPECT_TRUE(ColorNear(At(centreX(), centreY()), Color::green())) << side;
    }
}

TEST_F(GLRender, TransparentMaterialsBlendOverWhatIsBehind) {
    MakeCamera(Color::black());
    Box({0, 0, 20}, Unlit(Color::red()), {60, 60, 1});
    auto glass = Unlit({1, 1, 1, 0.25f});
    glass->transparent = true;
    Box({0, 0, 10}, glass, {2, 2, 0.1f});
    Draw();
    // White at alpha 0.25 over red gives green and blue 0.25 * 1 + 0.75 * 0 = 0.25, while red
    // stays at 1. The corner pixel misses the glass and shows the plain background box.
    EXPECT_TRUE(ColorNear(At(centreX(), centreY()), {1, 0.25f, 0.25f, 1}));
    EXPECT_TRUE(ColorNear(At(10, 10), Color::red()));
}

TEST_F(GLRender, HalfRenderScaleStillFillsTheWindow) {
    MakeCamera({0.1f, 0.2f, 0.3f, 1});
    Box({0, 0, 10}, Unlit({0.9f, 0.8f, 0.1f, 1}), {4, 4, 1});
    ScalableBufferManager::ResizeBuffers(0.5f, 0.5f);
    Draw();
    // The pixels have already been read back, so restoring the scale here does not change what is
    // checked below.
    ScalableBufferManager::ResizeBuffers(1, 1);
    EXPECT_TRUE(ColorNear(At(centreX(), centreY()), {0.9f, 0.8f, 0.1f, 1}));
    // One pixel in from each corner: a half-size picture that was not stretched over the window
    // would leave some of these without the background colour.
    for (auto [x, y] : {std::pair{1, 1}, {kWidth - 2, 1}, {1, kHeight - 2}, {kWidth - 2, kHeight - 2}})
        EXPECT_TRUE(ColorNear(At(x, y), {0.1f, 0.2f, 0.3f, 1})) << x << "," << y;
}

TEST_F(GLRender, OneMaterialDrawsInOneCallAndLargeMeshesAsInstances) {
    MakeCamera(Color::black());
    auto a = Unlit(Color::white());
    auto b = Unlit(Color::red());
    // Ten columns and five rows, where i / 10 is meant as whole-number division. Even boxes are
    // red and odd ones white, so box 0 at (-4.5, -2) is red and box 1 beside it is white.
    for (int i = 0; i < 50; ++i) Box({(i % 10) - 4.5f, (i / 10) - 2.0f, 15}, i % 2 ? a : b, {0.5f, 0.5f, 0.5f});
    Draw();
    EXPECT_EQ(renderer->stats().items, 50);
    // two untextured materials that differ in colour alone share one draw; each box
    // keeps its own colour (checked below)
    EXPECT_EQ(renderer->stats().drawCalls, 1);
    // faces turned away are left out before the rasteriser: at most three faces of a box show
    EXPECT_LE(renderer->stats().triangles, 50 * 6);
    // A visible box shows at least one face of two triangles, so fewer than 100 would mean that
    // boxes are missing.
    EXPECT_GE(renderer->stats().triangles, 50 * 2);
    EXPECT_TRUE(ColorNear(At(Camera::main()->WorldToScreenPoint({-4.5f, -2, 15})), Color::red()));
    EXPECT_TRUE(ColorNear(At(Camera::main()->WorldToScreenPoint({-3.5f, -2, 15})), Color::white()));

    // meshes too big to gather on the CPU: one instanced draw for all copies, each in its place
    auto ball = Mesh::Sphere(0.5f, 48, 32);
    // Guards the premise of this part: with a smaller ball the draw call count below would not be
    // testing the instanced path.
    ASSERT_GT(ball->vertices.size(), 1024u);
    auto green = Unlit(Color::green());
    for (int i = 0; i < 3; ++i) {
        GameObject* g = GameObject::Create("Ball");
        g->transform()->SetPosition({-3.0f + 3 * i, 3, 15});
        g->AddComponent<MeshFilter>()->SetSharedMesh(ball);
        g->AddComponent<MeshRenderer>()->SetSharedMaterial(green);
    }
    Draw();
    // One call for the 50 boxes as before and one for the three balls together.
    EXPECT_EQ(renderer->stats().drawCalls, 2);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(ColorNear(At(Camera::main()->WorldToScreenPoint({-3.0f + 3 * i, 3, 15})), Color::green())) << i;
    // Midway between two balls of radius 0.5 centred at x -3 and 0, so it stays black unless a
    // copy is misplaced or too large.
    EXPECT_TRUE(ColorNear(At(Camera::main()->WorldToScreenPoint({-1.5f, 3, 15})), Color::black()));
}

TEST_F(GLRender, TurnedScaledAndMirroredMeshesShowTheirFronts) {
    MakeCamera(Color::black());
    // the far faces of a closed mesh would show instead if fronts were taken for backs
    auto m = std::make_shared<Material>("Lit", Color::white());
    GameObject* sunObject = GameObject::Create("Sun");
    sunObject->transform()->SetRotation(Quaternion::identity());
    sunObject->AddComponent<Light>();
    RenderSettings::SetAmbientLight(Color::black());
    // A negative scale on one axis turns the winding of the triangles round, and on two axes turns
    // it back: -2 * 2 * 2 is negative, -2 * -2 * 2 is positive. Choosing fronts by winding alone
    // would fail for the mirrored case.
    struct Case {
        const char* what;
        Vector3 scale, euler;
    } cases[] = {{"plain", {2, 2, 2}, {0, 0, 0}},
                 {"turned", {2, 2, 2}, {0, 30, 0}},
                 {"stretched", {3, 1, 0.5f}, {0, 0, 0}},
                 {"mirrored", {-2, 2, 2}, {0, 0, 0}},
                 {"mirrored twice", {-2, -2, 2}, {0, 0, 0}}};
    // Large meshes go as instances rather than into the batch: the same must hold there.
    // A red box sits inside a white ball, hidden as long as the ball shows its fronts.
    auto big = Mesh::Sphere(0.5f, 48, 32);
    ASSERT_GT(big->vertices.size(), 1024u);
    auto white = std::make_shared<Material>("White", Color::white());
    white->lit = false;
    auto red = std::make_shared<Material>("Red", Color::red());
    red->lit = false;
    GameObject* inside = CreatePrimitive(PrimitiveType::Cube, red);
    inside->transform()->SetPosition({0, 0, 8});
    inside->transform()->SetLocalScale({0.3f, 0.3f, 0.3f});
    for (const Case& c : cases) {
        GameObject* g = GameObject::Create("Ball");
        g->AddComponent<MeshFilter>()->SetSharedMesh(big);
        g->AddComponent<MeshRenderer>()->SetSharedMaterial(white);
        g->transform()->SetPosition({0, 0, 8});
        g->transform()->SetEulerAngles(c.euler);
        // Doubled so that the small box fits inside even the thinnest ball: stretched, it is 0.5 *
        // 2 = 1 deep, against 0.3 for the box.
        g->transform()->SetLocalScale(c.scale * 2.0f);
        Draw();
        EXPECT_TRUE(ColorNear(At(centreX(), centreY()), Color::white())) << c.what << " (instanced): the ball's front hides the box";
        // Removed at once, or this ball could cover the centre in the next case.
        DestroyImmediate(g);
    }
    // The box sits where the wedges go, so it would add to the triangle count and could colour the
    // centre pixel.
    DestroyImmediate(inside);
    for (const Case& c : cases) {
        // a wedge: its front faces the camera with full light, its back slopes away
        GameObject* g = CreatePrimitive(PrimitiveType::Wedge, m);
        g->transform()->SetPosition({0, 0, 8});
        g->transform()->SetEulerAngles(c.euler);
        g->transform()->SetLocalScale(c.scale);
        Draw();
        EXPECT_GT(renderer->stats().triangles, 0) << c.what;
        EXPECT_LE(renderer->stats().triangles, 6) << c.what << ": faces turned away are left out";
        // Ambient light is black, so brightness here has to come from the sun on a face turned
        // toward the camera.
        EXPECT_GT(At(centreX(), centreY()).r, 0.05f) << c.what << ": a front face is seen";
        DestroyImmediate(g);
    }
}

TEST_F(GLRender, OverlayIsDrawnOverTheWorldAtFullSize) {
    MakeCamera(Color::black());
    Box({0, 0, 10}, Unlit(Color::red()), {30, 30, 1});
    // The source is asked for its batches when a frame is drawn. Its coordinates are window pixels
    // counted from the bottom, as in At: the blue square from 10 to 50 is found at (30, 30).
    int id = RenderWorld::Get().AddOverlaySource([](int, int, std::vector<OverlayBatch>& out) {
        OverlayBatch b;
        auto quad = [&](float x0, float y0, float x1, float y1, Color c) {
            OverlayVertex v[4] = {{{x0, y0}, {0, 0}, c}, {{x0, y1}, {0, 1}, c}, {{x1, y1}, {1, 1}, c}, {{x1, y0}, {1, 0}, c}};
            // The batch is a plain list of triangles, so the four corners are written out as two
            // triangles sharing the diagonal from 0 to 2.
            for (int i : {0, 1, 2, 0, 2, 3}) b.vertices.push_back(v[i]);
        };
        quad(10, 10, 50, 50, Color::blue());
        quad(100, 10, 140, 50, {1, 1, 1, 0.5f});
        out.push_back(std::move(b));
    });
    ScalableBufferManager::ResizeBuffers(0.5f, 0.5f);
    Draw();
    ScalableBufferManager::ResizeBuffers(1, 1);
    EXPECT_TRUE(ColorNear(At(30, 30), Color::blue()));
    EXPECT_TRUE(ColorNear(At(10, 10), Color::blue())) << "the overlay is not scaled with the 3D pass";
    // Half-transparent white over the red box: green and blue become 0.5 * 1 + 0.5 * 0 = 0.5.
    EXPECT_TRUE(ColorNear(At(120, 30), {1, 0.5f, 0.5f, 1}));
    EXPECT_TRUE(ColorNear(At(200, 30), Color::red()));
    // The source is registered with the shared render world, so it is taken out again by its id
    // before the test ends.
    RenderWorld::Get().RemoveOverlaySource(id);
}

} // namespace
