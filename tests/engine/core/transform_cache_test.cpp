// The world pose a transform keeps between changes must follow every change above it.
#include "tests/support/World.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cstring>
#include <functional>

using namespace engine;
using testing_support::World;

namespace {

// The world pose composed from the local poses on every call, with the same arithmetic.
glm::mat4 FreshMatrix(const Transform* t) {
    // A point is scaled, then turned, then moved, and the parent's matrix goes on the left. The
    // grouping matters because results are compared bit for bit, and another order of
    // multiplication may round differently.
    glm::mat4 local = glm::translate(glm::mat4(1.0f), t->localPosition().glm()) *
                      glm::mat4_cast(t->localRotation().glm()) * glm::scale(glm::mat4(1.0f), t->localScale().glm());
    return t->parent() ? FreshMatrix(t->parent()) * local : local;
}
Quaternion FreshRotation(const Transform* t) {
    return t->parent() ? FreshRotation(t->parent()) * t->localRotation() : t->localRotation();
}
// Scales multiply axis by axis and rotations in between are ignored, as lossyScale is expected to
// do.
Vector3 FreshScale(const Transform* t) {
    return t->parent() ? Vector3::Scale(FreshScale(t->parent()), t->localScale()) : t->localScale();
}

// Stricter than ==, since it also tells 0 from -0.
bool SameBits(const glm::mat4& a, const glm::mat4& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The chain is root, mid, leaf, with other standing apart as a second parent to move to. Turns and
// uneven scales at several levels make a stale or wrongly combined value show up in the leaf.
class TransformCache : public World {
protected:
    Transform* root = nullptr;
    Transform* mid = nullptr;
    Transform* leaf = nullptr;
    Transform* other = nullptr;

    void SetUp() override {
        root = GameObject::Create("root")->transform();
        root->SetPositionAndRotation({3, 1, -2}, Quaternion::Euler(10, 40, 0));
        mid = GameObject::Create("mid", root)->transform();
        mid->SetLocalPosition({0, 2, 1});
        mid->SetLocalScale({2, 1, 0.5f});
        leaf = GameObject::Create("leaf", mid)->transform();
        leaf->SetLocalPositionAndRotation({1, 0, 0}, Quaternion::Euler(0, 0, 30));
        other = GameObject::Create("other")->transform();
        other->SetPositionAndRotation({-5, 0, 8}, Quaternion::Euler(0, -70, 5));
        other->SetLocalScale({1, 3, 1});
    }

    // every cached world value of the leaf against the fresh composition
    void ExpectFresh(const char* after) {
        SCOPED_TRACE(after);
        const glm::mat4 m = FreshMatrix(leaf);
        EXPECT_TRUE(SameBits(leaf->localToWorldMatrix(), m));
        EXPECT_TRUE(SameBits(leaf->worldToLocalMatrix(), glm::inverse(m)));
        Vector3 p{0.5f, -1, 2};
        // The w of 1 lets the translation take part, as it must for a point.
        glm::vec4 back = glm::inverse(m) * glm::vec4(p.glm(), 1.0f);
        Vector3 got = leaf->InverseTransformPoint(p);
        EXPECT_EQ(got.x, back.x);
        EXPECT_EQ(got.y, back.y);
        EXPECT_EQ(got.z, back.z);
        Quaternion r = FreshRotation(leaf), q = leaf->rotation();
        EXPECT_TRUE(q.x == r.x && q.y == r.y && q.z == r.z && q.w == r.w);
        Vector3 s = FreshScale(leaf), l = leaf->lossyScale();
        EXPECT_TRUE(s.x == l.x && s.y == l.y && s.z == l.z);
    }
};

TEST_F(TransformCache, WorldPoseFollowsEveryChangeAbove) {
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    // The cases run in sequence on one hierarchy, each starting from what the last one left, so
    // their order matters.
    const std::vector<Case> cases = {
        {"root moved", [&] { root->SetPosition({7, -1, 4}); }},
        {"root turned", [&] { root->Rotate({0, 25, 0}); }},
        {"root scaled", [&] { root->SetLocalScale({1, 1.5f, 2}); }},
        {"middle moved and turned", [&] { mid->SetLocalPositionAndRotation({1, 1, 1}, Quaternion::Euler(5, 6, 7)); }},
        {"middle re-parented keeping its world pose", [&] { mid->SetParent(other, true); }},
        {"middle re-parented keeping its local pose", [&] { mid->SetParent(root, false); }},
        {"middle made a root", [&] { mid->SetParent(nullptr, true); }},
        {"leaf's world pose set", [&] { leaf->SetPositionAndRotation({2, 2, 2}, Quaternion::Euler(0, 90, 0)); }},
        {"leaf re-parented under a scaled root", [&] { leaf->SetParent(other, false); }},
    };
    // Reading everything first fills the cached values, so the first change has something to make
    // stale. Each later call does the same for the next case.
    ExpectFresh("start");
    for (const Case& c : cases) {
        c.change();
        ExpectFresh(c.name);
    }
}

// Nothing reads a version here, and each case reads one kind of world value only: the
// root's next change must still reach what the leaf keeps of that kind.
class TransformCacheOneRead : public TransformCache, public ::testing::WithParamInterface<int> {};

TEST_P(TransformCacheOneRead, ReadingOneKindStillSeesTheRootChange) {
    const int kind = GetParam();
    auto read = [&] {
        // Every branch yields a float, which the deduced return type of the lambda requires.
        switch (kind) {
        case 0: return leaf->rotation().y;
        case 1: return leaf->lossyScale().x;
        case 2: return leaf->InverseTransformPoint({1, 1, 1}).x;
        default: return leaf->localToWorldMatrix()[0][0];
        }
    };
    // Fills the cache for this one kind alone before the root changes.
    const float before = read();
    root->SetRotation(Quaternion::Euler(0, 180, 0));
    // The scale changes along with the rotation so that each kind gets a new value. For kind 1 the
    // x scale goes from 1 * 2 * 1 = 2 to 4 * 2 * 1 = 8.
    root->SetLocalScale({4, 4, 4});
    EXPECT_NE(read(), before);
    ExpectFresh("after the root changed");
}

// In order: rotation, scale, inverse point and matrix, the last through the default branch.
INSTANTIATE_TEST_SUITE_P(Kinds, TransformCacheOneRead, ::testing::Values(0, 1, 2, 3));

TEST_F(TransformCache, ChildDestroyedLeavesTheParentsPoseAndSiblingsCorrect) {
    Transform* sibling = GameObject::Create("sibling", mid)->transform();
    sibling->SetLocalPosition({0, 0, 3});
    (void)sibling->localToWorldMatrix();
    Destroy(leaf->gameObject());
    Tick();
    // ExpectFresh reads through leaf, whose object is gone after the Tick, so it is pointed at the
    // surviving child.
    leaf = sibling;
    // The move has to reach the sibling through mid, whose list of children has just changed.
    root->SetPosition({0, 5, 0});
    ExpectFresh("after a child was destroyed");
}

} // namespace
