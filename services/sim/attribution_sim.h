#pragma once
// The attribution SDK, simulated: records what it is told (never the application key), marks
// what it is given before initialisation as not accepted (the real SDK drops it), and answers
// its attribution callback once, on the worker thread, after initialisation. Safe from any
// thread.
#include <atomic>

#include "services/attribution.h"
#include "services/sim/sim_context.h"

namespace services::sim {

class AttributionSim final : public Attribution {
public:
    explicit AttributionSim(SimContext context) : context_(context) {}

    void preInitialize(const std::string& appKey) override;
    void initialize(const std::string& appKey, const AttributionConfig& config) override;
    void setGdprArea(bool inArea) override;
    void trackAdImpression(const AdImpressionRecord& record) override;
    void trackAdClick(const AdClickRecord& record) override;
    void trackCustomEvent(const std::string& name, const Properties& properties) override;

private:
    SimContext context_;
    std::atomic<bool> initialized_{false};
};

}  // namespace services::sim
