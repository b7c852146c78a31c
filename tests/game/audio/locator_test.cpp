/*
 * Exercises the lookup that turns an asset/group/selector string into a clip, and the index a
 * group remembers between lookups. The fixture builds a box with one pool, and Selected turns the
 * clip it gets back into a position, so that cases can be written as plain numbers. The group's
 * index is state shared by successive lookups, so a test either sets it first or builds on what
 * the previous lookup left. The later tests also call AudioLocator::Parse directly, where result
 * objects are shared between calls and several pools are searched.
 */
#include "tests/game/audio/AudioBoxWorld.h"

#include <set>

namespace {

using namespace engine;
using namespace Tavrin;
using game_audio_test::Asset;
using game_audio_test::AudioBoxWorld;
using game_audio_test::Group;

class AudioLocatorTest : public AudioBoxWorld {
protected:
    AudioLocatorTest() {
        MakeBox({{Asset("ui", {Group("click", 3), Group("upgrade_vehicle", 1), Group("empty", 0)})}});
    }
    // Returns the live group inside the box, so a test can set its index and thereby choose where
    // next and prev start from.
    AudioAssetGroup& Click() { return AudioBox::Instance()->assetPoolList[0].audioAssetList[0]->groupList[0]; }
    /// the index in "click" of the clip the locator selects, -1 for none
    int Selected(const std::string& locator) {
        AudioClipPtr clip = AudioBox::AudioClip(locator);
        const auto& clips = Click().clipList;
        for (size_t i = 0; i < clips.size(); ++i)
            if (clips[i] == clip) return static_cast<int>(i);
        // 99 lies outside the three positions of click, so a clip from some other group fails the
        // comparison instead of passing for "none".
        return clip ? 99 : -1;
    }
};

TEST_F(AudioLocatorTest, SelectorsPickTheirClip) {
    struct Case {
        int indexBefore;
        const char* locator;
        int expected;
    } cases[] = {
        {1, "ui/click/first", 0},
        {0, "ui/click/last", 2},
        {0, "ui/click/2", 2},
        {0, "ui/click/+1", 1},
        {2, "ui/click/next", 0},
        {1, "ui/click/next", 2},
        {0, "ui/click/prev", 2},
        {2, "ui/click/prev", 1},
        {0, "ui/click/first/ignored/too", 0},
        {1, "ui/click/nope", -1},
        {1, "ui/click/", -1},
        {1, "ui/click/1x", -1},
        {1, "ui/click/+-1", -1},
        {1, "ui/click/FIRST", -1},
        {1, "ui/click/99999999999", -1},
        {1, "ui/missing/first", -1},
        {1, "nothing/click/first", -1},
        {1, "ui/empty/first", -1},
    };
    for (const Case& c : cases) {
        // A lookup may move the index, so each case sets its own start. With three clips, next
        // from 2 gives 0 and prev from 0 gives 2.
        Click().index = c.indexBefore;
        EXPECT_EQ(Selected(c.locator), c.expected) << c.locator;
    }
}

TEST_F(AudioLocatorTest, SelectorsRememberTheirChoice) {
    Click().index = 0;
    AudioBox::AudioClip("ui/click/last");
    EXPECT_EQ(Click().index, 2);
    EXPECT_EQ(Selected("ui/click/next"), 0) << "next after last wraps to the first";
    // The line before left the index at 0, so prev wraps to 2, and that 2 is what the failed
    // lookup below must leave in place.
    EXPECT_EQ(Selected("ui/click/prev"), 2) << "prev after first wraps to the last";
    AudioBox::AudioClip("ui/click/nope");
    EXPECT_EQ(Click().index, 2) << "a selector that picks nothing leaves the index";
}

TEST_F(AudioLocatorTest, AnOutOfRangeIndexWarnsAndLeavesTheIndex) {
    Log::Capture log;
    AudioAssetGroup& upgrade = AudioBox::Instance()->assetPoolList[0].audioAssetList[0]->groupList[1];
    EXPECT_EQ(AudioBox::AudioClip("ui/upgrade_vehicle/1"), nullptr);
    EXPECT_EQ(AudioBox::Play("ui/upgrade_vehicle/1", {}), nullptr);
    // One line per call: the clip lookup and Play both reach the range check. The group holds a
    // single clip, so the highest index named is 0.
    EXPECT_EQ(log.Count("AudioAsset - Your index out of range, only 0 in the upgrade_vehicle clipList."), 2);
    EXPECT_EQ(upgrade.index, 0);
    EXPECT_NE(AudioBox::AudioClip("ui/upgrade_vehicle/0"), nullptr);

    Click().index = 1;
    // The minus sign is read as part of a number, so -1 reaches the range check and its warning;
    // with three clips the warning names 2.
    EXPECT_EQ(Selected("ui/click/-1"), -1);
    EXPECT_TRUE(log.Contains("only 2 in the click clipList."));
    EXPECT_EQ(Click().index, 1);
}

TEST_F(AudioLocatorTest, DiffNeverRepeatsAndAnyReachesEveryClip) {
    int last = Selected("ui/click/diff");
    std::set<int> seenByDiff{last}, seenByAny;
    for (int i = 0; i < 60; ++i) {
        const int now = Selected("ui/click/diff");
        // Just neighbouring picks are compared: diff excludes the clip chosen last, not the ones
        // chosen before it.
        EXPECT_NE(now, last);
        seenByDiff.insert(now);
        last = now;
    }
    for (int i = 0; i < 60; ++i) seenByAny.insert(Selected("ui/click"));
    EXPECT_EQ(seenByDiff.size(), 3u);
    // If the picks are uniform, 60 draws miss a given clip of three with a chance of (2/3)^60,
    // about 3 in 10^11.
    EXPECT_EQ(seenByAny, (std::set<int>{0, 1, 2}));

    AudioClipPtr only = AudioBox::AudioClip("ui/upgrade_vehicle/0");
    // With a single clip there is no different one to take, so diff has to give the same clip
    // again rather than none.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(AudioBox::AudioClip("ui/upgrade_vehicle/diff"), only);
}

TEST_F(AudioLocatorTest, APairIsSearchedOnceAndItsResultShared) {
    auto& list = AudioBox::Instance()->assetPoolList;
    AudioLocator::Result* first = AudioLocator::Parse("ui/click/first", list);
    AudioLocator::Result* again = AudioLocator::Parse("ui/click/last", list);
    // Both calls name the pair ui/click, so they return one object whose operator and clip are
    // rewritten. A caller that keeps the pointer sees the values of the latest call.
    EXPECT_EQ(first, again);
    EXPECT_EQ(again->queryOperator, "last");
    EXPECT_EQ(again->audioClip, Click().clipList[2]);
    EXPECT_EQ(AudioLocator::Parse("ui/click", list)->queryOperator, std::nullopt);

    // unresolved pairs stay unresolved, even once the asset exists
    AudioLocator::Result* missing = AudioLocator::Parse("late/thing", list);
    EXPECT_FALSE(missing->audioPool);
    list[0].audioAssetList.push_back(Asset("late", {Group("thing", 1)}));
    EXPECT_EQ(AudioLocator::Parse("late/thing", list)->audioClip, nullptr);
}

TEST_F(AudioLocatorTest, ALaterPoolHoldingTheSameAssetNameWins) {
    // The fixture's constructor has already made a box, so it is destroyed and a tick run before
    // the next one is made. Clearing pools makes pools[1] below mean the second pool of the new
    // box.
    Destroy(AudioBox::Instance()->gameObject());
    Tick();
    pools.clear();
    MakeBox({{Asset("fx", {Group("boom", 1), Group("only_early", 1)})}, {Asset("fx", {Group("boom", 2)})}});
    auto& list = AudioBox::Instance()->assetPoolList;
    AudioLocator::Result* boom = AudioLocator::Parse("fx/boom/last", list);
    EXPECT_EQ(boom->audioPool.get(), pools[1]);
    EXPECT_EQ(boom->audioClip, list[1].audioAssetList[0]->groupList[0].clipList[1]);
    // the later asset lacks the group: the earlier asset's group stays
    EXPECT_EQ(AudioLocator::Parse("fx/only_early", list)->audioClip, list[0].audioAssetList[0]->groupList[1].clipList[0]);
}

} // namespace
