#pragma once
// Helpers shared by the drawing tests: solid sprites, a camera, frame capture and log capture.

#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/Graphics.h"
#include "platform/Log.h"
#include "platform/Sprite.h"
#include "platform/SpriteRenderer.h"
#include "platform/Texture.h"
#include "platform/Transform.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace gf::test {

// A w x h sprite of one colour (0xRRGGBBAA), 1 world unit per pixel, pivot at the centre.
inline std::shared_ptr<Sprite> SolidSprite(uint32_t rgba, int w = 8, int h = 8, const char* name = "Solid") {
    auto texture = Texture::FromImage(Image(w, h, rgba), name);
    texture->SetFilter(TextureFilter::Nearest);
    return Sprite::FromTexture(texture, 1.0f, name);
}

// The main camera at (x, y), z -10, black background.
inline Camera* MakeCamera(float x = 0.0f, float y = 0.0f) {
    GameObject* go = GameObject::Create("Main Camera");
    go->SetTag("MainCamera");
    go->transform()->SetPosition({x, y, -10.0f});
    Camera* cam = go->AddComponent<Camera>();
    cam->backgroundColor = Color::black();
    return cam;
}

inline SpriteRenderer* MakeSpriteObject(const std::string& name, std::shared_ptr<Sprite> sprite, Vector3 position,
                                        const char* layer = "Default", int order = 0) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition(position);
    auto* r = go->AddComponent<SpriteRenderer>(std::move(sprite));
    r->SetSortingLayerName(layer);
    r->SetSortingOrder(order);
    return r;
}

// Pixel of a captured game view at a world point seen by `camera` (0xRRGGBBAA).
inline uint32_t PixelAtWorld(const Image& frame, const Camera& camera, Vector3 world) {
    const Vector3 s = camera.WorldToScreenPoint(world);
    const int x = int(s.x), y = frame.height() - 1 - int(s.y);
    return frame.GetPixel(x, y);
}

// Collects log lines while alive.
class LogCapture {
public:
    LogCapture() {
        id_ = Log::AddHandler([this](LogLevel, std::string_view m) { lines.emplace_back(m); });
    }
    ~LogCapture() { Log::RemoveHandler(id_); }
    int Count(std::string_view needle) const {
        int n = 0;
        for (const auto& l : lines)
            if (l.find(needle) != std::string::npos) ++n;
        return n;
    }
    std::vector<std::string> lines;

private:
    LogHandlerId id_;
};

} // namespace gf::test
