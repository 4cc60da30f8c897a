/*
 * Checks which trigger and collision callbacks reach the objects on both sides of a contact, how
 * often, and with what data. A Recorder on an object keeps its callbacks as text such as
 * "TriggerEnter Player", next to the collisions and trigger partners themselves; tests step frames
 * of 0.02 s and then compare these records. Recorders are attached before the frames that produce
 * the events. The last test instead uses its own components, which destroy objects from inside
 * callbacks and write to a shared journal.
 */
#include "physics_fixture.h"

namespace physics_test {
namespace {

using ContactsTest = PhysicsTest;

TEST_F(ContactsTest, TriggerReportsEnterAndExitForACharacterController) {
    ground();
    BoxCollider& zone = box("Zone", Vec3{0, 1, 3}, Vec3{2, 2, 1}, Layers::Default, true);
    Recorder& zoneEvents = recorder(zone.gameObject());
    // At 0.06 m per frame the controller is at about z = 2.4 after 40 frames, inside the zone, and
    // at 4.8 after 80, beyond it.
    CharacterController& cc = controller(Vec3{0, 0, 0}, Vec3{0, -2, 3});
    Recorder& playerEvents = recorder(cc.gameObject());
    frames(40);  // inside the zone around z = 2.2 .. 3.8
    // Comparing the whole list also rules out repeated enters and unrelated events.
    EXPECT_EQ(zoneEvents.events, (std::vector<std::string>{"TriggerEnter Player"}));
    frames(40);
    EXPECT_EQ(zoneEvents.events,
              (std::vector<std::string>{"TriggerEnter Player", "TriggerExit Player"}));
    // The controller is itself the collider that the zone is told about.
    EXPECT_EQ(zoneEvents.triggerOthers.front().get(), &cc);
    EXPECT_EQ(playerEvents.count("TriggerEnter Zone"), 1);
    EXPECT_EQ(playerEvents.count("TriggerExit Zone"), 1);
    EXPECT_EQ(playerEvents.count("CollisionEnter Zone"), 0);  // a trigger never collides
}

TEST_F(ContactsTest, TriggerReportsEnterAndExitForABodyThroughItsPartsAndItsRoot) {
    BoxCollider& zone = box("Zone", Vec3{0, 0, 3}, Vec3{2, 2, 1}, Layers::Default, true);
    Recorder& zoneEvents = recorder(zone.gameObject());
    GameObject& ball = object("Ball", Vec3{0, 0, 0});
    Rigidbody& rb = body(ball, 1, false);
    GameObject& part = object("BallPart", Vec3{0, 0, 0});
    // The collider sits on the child while the body and the recorder sit on the parent, which
    // separates the two ways an event can be addressed.
    part.transform().setParent(&ball.transform());
    part.addComponent<SphereCollider>().radius = 0.3f;
    Recorder& ballEvents = recorder(ball);
    rb.setVelocity(Vec3{0, 0, 5});
    // At 0.1 m per frame the ball is at z = 3 here, the middle of the zone, and at z = 6 after the
    // next 30 frames.
    frames(30);  // passes z = 2.2 .. 3.8 between 0.44 s and 0.76 s
    ASSERT_NEAR(ball.transform().position().z, 3.0f, 0.01f);
    // The zone hears the name of the part that owns the collider, not of the body's root.
    EXPECT_EQ(zoneEvents.events, (std::vector<std::string>{"TriggerEnter BallPart"}));
    frames(30);
    EXPECT_EQ(zoneEvents.events,
              (std::vector<std::string>{"TriggerEnter BallPart", "TriggerExit BallPart"}));
    // The root has no collider of its own, yet it is told as well, because it carries the body.
    EXPECT_EQ(ballEvents.events,
              (std::vector<std::string>{"TriggerEnter Zone", "TriggerExit Zone"}));
}

TEST_F(ContactsTest, TriggerCountsOnlyRealOverlapsNotMeetingBoxes) {
    GameObject& zoneObject = object("Zone", Vec3{0, 0, 0});
    zoneObject.addConfiguredComponent<SphereCollider>([](SphereCollider& s) {
        s.radius = 1;
        s.isTrigger = true;
    });
    Recorder& zoneEvents = recorder(zoneObject);
    // A kinematic box off the sphere's diagonal: their bounding boxes overlap, the shapes do not.
    BoxCollider& crate = box("Crate", Vec3{1.2f, 1.2f, 0}, Vec3{1, 1, 1});
    body(crate.gameObject()).setKinematic(true);
    frames(5);
    EXPECT_TRUE(zoneEvents.events.empty());
    // At this height the crate spans x = 0.7 to 1.7 and reaches 0.3 m into the sphere, a clear
    // overlap.
    crate.transform().setPosition(Vec3{1.2f, 0, 0});
    frames(2);
    EXPECT_EQ(zoneEvents.events, (std::vector<std::string>{"TriggerEnter Crate"}));
}

TEST_F(ContactsTest, FallingBodyReportsEnterStayExitWithContactPoints) {
    BoxCollider& floor = ground();
    Recorder& groundEvents = recorder(floor.gameObject());
    GameObject& ball = object("Ball", Vec3{0, 2, 0});
    ball.addComponent<SphereCollider>().radius = 0.5f;
    body(ball);
    Recorder& ballEvents = recorder(ball);
    // With gravity near 9.8 the fall of 1.5 m takes about 0.55 s, or 28 frames, which leaves some
    // 70 frames of resting contact for the stay count below.
    frames(100);
    ASSERT_NEAR(ball.transform().position().y, 0.5f, 0.02f);
    EXPECT_EQ(ballEvents.count("CollisionEnter Ground"), 1);
    EXPECT_GT(ballEvents.count("CollisionStay Ground"), 50);
    EXPECT_EQ(ballEvents.count("CollisionExit Ground"), 0);
    EXPECT_EQ(groundEvents.count("CollisionEnter Ball"), 1);

    // The first recorded collision is the landing, so its relative velocity still holds the impact
    // speed.
    const Collision& hit = ballEvents.collisions.front();
    EXPECT_EQ(hit.collider.get(), &floor);
    // The ground has a collider but no body, so this side is empty; the ground's own record names
    // the ball's body instead.
    EXPECT_EQ(hit.rigidbody.get(), nullptr);
    ASSERT_FALSE(hit.contacts.empty());
    EXPECT_NEAR(hit.contacts.front().normal.y, 1, 0.01f);  // from the ground towards the ball
    EXPECT_NEAR(hit.contacts.front().point.y, 0, 0.05f);
    // Positive, because it is the other side's velocity seen from the ball: 0 - (-5.4) gives about
    // 5.4 m/s after a fall of 1.5 m.
    EXPECT_GT(hit.relativeVelocity.y, 4.0f);  // the ground approached at the falling speed
    const Collision& seenByGround = groundEvents.collisions.front();
    // Both sides get the same contact with the normal turned round, each pointing towards the
    // receiver.
    EXPECT_NEAR(seenByGround.contacts.front().normal.y, -1, 0.01f);
    EXPECT_EQ(seenByGround.rigidbody.get(), ball.getComponent<Rigidbody>());

    ball.transform().setPosition(Vec3{0, 5, 0});  // lifted away
    // One step is enough: the exit is due in the first step without contact.
    frames(1);
    EXPECT_EQ(ballEvents.count("CollisionExit Ground"), 1);
    EXPECT_EQ(groundEvents.count("CollisionExit Ball"), 1);
}

// Contact records pass their storage on from step to step: a record that comes back for another
// pair must carry only that pair's sides and this step's points.
TEST_F(ContactsTest, RestingContactsReportOnlyThisStepsPointsAndTheirOwnPair) {
    ground();
    BoxCollider& crate = box("Crate", Vec3{0, 0.5f, 0}, Vec3{1, 1, 1});
    body(crate.gameObject());
    // The ball rests 4 m away from the crate, so at first each of them touches only the ground.
    GameObject& ball = object("Ball", Vec3{4, 0.5f, 0});
    ball.addComponent<SphereCollider>().radius = 0.5f;
    body(ball);
    Recorder& crateEvents = recorder(crate.gameObject());
    Recorder& ballEvents = recorder(ball);
    frames(60);
    ASSERT_GT(crateEvents.count("CollisionStay Ground"), 40);
    for (const Collision& c : crateEvents.collisions) {
        EXPECT_EQ(c.collider->gameObject().name(), "Ground");
        EXPECT_GE(c.contacts.size(), 1u);
        // A box face resting on a flat floor needs no more than its four corners, so a larger
        // count means points have piled up.
        EXPECT_LE(c.contacts.size(), 4u) << "points of earlier steps were kept";
        for (const ContactPoint& p : c.contacts) EXPECT_NEAR(p.point.y, 0, 0.05f);
    }
    // The crate leaves (its record is set aside), then the ball's pair is the only one left; the
    // crate comes back onto the ball and its new pairs take set-aside records.
    crate.transform().setPosition(Vec3{0, 20, 0});
    frames(2);
    // The records of the first phase are dropped, so the checks below see only what follows the
    // crate's return.
    crateEvents.collisions.clear();
    ballEvents.collisions.clear();
    // The ball's top is at y = 1 and the crate is half a metre from centre to face, so at 1.5 it
    // is set down right on the ball.
    crate.transform().setPosition(Vec3{4, 1.5f, 0});
    frames(10);
    // The size check alone would also pass if the crate had missed the ball, so the meeting itself
    // is confirmed.
    bool sawBall = false;
    for (const Collision& c : crateEvents.collisions) {
        sawBall = sawBall || c.collider->gameObject().name() == "Ball";
        EXPECT_LE(c.contacts.size(), 4u);
    }
    EXPECT_TRUE(sawBall);
    for (const Collision& c : ballEvents.collisions) {
        const std::string other = c.collider->gameObject().name();
        // Any other name would mean that a reused record still carried a side of its former pair.
        EXPECT_TRUE(other == "Ground" || other == "Crate") << other;
        EXPECT_LE(c.contacts.size(), 4u);
    }
}

TEST_F(ContactsTest, ControllerCollidesWithWhatItsSkinTouches) {
    ground();
    BoxCollider& hurdle = box("Hurdle", Vec3{0, 0.5f, 2}, Vec3{3, 1, 0.2f});
    hurdle.gameObject().setTag("Hurdle");
    Recorder& hurdleEvents = recorder(hurdle.gameObject());
    CharacterController& cc = controller(Vec3{0, 0, 0}, Vec3{0, -2, 3});
    Recorder& playerEvents = recorder(cc.gameObject());
    // 40 frames would cover 2.4 m, but the hurdle's near face at z = 1.9 stops the walk. The
    // controller keeps pressing against it, and that must count as one lasting contact, hence a
    // single enter on each side.
    frames(40);
    EXPECT_EQ(playerEvents.count("CollisionEnter Hurdle"), 1);
    EXPECT_EQ(hurdleEvents.count("CollisionEnter Player"), 1);
    for (const Collision& c : playerEvents.collisions) {
        // The ground also appears among the player's collisions and is skipped; the enter count
        // above already guarantees that a hurdle record exists.
        if (c.collider.get() != &hurdle) continue;
        EXPECT_TRUE(c.gameObject->compareTag("Hurdle"));
        EXPECT_NEAR(c.contacts.front().normal.z, -1, 0.05f);
        break;
    }
}

TEST_F(ContactsTest, AColliderSwitchedOffInsideATriggerLeavesIt) {
    ground();
    BoxCollider& zone = box("Zone", Vec3{0, 1, 0}, Vec3{3, 2, 3}, Layers::Default, true);
    Recorder& zoneEvents = recorder(zone.gameObject());
    CharacterController& cc = controller(Vec3{0, 0, 0}, Vec3{0, -2, 0});
    frames(3);
    ASSERT_EQ(zoneEvents.count("TriggerEnter Player"), 1);
    // Nothing moves here: switching the collider off must by itself end the overlap, and switching
    // it on again must begin a new one, which brings the enter count to 2.
    cc.setEnabled(false);
    frames(1);
    EXPECT_EQ(zoneEvents.count("TriggerExit Player"), 1);
    cc.setEnabled(true);
    frames(1);
    EXPECT_EQ(zoneEvents.count("TriggerEnter Player"), 2);
}

TEST_F(ContactsTest, IgnoredLayersPassThroughEachOther) {
    for (bool ignored : {false, true}) {
        SCOPED_TRACE(ignored);
        // A new scene per round keeps the ignored pair of layers from carrying over.
        Scene s;
        s.ground();
        if (ignored) s.physics.ignoreLayerCollision(TestLayers::Props, TestLayers::Ground);
        // The layers are asked for in the opposite order to the call above, which shows that the
        // setting holds for the pair in both directions.
        EXPECT_EQ(s.physics.getIgnoreLayerCollision(TestLayers::Ground, TestLayers::Props),
                  ignored);
        GameObject& ball = s.object("Ball", Vec3{0, 2, 0}, TestLayers::Props);
        ball.addComponent<SphereCollider>();
        s.body(ball);
        Recorder& events = s.recorder(ball);
        // 1.5 s of free fall is about 11 m, far below the -2 checked for the ignored case, and
        // also ample time to land and settle in the other.
        s.frames(75);
        if (ignored) {
            EXPECT_LT(ball.transform().position().y, -2.0f);
            EXPECT_TRUE(events.events.empty());
        } else {
            EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.02f);
        }
    }
}

// The components below write through this pointer without checking it, so it must point to a live
// vector whenever frames run with them in the scene.
std::vector<std::string>* journal = nullptr;

// Destroys whatever collides with or enters its object.
struct Destroyer : Component, ContactReceiver {
    void OnCollisionEnter(const Collision& c) override {
        // The name is written down before the object is handed over for destruction.
        journal->push_back("destroy " + c.gameObject->name());
        world().destroy(*c.gameObject);
    }
    // Unlike the collision case, this destroys the receiver itself in the middle of its own
    // callback, so both sides of a contact are covered.
    void OnTriggerEnter(Collider& other) override {
        journal->push_back("destroy self on " + other.gameObject().name());
        world().destroy(gameObject());
    }
};

struct Journal : Component, ContactReceiver {
    void OnCollisionEnter(const Collision& c) override {
        // A collision without a game object is still journalled, with "?" for the name.
        journal->push_back(gameObject().name() + " hit " +
                           (c.gameObject ? c.gameObject->name() : "?"));
    }
    void OnCollisionExit(const Collision&) override {
        journal->push_back(gameObject().name() + " exit");
    }
    void OnTriggerExit(Collider&) override { journal->push_back(gameObject().name() + " left"); }
};

TEST_F(ContactsTest, ObjectsDestroyedInsideCallbacksAreSafe) {
    std::vector<std::string> lines;
    journal = &lines;
    BoxCollider& floor = ground();
    floor.gameObject().addComponent<Destroyer>();
    // Trigger zone that destroys itself when entered, above the ground.
    BoxCollider& zone = box("Zone", Vec3{0, 3, 0}, Vec3{4, 0.5f, 4}, Layers::Default, true);
    zone.gameObject().addComponent<Destroyer>();
    for (int i = 0; i < 3; ++i) {
        // All balls start at the same height, so they reach the zone, and later the ground, in the
        // same steps. That puts several callbacks in line when the first one destroys something.
        GameObject& ball = object("Ball" + std::to_string(i), Vec3{static_cast<float>(i), 4, 0});
        ball.addComponent<SphereCollider>();
        body(ball);
        ball.addComponent<Journal>();
    }
    frames(150);
    // The vector is local to this test, so the pointer is cleared once the frames are done.
    journal = nullptr;
    // The three balls had the only bodies; of the five colliders, those of the zone and the balls
    // must be gone too.
    EXPECT_EQ(physics.bodyCount(), 0u);
    EXPECT_EQ(physics.colliderCount(), 1u);  // the ground
    // Only the sum is fixed: whichever ball comes first destroys the zone, and the other two must
    // not reach it any more, even within the same step.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "destroy self on Ball0") +
                  std::count(lines.begin(), lines.end(), "destroy self on Ball1") +
                  std::count(lines.begin(), lines.end(), "destroy self on Ball2"),
              1);
    for (int i = 0; i < 3; ++i) {
        const std::string name = "Ball" + std::to_string(i);
        // Exactly one, so the ground must not be told again about a ball it has already destroyed.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "destroy " + name), 1) << name;
        // Once destroyed in the ground's callback it hears nothing more: at most the enter it got
        // before the ground's turn, and never an exit or a leave.
        const auto destroyed = std::find(lines.begin(), lines.end(), "destroy " + name);
        // Counting starts at the ball's destruction, so an enter that it received earlier does not
        // matter.
        EXPECT_EQ(std::count(destroyed, lines.end(), name + " hit Ground"), 0) << name;
        EXPECT_EQ(std::count(lines.begin(), lines.end(), name + " exit"), 0) << name;
        EXPECT_EQ(std::count(lines.begin(), lines.end(), name + " left"), 0) << name;
    }
}

}  // namespace
}  // namespace physics_test
