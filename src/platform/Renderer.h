#pragma once
// Renderer: base of the components that draw into the world (sprites, particles, merged meshes).
//
// A renderer is registered while it is enabled on an active object (OnEnable/OnDisable; a
// subclass overriding them must call these). Every drawn frame Graphics calls Submit() on each
// registered renderer whose `isVisible` flag is set, in the order they were enabled; the order
// on screen comes from the sort key, not from that order.
// Sorting: layer (see SortingLayer in Graphics.h), order in layer (16-bit signed), then the
// renderer's world z (farther first).

#include "platform/Component.h"
#include "platform/Graphics.h"

#include <string>
#include <string_view>

namespace gf {

struct CameraView;

class Renderer : public Component {
public:
    const std::string& sortingLayerName() const { return sortingLayerName_; }
    void SetSortingLayerName(std::string_view name);
    int sortingLayerIndex() const { return sortingLayer_; }
    int sortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order);  // clamped to -32768..32767

    // Hidden renderers stay registered but submit nothing (the game hides the character's
    // renderer while a dummy is shown).
    bool isVisible = true;

    // Adds this frame's geometry to Graphics (DrawState from MakeState()).
    virtual void Submit(const CameraView& view) = 0;

    // A sort key from this renderer's layer, order and world z.
    SortKey MakeSortKey() const;

    void OnEnable() override;
    void OnDisable() override;

    // Renderers currently registered (Graphics iterates it).
    static std::span<Renderer* const> all();
    static void Reset();

protected:
    Renderer() = default;
    Renderer(const Renderer& other);
    Renderer& operator=(const Renderer&) = delete;

private:
    std::string sortingLayerName_ = "Default";
    int sortingLayer_ = 1;
    int sortingOrder_ = 0;
    int registryIndex_ = -1;  // position in the registry while enabled, else -1
};

} // namespace gf
