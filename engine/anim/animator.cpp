#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/anim/clips.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"

namespace engine::anim {

namespace {

constexpr int kSpeedId = Animator::stringToHash("Speed");
constexpr int kMotionSpeedId = Animator::stringToHash("MotionSpeed");
constexpr int kGroundedId = Animator::stringToHash("Grounded");
constexpr int kJumpId = Animator::stringToHash("Jump");
constexpr int kFreeFallId = Animator::stringToHash("FreeFall");
constexpr int kFakeRunId = Animator::stringToHash("FakeRun");

constexpr float kMinEventWeight = 1e-3f;
constexpr int kMaxContactsPerFrame = 4;  // a long frame does not fire a burst of footsteps

constexpr std::string_view kClipNames[] = {"Idle",      "Walk",  "Run",     "FakeRun",
                                           "JumpStart", "InAir", "JumpLand"};

// Cross-fade time into each state.
float fadeSeconds(AnimatorState state) {
    switch (state) {
        case AnimatorState::Locomotion:
            return 0.2f;
        case AnimatorState::FakeRun:
            return 0.25f;
        case AnimatorState::JumpStart:
            return 0.1f;
        case AnimatorState::InAir:
            return 0.2f;
        case AnimatorState::JumpLand:
            return 0.05f;
    }
    return 0.2f;
}

bool airborne(AnimatorState state) {
    return state == AnimatorState::JumpStart || state == AnimatorState::InAir;
}

// math::repeat, without its division and floors for a time already in [0, length), which it
// returns unchanged (t / length rounds below 1 there).
inline float wrap(float t, float length) {
    return t > 0 && t < length ? t : math::repeat(t, length);
}

// The foot contacts a gait passes from one phase to the next: they lie at every half cycle (left
// at 0, right at 0.5). For non-negative phases a truncation is the floor.
inline int contactsBetween(float fromPhase, float toPhase) {
    const float from = fromPhase * 2.0f, to = toPhase * 2.0f;
    constexpr float kExactInts = 1 << 30;
    if (from >= 0 && to >= 0 && from < kExactInts && to < kExactInts)
        return static_cast<int>(to) - static_cast<int>(from);
    return static_cast<int>(std::floor(to) - std::floor(from));
}

}  // namespace

std::string_view stateName(AnimatorState state) {
    switch (state) {
        case AnimatorState::Locomotion:
            return "Locomotion";
        case AnimatorState::FakeRun:
            return "FakeRun";
        case AnimatorState::JumpStart:
            return "JumpStart";
        case AnimatorState::InAir:
            return "InAir";
        case AnimatorState::JumpLand:
            return "JumpLand";
    }
    return "";
}

template <class V>
std::size_t Animator::place(std::vector<Parameter<V>>& list, int id) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].id == id) return i;
    list.push_back({id, V{}});
    return list.size() - 1;
}

template <class V>
const V* Animator::lookUp(const std::vector<Parameter<V>>& list, int id) {
    for (const Parameter<V>& p : list)
        if (p.id == id) return &p.value;
    return nullptr;
}

Animator::Animator() {
    // The parameters the motors write, so setting them allocates nothing after this; in the
    // order of FloatPlace and BoolPlace.
    floats_.reserve(4);
    bools_.reserve(6);
    floats_.push_back({kMotionSpeedId, 1.0f});
    floats_.push_back({kSpeedId, 0.0f});
    bools_.push_back({kGroundedId, true});
    bools_.push_back({kJumpId, false});
    bools_.push_back({kFreeFallId, false});
    bools_.push_back({kFakeRunId, false});
}

void Animator::setBool(int id, bool value) {
    bool& slotValue = bools_[place(bools_, id)].value;
    if (slotValue == value) return;
    slotValue = value;
    choiceSettled_ = false;
}
void Animator::setFloat(int id, float value) {
    setFloatAt(floatIndex(id), value);
}
int Animator::floatIndex(int id) {
    return static_cast<int>(place(floats_, id));
}
bool Animator::getBool(int id) const {
    const bool* value = lookUp(bools_, id);
    return value && *value;
}
float Animator::getFloat(int id) const {
    const float* value = lookUp(floats_, id);
    return value ? *value : 0.0f;
}

float Animator::clipWeight(std::string_view clip) const {
    for (int i = 0; i < kClipCount; ++i)
        if (clip == kClipNames[i]) return clipWeights_[i];
    return 0;
}

void Animator::Awake() {
    computeClipWeights();
}

void Animator::OnEnable() {
    if (rig.empty()) rig = Rig::bind(gameObject());
    takeBones();
}

void Animator::OnDisable() {
    // Bodies destroyed with the character read absent here and are skipped.
    if (!releaseBodiesWhenDisabled) return;
    for (RigBone& bone : rig.bones) {
        if (!bone.body) continue;
        bone.body->setKinematic(false);
        bone.body->wakeUp();
    }
}

void Animator::LateUpdate() {
    evaluate(world().time().deltaTime);
}

void Animator::takeBones() {
    for (RigBone& bone : rig.bones)
        if (bone.body && !bone.body->isKinematic()) bone.body->setKinematic(true);
    poseRig();
    poseCulled_ = false;
}

void Animator::poseNow() {
    if (!poseCulled_) return;
    poseRig();
    poseCulled_ = false;
}

bool Animator::rigDrawn() {
    // MeshRenderer::isVisible, with the frame count read once; a run that draws nothing (headless)
    // answers without visiting the renderers.
    const long previousFrame = world().time().frameCount - 1;
    if (!drawnFrames_) drawnFrames_ = &render::drawnFrames(world());
    return drawnFrames_->since(previousFrame) && renderersDrawnSince(previousFrame);
}

bool Animator::renderersDrawnSince(long frame) {
    // The renderers are looked up once per rig, not every frame.
    const ObjectId root = rig.bones[0].transform.id();
    if (renderersOf_ != root || renderers_.empty()) {
        renderers_.clear();
        renderersOf_ = root;
        for (const RigBone& bone : rig.bones)
            if (const Transform* t = bone.transform.get())
                if (auto* renderer = t->gameObject().getComponent<render::MeshRenderer>())
                    renderers_.emplace_back(renderer);
    }
    for (const Ref<render::MeshRenderer>& ref : renderers_)
        if (const render::MeshRenderer* renderer = ref.get();
            renderer && renderer->drawnSince(frame))
            return true;
    return false;
}

void Animator::evaluate(float deltaTime) {
    if (!(deltaTime > 0)) deltaTime = 0;
    chooseState();
    stateTime_ += deltaTime;
    fadeWeights(deltaTime);
    computeClipWeights();
    pending_.clear();
    advanceClips(deltaTime);
    poseCulled_ = cullingMode == CullingMode::CullUpdateTransforms && !rigDrawn();
    if (!poseCulled_) poseRig();
    deliverEvents();
}

void Animator::chooseState() {
    if (choiceSettled_) return;
    const bool grounded = boolAt(kGroundedPlace);
    const bool jump = boolAt(kJumpPlace);
    const bool freeFall = boolAt(kFreeFallPlace);
    const bool fakeRun = boolAt(kFakeRunPlace);
    const AnimatorState before = state_;
    if (!jump) jumpSeenFalse_ = true;

    // A set "Jump" starts a jump once it was seen false since the last one, or once the character
    // is off the ground: right after landing the motor may still report the previous jump.
    const bool newJump = jump && (jumpSeenFalse_ || !grounded);
    const AnimatorState grounds = fakeRun ? AnimatorState::FakeRun : AnimatorState::Locomotion;

    switch (state_) {
        case AnimatorState::Locomotion:
        case AnimatorState::FakeRun:
            if (newJump)
                enterState(AnimatorState::JumpStart);
            else if (freeFall && !grounded)
                enterState(AnimatorState::InAir);
            else if (state_ != grounds)
                enterState(grounds);
            break;
        case AnimatorState::JumpStart:
        case AnimatorState::InAir:
            if (!grounded) sawAirborne_ = true;
            // Landed: ground again after having left it, or the motor cleared both flags.
            if (grounded && (sawAirborne_ || (!jump && !freeFall)))
                enterState(AnimatorState::JumpLand);
            else if (state_ == AnimatorState::JumpStart && stateTime_ >= clips::kJumpStartSeconds)
                enterState(AnimatorState::InAir);
            break;
        case AnimatorState::JumpLand:
            if (newJump)
                enterState(AnimatorState::JumpStart);
            else if (freeFall && !grounded)
                enterState(AnimatorState::InAir);
            else if (stateTime_ >= clips::kJumpLandSeconds)
                enterState(grounds);
            break;
    }
    // Kept Locomotion or FakeRun: there the choice reads nothing but the bools (jumpSeenFalse_
    // has already taken them in), so until one changes it would keep the state again.
    choiceSettled_ = state_ == before &&
                     (state_ == AnimatorState::Locomotion || state_ == AnimatorState::FakeRun);
}

void Animator::enterState(AnimatorState next) {
    if (!airborne(state_) && airborne(next)) sawAirborne_ = false;
    if (next == AnimatorState::JumpStart) jumpSeenFalse_ = false;
    if (next == AnimatorState::JumpStart) jumpTime_ = 0;
    if (next == AnimatorState::JumpLand) landTime_ = 0;
    if (airborne(next) && !airborne(state_)) airTime_ = 0;
    state_ = next;
    stateTime_ = 0;
    weightsSettled_ = false;
}

void Animator::fadeWeights(float deltaTime) {
    if (weightsSettled_) return;
    const int current = static_cast<int>(state_);
    const float before = stateWeights_[current];
    const float after = math::moveTowards(before, 1.0f, deltaTime / fadeSeconds(state_));
    // The other states share what is left in the proportions they had.
    const float othersBefore = 1.0f - before;
    const float scale = othersBefore > 1e-6f ? (1.0f - after) / othersBefore : 0.0f;
    for (int i = 0; i < kStateCount; ++i)
        stateWeights_[i] = i == current ? after : stateWeights_[i] * scale;
    // From full weight the fade gives full weight and zeros again, whatever the time.
    weightsSettled_ = before == 1.0f;
}

void Animator::computeClipWeights() {
    const float speed = std::max(0.0f, floatAt(kSpeedPlace));
    float idle = 0, walk = 0, run = 0;
    if (speed <= 0) {
        idle = 1;
    } else if (speed < walkSpeedThreshold) {
        walk = speed / walkSpeedThreshold;
        idle = 1 - walk;
    } else if (speed < runSpeedThreshold) {
        run =
            (speed - walkSpeedThreshold) / std::max(1e-4f, runSpeedThreshold - walkSpeedThreshold);
        walk = 1 - run;
    } else {
        run = 1;
    }
    const float locomotion = stateWeights_[static_cast<int>(AnimatorState::Locomotion)];
    clipWeights_[kIdle] = locomotion * idle;
    clipWeights_[kWalk] = locomotion * walk;
    clipWeights_[kRun] = locomotion * run;
    clipWeights_[kFakeRun] = stateWeights_[static_cast<int>(AnimatorState::FakeRun)];
    clipWeights_[kJumpStart] = stateWeights_[static_cast<int>(AnimatorState::JumpStart)];
    clipWeights_[kInAir] = stateWeights_[static_cast<int>(AnimatorState::InAir)];
    clipWeights_[kJumpLand] = stateWeights_[static_cast<int>(AnimatorState::JumpLand)];
}

void Animator::advanceClips(float deltaTime) {
    idleTime_ = wrap(idleTime_ + deltaTime, 42.0f);  // a common period of the idle sways
    airTime_ += deltaTime;
    jumpTime_ += deltaTime;
    const float landBefore = landTime_;
    landTime_ += deltaTime;
    // The in-place run keeps its own pace: the run machine, not the stick, drives it.
    const float fakeFrom = fakeRunPhase_;
    const float fakeTo = fakeFrom + deltaTime / clips::kRunCycleSeconds;

    // Walk and Run share one normalised phase (so their feet agree) whose length is the blend of
    // their cycle lengths; past the run threshold the cycle speeds up with the speed.
    const float speed = std::max(0.0f, floatAt(kSpeedPlace));
    const float locomotion = clipWeights_[kWalk] + clipWeights_[kRun];
    if (locomotion > 0) {
        const float cycle = (clipWeights_[kWalk] * clips::kWalkCycleSeconds +
                             clipWeights_[kRun] * clips::kRunCycleSeconds) /
                            locomotion;
        const float boost =
            runSpeedThreshold > 0 ? std::max(1.0f, speed / runSpeedThreshold) : 1.0f;
        const float rate = std::max(0.0f, floatAt(kMotionSpeedPlace)) * boost / cycle;
        const float from = locomotionPhase_;
        const float to = from + rate * deltaTime;
        if (!(clipWeights_[kWalk] < kMinEventWeight) || !(clipWeights_[kRun] < kMinEventWeight)) {
            if (const int contacts = contactsBetween(from, to); contacts > 0) {
                fireFootsteps(kWalk, contacts);
                fireFootsteps(kRun, contacts);
            }
        }
        locomotionPhase_ = wrap(to, 1.0f);
    }
    if (!(clipWeights_[kFakeRun] < kMinEventWeight))
        fireFootsteps(kFakeRun, contactsBetween(fakeFrom, fakeTo));
    fakeRunPhase_ = wrap(fakeTo, 1.0f);

    if (state_ == AnimatorState::JumpLand && landBefore < clips::kLandEventSeconds &&
        landTime_ >= clips::kLandEventSeconds)
        queue("OnLand", kJumpLand);
}

void Animator::fireFootsteps(int clip, int contacts) {
    // Clips of (next to) no weight fire nothing.
    if (contacts <= 0 || clipWeights_[clip] < kMinEventWeight) return;
    for (int i = 0; i < std::min(contacts, kMaxContactsPerFrame); ++i) queue("OnFootstep", clip);
}

void Animator::queue(std::string_view functionName, int clip) {
    pending_.push_back({functionName, clipWeights_[clip], kClipNames[clip]});
}

void Animator::deliverEvents() {
    if (pending_.empty()) return;
    // Receivers may add or remove components while they handle an event: work on handles. The
    // lists ping-pong with the animator's own, so a footstep allocates nothing (a delivery nested
    // in a handler finds its own).
    std::vector<Receivers::Found> receivers = std::move(receiversScratch_);
    receivers.clear();
    receivers_.appendTo(gameObject(), receivers);
    std::vector<AnimationEvent> events = std::move(delivering_);
    events.clear();
    events.swap(pending_);
    for (const AnimationEvent& event : events) {
        for (const auto& found : receivers) {
            Component* component = found.component.get();
            if (!component || !component->isActiveAndEnabled()) continue;
            world().safeCall(*component, "onAnimationEvent",
                             [&] { found.kind->onAnimationEvent(event); });
        }
    }
    events.clear();
    delivering_ = std::move(events);
    receiversScratch_ = std::move(receivers);
}

void Animator::poseRig() {
    // Unbound bones are skipped below (asking rig.empty() first would cost eleven lookups).
    // Only clips that carry weight are evaluated (accumulate skips the others anyway); a walking
    // character blends two or three of the seven.
    clips::Pose pose{};
    auto add = [&](int clip, auto&& evaluateClip) {
        if (!(clipWeights_[clip] <= 0)) clips::accumulate(pose, evaluateClip(), clipWeights_[clip]);
    };
    add(kIdle, [&] { return clips::idle(idleTime_); });
    add(kWalk, [&] { return clips::walk(locomotionPhase_); });
    add(kRun, [&] { return clips::run(locomotionPhase_); });
    add(kFakeRun, [&] { return clips::fakeRun(fakeRunPhase_); });
    add(kJumpStart,
        [&] { return clips::jumpStart(std::min(1.0f, jumpTime_ / clips::kJumpStartSeconds)); });
    add(kInAir, [&] { return clips::inAir(airTime_); });
    add(kJumpLand,
        [&] { return clips::jumpLand(std::min(1.0f, landTime_ / clips::kJumpLandSeconds)); });
    float total = 0;
    for (float w : clipWeights_) total += w;
    const float norm = total > 1e-6f ? 1.0f / total : 0.0f;

    for (int i = 0; i < kBoneCount; ++i) {
        RigBone& bone = rig.bones[i];
        Transform* t = bone.transform.get();
        if (!t) continue;
        t->setLocalPosition(bone.restPosition + pose[i].position * norm);
        t->setLocalRotation(bone.restRotation * math::fromEuler(pose[i].euler * norm));
        if (bone.body && !bone.body->isKinematic()) bone.body->setKinematic(true);
    }
}

void poseCulledRigs(World& world) {
    for (Animator* animator : world.findObjectsOfType<Animator>(true)) animator->poseNow();
}

}  // namespace engine::anim
