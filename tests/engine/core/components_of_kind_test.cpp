// ComponentsOfKind keeps an object's components of a kind between calls and must never answer
// from a list its object's components have outgrown.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/components_of_kind.h"
#include "engine/core/world.h"

namespace {

using engine::Component;
using engine::ComponentsOfKind;
using engine::GameObject;
using engine::Ref;
using engine::World;

struct Kind {  // an interface beside Component
    virtual ~Kind() = default;
};
struct Plain : Component {};
struct WithKind : Component, Kind {};
struct Special : WithKind {};

TEST(ComponentsOfKind, FollowTheObjectsComponentsAsTheyComeAndGo) {
    World world;
    GameObject& o = world.createObject("O");
    ComponentsOfKind<Kind> kinds;
    ComponentsOfKind<WithKind> withKind;
    auto listed = [&] {
        std::vector<ComponentsOfKind<Kind>::Found> out;
        kinds.appendTo(o, out);
        std::vector<Component*> found;
        for (const auto& f : out) found.push_back(f.component.get());
        return found;
    };
    EXPECT_TRUE(listed().empty());
    EXPECT_EQ(withKind.first(o), nullptr);

    o.addComponent<Plain>();
    WithKind& a = o.addComponent<WithKind>();
    Special& b = o.addComponent<Special>();
    EXPECT_EQ(listed(), (std::vector<Component*>{&a, &b}));
    EXPECT_EQ(withKind.first(o), &a);

    world.destroy(a);  // reads absent at once, leaves the object at the frame's end
    EXPECT_EQ(listed(), (std::vector<Component*>{nullptr, &b}));
    EXPECT_EQ(withKind.first(o), &b);
    world.step(0.02f);
    // As many components as when the lists were last made, but not the same ones.
    WithKind& c = o.addComponent<WithKind>();
    EXPECT_EQ(listed(), (std::vector<Component*>{&b, &c}));
    EXPECT_EQ(withKind.first(o), &b);

    // Another object, then more of the kind than are kept in place: all are found.
    GameObject& other = world.createObject("Other");
    WithKind& d = other.addComponent<WithKind>();
    EXPECT_EQ(withKind.first(other), &d);
    std::vector<Component*> many{&b, &c};
    for (int i = 0; i < 5; ++i) many.push_back(&o.addComponent<WithKind>());
    EXPECT_EQ(listed(), many);
    EXPECT_EQ(withKind.first(o), &b);
    world.destroy(b);
    world.destroy(c);
    for (std::size_t i = 2; i < 5; ++i) world.destroy(*many[i]);
    EXPECT_EQ(withKind.first(o), many[5]);  // past the ones kept in place
}

}  // namespace
