// The stage file and index readers against arbitrary text, and the value checks a run
// relies on: no crash, no exception, no overflow, and a profile the checks pass pays
// rewards that stay positive and finite.

#include "game/run/StageCheck.h"
#include "game/run/StageFile.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<game::StageIssue> issues;

    std::vector<std::string> campaign, challenge;
    if (game::StageFile::ParseIndex(text, "index.json", campaign, challenge, issues))
        for (const auto& list : {campaign, challenge})
            for (const auto& name : list)
                if (name.empty()) std::abort();

    const auto profile = game::StageFile::Parse(text, "fuzz", "fuzz.json", issues);
    for (const auto& issue : issues) (void)issue.ToString();
    if (!profile) return 0;
    game::StageCheckReport report;
    const bool pathsOk = game::StageCheck::Values(*profile, report);
    for (const auto& issue : report.failures) (void)issue.ToString();
    if (!report.ok() || !pathsOk) return 0;
    // what the check lets through is what a run is built from
    const auto& p = *profile;
    if (p.estimateReward < 0 || p.estimateVIPReward < p.estimateReward || p.estimateLevelReward < 0) std::abort();
    for (float at : {0.0f, 0.25f, 0.5f, 1.0f})
        if (!std::isfinite(p.zombieOnRoad.Evaluate(at))) std::abort();
    return 0;
}
