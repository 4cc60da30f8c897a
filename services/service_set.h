#pragma once
// How game code reaches the outside SDKs: one set per world, filled by whoever builds the world
// (the executable installs the local simulators; tests install fakes). A service that is not
// installed is null, and callers skip their call, as they would for a missing component.
//
//   services::ServiceSet& sdk = services::serviceSet(world());
//   if (sdk.mediation) sdk.mediation->loadInterstitial(unitId);
//
// The set does not own the services; the installer keeps them alive as long as the world.
#include "engine/core/world.h"
#include "services/ad_mediation.h"
#include "services/ad_network.h"
#include "services/analytics.h"
#include "services/attribution.h"

namespace services {

struct ServiceSet {
    AdMediation* mediation = nullptr;
    AdNetwork* adNetwork = nullptr;
    Analytics* analytics = nullptr;
    RemoteConfig* remoteConfig = nullptr;
    Attribution* attribution = nullptr;
};

inline ServiceSet& serviceSet(engine::World& world) {
    return world.state<ServiceSet>();
}

}  // namespace services
