// The stage map of the Campaign mode: one page per map, its previews, the page
// arrows, and the start of a stage.

#include "game/world/StageButton.h"
#include "game/world/WorldController.h"

#include "game/audio/AudioBox.h"
#include "game/run/RoadModule.h"

#include "engine/anim/Tween.h"
#include "engine/core/Random.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/CanvasGroup.h"

namespace game {

using namespace engine;
using engine::ui::CanvasGroup;

namespace {

// Limit for each direction, so a page's preview holds at most 20 pieces besides the start piece.
// It also ends the loop if pieces have no length.
constexpr int kMaxPreviewPieces = 10;

Transform* StageList(WorldController::Rect* page) { return page ? page->transform()->Find("List") : nullptr; }

/// the page's key stage: its first entry
const GameProfile* KeyProfile(WorldController::Rect* page) {
    Transform* list = StageList(page);
    return list && list->childCount() > 0 ? EntryProfile(list->GetChild(0)) : nullptr;
}

// Compares by profile name; a missing list or an entry without a profile counts as no match.
bool HoldsStage(WorldController::Rect* page, const std::string& name) {
    Transform* list = StageList(page);
    for (int i = 0; list && i < list->childCount(); ++i)
        if (const GameProfile* p = EntryProfile(list->GetChild(i)); p && p->name == name) return true;
    return false;
}

void SetButton(WorldController::Button* b, bool interactable) {
    if (b) b->interactable = interactable;
}

void ShowButton(WorldController::Button* b, bool shown) {
    if (b) b->gameObject()->SetActive(shown);
}

/// a piece at `z` along the preview's own forward axis, unturned
void PlaceInPreview(RoadModule* piece, Transform* preview, float z) {
    GameObject* g = Instantiate(piece->gameObject(), preview);
    g->transform()->SetLocalPosition({0, 0, z});
    g->transform()->SetLocalRotation(Quaternion::identity());
}

/// places the pieces of the road ahead (direction 1) or behind (-1) of the start piece
void LayRoad(Transform* preview, RoadModule* start, int visibility, int direction) {
    RoadModule* piece = start;
    // d is the distance from the preview's centre to the end of the road laid so far. With a start
    // piece of 20 it begins at 10; a next piece of 30 is centred at 10 + 15 = 25, or -25 behind,
    // and moves d to 40.
    int d = start->length / 2;
    for (int placed = 0; d <= visibility + 20 && placed < kMaxPreviewPieces; ++placed) {
        // Each piece draws its own successor, so the chain follows what the pieces allow. A piece
        // that draws none ends the road early.
        RoadModule* next = piece->DrawSeed();
        if (!next) break;
        const float at = static_cast<float>(d + next->length / 2) * static_cast<float>(direction);
        PlaceInPreview(next, preview, at);
        d += next->length;
        piece = next;
    }
}

} // namespace

// The position in this list is the map index used throughout. Children without a Rect are left out
// and take no number.
std::vector<WorldController::Rect*> WorldController::MapPages() const {
    std::vector<Rect*> out;
    Rect* list = campaignScene.mapList.get();
    if (!list) return out;
    Transform* t = list->transform();
    for (int i = 0; i < t->childCount(); ++i)
        if (auto* rt = t->GetChild(i)->GetComponent<Rect>()) out.push_back(rt);
    return out;
}

void WorldController::InitMap() {
    // -1 stands for not found during the loop below, so the first page that holds the current
    // stage wins.
    campaignScene.nowMapIndex = -1;
    const PlayerData& player = Data::Player();
    const std::vector<Rect*> pages = MapPages();
    Transform* previews = maps ? maps->transform() : nullptr;
    for (size_t i = 0; i < pages.size(); ++i) {
        const GameProfile* key = KeyProfile(pages[i]);
        if (!key) break;
        // Stops at the first closed page instead of skipping it, so previews exist for an unbroken
        // run of pages from the start.
        if (!showAllMap && !FindMap(key->name)) break;
        // Created before the start piece is looked up, so a page without one still gets an empty
        // preview. SelectMap finds previews by page index, and a gap would shift all later ones.
        GameObject* preview = GameObject::Create(pages[i]->gameObject()->name, previews);
        preview->SetActive(false);
        if (campaignScene.nowMapIndex < 0 && HoldsStage(pages[i], player.nowMap))
            campaignScene.nowMapIndex = static_cast<int>(i);
        RoadModule* start = key->startRoadModule.Get<RoadModule>();
        if (!start) continue;
        PlaceInPreview(start, preview->transform(), 0);
        LayRoad(preview->transform(), start, key->visibility, 1);
        LayRoad(preview->transform(), start, key->visibility, -1);
    }
    // a current stage on no open page (an edited record): the first page rather than none
    if (campaignScene.nowMapIndex < 0 && !pages.empty()) campaignScene.nowMapIndex = 0;
    // Here the old and the new index are the same; SelectMap copes with that by the order of its
    // steps.
    SelectMap(campaignScene.nowMapIndex);
}

void WorldController::SelectMap(int index) {
    const std::vector<Rect*> pages = MapPages();
    const int count = static_cast<int>(pages.size());
    if (index < 0 || index >= count) return;
    const GameProfile* key = KeyProfile(pages[static_cast<size_t>(index)]);
    const GameProfile* nextKey = index + 1 < count ? KeyProfile(pages[static_cast<size_t>(index + 1)]) : nullptr;
    const bool hasNext = index + 1 < count;
    Button* prev = campaignScene.prevBtn.get();
    Button* next = campaignScene.nextBtn.get();
    SetButton(next, hasNext);

    if (key) {
        // Background and fog share one colour and the fog ends at the stage's visibility. LayRoad
        // goes on until it is past that distance by 20, so the road's cut end blends into the
        // backdrop.
        if (Camera* cam = Camera::main()) cam->backgroundColor = key->fogColor;
        RenderSettings::SetFogColor(key->fogColor);
        RenderSettings::SetFogEndDistance(static_cast<float>(key->visibility));
    }

    const int old = campaignScene.nowMapIndex;
    Transform* previews = maps ? maps->transform() : nullptr;
    if (previews) {
        // The old preview goes off before the new one comes on. On the first call both are the
        // same object, and the other order would leave it hidden. Closed pages have no preview,
        // hence the range checks.
        if (old >= 0 && old < previews->childCount()) previews->GetChild(old)->gameObject()->SetActive(false);
        if (index < previews->childCount()) previews->GetChild(index)->gameObject()->SetActive(true);
    }

    const PlayerData& player = Data::Player();
    if (!player.newMapDone) {
        Transform* newEntry = nullptr;
        int newPage = 0;
        // Looks for the entry of the player's new stage and the page it is on; the search ends at
        // the first match.
        for (int p = 0; p < count && !newEntry; ++p) {
            Transform* list = StageList(pages[static_cast<size_t>(p)]);
            for (int e = 0; list && e < list->childCount(); ++e)
                if (const GameProfile* prof = EntryProfile(list->GetChild(e)); prof && prof->name == player.newMap) {
                    newEntry = list->GetChild(e);
                    newPage = p;
                    break;
                }
        }
        if (_mode == Mode::Campaign) {
            HighLight(nullptr);
            if (Image* ring = highLight.get()) {
                // Held as references and not as plain pointers, since they are used only when the
                // tween ends half a second later.
                Ref<Transform> entry(newEntry);
                Ref<Button> prevRef(prev), nextRef(next);
                // The fade also serves as a delay: the page slides for the same 0.5 s, so the
                // highlight is set when the entry has come to rest. With the new stage on page 3
                // and page 1 open, the next arrow is lit; on page 3 it is the entry itself.
                Tween::ToAlpha(ring, [ring] { return ring->color; }, [ring](Color c) { ring->color = c; }, 1.0f, 0.5f)
                    ->OnComplete([this, entry, prevRef, nextRef, index, newPage] {
                        if (index == newPage) HighLight(entry.get());
                        else if (index < newPage) HighLight(nextRef ? nextRef->transform() : nullptr);
                        else HighLight(prevRef ? prevRef->transform() : nullptr);
                    });
            }
        }
    }

    auto send = [](Rect* page, bool forward) {
        CanvasGroup* g = page->GetComponent<CanvasGroup>();
        Transform* t = page->transform();
        if (g) {
            // A leaving page stops taking input at once, not when its fade is over.
            g->interactable = false;
            g->blocksRaycasts = false;
            // Tweens left from a quick earlier page turn would fight the new ones over the same
            // values.
            Tween::Kill(g);
            Tween::To<float>(g, [g] { return g->alpha(); }, [g](float a) { g->SetAlpha(a); }, 0.0f, 0.3f)->From(1.0f);
        }
        Tween::Kill(t);
        Tween::Scale(t, 0.0f, 0.5f)->From(Vector3::one());
        // Going forward, the old page leaves to the left while the new one enters from the right
        // at 300; going back mirrors both.
        Tween::LocalMoveX(t, forward ? -300.0f : 300.0f, 0.5f)->From(0.0f)->SetEase(Ease::OutExpo);
    };
    if (old >= 0 && old < count) send(pages[static_cast<size_t>(old)], index >= old);

    SetButton(prev, index != 0);
    // Narrows the earlier setting: the next arrow works only if the next page's key stage is open
    // to the player. WorldKeys reads the same flag, so the wheel obeys the same limit.
    if (!showAllMap && nextKey) SetButton(next, FindMap(nextKey->name) != nullptr);
    ShowButton(next, hasNext);
    ShowButton(prev, index != 0);

    Rect* page = pages[static_cast<size_t>(index)];
    if (CanvasGroup* g = page->GetComponent<CanvasGroup>()) {
        g->interactable = true;
        g->blocksRaycasts = true;
        // When the page was sent off just above, as on the first call, this stops its exit so that
        // only the entrance plays.
        Tween::Kill(g);
        Tween::To<float>(g, [g] { return g->alpha(); }, [g](float a) { g->SetAlpha(a); }, 1.0f, 0.5f)->From(0.0f);
    }
    Transform* t = page->transform();
    Tween::Kill(t);
    Tween::Scale(t, 1.0f, 0.5f)->From(Vector3::zero())->SetEase(Ease::OutExpo);
    Tween::LocalMoveX(t, 0.0f, 0.5f)->From(index >= old ? 300.0f : -300.0f)->SetEase(Ease::OutQuart);
    campaignScene.nowMapIndex = index;
}

void WorldController::PrevMap() {
    if (campaignScene.nowMapIndex > 0) SelectMap(campaignScene.nowMapIndex - 1);
}

// Checks the page count only; whether the next map is open shows in the next button, which
// WorldKeys asks first. The size is cast before 1 is taken off, so with no pages the limit is -1
// and not a huge unsigned number.
void WorldController::NextMap() {
    if (campaignScene.nowMapIndex < static_cast<int>(MapPages().size()) - 1) SelectMap(campaignScene.nowMapIndex + 1);
}

void WorldController::GameStart() {
    HighLight(nullptr);
    AudioBox::Play("ui/click");
    AudioBox::StopPool("music", 1);
    if (vehicleIndex < 0 || vehicleIndex >= static_cast<int>(vehicles.size())) return;
    Vehicle* v = vehicles[static_cast<size_t>(vehicleIndex)].get();
    VehicleController* c = v ? v->GetComponentInChildren<VehicleController>() : nullptr;
    if (!c) return;
    // InitVehicles made the body kinematic for the show. It has to be released here, or the
    // throttle set next could not drive it.
    if (Rigidbody* rb = c->rigidbody()) rb->SetIsKinematic(false);
    c->throttleInput = 1;
}

} // namespace game
