#pragma once
// The diagnostic overlay every scene carries: F3 shows and hides the render scale and
// the frame timings the windowed loop records (F4 and F5 step the scale while shown).

namespace content::scenes {

void AddDiagnostics();

} // namespace content::scenes
