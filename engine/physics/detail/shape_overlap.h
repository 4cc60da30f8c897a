#pragma once
// Whether two objects' shapes overlap, answered without Bullet's narrow phase where the answer is
// sure. Bullet's boxes, capsules and spheres are each a core (a box, a segment, a point) grown by
// a radius (the box's margin, the capsule's and sphere's radius), and its narrow phase measures
// exactly that shape. A gap between the cores' extents along an axis bounds their distance from
// below, the distance between two points of the cores from above; a pair is decided when a bound
// clears the sum of the radii by a millimetre, far beyond the narrow phase's own error.
#include <btBulletCollisionCommon.h>

#include <vector>

namespace engine::physics::detail {

// True when the overlap of `probe` (a shape of its own) with each part of `other` is sure either
// way; the parts that overlap are then added to `overlapping` (compound child indices, -1 for a
// shape of its own). False when any part needs the narrow phase (other shapes, near contact).
bool quickOverlaps(const btCollisionObject& probe, const btCollisionObject& other,
                   std::vector<int>& overlapping);

}  // namespace engine::physics::detail
