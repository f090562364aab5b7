/*
 * Checks how objects in a parent tree get their world pose, how tree edits change it, and how
 * Euler angles convert to quaternions and back. Most tests build a small tree from local values,
 * call one operation and compare with numbers worked out by hand, within a tolerance. The two
 * tests of kept values instead recompute the answer from the local values up the parent chain and
 * compare matrices, rotations and positions byte for byte. Their steps share one tree and build on
 * each other, so the order of the step tables matters. The Euler tables call the conversion
 * functions without an engine.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "tests/engine/core/test_support.h"

namespace eng::testing {
namespace {

using ::testing::ElementsAre;

// Default tolerance of Near, measured as a distance between two vectors. Checks on angles in
// degrees pass a wider one, because the conversion through a quaternion loses more precision.
constexpr float kTol = 1e-4f;

::testing::AssertionResult Near(Vec3 actual, Vec3 expected, float tol = kTol) {
  // The length of the difference is compared, so the tolerance covers all three axes together. A
  // NaN in either vector makes this comparison false and therefore reports a failure.
  if (glm::length(actual - expected) <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") instead of ("
                                       << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

// The same rotation (q and -q are the same rotation).
::testing::AssertionResult SameRotation(Quat a, Quat b) {
  // For unit quaternions the dot product is the cosine of half the angle between them, and abs()
  // folds q and -q together. The limit of 1 - 1e-5 gives a half angle of about 0.0045 rad, so
  // rotations up to roughly half a degree apart still count as equal.
  const float d = std::abs(glm::dot(glm::normalize(a), glm::normalize(b)));
  if (d >= 1.f - 1e-5f) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "rotations differ (|dot| = " << d << ")";
}

// Adds a builder for posed objects to the engine fixture. GoogleTest makes a new fixture object
// for each test, so trees don't carry over between tests.
class TransformTest : public EngineTest {
 protected:
  // The pose is set after the object has its parent, and through the local setters, so the three
  // vectors are relative to the parent. Angles are in degrees.
  GameObject* Make(const char* name, GameObject* parent, Vec3 pos, Vec3 euler, Vec3 scale) {
    GameObject* g = engine.CreateObject(name, parent);
    g->transform().SetLocalPosition(pos);
    g->transform().SetLocalEulerAngles(euler);
    g->transform().SetLocalScale(scale);
    return g;
  }
};

// The world matrix and rotation are kept between calls; after any change to the
// transform or to one above it they must be what the parent chain gives at once.
Mat4 ChainMatrix(const Transform& t) {
  // Recursion multiplies from the root down: a leaf under Mid under Root gives (Root * Mid) *
  // Leaf. The grouping matters, since float products are not associative and the results are
  // compared by their bytes.
  const Transform* p = t.parent();
  return p ? ChainMatrix(*p) * t.localMatrix() : t.localMatrix();
}
Quat ChainRotation(const Transform& t) {
  // Normalizes after each product, but returns a root's local rotation untouched. Doing the
  // normalizing in another place could change the last bits and fail the byte comparison.
  const Transform* p = t.parent();
  return p ? glm::normalize(ChainRotation(*p) * t.localRotation()) : t.localRotation();
}

// After every step all four objects are read, so the next change meets world values that have just
// been kept. A change that failed to reach an object below it would show up as an old value there.
TEST_F(TransformTest, KeptWorldValuesFollowEveryChange) {
  GameObject* root = Make("Root", nullptr, Vec3(1, 2, 3), Vec3(0, 30, 0), Vec3(1));
  GameObject* mid = Make("Mid", root, Vec3(0, 1, 0), Vec3(10, 0, 0), Vec3(2, 1, 1));
  GameObject* leaf = Make("Leaf", mid, Vec3(0.5f, 0, 2), Vec3(0, 0, 45), Vec3(1));
  GameObject* other = Make("Other", nullptr, Vec3(-4, 0, 0), Vec3(0, -90, 0), Vec3(0.5f));
  // The change captures the object pointers by reference and runs inside the loop, not while the
  // table is built. The name goes into the failure message to tell which step broke.
  struct Step {
    const char* name;
    std::function<void()> change;
  };
  // Each step starts from the tree the previous ones left. Mid goes from Root to Other and takes
  // Leaf along; Leaf then goes to Root, to no parent, and back under Mid. The last step therefore
  // moves Other and expects both Mid and Leaf to follow.
  const Step steps[] = {
      {"as made", [] {}},
      {"read again", [] {}},
      {"root moved", [&] { root->transform().SetLocalPosition(Vec3(5, 0, 0)); }},
      {"middle turned", [&] { mid->transform().SetLocalEulerAngles(Vec3(0, 0, 20)); }},
      {"root scaled", [&] { root->transform().SetLocalScale(Vec3(1, 3, 1)); }},
      {"leaf moved in world space", [&] { leaf->transform().SetPosition(Vec3(0, 0, 0)); }},
      {"re-parented, world pose kept", [&] { mid->SetParent(other, true); }},
      {"re-parented, local pose kept", [&] { leaf->SetParent(root, false); }},
      {"new parent turned", [&] { root->transform().Rotate(Vec3(0, 15, 0), true); }},
      {"detached", [&] { leaf->SetParent(nullptr, true); }},
      {"put back", [&] { leaf->SetParent(mid, false); }},
      {"other moved", [&] { other->transform().Translate(Vec3(1, 1, 1)); }},
  };
  for (const Step& step : steps) {
    step.change();
    for (GameObject* g : {root, mid, leaf, other}) {
      const Transform& t = g->transform();
      // memcmp asks for the same bits, not just near values: the kept matrix has to equal a fresh
      // product, with no drift from being updated bit by bit.
      const Mat4 m = t.localToWorldMatrix(), want = ChainMatrix(t);
      const Quat q = t.rotation(), wantQ = ChainRotation(t);
      EXPECT_EQ(std::memcmp(&m, &want, sizeof m), 0) << step.name << ": " << g->name() << "'s matrix";
      EXPECT_EQ(std::memcmp(&q, &wantQ, sizeof q), 0) << step.name << ": " << g->name() << "'s rotation";
      // The expected position is the parent's matrix applied to the local position, with w = 1 so
      // that the parent's translation counts. A root has no parent matrix, and its local position
      // is its world position.
      const Vec3 pos = t.position(), wantPos = t.parent() ? Vec3(ChainMatrix(*t.parent()) * Vec4(t.localPosition(), 1.f))
                                                          : t.localPosition();
      EXPECT_EQ(std::memcmp(&pos, &wantPos, sizeof pos), 0) << step.name << ": " << g->name() << "'s position";
    }
  }
}

// The newest own stamp up the chain, walked: what changeCount() keeps.
uint64_t WalkedStamp(const Transform& t) {
  // Starts at the object itself, so its own change counts as much as one above it. With own stamps
  // 5 on the leaf, 3 on its parent and 7 on the root, the result is 7.
  uint64_t newest = t.ownChangeStamp();
  for (const Transform* p = t.parent(); p; p = p->parent()) newest = std::max(newest, p->ownChangeStamp());
  return newest;
}

// changeCount() and the inverse world matrix are kept too. Some steps read only
// part of the tree before the next change, so a change meets kept and forgotten
// stamps below it in every mix.
TEST_F(TransformTest, KeptChainStampsFollowEveryChange) {
  // Root holds A and Side, A holds B, and B holds C, which makes a chain four deep with a side
  // branch. Other is a second root to move branches to.
  GameObject* root = Make("Root", nullptr, Vec3(1, 2, 3), Vec3(0, 30, 0), Vec3(1));
  GameObject* a = Make("A", root, Vec3(0, 1, 0), Vec3(10, 0, 0), Vec3(2, 1, 1));
  GameObject* b = Make("B", a, Vec3(0.5f, 0, 2), Vec3(0, 0, 45), Vec3(1));
  GameObject* c = Make("C", b, Vec3(0, 0, 1), Vec3(0, 5, 0), Vec3(1, 1, 0.5f));
  GameObject* side = Make("Side", root, Vec3(3, 0, 0), Vec3(0), Vec3(1));
  GameObject* other = Make("Other", nullptr, Vec3(-4, 0, 0), Vec3(0, -90, 0), Vec3(0.5f));
  GameObject* late = nullptr;
  // How much of the tree is read after a step. kLeafOnly reads just C, which leaves its siblings
  // and the side branch unread; kNone leaves everything as the change left it.
  enum Read { kAll, kLeafOnly, kNone };
  struct Step {
    const char* name;
    std::function<void()> change;
    Read read;
  };
  const Step steps[] = {
      {"as made", [] {}, kAll},
      {"root moved, only the leaf read", [&] { root->transform().SetLocalPosition(Vec3(5, 0, 0)); }, kLeafOnly},
      {"middle turned, nothing read", [&] { a->transform().SetLocalEulerAngles(Vec3(0, 0, 20)); }, kNone},
      {"root scaled while the chain below is forgotten", [&] { root->transform().SetLocalScale(Vec3(1, 3, 1)); }, kAll},
      {"leaf moved in world space", [&] { c->transform().SetPosition(Vec3(0, 0, 0)); }, kAll},
      {"grandparent, then parent, then grandparent", [&] {
         // Three changes with no read in between: A, then its child B, then A again. The stamps
         // read for B and C must be the newest in their chain, even though a change further down
         // came between the two above it.
         a->transform().SetLocalPosition(Vec3(0, 2, 0));
         b->transform().SetLocalPosition(Vec3(1, 0, 2));
         a->transform().SetLocalPosition(Vec3(0, 3, 0));
       }, kAll},
      {"re-parented under an older chain, world pose kept", [&] { b->SetParent(other, true); }, kAll},
      {"re-parented, local pose kept", [&] { c->SetParent(side, false); }, kLeafOnly},
      {"new parent's parent moved", [&] { root->transform().Rotate(Vec3(0, 15, 0), true); }, kAll},
      {"detached", [&] { c->SetParent(nullptr, true); }, kAll},
      {"put back deep", [&] { c->SetParent(b, false); }, kAll},
      {"a child made under a kept chain", [&] { late = Make("Late", c, Vec3(1), Vec3(0), Vec3(1)); }, kAll},
      {"the old root moved after it", [&] { other->transform().Translate(Vec3(1, 1, 1)); }, kAll},
      {"an emptied branch destroyed", [&] {
         // A has no children here, because B went under Other in an earlier step. A frame runs
         // before the pointer is cleared, and the null then keeps the read loop from touching the
         // destroyed object.
         engine.Destroy(a);
         Frames(1);
         a = nullptr;
       }, kAll},
      {"root moved again, nothing read", [&] { root->transform().SetLocalPosition(Vec3(-1, 0, 0)); }, kNone},
      {"re-parented under a forgotten chain, local pose kept", [&] { c->SetParent(side, false); }, kNone},
      {"its new grandparent moved", [&] { root->transform().SetLocalScale(Vec3(2)); }, kAll},
  };
  for (const Step& step : steps) {
    step.change();
    // Skipping the read leaves this change unchecked for now. It is covered by the next step that
    // reads, which must get the right answer after two or more changes in a row.
    if (step.read == kNone) continue;
    std::vector<GameObject*> all;
    for (GameObject* g : {root, a, b, c, side, other, late}) {
      // The list is built anew for each step because the pointers change: late is null until its
      // step creates it, and a is null once destroyed.
      if (g && (step.read == kAll || g == c)) all.push_back(g);
    }
    for (GameObject* g : all) {
      const Transform& t = g->transform();
      EXPECT_EQ(t.changeCount(), WalkedStamp(t)) << step.name << ": " << g->name() << "'s stamp";
      // The expected inverse is taken of the whole chain matrix, not built as a product of
      // inverses. The two agree in mathematics but not to the last bit, which memcmp would notice.
      const Mat4 inv = t.worldToLocalMatrix(), want = glm::inverse(ChainMatrix(t));
      EXPECT_EQ(std::memcmp(&inv, &want, sizeof inv), 0) << step.name << ": " << g->name() << "'s inverse";
    }
  }
}

// Fixes the axis convention the other expected values rest on: +Z is forward, +X is right and +Y
// is up.
TEST_F(TransformTest, IdentityAxes) {
  const Transform& t = engine.CreateObject("t")->transform();
  EXPECT_TRUE(Near(t.forward(), Vec3(0, 0, 1)));
  EXPECT_TRUE(Near(t.right(), Vec3(1, 0, 0)));
  EXPECT_TRUE(Near(t.up(), Vec3(0, 1, 0)));
}

TEST_F(TransformTest, WorldPoseThroughAParentChain) {
  GameObject* g = Make("g", nullptr, {0, 5, 0}, {90, 0, 0}, {1, 1, 1});  // pitched nose down
  GameObject* p = Make("p", g, {0, 0, 3}, {0, 90, 0}, {2, 2, 2});
  GameObject* c = Make("c", p, {1, 0, 0}, {0, 0, 0}, {0.5f, 0.5f, 0.5f});
  // The 90 degree pitch of g turns +Z into -Y, so three units ahead become three units down: 5 - 3
  // = 2.
  EXPECT_TRUE(Near(p->transform().position(), {0, 2, 0}));
  // The offset (1, 0, 0) is doubled by p's scale to (2, 0, 0), turned to (0, 0, -2) by its yaw and
  // to (0, 2, 0) by g's pitch. Added to p's (0, 2, 0), that gives (0, 4, 0).
  EXPECT_TRUE(Near(c->transform().position(), {0, 4, 0}));
  // Scales multiply down the chain: 1 * 2 * 0.5 = 1 on each axis.
  EXPECT_TRUE(Near(c->transform().lossyScale(), {1, 1, 1}));
  EXPECT_TRUE(Near(c->transform().forward(), {1, 0, 0}));
  EXPECT_TRUE(Near(c->transform().up(), {0, 0, 1}));
  EXPECT_TRUE(SameRotation(c->transform().rotation(), QuatFromEuler({90, 0, 0}) * QuatFromEuler({0, 90, 0})));
  EXPECT_TRUE(Near(Vec3(c->transform().localToWorldMatrix() * Vec4(0, 0, 0, 1)), {0, 4, 0}));
  const Vec3 point(0.3f, -2.f, 7.f);
  // A round trip needs no hand-worked value: whatever the chain does to the point, the inverse has
  // to undo.
  EXPECT_TRUE(Near(c->transform().InverseTransformPoint(c->transform().TransformPoint(point)), point));
  EXPECT_TRUE(Near(c->transform().TransformDirection({0, 0, 1}), c->transform().forward()));
}

TEST_F(TransformTest, ScaleAppliesBeforeRotation) {
  // Scale first: (0, 1, 0) becomes (0, 3, 0), and the roll of 90 turns it to (-3, 0, 0). Rotating
  // first would give (-1, 0, 0), since the factor 3 would no longer meet the offset. The uneven
  // scale is what makes the order visible.
  GameObject* p = Make("p", nullptr, {0, 0, 0}, {0, 0, 90}, {1, 3, 1});
  GameObject* c = Make("c", p, {0, 1, 0}, {0, 0, 0}, {1, 1, 1});
  EXPECT_TRUE(Near(c->transform().position(), {-3, 0, 0}));
}

TEST_F(TransformTest, WorldValuesUnderAParentLandThere) {
  GameObject* p = Make("p", nullptr, {5, -1, 2}, {30, 60, 10}, {2, 2, 2});
  GameObject* c = Make("c", p, {1, 1, 1}, {0, 0, 0}, {1, 1, 1});
  // The parent is moved, turned and scaled, so a setter that stored the world value as the local
  // one would fail all the checks below.
  c->transform().SetPosition({7, 8, 9});
  EXPECT_TRUE(Near(c->transform().position(), {7, 8, 9}));
  const Quat q = QuatFromEuler({10, 20, 30});
  c->transform().SetRotation(q);
  EXPECT_TRUE(SameRotation(c->transform().rotation(), q));
  EXPECT_TRUE(Near(c->transform().position(), {7, 8, 9})) << "rotating does not move it";
  c->transform().SetEulerAngles({45, 100, 5});
  // These angles read back as given because they lie within 0 to 360 and the pitch is short of
  // straight up or down. The tolerance is in degrees.
  EXPECT_TRUE(Near(c->transform().eulerAngles(), {45, 100, 5}, 1e-2f));
}

TEST_F(TransformTest, ReparentingKeepingTheWorldPose) {
  GameObject* p = Make("p", nullptr, {5, 0, 0}, {0, 90, 0}, {2, 2, 2});
  GameObject* x = Make("x", nullptr, {1, 2, 3}, {10, 20, 30}, {1, 1, 1});
  // Leaves out the second argument, which shows that keeping the world pose is the default.
  x->SetParent(p);
  EXPECT_EQ(x->parent(), p);
  EXPECT_TRUE(Near(x->transform().position(), {1, 2, 3}));
  EXPECT_TRUE(SameRotation(x->transform().rotation(), QuatFromEuler({10, 20, 30})));
  EXPECT_TRUE(Near(x->transform().lossyScale(), {1, 1, 1}));
  // The parent's scale of 2 has to be cancelled for the world scale to stay 1, so the local scale
  // becomes 1 / 2.
  EXPECT_TRUE(Near(x->transform().localScale(), {0.5f, 0.5f, 0.5f}));
}

TEST_F(TransformTest, ReparentingKeepingTheLocalPose) {
  GameObject* p = Make("p", nullptr, {5, 0, 0}, {0, 90, 0}, {2, 2, 2});
  GameObject* x = Make("x", nullptr, {1, 2, 3}, {10, 20, 30}, {1, 1, 1});
  x->SetParent(p, /*worldPositionStays=*/false);
  EXPECT_TRUE(Near(x->transform().localPosition(), {1, 2, 3}));
  EXPECT_TRUE(Near(x->transform().localScale(), {1, 1, 1}));
  EXPECT_TRUE(SameRotation(x->transform().localRotation(), QuatFromEuler({10, 20, 30})));
  // The unchanged local (1, 2, 3) is now read under p: doubled to (2, 4, 6), turned by the yaw of
  // 90 to (6, 4, -2), then moved by 5 along X to (11, 4, -2).
  EXPECT_TRUE(Near(x->transform().position(), {11, 4, -2}));
}

TEST_F(TransformTest, DetachingKeepsTheWorldPose) {
  GameObject* p = Make("p", nullptr, {5, 0, 0}, {0, 90, 0}, {2, 2, 2});
  GameObject* x = Make("x", p, {1, 0, 0}, {0, 0, 0}, {1, 1, 1});
  // Before this call x sits at (5, 0, -2): its offset is doubled to (2, 0, 0), turned to (0, 0,
  // -2) and added to p's position. With the parent gone, the local values must take over that
  // pose, including the scale of 2.
  x->SetParent(nullptr);
  EXPECT_EQ(x->parent(), nullptr);
  EXPECT_EQ(x->siblingIndex(), 1) << "now the last root";
  EXPECT_EQ(p->childCount(), 0u);
  EXPECT_TRUE(Near(x->transform().position(), {5, 0, -2}));
  EXPECT_TRUE(SameRotation(x->transform().rotation(), QuatFromEuler({0, 90, 0})));
  EXPECT_TRUE(Near(x->transform().localScale(), {2, 2, 2}));
}

TEST_F(TransformTest, ParentingUnderItsOwnDescendantIsRefused) {
  GameObject* a = engine.CreateObject("a");
  GameObject* b = engine.CreateObject("b", a);
  GameObject* c = engine.CreateObject("c", b);
  // The chain is a, b, c from the top, so this would close a loop, and the next call is the
  // shortest loop of all. Both must leave the tree as it was and log one error each, hence the
  // count of 2.
  a->SetParent(c);
  a->SetParent(a);
  EXPECT_EQ(a->parent(), nullptr);
  EXPECT_EQ(c->parent(), b);
  EXPECT_EQ(LogCount(LogLevel::Error, "cannot become a child of its own descendant"), 2);
}

// One move among the children a, b and c: from is the index before the move, to is handed over as
// it is, even out of range, and order is the expected result.
struct SiblingCase {
  const char* name;
  // GoogleTest finds this by argument lookup and prints the case name in its messages, not the raw
  // bytes of the struct.
  friend void PrintTo(const SiblingCase& c, std::ostream* os) { *os << c.name; }
  int from, to;
  std::vector<std::string> order;
};

// EngineTest is already a test fixture, so the parameter comes in through WithParamInterface.
// TestWithParam would bring in a second Test base.
class SiblingIndexTest : public EngineTest, public ::testing::WithParamInterface<SiblingCase> {};

std::vector<std::string> ChildNames(const GameObject* g) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < g->childCount(); ++i) out.push_back(g->GetChild(i)->name());
  return out;
}

TEST_P(SiblingIndexTest, KeepsOrder) {
  const SiblingCase& c = GetParam();
  GameObject* root = engine.CreateObject("root");
  for (const char* n : {"a", "b", "c"}) engine.CreateObject(n, root);
  GameObject* moved = root->GetChild(static_cast<std::size_t>(c.from));
  // The target is the index the object has after the move: taking a from 0 to 2 gives b, c, a.
  moved->SetSiblingIndex(c.to);
  EXPECT_EQ(ChildNames(root), c.order);
  // The index an object reports must match its place in the parent's list, also for the siblings
  // that merely shifted.
  for (std::size_t i = 0; i < root->childCount(); ++i)
    EXPECT_EQ(root->GetChild(i)->siblingIndex(), static_cast<int>(i));
}

// With three children the valid indices are 0 to 2, so -3 lands at 0 and 99 at 2. InPlace checks
// that a move to the same index disturbs nothing.
INSTANTIATE_TEST_SUITE_P(Moves, SiblingIndexTest,
                         ::testing::Values(SiblingCase{"FirstToLast", 0, 2, {"b", "c", "a"}},
                                           SiblingCase{"LastToFirst", 2, 0, {"c", "a", "b"}},
                                           SiblingCase{"MiddleToFirst", 1, 0, {"b", "a", "c"}},
                                           SiblingCase{"InPlace", 1, 1, {"a", "b", "c"}},
                                           SiblingCase{"BelowZeroClamps", 1, -3, {"b", "a", "c"}},
                                           SiblingCase{"PastTheEndClamps", 0, 99, {"b", "c", "a"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TransformTest, FirstAndLastSiblingAndRoots) {
  GameObject* root = engine.CreateObject("root");
  for (const char* n : {"a", "b", "c"}) engine.CreateObject(n, root);
  root->GetChild(0)->SetAsLastSibling();
  EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"b", "c", "a"}));
  // Index 1 is c by now, because the move before left b, c, a.
  root->GetChild(1)->SetAsFirstSibling();
  EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"c", "b", "a"}));

  GameObject* other = engine.CreateObject("other");
  // Roots are ordered like siblings, though they have no parent. The second root gets index 1, and
  // moving it to the front pushes the first one from 0 to 1.
  EXPECT_EQ(other->siblingIndex(), 1);
  other->SetAsFirstSibling();
  EXPECT_EQ(engine.roots()[0].get(), other);
  EXPECT_EQ(root->siblingIndex(), 1);
}

TEST_F(TransformTest, GetChildPastTheEndThrows) {
  GameObject* root = engine.CreateObject("root");
  // With no children even index 0 is out of range; after one child is added, 0 is valid and 1 is
  // the first bad index.
  EXPECT_THROW(root->GetChild(0), IndexOutOfRange);
  engine.CreateObject("only", root);
  EXPECT_NO_THROW(root->GetChild(0));
  EXPECT_THROW(root->GetChild(1), IndexOutOfRange);
}

// "x30y0z60", "xn30yn45zn60" for negative angles: a test name of the angles.
std::string AnglesName(Vec3 a) {
  std::string out;
  const char axes[3] = {'x', 'y', 'z'};
  for (int i = 0; i < 3; ++i) {
    // Rounds to whole degrees, so a value such as 29.99999 still gives 30. The sign is written as
    // a letter because GoogleTest names allow just letters, digits and underscores.
    const int deg = static_cast<int>(std::lround(a[i]));
    out += axes[i];
    if (deg < 0) out += 'n';
    out += std::to_string(std::abs(deg));
  }
  return out;
}

// Angles in degrees: out is what reading the rotation back should give. It differs from in when an
// angle lies outside 0 to 360 or when the pitch points straight up or down.
struct EulerCase {
  Vec3 in, out;
  friend void PrintTo(const EulerCase& c, std::ostream* os) { *os << c.in.x << ", " << c.in.y << ", " << c.in.z; }
};

class EulerRoundTripTest : public ::testing::TestWithParam<EulerCase> {};

TEST_P(EulerRoundTripTest, ReadsBack) {
  const EulerCase& c = GetParam();
  const Quat q = QuatFromEuler(c.in);
  const Vec3 back = EulerFromQuat(q);
  // Near knows nothing of wrapping, so 359.99 where 0 is expected fails, although the rotation is
  // almost the same. The next check compares the rotations themselves.
  EXPECT_TRUE(Near(back, c.out, 2e-2f));
  EXPECT_TRUE(SameRotation(QuatFromEuler(back), q));
  for (float a : {back.x, back.y, back.z}) {
    // Angles come back in the half-open range from 0 up to but not including 360, so a full turn
    // has to read as 0.
    EXPECT_GE(a, 0.f);
    EXPECT_LT(a, 360.f);
  }
}

// Negative angles gain a full turn: -30 reads back as 330. At a pitch of 90, yaw and roll turn
// about the same line and only their difference survives: yaw 30 and roll 40 give 30 - 40 = -10,
// read as yaw 350 with roll 0.
INSTANTIATE_TEST_SUITE_P(Angles, EulerRoundTripTest,
                         ::testing::Values(EulerCase{{0, 0, 0}, {0, 0, 0}}, EulerCase{{30, 0, 0}, {30, 0, 0}},
                                           EulerCase{{0, 45, 0}, {0, 45, 0}}, EulerCase{{0, 0, 60}, {0, 0, 60}},
                                           EulerCase{{10, 20, 30}, {10, 20, 30}},
                                           EulerCase{{80, 200, 300}, {80, 200, 300}},
                                           EulerCase{{-30, -45, -60}, {330, 315, 300}},
                                           EulerCase{{45, 350, 10}, {45, 350, 10}}, EulerCase{{0, 720, 0}, {0, 0, 0}},
                                           // Straight up or down: the roll folds into the yaw.
                                           EulerCase{{90, 30, 0}, {90, 30, 0}}, EulerCase{{270, 30, 0}, {270, 30, 0}},
                                           EulerCase{{90, 30, 40}, {90, 350, 0}}),
                         [](const auto& info) { return AnglesName(info.param.in); });

// Turning the unit vector local by euler, in degrees, should give world.
struct AxisCase {
  Vec3 euler, local, world;
  friend void PrintTo(const AxisCase& c, std::ostream* os) {
    *os << c.euler.x << ", " << c.euler.y << ", " << c.euler.z;
  }
};

class EulerOrderTest : public ::testing::TestWithParam<AxisCase> {};

// Each case tells a Z-X-Y order apart from the other orders.
TEST_P(EulerOrderTest, ZThenXThenY) {
  const AxisCase& c = GetParam();
  // Take {90, 90, 0} on +Z: pitch first gives -Y, which the yaw leaves alone. Yaw first would give
  // +X, which the pitch leaves alone. The other two mixed cases separate their pairs of axes the
  // same way.
  EXPECT_TRUE(Near(QuatFromEuler(c.euler) * c.local, c.world));
}

INSTANTIATE_TEST_SUITE_P(Axes, EulerOrderTest,
                         ::testing::Values(AxisCase{{90, 0, 0}, {0, 0, 1}, {0, -1, 0}},    // pitch: nose down
                                           AxisCase{{0, 90, 0}, {0, 0, 1}, {1, 0, 0}},     // yaw: forward to right
                                           AxisCase{{0, 90, 0}, {1, 0, 0}, {0, 0, -1}},    // right to back
                                           AxisCase{{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},     // roll: right to up
                                           AxisCase{{90, 90, 0}, {0, 0, 1}, {0, -1, 0}},   // X before Y
                                           AxisCase{{90, 0, 90}, {1, 0, 0}, {0, 0, 1}},    // Z before X
                                           AxisCase{{0, 90, 90}, {1, 0, 0}, {0, 1, 0}}),  // Z before Y
                         [](const auto& info) {
                           // Two cases share the angles {0, 90, 0} and differ in the vector they
                           // turn. The suffix keeps their test names unique, which GoogleTest
                           // requires.
                           return AnglesName(info.param.euler) + (info.param.local.z > 0.5f ? "_Forward" : "_Right");
                         });

TEST_F(TransformTest, TranslateRotateAndLookAt) {
  Transform& t = Make("t", nullptr, {1, 0, 0}, {0, 90, 0}, {1, 1, 1})->transform();
  t.Translate({0, 0, 2});  // along its own forward, which is +X
  EXPECT_TRUE(Near(t.position(), {3, 0, 0}));
  t.Translate({0, 0, 2}, /*worldSpace=*/true);
  EXPECT_TRUE(Near(t.position(), {3, 0, 2}));
  // Adds to the yaw of 90 already there, which makes 180 and turns forward to -Z.
  t.Rotate({0, 90, 0});
  EXPECT_TRUE(Near(t.forward(), {0, 0, -1}));
  // The target is straight above (3, 0, 2), so the view direction is parallel to the usual up axis
  // and the roll is open. That is why just forward is checked here; the next LookAt must find its
  // way back to an upright pose.
  t.LookAt({3, 5, 2});
  EXPECT_TRUE(Near(t.forward(), {0, 1, 0}));
  t.LookAt({10, 0, 2});
  EXPECT_TRUE(Near(t.forward(), {1, 0, 0}));
  EXPECT_TRUE(Near(t.up(), {0, 1, 0}));
}

}  // namespace
}  // namespace eng::testing
