#pragma once
// Animator: named bool/float parameters, a small procedural state machine for the capsule rig
// and animation events.
//
// States and their clips: Locomotion (Idle / Walk / Run blended by "Speed" at walkSpeedThreshold
// and runSpeedThreshold, Walk and Run played at the rate "MotionSpeed"), FakeRun (an in-place run
// while the bool "FakeRun" is set), JumpStart ("Jump" set), InAir ("FreeFall" set, or a jump
// that lasted longer than its clip) and JumpLand (entered when "Grounded" comes back after an
// airborne state). State weights cross-fade smoothly; a clip's weight is its state's weight times
// its weight inside the state.
//
// Events: "OnFootstep" at every foot contact of Walk, Run and FakeRun, "OnLand" early in JumpLand.
// Each carries the current weight of the clip that fired it and goes to the enabled components on
// the animator's object that implement AnimationEventReceiver. Clips of weight 0 fire nothing.
//
// Evaluation runs in LateUpdate at execution order -100: after every Update (where the motor
// writes the parameters) and before the other LateUpdates (camera target, camera brain), so the
// bones are posed before the camera looks at them.
//
// While enabled the animator writes every bound bone's local position and rotation each frame and
// keeps the bones' rigid bodies kinematic. With cullingMode CullUpdateTransforms it writes them
// only while a renderer of the rig was drawn in the latest rendered frame: the state machine, the
// clip times and the events go on regardless, and since a pose depends on nothing but those, posing
// later (the next drawn frame, or poseNow) gives the bones exactly the values they would have had.
// When it is disabled it stops writing and, with releaseBodiesWhenDisabled (the default), hands the
// bodies to the physics engine (not kinematic) once, so the rig drops as a ragdoll; after that it
// does not touch them again until it is enabled, when it takes the bones back (kinematic,
// rest-based pose at once).
#include <array>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/anim/rig.h"
#include "engine/core/component.h"
#include "engine/core/components_of_kind.h"
#include "engine/core/handle.h"
#include "engine/render/mesh_renderer.h"

namespace engine::anim {

// The names are the animator's own constants: a receiver may keep them.
struct AnimationEvent {
    std::string_view functionName;  // "OnFootstep", "OnLand"
    float clipWeight = 0;           // weight of the firing clip in the current blend, 0..1
    std::string_view clipName;      // "Walk", "Run", "FakeRun", "JumpLand"
};

// Mixin for components on the animator's object (second base class).
class AnimationEventReceiver {
public:
    virtual ~AnimationEventReceiver() = default;
    virtual void onAnimationEvent(const AnimationEvent& event) = 0;
};

enum class AnimatorState { Locomotion, FakeRun, JumpStart, InAir, JumpLand };

// Whether bones are posed while nothing shows them.
enum class CullingMode {
    AlwaysAnimate,         // every frame (a rig whose bones carry bodies, or that a camera follows)
    CullUpdateTransforms,  // only while a renderer of the rig was drawn in the latest frame
};
std::string_view stateName(AnimatorState state);

class Animator : public engine::Component {
public:
    static constexpr int kExecutionOrder = -100;

    // Stable id of a parameter name (32-bit FNV-1a); compute once and keep it.
    static constexpr int stringToHash(std::string_view name) {
        std::uint32_t hash = 2166136261u;
        for (char c : name) {
            hash ^= static_cast<unsigned char>(c);
            hash *= 16777619u;
        }
        return static_cast<int>(hash);
    }

    // The bones it drives. Left empty, it binds the bones below its object by name when it wakes
    // or is enabled.
    Rig rig;
    bool releaseBodiesWhenDisabled = true;
    CullingMode cullingMode = CullingMode::AlwaysAnimate;
    float walkSpeedThreshold = 2.0f;  // "Speed" at which Walk has full weight
    float runSpeedThreshold = 6.0f;   // "Speed" at which Run has full weight (faster plays faster)

    Animator();

    void setBool(int id, bool value);
    void setFloat(int id, float value);
    // Unset parameters read false / 0, except "Grounded" (starts true) and "MotionSpeed" (1).
    bool getBool(int id) const;
    float getFloat(int id) const;
    // The place of a float parameter, made if missing. It stays put for the animator's life, so a
    // writer that sets the parameter every frame looks it up once and then uses setFloatAt.
    int floatIndex(int id);
    void setFloatAt(int index, float value) {
        assert(index >= 0 && static_cast<std::size_t>(index) < floats_.size() && "no floatIndex");
        // A NaN would poison every blend weight and bone from here on.
        floats_[static_cast<std::size_t>(index)].value = std::isfinite(value) ? value : 0.0f;
    }
    void setBool(std::string_view name, bool value) { setBool(stringToHash(name), value); }
    void setFloat(std::string_view name, float value) { setFloat(stringToHash(name), value); }
    bool getBool(std::string_view name) const { return getBool(stringToHash(name)); }
    float getFloat(std::string_view name) const { return getFloat(stringToHash(name)); }

    AnimatorState state() const { return state_; }
    // Current blend weight of a clip: "Idle", "Walk", "Run", "FakeRun", "JumpStart", "InAir",
    // "JumpLand"; 0 for an unknown name.
    float clipWeight(std::string_view clip) const;

    // Advances the state machine by deltaTime, fires due events and poses the rig. LateUpdate
    // calls it with the frame's scaled time; exposed for tools that pose the rig by hand.
    void evaluate(float deltaTime);
    // Poses the bones from the current state now, if a culled evaluation left them behind.
    void poseNow();
    // The last evaluation skipped posing: no renderer of the rig was drawn.
    bool poseCulled() const { return poseCulled_; }

    int executionOrder() const override { return kExecutionOrder; }
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    static constexpr int kClipCount = 7;
    enum Clip { kIdle, kWalk, kRun, kFakeRun, kJumpStart, kInAir, kJumpLand };
    static constexpr int kStateCount = 5;

    void chooseState();
    void enterState(AnimatorState next);
    void fadeWeights(float deltaTime);
    void computeClipWeights();
    void advanceClips(float deltaTime);
    // Out of line: the registers its loop needs would otherwise be saved in every frame's
    // advanceClips, though a contact comes only every few dozen frames.
    [[gnu::noinline]] void fireFootsteps(int clip, int contacts);
    void queue(std::string_view functionName, int clip);
    void deliverEvents();
    void poseRig();
    void takeBones();
    bool rigDrawn();
    bool renderersDrawnSince(long frame);

    // A handful of parameters each: a short list searched in place beats a hash map. The ones the
    // state machine reads sit at fixed places (made by the constructor), so it reads them without
    // a search.
    template <class V>
    struct Parameter {
        int id;
        V value;
    };
    template <class V>
    static std::size_t place(std::vector<Parameter<V>>& list, int id);  // made if missing
    template <class V>
    static const V* lookUp(const std::vector<Parameter<V>>& list, int id);
    enum BoolPlace { kGroundedPlace, kJumpPlace, kFreeFallPlace, kFakeRunPlace };
    enum FloatPlace { kMotionSpeedPlace, kSpeedPlace };
    bool boolAt(BoolPlace place) const { return bools_[place].value; }
    float floatAt(FloatPlace place) const { return floats_[place].value; }
    std::vector<Parameter<bool>> bools_;
    std::vector<Parameter<float>> floats_;
    AnimatorState state_ = AnimatorState::Locomotion;
    float stateTime_ = 0;        // seconds in the current state
    bool sawAirborne_ = false;   // "Grounded" read false since the airborne state began
    bool jumpSeenFalse_ = true;  // "Jump" read false since the last jump began
    // The last choice kept a grounded state and no bool changed since: in Locomotion and FakeRun
    // the choice depends on nothing else, so it would keep it again.
    bool choiceSettled_ = false;
    // The current state has the full weight and the others none, so a fade leaves them as they are.
    bool weightsSettled_ = false;
    std::array<float, kStateCount> stateWeights_{1, 0, 0, 0, 0};
    std::array<float, kClipCount> clipWeights_{};
    float locomotionPhase_ = 0;  // normalised, shared by Walk and Run
    float fakeRunPhase_ = 0;
    float idleTime_ = 0;
    float airTime_ = 0;
    float jumpTime_ = 0;
    float landTime_ = 0;
    bool poseCulled_ = false;
    // The rig's renderers, found when the bones are taken; the root bone they were found for.
    std::vector<Ref<render::MeshRenderer>> renderers_;
    ObjectId renderersOf_;
    // The world's record of its latest drawn frame, found on the first evaluation.
    const render::DrawnFrames* drawnFrames_ = nullptr;
    std::vector<AnimationEvent> pending_;
    std::vector<AnimationEvent> delivering_;  // deliverEvents' storage, kept
    using Receivers = ComponentsOfKind<AnimationEventReceiver>;
    Receivers receivers_;                             // the object's components that receive events
    std::vector<Receivers::Found> receiversScratch_;  // deliverEvents' list, kept
};

// Brings every culled rig of the world up to date (poseNow), so what reads all bones at once (a
// fingerprint of the world's state) sees the same values whether or not a frame was drawn.
void poseCulledRigs(World& world);

}  // namespace engine::anim
