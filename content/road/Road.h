#pragma once
// The road pieces of the campaign, registered under "Road/...".

namespace content::road {

/// registers every road piece template and lets the stage check walk their seed lists
void Register();

/// half the width of the ground of every piece, metres; kerbs stand just inside it
inline constexpr float kGroundHalfWidth = 18;
/// x of the kerb walls' inner faces
inline constexpr float kKerbX = 16.5f;
/// half the width of the asphalt
inline constexpr float kRoadHalfWidth = 5;

} // namespace content::road
