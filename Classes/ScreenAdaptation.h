// Keeps every scene clear of the advertising banner: scenes are anchored at the
// edge away from the banner when constructed, and every replace or push hands
// the stored vertical squeeze ("Scale_Ratio") to the incoming scene.
#pragma once

namespace engine { class Scene; }

// Installs both rules in the director's hooks. Launch does this; tests that
// build scenes without launching call it themselves.
void installScreenAdaptation();

// The rules themselves (what the hooks run).
void applySceneConstructionRule(engine::Scene* scene);
void applySceneChangeRule(engine::Scene* running, engine::Scene* next);
