#pragma once
// The widget kit's demo: builds, under `root`, an overlay canvas with a scroll view of buttons,
// texts in English, Russian and Arabic (plain and rich), a toggle, a dropdown, and a button
// that shakes when clicked. The Sandbox scene shows it; tests and screenshots use it as a test
// bed for the whole kit.

namespace gf {

class Transform;

void BuildWidgetGallery(Transform* root);

}  // namespace gf
