#pragma once
// UIImage: a sprite (or, without one, a plain solid rectangle) filling the element's rect,
// tinted by its colour. preserveAspect shrinks the drawn area to the sprite's aspect ratio,
// centred on the pivot. overrideSprite, when set, is drawn instead of sprite (the sprite-swap
// transition of buttons uses it).

#include <memory>

#include "platform/Sprite.h"
#include "platform/ui/Graphic.h"

namespace gf {

class UIImage : public Graphic {
public:
    std::shared_ptr<Sprite> sprite;
    std::shared_ptr<Sprite> overrideSprite;
    bool preserveAspect = false;

    const std::shared_ptr<Sprite>& activeSprite() const { return overrideSprite ? overrideSprite : sprite; }
    // The rect actually drawn (local units), after preserveAspect.
    Rect DrawnRect() const;

    void Submit(const UIDrawContext& ctx) override;
};

}  // namespace gf
