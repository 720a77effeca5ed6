/*
 * Dresses this object with one environment's ambient particles, in Start or earlier through
 * ShowEnvironment. Both record the environment in shown, so Start leaves a layer alone that is
 * already dressed, and asking twice for the same environment loads nothing. The first dressing
 * goes through Fill, later ones swap the existing children.
 */
#include "presentation/ParticlesTiler.h"

#include "generation/EnvironmentManager.h"
#include "platform/GameObject.h"
#include "platform/Resources.h"
#include "presentation/SceneryTemplates.h"

namespace gf {

std::string BParticlesTiler::TemplatePath(GameEnvironment env) {
    return std::string("Prefabs/Effects/Environments/") + GameEnvironmentName(env) + "/AmbientParticles";
}

void BParticlesTiler::Fill(const GameObject& particles) {
    if (!Tile) {
        GameObject* copy = Instantiate(&particles, transform());
        copy->transform()->SetPosition(transform()->position());
        return;
    }
    SceneryTemplates::TileGrid(particles, *transform(), kTileWidth, kTileHeight, kDepth);
}

void BParticlesTiler::Start() {
    if (shown) return;  // dressed before its first frame
    SceneryTemplates::Register();
    const GameEnvironment env = EnvironmentManager::CurrentEnvironment;
    shown = env;
    if (GameObject* particles = Resources::LoadPrefab(TemplatePath(env))) Fill(*particles);
}

void BParticlesTiler::ShowEnvironment(GameEnvironment env) {
    if (shown == env) return;
    SceneryTemplates::Register();
    // Secret rooms are dressed without ambient particles: there is no template to ask for.
    const GameObject* particles = env == GameEnvironment::Secret ? nullptr : Resources::LoadPrefab(TemplatePath(env));
    // Without children there are no positions to take over, for instance when Secret was shown
    // first, so the whole layout is made by Fill.
    if (!shown || transform()->childCount() == 0) {
        if (particles) Fill(*particles);
    } else {
        SceneryTemplates::ReplaceTiles(particles, *transform());
    }
    shown = env;
}

}  // namespace gf
