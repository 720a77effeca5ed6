#include "app/SandboxScene.h"

#include "platform/Animator.h"
#include "platform/Camera.h"
#include "platform/Collider2D.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/MergedMesh.h"
#include "platform/ParticleSystem.h"
#include "platform/SceneManager.h"
#include "platform/SpriteRegistry.h"
#include "platform/SpriteRenderer.h"
#include "platform/Texture.h"
#include "platform/Time.h"
#include "platform/Transform.h"
#include "platform/ui/WidgetGallery.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace gf {

namespace {

// ---- art made in code ----------------------------------------------------------------------
// Everything sits in one 512 x 512 sheet so the scene draws in few batches, exactly as a baked
// atlas would. Shapes are anti-aliased by coverage of the signed distance (1 px ramp).

struct Rgba {
    float r, g, b, a;
};

void Plot(Image& img, int x, int y, Rgba c, float coverage) {
    if (coverage <= 0.0f) return;
    const float a = c.a * std::min(coverage, 1.0f);
    uint8_t* p = img.row(y) + size_t(x) * 4;
    // Straight-alpha "over" onto what is already in the sheet.
    const float da = p[3] / 255.0f;
    const float oa = a + da * (1.0f - a);
    auto mix = [&](float s, uint8_t d) {
        return oa > 0.0f ? uint8_t(std::clamp((s * a + d / 255.0f * da * (1.0f - a)) / oa, 0.0f, 1.0f) * 255.0f + 0.5f) : 0;
    };
    p[0] = mix(c.r, p[0]);
    p[1] = mix(c.g, p[1]);
    p[2] = mix(c.b, p[2]);
    p[3] = uint8_t(oa * 255.0f + 0.5f);
}

// Rounded rectangle inside the cell (x, y, w, h), radius r, optional vertical shade (top lighter).
void RoundedRect(Image& img, PixelRect cell, float radius, Rgba top, Rgba bottom) {
    const float hw = cell.width * 0.5f, hh = cell.height * 0.5f;
    for (int y = 0; y < cell.height; ++y) {
        const float t = float(y) / float(std::max(1, cell.height - 1));
        const Rgba c{top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t, top.b + (bottom.b - top.b) * t,
                     top.a + (bottom.a - top.a) * t};
        for (int x = 0; x < cell.width; ++x) {
            const float px = std::fabs(x + 0.5f - hw) - (hw - radius), py = std::fabs(y + 0.5f - hh) - (hh - radius);
            const float ox = std::max(px, 0.0f), oy = std::max(py, 0.0f);
            const float dist = std::sqrt(ox * ox + oy * oy) + std::min(std::max(px, py), 0.0f) - radius;
            Plot(img, cell.x + x, cell.y + y, c, 0.5f - dist);
        }
    }
}

void Ellipse(Image& img, PixelRect cell, float cx, float cy, float rx, float ry, Rgba c) {
    for (int y = 0; y < cell.height; ++y)
        for (int x = 0; x < cell.width; ++x) {
            const float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
            const float d = (std::sqrt(dx * dx + dy * dy) - 1.0f) * std::min(rx, ry);
            Plot(img, cell.x + x, cell.y + y, c, 0.5f - d);
        }
}

struct Sheet {
    std::shared_ptr<Texture> texture;
    std::shared_ptr<Sprite> backdrop, crate, block, portal, spark, ring;
    std::shared_ptr<AnimationClip> idle, jump;
};

// The character: a gloop blob whose squash follows `squash` (1 = round), with eyes.
void DrawGloop(Image& img, PixelRect cell, float squash, float lift) {
    const float cx = cell.width * 0.5f;
    const float ry = cell.height * 0.34f / squash, rx = cell.width * 0.36f * squash;
    const float cy = cell.height - ry - 4.0f - lift;
    Ellipse(img, cell, cx, cy, rx, ry, {0.30f, 0.85f, 0.35f, 1.0f});
    Ellipse(img, cell, cx - rx * 0.3f, cy - ry * 0.35f, rx * 0.35f, ry * 0.25f, {0.65f, 1.0f, 0.65f, 0.8f});
    for (float side : {-1.0f, 1.0f}) {
        Ellipse(img, cell, cx + side * rx * 0.35f, cy - ry * 0.05f, rx * 0.16f, ry * 0.2f, {1, 1, 1, 1});
        Ellipse(img, cell, cx + side * rx * 0.38f, cy, rx * 0.08f, ry * 0.1f, {0.08f, 0.1f, 0.15f, 1});
    }
}

Sheet MakeSheet() {
    Sheet s;
    Image img(512, 512);
    // Row 0: backdrop tile, crate, block, portal line, spark, ring. Cells keep 8 px apart so
    // bilinear sampling at a sprite's edge never picks up its neighbour; the backdrop, which is
    // stretched edge to edge, is painted 4 px wider on each side than its sprite rectangle.
    const PixelRect backdrop{4, 0, 64, 128}, crate{80, 0, 96, 96}, block{184, 0, 96, 96}, portal{288, 0, 32, 128},
        spark{328, 0, 32, 32}, ring{368, 0, 64, 64};
    RoundedRect(img, {0, 0, 72, 136}, 0.0f, {0.32f, 0.55f, 0.95f, 1}, {0.12f, 0.22f, 0.55f, 1});
    RoundedRect(img, crate, 14.0f, {0.90f, 0.62f, 0.30f, 1}, {0.62f, 0.36f, 0.16f, 1});
    RoundedRect(img, {crate.x + 16, crate.y + 16, 64, 64}, 8.0f, {0.75f, 0.48f, 0.22f, 1}, {0.55f, 0.32f, 0.14f, 1});
    RoundedRect(img, block, 20.0f, {0.55f, 0.85f, 0.35f, 1}, {0.25f, 0.50f, 0.20f, 1});
    RoundedRect(img, {block.x, block.y + 40, 96, 56}, 20.0f, {0.55f, 0.38f, 0.25f, 1}, {0.35f, 0.22f, 0.14f, 1});
    RoundedRect(img, portal, 12.0f, {0.85f, 0.40f, 1.0f, 0.9f}, {0.45f, 0.15f, 0.85f, 0.9f});
    Ellipse(img, spark, 16, 16, 14, 14, {1.0f, 0.95f, 0.6f, 1});
    Ellipse(img, ring, 32, 32, 30, 30, {1.0f, 0.35f, 0.45f, 1});
    Ellipse(img, ring, 32, 32, 18, 18, {1.0f, 0.8f, 0.85f, 1});
    // Row 1: six idle frames (a breathing squash), row 2: four jump frames.
    std::vector<PixelRect> idleCells, jumpCells;
    for (int i = 0; i < 6; ++i) {
        const PixelRect cell{i * 80, 144, 80, 96};
        DrawGloop(img, cell, 1.0f + 0.08f * std::sin(float(i) / 6.0f * 2.0f * Mathf::PI), 0.0f);
        idleCells.push_back(cell);
    }
    const float jumpSquash[4] = {1.25f, 0.85f, 0.9f, 1.1f}, jumpLift[4] = {0, 14, 10, 2};
    for (int i = 0; i < 4; ++i) {
        const PixelRect cell{i * 80, 248, 80, 96};
        DrawGloop(img, cell, jumpSquash[i], jumpLift[i]);
        jumpCells.push_back(cell);
    }

    s.texture = Texture::FromImage(std::move(img), "Sandbox/Sheet");
    auto sprite = [&](PixelRect r, const char* name, float px = 0.5f, float py = 0.5f) {
        auto sp = Sprite::Create(s.texture, r, px, py, 2.0f, name);
        SpriteRegistry::AddSprite(sp);
        return sp;
    };
    s.backdrop = sprite(backdrop, "Sandbox/Backdrop");
    s.crate = sprite(crate, "Sandbox/Crate");
    s.block = sprite(block, "Sandbox/Block");
    s.portal = sprite(portal, "Sandbox/PortalLine");
    s.spark = sprite(spark, "Sandbox/Spark");
    s.ring = sprite(ring, "Sandbox/Ring");
    auto clip = [&](const char* name, const std::vector<PixelRect>& cells, float fps, bool loop) {
        auto c = std::make_shared<AnimationClip>();
        c->name = name;
        c->frameRate = fps;
        c->loop = loop;
        for (size_t i = 0; i < cells.size(); ++i)
            c->frames.push_back(sprite(cells[i], (std::string(name) + "_" + std::to_string(i)).c_str(), 0.5f, 0.0f));
        SpriteRegistry::AddClip(c);
        return c;
    };
    s.idle = clip("Sandbox/Gloop/Idle", idleCells, 12.0f, true);
    s.jump = clip("Sandbox/Gloop/Jump", jumpCells, 12.0f, false);
    return s;
}

// ---- behaviours ----------------------------------------------------------------------------

// Moves the character one column left or right per tap and makes it jump.
class SandboxPlayer : public Component {
public:
    void Update() override {
        int dir = 0;
        if (Input::LeftTapPressed()) dir = -1;
        if (Input::RightTapPressed()) dir = 1;
        if (dir == 0) return;
        column_ = std::clamp(column_ + dir, -2, 2);
        transform()->SetLocalPosition({float(column_) * 192.0f, transform()->localPosition().y, 0.0f});
        if (auto* r = GetComponent<SpriteRenderer>()) r->flipX = dir < 0;
        if (auto* a = GetComponent<Animator>()) a->SetTrigger("JumpTrigger");
        if (auto* burst = GameObject::Find("SparkBurst")) {
            burst->transform()->SetPosition(transform()->position() + Vector3{0, 60, 0});
            if (auto* ps = burst->GetComponent<ParticleSystem>()) ps->Emit(12);
        }
    }

private:
    int column_ = 0;
};

// Swings back and forth on x (world units, seconds).
class SandboxSwing : public Component {
public:
    SandboxSwing(float amplitude, float period) : amplitude_(amplitude), period_(period) {}
    void Start() override { origin_ = transform()->localPosition(); }
    void Update() override {
        const float x = amplitude_ * std::sin(Time::time() * 2.0f * Mathf::PI / period_);
        transform()->SetLocalPosition({origin_.x + x, origin_.y, origin_.z});
    }

private:
    float amplitude_, period_;
    Vector3 origin_;
};

// Tints its sprite while something overlaps its trigger.
class SandboxTriggerLamp : public Component {
public:
    void OnTriggerEnter2D(Collider2D&) override {
        if (++touching_ == 1) SetTint({1.0f, 0.45f, 0.45f, 1.0f});
    }
    void OnTriggerExit2D(Collider2D&) override {
        if (--touching_ == 0) SetTint(Color::white());
    }
    int touching() const { return touching_; }

private:
    void SetTint(Color c) {
        if (auto* r = GetComponent<SpriteRenderer>()) r->color = c;
    }
    int touching_ = 0;
};

// The baked art when the atlases are there, else the sheet made above (a checkout that has not
// baked its assets still gets a working test bed).
struct Art {
    std::shared_ptr<Sprite> backdrop, crate, crate2, spark;
    std::shared_ptr<Sprite> blocks[3];
    std::shared_ptr<AnimationClip> idle, jump, coin;
    bool baked = false;
};

Art PickArt(const Sheet& sheet) {
    Art art;
    auto sprite = [](const char* name, const std::shared_ptr<Sprite>& fallback) {
        auto found = SpriteRegistry::FindSprite(name);
        return found ? found : fallback;
    };
    art.backdrop = sprite("Sprites/Environments/Grass/Background", nullptr);
    art.baked = art.backdrop != nullptr;
    if (!art.baked) art.backdrop = sheet.backdrop;
    art.crate = sprite("Sprites/Environments/Grass/Crate_01", sheet.crate);
    art.crate2 = sprite("Sprites/Environments/Grass/Crate_02", sheet.crate);
    art.spark = sprite("Sprites/Effects/CoinKeyPfx", sheet.spark);
    const char* blocks[3] = {"Sprites/Environments/Grass/TopBlock_01", "Sprites/Environments/Grass/TopBlock_02",
                             "Sprites/Environments/Grass/TopBlock_03"};
    for (int i = 0; i < 3; ++i) art.blocks[i] = sprite(blocks[i], sheet.block);
    auto clip = [](const char* name, const std::shared_ptr<AnimationClip>& fallback) {
        auto found = SpriteRegistry::FindClip(name);
        return found ? found : fallback;
    };
    art.idle = clip("Sprites/Characters/Gloop/Idle", sheet.idle);
    art.jump = clip("Sprites/Characters/Gloop/Jump", sheet.jump);
    art.coin = SpriteRegistry::FindClip("Sprites/Pickups/Coin/Spin");
    return art;
}

GameObject* MakeSprite(const char* name, const std::shared_ptr<Sprite>& sprite, const char* layer, int order,
                       Vector3 position, Transform* parent = nullptr) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->SetLocalPosition(position);
    auto* r = go->AddComponent<SpriteRenderer>(sprite);
    r->SetSortingLayerName(layer);
    r->SetSortingOrder(order);
    return go;
}

void BuildSandbox() {
    const Sheet sheet = MakeSheet();
    const Art art = PickArt(sheet);

    GameObject* cameraObject = GameObject::Create("Main Camera");
    cameraObject->SetTag("MainCamera");
    cameraObject->transform()->SetPosition({0, 0, -10});
    auto* camera = cameraObject->AddComponent<Camera>();
    camera->backgroundColor = Color(0.10f, 0.12f, 0.22f);

    // Background: the baked environment backdrop fills the view; the home-made tile is stretched.
    GameObject* backdrop = MakeSprite("Backdrop", art.backdrop, "Background", 0, {0, 0, 50});
    if (!art.baked) backdrop->transform()->SetLocalScale({9.0f, 8.0f, 1.0f});

    // Terrain: a row of blocks, baked into one merged mesh (as scenery does).
    GameObject* ground = GameObject::Create("Ground");
    ground->transform()->SetPosition({0, -700, 0});
    for (int i = -3; i <= 3; ++i)
        MakeSprite(("Block" + std::to_string(i + 3)).c_str(), art.blocks[(i + 3) % 3], "Terrain", 0,
                   {float(i) * 192.0f, 0, 0}, ground->transform());
    ground->AddComponent<MergedMesh>()->Merge();

    // Crates stacked across layers: the "IncomingBlocks" crate overlaps the terrain one.
    MakeSprite("Crate", art.crate, "Terrain", 1, {-384, -508, 0});
    GameObject* incoming = MakeSprite("IncomingCrate", art.crate2, "IncomingBlocks", 0, {-300, -440, 0});
    incoming->transform()->SetLocalEulerAngles({0, 0, 15});

    // The character: animated, with a jump on every tap.
    GameObject* player = MakeSprite("Gloop", art.idle->frames[0], "Player", 0, {0, -604, 0});
    auto* animator = player->AddComponent<Animator>();
    animator->AddState(art.idle, "Idle");
    animator->AddState(art.jump, "Jump");
    animator->AddTransition("Idle", "Jump", "JumpTrigger");
    animator->AddExitTransition("Jump", "Idle");
    player->AddComponent<BoxCollider2D>(Vector2{120.0f, 150.0f})->offset = {0, 75};
    player->AddComponent<SandboxPlayer>();

    // Portal lines over the character.
    for (int i = 0; i < 2; ++i)
        MakeSprite("PortalLine", sheet.portal, "PortalLines", i, {float(i) * 120.0f + 300.0f, -560, 0});

    // Effects: a looping burst of sparks and the tap burst the player fires.
    GameObject* fountain = GameObject::Create("SparkFountain");
    fountain->transform()->SetPosition({300, 200, 0});
    auto* ps = fountain->AddComponent<ParticleSystem>();
    ps->duration = 1.5f;
    ps->looping = true;
    ps->rateOverTime = 0.0f;
    ps->bursts = {{0.0f, 40}};
    ps->startLifetime = {0.8f, 1.4f};
    ps->startSpeed = {250.0f, 600.0f};
    ps->startSize = {24.0f, 48.0f};
    ps->gravity = {0.0f, -900.0f};
    ps->startColor = Color(1.0f, 0.85f, 0.35f);
    ps->colorOverLifeEnd = Color(1.0f, 0.4f, 0.2f, 0.0f);
    ps->sizeOverLifeEnd = 0.3f;
    ps->sprite = art.spark;
    ps->blend = BlendMode::Additive;
    ps->SetSortingLayerName("Effects");
    ps->SetRandomSeed(7);

    GameObject* tapBurst = GameObject::Create("SparkBurst");
    auto* tap = tapBurst->AddComponent<ParticleSystem>();
    tap->rateOverTime = 0.0f;
    tap->startLifetime = {0.3f, 0.6f};
    tap->startSpeed = {200.0f, 400.0f};
    tap->startSize = {16.0f, 32.0f};
    tap->colorOverLifeEnd = Color(1, 1, 1, 0);
    tap->sprite = art.spark;
    tap->SetSortingLayerName("Effects");
    tap->SetSortingOrder(1);

    // A trigger pair: the ring swings through the lamp crate, which turns red while they touch.
    GameObject* lamp = MakeSprite("TriggerLamp", art.crate, "Default", 0, {-250, 350, 0});
    lamp->AddComponent<BoxCollider2D>(Vector2{192.0f, 192.0f})->isTrigger = true;
    lamp->AddComponent<SandboxTriggerLamp>();
    GameObject* ring = MakeSprite("SwingRing", sheet.ring, "Default", 1, {-250, 350, 0});
    ring->AddComponent<CircleCollider2D>(64.0f);
    ring->AddComponent<SandboxSwing>(400.0f, 3.0f);

    // A spinning coin, when the baked pickups are there: a second looping animation.
    if (art.coin) {
        GameObject* coin = MakeSprite("Coin", art.coin->frames[0], "Default", 2, {380, -330, 0});
        coin->AddComponent<Animator>()->AddState(art.coin, "Spin");
    }

    // ---- UI test bed -------------------------------------------------------------------------
    // The widget kit adds its part here, under this root: a scroll view of buttons, texts in
    // English, Russian and Arabic, and a button that shakes when clicked.
    BuildWidgetGallery(GameObject::Create("SandboxUI")->transform());
}

} // namespace

void RegisterSandboxScene() {
    if (!SceneManager::HasScene("Sandbox")) SceneManager::RegisterScene("Sandbox", BuildSandbox);
}

} // namespace gf
