// Shared drawing pieces of the baked sprites: the look every set follows (dark rim, soft body
// gradient, glossy highlight) and a few compound shapes (scalloped bands, drips, crystals).
#pragma once

#include <string>
#include <vector>

#include "Raster.h"

namespace gf::bake {

// A body with the house style: rim of `rimWidth` px in `rim`, vertical gradient light → base
// (top to bottom), a glossy highlight near the top-left and a soft shade at the bottom.
void GlossyBody(Canvas& c, const Shape& body, Rgba base, Rgba light, Rgba rim, float rimWidth = 3.f,
                float gloss = 0.35f);

// A band with a scalloped lower edge: drips of `style` "round", "point" or "flat" hanging from
// y = top .. top + depth across x0..x1 (the walkable caps of the top blocks).
Shape DripBand(float x0, float x1, float top, float depth, int drips, const std::string& style, uint32_t seed,
               float radius);

// A faceted gem standing on `base` pointing along `angle` (radians, 0 = up), `len` long.
void Crystal(Canvas& c, V2 base, float len, float width, float angle, Rgba color, Rgba rim);

// Sparkle: a four-pointed star.
Shape Sparkle(V2 c, float r, float angle = 0);

// Letters drawn with round strokes for the countdown pictures (A D E G O R Y !).
Shape StrokeText(const std::string& text, V2 origin, float height, float stroke, float& advance);

}  // namespace gf::bake
