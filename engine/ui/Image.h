#pragma once
// Image: a sprite (or a plain colour when it has none), whole or partly filled.

#include "engine/ui/Graphic.h"

namespace engine::ui {

enum class ImageType {
    Simple,
    /// shows fillAmount of the picture, cut by fillMethod from fillOrigin
    Filled,
};

class Image : public Graphic {
public:
    Sprite sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    FillOrigin fillOrigin = 0;
    /// radial fills only
    bool fillClockwise = true;

    /// 0..1 (default 1)
    float fillAmount() const { return fillAmount_; }
    /// held within 0..1; a value that is not a number counts as 0
    void SetFillAmount(float v);

    void FillDrawItem(UIDrawItem& item) const override;

private:
    float fillAmount_ = 1;
};

/// RawImage: a texture drawn as it is, through a UV rectangle.
class RawImage : public Graphic {
public:
    TextureHandle texture;
    Rect uvRect{0, 0, 1, 1};

    void FillDrawItem(UIDrawItem& item) const override;
};

} // namespace engine::ui
