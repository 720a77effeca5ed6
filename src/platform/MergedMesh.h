#pragma once
// MergedMesh: bakes the sprites of an object's children into one mesh drawn by this renderer.
//
// Merge() collects every SpriteRenderer under the object (children at any depth, active ones
// only, not one on this object), bakes each as it is drawn now - world placement, colour, flips -
// deactivates the children, and from then on draws the baked quads itself. The pieces keep the
// draw order they had as separate renderers (sorting layer, order in layer, depth, then hierarchy
// order), pieces sharing a texture become one submission, and the result is pixel-identical to the
// unmerged pieces while the object stays where it was merged; if the object moves afterwards the
// mesh moves with it. The merged mesh sorts as one item: by the layer and order of its first piece
// (copied to this renderer by Merge) and this object's z.

#include "platform/Graphics.h"
#include "platform/Renderer.h"
#include "platform/Texture.h"

#include <memory>
#include <vector>

namespace gf {

class MergedMesh : public Renderer {
public:
    MergedMesh() = default;
    MergedMesh(const MergedMesh& other) = default;

    // Bakes the children (see above). Returns the number of sprites merged; 0 leaves the
    // children untouched.
    int Merge();
    // Bakes when the component first becomes active, if set (the scenery template behaviour).
    bool mergeOnEnable = false;

    int pieceCount() const { return pieces_; }
    int submeshCount() const { return int(submeshes_.size()); }

    void Submit(const CameraView& view) override;
    void OnEnable() override;

private:
    struct Submesh {
        std::shared_ptr<Texture> texture;
        BlendMode blend;
        std::vector<Vertex> vertices;  // world units at merge time
        std::vector<uint16_t> indices;
    };
    std::vector<Submesh> submeshes_;
    std::vector<Vertex> scratch_;   // moved vertices when the object moved since the merge
    Matrix4x4 mergedWorld_;         // this object's world matrix at merge time
    Matrix4x4 mergedInverse_;
    float minX_ = 0, minY_ = 0, maxX_ = 0, maxY_ = 0;  // baked world bounds
    int pieces_ = 0;
    bool merged_ = false;
};

} // namespace gf
