// Keeps every scene clear of the advertising banner: scenes are anchored at the
// edge away from the banner when constructed, and every replace or push hands
// the stored vertical squeeze ("Scale_Ratio") to the incoming scene.
#pragma once

namespace engine { class Scene; }

// Installs both rules in the director's hooks. Launch does this; tests that
// build scenes without launching call it themselves.
void installScreenAdaptation();

// The share of the screen height a banner report leaves the game, in percent:
// the report itself between 0 and 100. Outside that the squeeze would turn the
// scene over (a negative scale) or stretch it past the screen.
float bannerShare(float reportedPercent);

// The rules themselves (what the hooks run).
void applySceneConstructionRule(engine::Scene* scene);
void applySceneChangeRule(engine::Scene* running, engine::Scene* next);
