/*
 * Flattens a tree of sprites into vertex batches and draws them with one sort key. Merge walks the
 * children, puts the drawable ones in draw order and packs their world-space quads into submeshes,
 * recording the object's matrix and the bounds of that moment. Submit then sends the stored
 * vertices as they are, or carries them along by the change in the object's matrix. It draws
 * nothing until Merge has succeeded.
 */
#include "platform/MergedMesh.h"

#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/SpriteRenderer.h"
#include "platform/Transform.h"

#include <algorithm>
#include <cstring>

namespace gf {

namespace {
struct Piece {
    SpriteRenderer* renderer;
    SortKey key;
    size_t hierarchyOrder;
};

// Depth first, parent before children, so the position in out is the hierarchy order used as the
// final tie-break. An inactive child ends the walk for its whole subtree.
void Collect(Transform* t, std::vector<SpriteRenderer*>& out) {
    for (Transform* child : t->children()) {
        GameObject* go = child->gameObject();
        if (!go || !go->activeSelf()) continue;
        if (auto* r = go->GetComponent<SpriteRenderer>(); r && r->enabled()) out.push_back(r);
        Collect(child, out);
    }
}

bool SameMatrix(const Matrix4x4& a, const Matrix4x4& b) { return std::memcmp(a.m, b.m, sizeof a.m) == 0; }
} // namespace

int MergedMesh::Merge() {
    std::vector<SpriteRenderer*> renderers;
    Collect(transform(), renderers);
    std::vector<Piece> pieces;
    for (size_t i = 0; i < renderers.size(); ++i) {
        SpriteRenderer* r = renderers[i];
        if (!r->sprite() || !r->sprite()->texture() || r->sprite()->texture()->empty() || !r->isVisible) continue;
        pieces.push_back({r, r->MakeSortKey(), i});
    }
    if (pieces.empty()) return 0;
    // The order Graphics would draw them in as separate renderers.
    std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) {
        if (a.key.layer != b.key.layer) return a.key.layer < b.key.layer;
        if (a.key.order != b.key.order) return a.key.order < b.key.order;
        // Larger depth goes first; the hierarchy index then settles ties.
        if (a.key.depth != b.key.depth) return a.key.depth > b.key.depth;
        return a.hierarchyOrder < b.hierarchyOrder;
    });

    submeshes_.clear();
    pieces_ = 0;
    bool first = true;
    for (const Piece& p : pieces) {
        Vertex q[4];
        if (!p.renderer->BuildWorldQuad(q)) continue;
        const auto& texture = p.renderer->sprite()->texture();
        // Just the last submesh is extended, because reusing an earlier one would change the draw
        // order: textures A, B, A give three. The size limit keeps indices within 16 bits, at most
        // 65532 vertices or 16383 quads.
        if (submeshes_.empty() || submeshes_.back().texture != texture || submeshes_.back().blend != p.renderer->blend ||
            submeshes_.back().vertices.size() + 4 > 65535)
            submeshes_.push_back(Submesh{texture, p.renderer->blend, {}, {}});
        Submesh& m = submeshes_.back();
        const auto base = uint16_t(m.vertices.size());
        for (const Vertex& v : q) {
            m.vertices.push_back(v);
            if (first) {
                minX_ = maxX_ = v.x, minY_ = maxY_ = v.y;
                first = false;
            }
            minX_ = std::min(minX_, v.x), maxX_ = std::max(maxX_, v.x);
            minY_ = std::min(minY_, v.y), maxY_ = std::max(maxY_, v.y);
        }
        // Two triangles sharing a diagonal; for the second quad 4, 5, 6 and 4, 6, 7.
        const uint16_t quad[6] = {base, uint16_t(base + 1), uint16_t(base + 2), base, uint16_t(base + 2),
                                  uint16_t(base + 3)};
        m.indices.insert(m.indices.end(), quad, quad + 6);
        ++pieces_;
    }
    SetSortingLayerName(pieces.front().renderer->sortingLayerName());
    SetSortingOrder(pieces.front().renderer->sortingOrder());
    mergedWorld_ = transform()->localToWorldMatrix();
    mergedInverse_ = mergedWorld_.Inverse();
    // Set before the SetActive calls, so an OnEnable they trigger on this object does not merge
    // again.
    merged_ = true;
    for (Transform* child : transform()->children())
        if (child->gameObject()) child->gameObject()->SetActive(false);
    gameObject()->SetActive(true);
    return pieces_;
}

void MergedMesh::Submit(const CameraView& view) {
    if (!merged_) return;
    const Matrix4x4& now = transform()->localToWorldMatrix();
    const bool moved = !SameMatrix(now, mergedWorld_);
    // Undoes the merge-time placement, then applies the present one: merged at x = 10 and now at
    // 13, a vertex at 11 goes to local 1 and on to 14.
    const Matrix4x4 delta = moved ? now * mergedInverse_ : Matrix4x4{};
    // The bounds date from the merge, so they can cull only while the object has not moved.
    if (!moved && !view.Overlaps(minX_, minY_, maxX_, maxY_)) {
        Graphics::CountCulled();
        return;
    }
    DrawState st;
    st.key = MakeSortKey();
    for (const Submesh& m : submeshes_) {
        st.texture = m.texture.get();
        st.blend = m.blend;
        if (!moved) {
            Graphics::Submit(st, m.vertices, m.indices);
            continue;
        }
        scratch_.assign(m.vertices.begin(), m.vertices.end());
        for (Vertex& v : scratch_) {
            const Vector3 w = delta.MultiplyPoint({v.x, v.y, 0.0f});
            v.x = w.x, v.y = w.y;
        }
        Graphics::Submit(st, scratch_, m.indices);
    }
}

void MergedMesh::OnEnable() {
    Renderer::OnEnable();
    if (mergeOnEnable && !merged_) Merge();
}

} // namespace gf
