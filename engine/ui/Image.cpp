/*
 * Copies the fields of each picture kind into a draw item.
 */
#include "engine/ui/Image.h"

#include <cmath>

namespace engine::ui {

// NaN is tested first because comparisons with it are false, which defeats clamping.
void Image::SetFillAmount(float v) { fillAmount_ = std::isnan(v) ? 0.0f : Mathf::Clamp01(v); }

void Image::FillDrawItem(UIDrawItem& item) const {
    item.kind = DrawKind::Image;
    item.sprite = sprite;
    item.filled = type == ImageType::Filled;
    item.fillMethod = fillMethod;
    item.fillOrigin = fillOrigin;
    item.fillClockwise = fillClockwise;
    // A simple image stays whole even with a stored amount of 0.3.
    item.fillAmount = item.filled ? fillAmount_ : 1.0f;
}

void RawImage::FillDrawItem(UIDrawItem& item) const {
    item.kind = DrawKind::RawImage;
    item.texture = texture;
    item.uvRect = uvRect;
}

} // namespace engine::ui
