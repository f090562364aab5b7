/*
 * Makes the open world's simple models by scaling, turning and tinting a few unit shapes and
 * merging them into one mesh per model. Each function lists its parts and passes them to Cached,
 * which hands a key and a builder to SharedMesh; models that vary by look or colour carry that in
 * the key. Dimensions are written straight into the part lists, with Y up and the fronts of
 * figures, animals and cars towards +Z. Most standing models have their base at y = 0, while
 * limbs, sails and the gate boom have their origin at the joint they turn about.
 */
#include "content/open_world/shapes.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "content/prefabs/assets.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/meshgen.h"

namespace content::shapes {
namespace mg = eng::meshgen;
namespace pal = eng::palette;

namespace {

// Builds move * yaw * pitch * roll * scale, so a point is scaled first, along the mesh's own axes,
// then rolled, pitched, yawed and finally moved. A car wheel scaled {0.7, 0.25, 0.7} and rolled 90
// degrees therefore ends up 0.7 in diameter and 0.25 wide along X.
glm::mat4 At(glm::vec3 p, glm::vec3 scale = glm::vec3(1.f), float yawDeg = 0.f, float pitchDeg = 0.f,
             float rollDeg = 0.f) {
  glm::mat4 m = glm::translate(glm::mat4(1.f), p);
  m = glm::rotate(m, glm::radians(yawDeg), glm::vec3(0, 1, 0));
  m = glm::rotate(m, glm::radians(pitchDeg), glm::vec3(1, 0, 0));
  m = glm::rotate(m, glm::radians(rollDeg), glm::vec3(0, 0, 1));
  return glm::scale(m, scale);
}

// Made on the first call and kept until the program ends, so a Part can hold its address. The box
// has sides of 1 about its centre, which makes a part's scale its full size.
const eng::MeshData& UnitBox() {
  static const eng::MeshData m = mg::Box(glm::vec3(1.f));
  return m;
}
// The radius of 0.5 gives a diameter of 1, so X and Z scales read as diameters and Y as the
// height. It is centred: a silo wall 10 high is placed at y = 5.
const eng::MeshData& UnitCylinder() {
  static const eng::MeshData m = mg::Cylinder(0.5f, 1.f, 10);
  return m;
}
const eng::MeshData& UnitSphere() {
  static const eng::MeshData m = mg::Icosphere(0.5f, 1);
  return m;
}
// Placed by its base, unlike the other unit shapes: the silo's cap sits at y = 10, exactly where
// the wall ends.
const eng::MeshData& UnitCone() {
  static const eng::MeshData m = mg::Cone(0.5f, 1.f, 10);
  return m;
}

// Parts: mesh, where, tint.
struct Part {
  // Not owned. The pointed-to mesh must still exist when Merge reads it, which is why the shapes
  // used are all static.
  const eng::MeshData* mesh;
  glm::mat4 where;
  glm::vec3 tint;
};

// The key has to stand for everything that can change the parts; two different part lists under
// one key would be mixed up. The part list itself is evaluated on every call, but it holds only
// pointers, matrices and tints.
eng::MeshPtr Cached(const std::string& key, std::initializer_list<Part> parts) {
  // The lambda captures the part list by reference, and that list dies with the calling
  // expression, so the builder must run before SharedMesh returns.
  return SharedMesh(key, [&] {
    std::vector<mg::MeshPart> list;
    for (const Part& p : parts) list.push_back(mg::MeshPart{p.mesh, p.where, p.tint});
    return mg::Merge(std::span<const mg::MeshPart>(list.data(), list.size()));
  });
}

// Turns each channel into a whole number from 0 to 255, cutting off the fraction: "balloon" with
// (0.85, 0.15, 0.12) gives balloon_216_38_30. Colours that differ by less than a step can share a
// key, and so a mesh.
std::string Key(const char* what, glm::vec3 c) {
  return eng::Cat(what, "_", static_cast<int>(c.r * 255), "_", static_cast<int>(c.g * 255), "_",
                  static_cast<int>(c.b * 255));
}

constexpr glm::vec3 kDark{0.2f, 0.2f, 0.2f};
constexpr glm::vec3 kWhite{0.96f, 0.96f, 0.96f};
constexpr glm::vec3 kBoots{0.3f, 0.2f, 0.14f};

}  // namespace

// Sets only the key, so the farmer's colours and hat are the defaults of FigureLook; changing
// those defaults changes the farmer.
FigureLook FarmerLook() {
  FigureLook f;
  f.key = "farmer";
  return f;
}


// Plain white, so that it does not shift the tints stored with the parts.
eng::MaterialPtr PropMaterial() { return SharedMaterial("Prop", eng::Color(1.f, 1.f, 1.f, 1.f)); }

// The torso is measured from the ground: hips start at 0.86, the chest ends at 1.45 and the head
// reaches 1.78, with each part overlapping the next so no gap shows. The key holds only l.key, so
// looks with different colours or hats need different keys.
eng::MeshPtr FigureTorso(const FigureLook& l) {
  // A brim of zero or less means no hat and selects the version with hair. The value is a radius:
  // it is doubled below to give the brim's width.
  const bool hat = l.hatBrim > 0.f;
  if (hat) {
    return Cached("fig_torso_" + l.key,
                  {{&UnitBox(), At({0.f, 1.17f, 0.f}, {0.5f, 0.56f, 0.28f}), l.shirt},      // chest
                   {&UnitBox(), At({0.f, 0.93f, 0.f}, {0.46f, 0.14f, 0.26f}), l.trousers},   // hips
                   {&UnitBox(), At({0.f, 1.47f, 0.f}, {0.14f, 0.08f, 0.14f}), l.skin},       // neck
                   {&UnitSphere(), At({0.f, 1.62f, 0.f}, {0.3f, 0.32f, 0.3f}), l.skin},     // head
                   {&UnitBox(), At({0.f, 1.62f, 0.14f}, {0.05f, 0.06f, 0.06f}), l.skin * 0.9f},  // nose
                   {&UnitCylinder(), At({0.f, 1.76f, 0.f}, {l.hatBrim * 2.f, 0.03f, l.hatBrim * 2.f}), l.hat},
                   {&UnitCylinder(), At({0.f, 1.84f, 0.f}, {0.3f, 0.16f, 0.3f}), l.hat},
                   {&UnitCylinder(), At({0.f, 1.79f, 0.f}, {0.31f, 0.04f, 0.31f}), glm::vec3(0.55f, 0.2f, 0.15f)}});
  }
  // The hair is a slightly wider sphere than the head, raised by 0.06 and moved back by 0.02. At
  // the front it reaches z = 0.14 against the head's 0.15, so the face stays visible.
  return Cached("fig_torso_" + l.key,
                {{&UnitBox(), At({0.f, 1.17f, 0.f}, {0.48f, 0.56f, 0.27f}), l.shirt},
                 {&UnitBox(), At({0.f, 0.93f, 0.f}, {0.44f, 0.14f, 0.25f}), l.trousers},
                 {&UnitBox(), At({0.f, 1.47f, 0.f}, {0.14f, 0.08f, 0.14f}), l.skin},
                 {&UnitSphere(), At({0.f, 1.62f, 0.f}, {0.3f, 0.32f, 0.3f}), l.skin},
                 {&UnitSphere(), At({0.f, 1.68f, -0.02f}, {0.32f, 0.22f, 0.32f}), l.hair}});
}

// The origin is at the hip and the leg hangs down to -0.89, so turning the object about its origin
// swings the leg. The boot is shifted forward, towards +Z.
eng::MeshPtr FigureLeg(const FigureLook& l) {
  return Cached("fig_leg_" + l.key, {{&UnitBox(), At({0.f, -0.4f, 0.f}, {0.19f, 0.8f, 0.21f}), l.trousers},
                                     {&UnitBox(), At({0.f, -0.83f, 0.04f}, {0.2f, 0.12f, 0.3f}), kBoots}});
}

// Hangs from the shoulder at the origin, like the leg from the hip, with the hand centred at
// -0.57.
eng::MeshPtr FigureArm(const FigureLook& l) {
  return Cached("fig_arm_" + l.key, {{&UnitBox(), At({0.f, -0.26f, 0.f}, {0.14f, 0.52f, 0.15f}), l.shirt},
                                     {&UnitSphere(), At({0.f, -0.57f, 0.f}, {0.13f, 0.13f, 0.13f}), l.skin}});
}

// The origin is at the seat, in the middle of the thighs' height. Chest and head are those of the
// standing figure lowered by 0.87, while arms and thighs reach forward to about z = 0.45. The hat
// is drawn whatever hatBrim says, with a fixed width of 0.64.
eng::MeshPtr SeatedDriver(const FigureLook& l) {
  return Cached("fig_seated_" + l.key,
                {{&UnitBox(), At({0.f, 0.3f, 0.f}, {0.48f, 0.56f, 0.27f}), l.shirt},
                 {&UnitSphere(), At({0.f, 0.75f, 0.f}, {0.3f, 0.32f, 0.3f}), l.skin},
                 {&UnitCylinder(), At({0.f, 0.9f, 0.f}, {0.64f, 0.03f, 0.64f}), l.hat},
                 {&UnitCylinder(), At({0.f, 0.98f, 0.f}, {0.3f, 0.16f, 0.3f}), l.hat},
                 {&UnitBox(), At({-0.2f, 0.38f, 0.22f}, {0.13f, 0.14f, 0.45f}), l.shirt},
                 {&UnitBox(), At({0.2f, 0.38f, 0.22f}, {0.13f, 0.14f, 0.45f}), l.shirt},
                 {&UnitBox(), At({0.f, 0.f, 0.2f}, {0.44f, 0.16f, 0.5f}), l.trousers}});
}

// The origin is the lower end of the string, where a hand or post would hold it. The string ends
// at 1.5, inside the small cone that closes the balloon's underside.
eng::MeshPtr Balloon(glm::vec3 c) {
  return Cached(Key("balloon", c), {{&UnitCylinder(), At({0.f, 0.75f, 0.f}, {0.015f, 1.5f, 0.015f}), kWhite},
                                    {&UnitSphere(), At({0.f, 1.85f, 0.f}, {0.55f, 0.68f, 0.55f}), c},
                                    {&UnitCone(), At({0.f, 1.45f, 0.f}, {0.1f, 0.12f, 0.1f}), c}});
}

// An exclamation mark: the dot ends at 0.145 and the bar begins at 0.2, leaving a narrow gap
// between them.
eng::MeshPtr AlertMark() {
  const glm::vec3 y(1.f, 0.84f, 0.2f);
  return Cached("alert_mark", {{&UnitBox(), At({0.f, 0.45f, 0.f}, {0.12f, 0.5f, 0.12f}), y},
                               {&UnitBox(), At({0.f, 0.08f, 0.f}, {0.13f, 0.13f, 0.13f}), y}});
}

eng::MeshPtr DizzyStars() {
  const glm::vec3 y(1.f, 0.84f, 0.2f);
  const float r = 0.45f;
  // Three stars stand 120 degrees apart on a circle of radius r, since cos 120 is -0.5 and sin 120
  // about 0.87. The ring is centred on the origin, so a spin about Y keeps it in place.
  return Cached("dizzy_stars",
                {{&UnitSphere(), At({r, 0.f, 0.f}, glm::vec3(0.14f)), y},
                 {&UnitSphere(), At({-r * 0.5f, 0.f, r * 0.87f}, glm::vec3(0.14f)), y},
                 {&UnitSphere(), At({-r * 0.5f, 0.f, -r * 0.87f}, glm::vec3(0.14f)), y},
                 {&UnitSphere(), At({0.f, 0.05f, 0.f}, glm::vec3(0.01f)), y}});
}

// Every animal stands with its feet at about y = 0 and its head towards +Z, so one placing and
// turning rule fits them all. The leg height sets the body height: the cow's legs end at 0.66 and
// its body begins at 0.65.
eng::MeshPtr AnimalMesh(Animal kind) {
  switch (kind) {
    case Animal::Cow: {
      const glm::vec3 black(0.15f, 0.15f, 0.15f), pink(0.96f, 0.7f, 0.7f);
      // The black patches are thin boxes that stand 0.02 out from the white body, whose side is at
      // x = 0.45; flush with it they would flicker or vanish.
      return Cached("animal_cow",
                    {{&UnitBox(), At({0.f, 1.05f, 0.f}, {0.9f, 0.8f, 1.7f}), kWhite},
                     {&UnitBox(), At({0.46f, 1.15f, 0.2f}, {0.02f, 0.45f, 0.6f}), black},
                     {&UnitBox(), At({-0.46f, 1.0f, -0.4f}, {0.02f, 0.4f, 0.5f}), black},
                     {&UnitBox(), At({0.f, 1.46f, -0.2f}, {0.5f, 0.02f, 0.6f}), black},
                     {&UnitBox(), At({0.f, 1.3f, 1.0f}, {0.5f, 0.5f, 0.55f}), kWhite},
                     {&UnitBox(), At({0.f, 1.15f, 1.3f}, {0.42f, 0.26f, 0.12f}), pink},
                     {&UnitBox(), At({0.2f, 1.6f, 0.95f}, {0.08f, 0.16f, 0.08f}), glm::vec3(0.9f, 0.86f, 0.7f)},
                     {&UnitBox(), At({-0.2f, 1.6f, 0.95f}, {0.08f, 0.16f, 0.08f}), glm::vec3(0.9f, 0.86f, 0.7f)},
                     {&UnitBox(), At({0.3f, 0.33f, 0.6f}, {0.18f, 0.66f, 0.18f}), kWhite},
                     {&UnitBox(), At({-0.3f, 0.33f, 0.6f}, {0.18f, 0.66f, 0.18f}), kWhite},
                     {&UnitBox(), At({0.3f, 0.33f, -0.6f}, {0.18f, 0.66f, 0.18f}), kWhite},
                     {&UnitBox(), At({-0.3f, 0.33f, -0.6f}, {0.18f, 0.66f, 0.18f}), kWhite},
                     {&UnitBox(), At({0.f, 0.6f, -0.1f}, {0.3f, 0.12f, 0.3f}), pink}});
    }
    case Animal::Sheep: {
      const glm::vec3 wool(0.97f, 0.96f, 0.92f), face(0.2f, 0.18f, 0.17f);
      // Two overlapping spheres make the fleece, the second one higher and further back to give a
      // rounded rump.
      return Cached("animal_sheep",
                    {{&UnitSphere(), At({0.f, 0.75f, 0.f}, {0.85f, 0.7f, 1.1f}), wool},
                     {&UnitSphere(), At({0.f, 0.95f, -0.25f}, {0.6f, 0.45f, 0.6f}), wool},
                     {&UnitBox(), At({0.f, 0.9f, 0.6f}, {0.28f, 0.32f, 0.34f}), face},
                     {&UnitBox(), At({0.2f, 0.98f, 0.55f}, {0.16f, 0.06f, 0.1f}), face},
                     {&UnitBox(), At({-0.2f, 0.98f, 0.55f}, {0.16f, 0.06f, 0.1f}), face},
                     {&UnitBox(), At({0.22f, 0.22f, 0.3f}, {0.1f, 0.45f, 0.1f}), face},
                     {&UnitBox(), At({-0.22f, 0.22f, 0.3f}, {0.1f, 0.45f, 0.1f}), face},
                     {&UnitBox(), At({0.22f, 0.22f, -0.3f}, {0.1f, 0.45f, 0.1f}), face},
                     {&UnitBox(), At({-0.22f, 0.22f, -0.3f}, {0.1f, 0.45f, 0.1f}), face}});
    }
    case Animal::Pig: {
      const glm::vec3 pink(0.96f, 0.66f, 0.66f), snout(0.9f, 0.5f, 0.55f);
      return Cached("animal_pig",
                    {{&UnitBox(), At({0.f, 0.55f, 0.f}, {0.6f, 0.55f, 1.0f}), pink},
                     {&UnitBox(), At({0.f, 0.62f, 0.6f}, {0.45f, 0.42f, 0.3f}), pink},
                     {&UnitBox(), At({0.f, 0.56f, 0.8f}, {0.22f, 0.16f, 0.1f}), snout},
                     {&UnitBox(), At({0.16f, 0.88f, 0.58f}, {0.1f, 0.1f, 0.04f}), snout},
                     {&UnitBox(), At({-0.16f, 0.88f, 0.58f}, {0.1f, 0.1f, 0.04f}), snout},
                     {&UnitBox(), At({0.2f, 0.15f, 0.32f}, {0.13f, 0.3f, 0.13f}), pink},
                     {&UnitBox(), At({-0.2f, 0.15f, 0.32f}, {0.13f, 0.3f, 0.13f}), pink},
                     {&UnitBox(), At({0.2f, 0.15f, -0.32f}, {0.13f, 0.3f, 0.13f}), pink},
                     {&UnitBox(), At({-0.2f, 0.15f, -0.32f}, {0.13f, 0.3f, 0.13f}), pink}});
    }
    case Animal::Chicken: {
      const glm::vec3 red(0.9f, 0.15f, 0.1f), beak(1.f, 0.7f, 0.1f);
      // The beak is a cone pitched by 90 degrees, which turns its tip from +Y to +Z, so it points
      // forward from the head.
      return Cached("animal_chicken",
                    {{&UnitSphere(), At({0.f, 0.3f, 0.f}, {0.32f, 0.3f, 0.4f}), kWhite},
                     {&UnitSphere(), At({0.f, 0.5f, 0.14f}, {0.18f, 0.2f, 0.18f}), kWhite},
                     {&UnitBox(), At({0.f, 0.62f, 0.14f}, {0.04f, 0.08f, 0.12f}), red},
                     {&UnitCone(), At({0.f, 0.5f, 0.25f}, {0.06f, 0.1f, 0.06f}, 0.f, 90.f), beak},
                     {&UnitBox(), At({0.06f, 0.08f, 0.f}, {0.03f, 0.16f, 0.03f}), beak},
                     {&UnitBox(), At({-0.06f, 0.08f, 0.f}, {0.03f, 0.16f, 0.03f}), beak}});
    }
    case Animal::Dog: {
      const glm::vec3 fur(0.72f, 0.5f, 0.28f), dark(0.35f, 0.22f, 0.12f);
      // The tail is pitched by -35 degrees, which lowers its rear end: half its length, 0.15,
      // times sin 35 is about 0.09, so the tip hangs near y = 0.57.
      return Cached("animal_dog",
                    {{&UnitBox(), At({0.f, 0.5f, 0.f}, {0.34f, 0.34f, 0.8f}), fur},
                     {&UnitBox(), At({0.f, 0.75f, 0.45f}, {0.3f, 0.3f, 0.32f}), fur},
                     {&UnitBox(), At({0.f, 0.7f, 0.65f}, {0.16f, 0.14f, 0.16f}), dark},
                     {&UnitBox(), At({0.13f, 0.92f, 0.42f}, {0.06f, 0.14f, 0.1f}), dark},
                     {&UnitBox(), At({-0.13f, 0.92f, 0.42f}, {0.06f, 0.14f, 0.1f}), dark},
                     {&UnitBox(), At({0.f, 0.66f, -0.48f}, {0.06f, 0.06f, 0.3f}, 0.f, -35.f), fur},
                     {&UnitBox(), At({0.12f, 0.17f, 0.28f}, {0.09f, 0.34f, 0.09f}), fur},
                     {&UnitBox(), At({-0.12f, 0.17f, 0.28f}, {0.09f, 0.34f, 0.09f}), fur},
                     {&UnitBox(), At({0.12f, 0.17f, -0.28f}, {0.09f, 0.34f, 0.09f}), fur},
                     {&UnitBox(), At({-0.12f, 0.17f, -0.28f}, {0.09f, 0.34f, 0.09f}), fur}});
    }
  }
  // Reached only for a value outside the enum's listed kinds, so callers that cast numbers to
  // Animal must expect null.
  return nullptr;
}

eng::MeshPtr Farmhouse() {
  const glm::vec3 wall(0.98f, 0.93f, 0.8f), roof(0.48f, 0.12f, 0.12f), door(0.45f, 0.3f, 0.18f),
      window(0.55f, 0.8f, 0.95f);
  // Static for the same reason as the unit shapes: the part list takes its address. The lambda
  // builds it once.
  static const eng::MeshData prism = [] {
    eng::MeshBuilder b;  // a roof prism along Z: ridge at y = 1, eaves at x = +-0.5, y = 0
    const glm::vec3 a(-0.5f, 0.f, -0.5f), bb(0.5f, 0.f, -0.5f), r0(0.f, 1.f, -0.5f), c(-0.5f, 0.f, 0.5f),
        d(0.5f, 0.f, 0.5f), r1(0.f, 1.f, 0.5f);
    // The corners of each face run counter-clockwise seen from outside; keep that order when
    // editing. The underside has no face.
    b.Quad(a, c, r1, r0);
    b.Quad(d, bb, r0, r1);
    b.Triangle(a, r0, bb);
    b.Triangle(c, d, r1);
    return b.Build();
  }();
  // The walls end at y = 4, where the roof's base is placed, and the roof is 9 by 11 over walls of
  // 8 by 10, so it overhangs by 0.5 on each side. Door and windows reach 0.03 out of the wall to
  // stay visible. The chimney starts at 4.5, hidden inside the roof, and ends at 6.3, just below
  // the ridge at 6.6.
  return Cached("farmhouse", {{&UnitBox(), At({0.f, 2.f, 0.f}, {8.f, 4.f, 10.f}), wall},
                              {&prism, At({0.f, 4.f, 0.f}, {9.f, 2.6f, 11.f}), roof},
                              {&UnitBox(), At({4.01f, 1.1f, 0.f}, {0.04f, 2.2f, 1.2f}), door},
                              {&UnitBox(), At({4.01f, 2.6f, 2.8f}, {0.04f, 1.f, 1.2f}), window},
                              {&UnitBox(), At({4.01f, 2.6f, -2.8f}, {0.04f, 1.f, 1.2f}), window},
                              {&UnitBox(), At({0.f, 2.6f, 5.01f}, {1.4f, 1.f, 0.04f}), window},
                              {&UnitBox(), At({2.2f, 5.4f, -2.f}, {0.7f, 1.8f, 0.7f}), glm::vec3(0.6f, 0.35f, 0.3f)}});
}

eng::MeshPtr Silo() {
  const glm::vec3 steel(0.78f, 0.8f, 0.82f), cap(0.6f, 0.62f, 0.66f), band(0.55f, 0.57f, 0.6f);
  // The bands are 4.05 wide on a wall of 4, so they stand out by 0.025 all round. The cap
  // overhangs by 0.15 and brings the total height to 12.2.
  return Cached("silo", {{&UnitCylinder(), At({0.f, 5.f, 0.f}, {4.f, 10.f, 4.f}), steel},
                         {&UnitCylinder(), At({0.f, 3.f, 0.f}, {4.05f, 0.2f, 4.05f}), band},
                         {&UnitCylinder(), At({0.f, 7.f, 0.f}, {4.05f, 0.2f, 4.05f}), band},
                         {&UnitCone(), At({0.f, 10.f, 0.f}, {4.3f, 2.2f, 4.3f}), cap}});
}

eng::MeshPtr WindmillTower() {
  const glm::vec3 body(0.96f, 0.94f, 0.88f), cap(0.5f, 0.15f, 0.12f), door(0.45f, 0.3f, 0.18f);
  // Eight sides instead of UnitCylinder's ten, but the same unit size, so the scales below read
  // the same way.
  static const eng::MeshData tower = mg::Cylinder(0.5f, 1.f, 8);
  return Cached("windmill_tower", {{&tower, At({0.f, 5.f, 0.f}, {5.f, 10.f, 5.f}), body},
                                   {&tower, At({0.f, 10.f, 0.f}, {4.f, 0.5f, 4.f}), body},
                                   {&UnitCone(), At({0.f, 10.2f, 0.f}, {4.6f, 3.f, 4.6f}), cap},
                                   {&UnitBox(), At({0.f, 1.1f, 2.45f}, {1.2f, 2.2f, 0.1f}), door}});
}

eng::MeshPtr WindmillSails() {
  const glm::vec3 wood(0.55f, 0.36f, 0.2f), cloth(0.98f, 0.97f, 0.94f);
  // The sails lie in the XY plane with the hub at the origin, so they turn about Z, apart from the
  // tower. Each cloth is the previous one a quarter turn on: (0.7, 3.6) becomes (-3.6, 0.7). Keep
  // this pattern when moving one, or the wheel looks lopsided.
  return Cached("windmill_sails",
                {{&UnitBox(), At({0.f, 0.f, 0.f}, {0.5f, 0.5f, 0.8f}), wood},
                 {&UnitBox(), At({0.f, 3.2f, 0.f}, {0.25f, 6.4f, 0.15f}), wood},
                 {&UnitBox(), At({0.f, -3.2f, 0.f}, {0.25f, 6.4f, 0.15f}), wood},
                 {&UnitBox(), At({3.2f, 0.f, 0.f}, {6.4f, 0.25f, 0.15f}), wood},
                 {&UnitBox(), At({-3.2f, 0.f, 0.f}, {6.4f, 0.25f, 0.15f}), wood},
                 {&UnitBox(), At({0.7f, 3.6f, 0.f}, {1.2f, 5.f, 0.05f}), cloth},
                 {&UnitBox(), At({-0.7f, -3.6f, 0.f}, {1.2f, 5.f, 0.05f}), cloth},
                 {&UnitBox(), At({3.6f, -0.7f, 0.f}, {5.f, 1.2f, 0.05f}), cloth},
                 {&UnitBox(), At({-3.6f, 0.7f, 0.f}, {5.f, 1.2f, 0.05f}), cloth}});
}

eng::MeshPtr Sign(glm::vec3 board) {
  // The white board is 0.15 larger each way and set 0.02 back, so from the front it shows as a rim
  // 0.075 wide, and from behind it hides the coloured board.
  return Cached(Key("sign", board), {{&UnitBox(), At({0.f, 1.1f, 0.f}, {0.14f, 2.2f, 0.14f}), pal::kWood},
                                     {&UnitBox(), At({0.f, 2.2f, 0.f}, {1.8f, 0.9f, 0.1f}), board},
                                     {&UnitBox(), At({0.f, 2.2f, -0.02f}, {1.95f, 1.05f, 0.08f}), kWhite}});
}

eng::MeshPtr Trough() {
  const glm::vec3 water = pal::kWater;
  return Cached("trough", {{&UnitBox(), At({0.f, 0.3f, 0.f}, {2.4f, 0.6f, 0.8f}), pal::kWood},
                           {&UnitBox(), At({0.f, 0.58f, 0.f}, {2.2f, 0.04f, 0.6f}), water}});
}

eng::MeshPtr FeedBucket() {
  const glm::vec3 metal(0.75f, 0.78f, 0.8f), grain(0.9f, 0.75f, 0.35f);
  // The grain's top lies at 0.51, just above the bucket's rim at 0.5, so it is not lost inside the
  // solid cylinder.
  return Cached("feed_bucket", {{&UnitCylinder(), At({0.f, 0.25f, 0.f}, {0.5f, 0.5f, 0.5f}), metal},
                                {&UnitCylinder(), At({0.f, 0.5f, 0.f}, {0.44f, 0.02f, 0.44f}), grain}});
}

eng::MeshPtr FuelPump() {
  const glm::vec3 red(0.85f, 0.15f, 0.12f), face(0.95f, 0.95f, 0.95f);
  return Cached("fuel_pump", {{&UnitBox(), At({0.f, 0.9f, 0.f}, {0.8f, 1.8f, 0.6f}), red},
                              {&UnitBox(), At({0.f, 1.3f, 0.31f}, {0.5f, 0.4f, 0.02f}), face},
                              {&UnitBox(), At({0.f, 0.05f, 0.f}, {1.2f, 0.1f, 1.f}), glm::vec3(0.6f)}});
}

eng::MeshPtr TrafficCar(glm::vec3 body) {
  const glm::vec3 glass = pal::kCabGlass, tyre = pal::kTyre;
  // The glass box is 0.02 wider than the cabin but shorter in length and height, so it shows only
  // as side windows. Wheels of diameter 0.7 centred at 0.35 just touch the ground; they are merged
  // into the body and cannot turn by themselves. Each body colour has its own mesh.
  return Cached(Key("traffic_car", body),
                {{&UnitBox(), At({0.f, 0.65f, 0.f}, {1.8f, 0.6f, 4.f}), body},
                 {&UnitBox(), At({0.f, 1.2f, -0.2f}, {1.6f, 0.55f, 2.1f}), body},
                 {&UnitBox(), At({0.f, 1.2f, -0.2f}, {1.62f, 0.4f, 1.9f}), glass},
                 {&UnitCylinder(), At({0.85f, 0.35f, 1.3f}, {0.7f, 0.25f, 0.7f}, 0.f, 0.f, 90.f), tyre},
                 {&UnitCylinder(), At({-0.85f, 0.35f, 1.3f}, {0.7f, 0.25f, 0.7f}, 0.f, 0.f, 90.f), tyre},
                 {&UnitCylinder(), At({0.85f, 0.35f, -1.3f}, {0.7f, 0.25f, 0.7f}, 0.f, 0.f, 90.f), tyre},
                 {&UnitCylinder(), At({-0.85f, 0.35f, -1.3f}, {0.7f, 0.25f, 0.7f}, 0.f, 0.f, 90.f), tyre},
                 {&UnitBox(), At({0.6f, 0.7f, 2.01f}, {0.35f, 0.18f, 0.02f}), glm::vec3(1.f, 0.95f, 0.7f)},
                 {&UnitBox(), At({-0.6f, 0.7f, 2.01f}, {0.35f, 0.18f, 0.02f}), glm::vec3(1.f, 0.95f, 0.7f)}});
}

eng::MeshPtr GateBoom() {
  const glm::vec3 red(0.85f, 0.15f, 0.12f);
  // The boom starts at the origin and runs 6 along +X, white for the first half and red for the
  // second, so turning it about the origin raises it like a hinged barrier.
  return Cached("gate_boom", {{&UnitBox(), At({1.5f, 0.f, 0.f}, {3.f, 0.18f, 0.18f}), kWhite},
                              {&UnitBox(), At({4.5f, 0.f, 0.f}, {3.f, 0.18f, 0.18f}), red}});
}

eng::MeshPtr FlatArrow() {
  return SharedMesh("flat_arrow", [] {
    eng::MeshBuilder b;
    // Half the thickness: the arrow lies flat around y = 0, from -0.08 to 0.08.
    const float h = 0.08f;
    // Extrudes an outline given as x and z into a slab. The arrow is made of two slabs because its
    // whole outline is not convex where the shaft meets the head, while a triangle and a rectangle
    // are.
    auto slab = [&](std::initializer_list<glm::vec2> outline) {
      std::vector<glm::vec3> top, bottom;
      for (const glm::vec2& p : outline) top.push_back({p.x, h, p.y});
      for (auto it = outline.end(); it != outline.begin();) {
        --it;
        bottom.push_back({it->x, -h, it->y});
      }
      // Both windings: seen from above or below, it shows.
      b.Polygon(top);
      std::vector<glm::vec3> topReversed(top.rbegin(), top.rend());
      b.Polygon(topReversed);
      b.Polygon(bottom);
      const std::size_t n = top.size();
      for (std::size_t i = 0; i < n; ++i) {
        // The remainder joins the last corner back to the first: in the triangle, i = 2 pairs
        // corner 2 with corner 0.
        const glm::vec3 a = top[i], c = top[(i + 1) % n];
        const glm::vec3 a2(a.x, -h, a.z), c2(c.x, -h, c.z);
        b.Quad(a, c, c2, a2);
        b.Quad(a, a2, c2, c);
      }
    };
    slab({{-1.f, 0.2f}, {1.f, 0.2f}, {0.f, 1.5f}});
    // The shaft ends at z = 0.22, 0.02 inside the head, which starts at 0.2, so no seam opens
    // between them. The tip at z = 1.5 makes +Z the pointing direction.
    slab({{-0.35f, -1.1f}, {0.35f, -1.1f}, {0.35f, 0.22f}, {-0.35f, 0.22f}});
    return b.Build();
  });
}

// Each prop rests on y = 0, not on its centre. Its main sizes are repeated in LooseHalfExtents, so
// change both together.
eng::MeshPtr LooseProp(Loose kind) {
  switch (kind) {
    case Loose::Crate:
      return Cached("loose_crate", {{&UnitBox(), At({0.f, 0.45f, 0.f}, glm::vec3(0.9f)), pal::kWood},
                                    {&UnitBox(), At({0.f, 0.45f, 0.f}, {0.95f, 0.12f, 0.95f}), pal::kWood * 0.8f},
                                    {&UnitBox(), At({0.f, 0.45f, 0.f}, {0.12f, 0.95f, 0.95f}), pal::kWood * 0.8f}});
    case Loose::Barrel:
      return Cached("loose_barrel", {{&UnitCylinder(), At({0.f, 0.5f, 0.f}, {0.7f, 1.f, 0.7f}), glm::vec3(0.2f, 0.45f, 0.75f)},
                                     {&UnitCylinder(), At({0.f, 0.2f, 0.f}, {0.72f, 0.06f, 0.72f}), kDark},
                                     {&UnitCylinder(), At({0.f, 0.8f, 0.f}, {0.72f, 0.06f, 0.72f}), kDark}});
    case Loose::Cone:
      return Cached("loose_cone", {{&UnitCone(), At({0.f, 0.f, 0.f}, {0.45f, 0.75f, 0.45f}), glm::vec3(1.f, 0.45f, 0.1f)},
                                   {&UnitCylinder(), At({0.f, 0.35f, 0.f}, {0.3f, 0.1f, 0.3f}), kWhite},
                                   {&UnitBox(), At({0.f, 0.02f, 0.f}, {0.55f, 0.04f, 0.55f}), glm::vec3(1.f, 0.45f, 0.1f)}});
    case Loose::MilkCan:
      return Cached("loose_milkcan", {{&UnitCylinder(), At({0.f, 0.3f, 0.f}, {0.42f, 0.6f, 0.42f}), glm::vec3(0.8f)},
                                      {&UnitCylinder(), At({0.f, 0.68f, 0.f}, {0.24f, 0.16f, 0.24f}), glm::vec3(0.8f)},
                                      {&UnitCylinder(), At({0.f, 0.78f, 0.f}, {0.3f, 0.05f, 0.3f}), glm::vec3(0.65f)}});
    case Loose::SmallBale:
      return Cached("loose_bale", {{&UnitBox(), At({0.f, 0.3f, 0.f}, {1.f, 0.6f, 0.6f}), pal::kStraw},
                                   {&UnitBox(), At({0.25f, 0.3f, 0.f}, {0.04f, 0.62f, 0.62f}), pal::kStrawDark},
                                   {&UnitBox(), At({-0.25f, 0.3f, 0.f}, {0.04f, 0.62f, 0.62f}), pal::kStrawDark}});
  }
  return nullptr;
}

// Half sizes of a box around each prop, matching LooseProp closely but leaving out thin bands.
// Since the meshes rise from y = 0, the box fits when its centre is raised by its own half height:
// 0.45 for the crate, whose body runs from 0 to 0.9.
glm::vec3 LooseHalfExtents(Loose kind) {
  switch (kind) {
    case Loose::Crate: return {0.45f, 0.45f, 0.45f};
    case Loose::Barrel: return {0.35f, 0.5f, 0.35f};
    case Loose::Cone: return {0.25f, 0.38f, 0.25f};
    case Loose::MilkCan: return {0.22f, 0.4f, 0.22f};
    case Loose::SmallBale: return {0.5f, 0.3f, 0.3f};
  }
  // An unlisted kind gets a box of side 1, although LooseProp returns no mesh for it.
  return glm::vec3(0.5f);
}

}  // namespace content::shapes
