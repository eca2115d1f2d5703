#pragma once

// The registration of each group of exported types; RegisterEngineAndFramework
// runs them in this order (base classes before the classes derived from them).

namespace exports {

void RegisterVectors();
void RegisterQuaternion();
void RegisterColorAndRect();
void RegisterMathfAndRandom();
void RegisterScene();
void RegisterTransform();
void RegisterColor32AndMatrix4x4();
void RegisterUiLayout();
void RegisterUiAssets();
void RegisterUiGraphics();
void RegisterUiEvents();
void RegisterRenderData();
void RegisterParticles();
void RegisterScrollViews();
void RegisterTweens();
void RegisterTimeAndDevice();
void RegisterFrameworkEntry();
void RegisterEvents();
void RegisterProcedures();
void RegisterSettingsAndLocalization();
void RegisterDataManagers();
void RegisterNetwork();
void RegisterWebTransfers();
// Before RegisterManagers, which exports the debugger without members otherwise.
void RegisterDebugger();
void RegisterResourceUpdates();
// The asset types and load statuses of the resource manager's loading.
void RegisterAssetLoading();
// The UI manager with its forms and groups, and the object pools.
void RegisterUIAndObjectPools();
// The sound manager's play parameters, events and groups.
void RegisterSoundPlaying();
// The entity manager, its entity logic and its show events.
void RegisterEntities();
void RegisterManagers();
// The component types of the engine and the framework (engine::ComponentTypes).
void RegisterComponentTypes();
void RegisterUIComponentTypes();
void RegisterRenderComponentTypes();
// Colliders, bodies, animators and skeletons.
void RegisterMotion();
void RegisterMotionComponentTypes();

}  // namespace exports
