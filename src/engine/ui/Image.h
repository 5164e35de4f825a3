#pragma once

#include <memory>

#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"

namespace engine {

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };
// Where filling starts: for Radial360 the hand's starting direction, for Horizontal and Vertical the
// edge it grows from.
enum class FillOrigin { Bottom, Right, Top, Left };

// A sprite (or, with none, a plain rectangle of its colour) filling the element's rectangle. Sliced keeps
// the sprite's 9-slice border at its size; Filled shows only fillAmount (0..1) of it, for countdown rings
// and bars.
class Image : public Cloneable<Image, Graphic> {
public:
    std::shared_ptr<Sprite> sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    FillOrigin fillOrigin = FillOrigin::Top;
    bool fillClockwise = true;
    float fillAmount = 1.0f;
    bool preserveAspect = false;
    // Larger values make a sliced border thinner.
    float pixelsPerUnitMultiplier = 1.0f;

    void Draw(const UiDrawContext& context) override;
};

}  // namespace engine
