/*
 * Builds what is seen in the world: the camera with its background, the player piece with its
 * face, and the pillar template, each linked to the game manager as it is made. BuildWorld makes
 * the camera first because BuildPlayer needs it to aim the camera's follow component at the piece.
 * Sorting orders stack the picture from the background at -100 through the pillar's cap at 1 and
 * the trail at 5 to the piece at 10 and its face at 11. Once the game runs, BackgroundFit resizes
 * the background every frame.
 */
#include <algorithm>
#include <cstdint>
#include <string>

#include "app/SceneParts.h"
#include "app/ScreenStyle.h"
#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "game/CameraFollowTarget.h"
#include "game/GameManager.h"
#include "game/Obstacle.h"
#include "game/Player.h"
#include "game/UIManager.h"

namespace app {

namespace {

// Half the visible height in world units. With a 9:16 screen the view is 5.6 units wide: the start
// pillar and the next one are both in view, and the camera keeps the piece left of centre.
constexpr float kViewHalfHeight = 5.0f;
constexpr float kCameraLead = 1.0f;
// A jump's starting speed is the jump force divided by this mass, so a heavier piece jumps lower
// and shorter.
constexpr float kPieceMass = 0.635f;

// Bright pillar tints; the bottle takes the colour of the pillar it lands on.
const engine::Color kPillarColors[] = {
    engine::Color::FromBytes(255, 138, 128), engine::Color::FromBytes(255, 214, 102),
    engine::Color::FromBytes(129, 230, 160), engine::Color::FromBytes(120, 190, 255),
    engine::Color::FromBytes(200, 160, 255), engine::Color::FromBytes(255, 176, 110),
    engine::Color::FromBytes(110, 226, 214),
};

// Keeps the background covering the whole view whatever the window's shape.
class BackgroundFit : public engine::Cloneable<BackgroundFit, engine::Behaviour> {
public:
    void LateUpdate() override {
        auto* camera = engine().mainCamera;
        // Looked up again only once components came or went: this runs every frame.
        const std::uint64_t structure = gameObject().scene().StructureVersion();
        // A removed component would leave the kept pointer dangling, so it is fetched again
        // whenever the scene's version differs from the one it was found at.
        if (lookedUpAt_ != structure) {
            renderer_ = gameObject().GetComponent<engine::SpriteRenderer>();
            lookedUpAt_ = structure;
        }
        const engine::SpriteRenderer* sprite = renderer_;
        // Without a main camera, a renderer or a sprite the scale stays as it was.
        if (!camera || !sprite || !sprite->sprite) return;
        const engine::Rect view = camera->ViewRect();
        const engine::Vec2 size = sprite->sprite->WorldSize();
        // The larger ratio covers both directions. A view of 5.6 by 10 over a sprite of 5 by 8
        // gives 1.12 and 1.25; at 1.25 the sprite is 6.25 by 10 and overhangs at the sides, while
        // 1.12 would leave a gap above and below.
        const float scale = std::max(view.width / size.x, view.height / size.y);
        transform().localScale = {scale, scale, 1.0f};
    }

private:
    std::uint64_t lookedUpAt_ = 0;
    const engine::SpriteRenderer* renderer_ = nullptr;
};

engine::GameObject& BuildCamera(engine::Engine& engine, const Controllers& controllers) {
    engine::Scene& scene = engine.scene();
    engine::GameObject& object = scene.CreateObject("Main Camera");
    object.transform.localPosition = {0.0f, 0.0f, -10.0f};
    auto& camera = object.AddComponent<engine::Camera>();
    camera.orthographicSize = kViewHalfHeight;
    camera.backgroundColor = engine::Color::FromBytes(40, 30, 90);
    auto& follow = object.AddComponent<game::CameraFollowTarget>();
    follow.xOffset = kCameraLead;
    follow.uIManager = controllers.uiManager;
    controllers.gameManager->cam = &camera;

    engine::GameObject& background = scene.CreateObject("Background", &object);
    // As a child of the camera the background travels with it. The 10 cancels the camera's own
    // -10, so it lies at depth 0.
    background.transform.localPosition = {0.0f, 0.0f, 10.0f};
    auto& sprite = background.AddComponent<engine::SpriteRenderer>();
    sprite.sprite = engine.render().LoadSprite("background");
    sprite.sortingOrder = -100;
    background.AddComponent<BackgroundFit>();
    return object;
}

void BuildPlayer(engine::Engine& engine, const Controllers& controllers, engine::GameObject& camera) {
    engine::Scene& scene = engine.scene();
    engine::RenderSystem& render = engine.render();
    engine::GameObject& piece = scene.CreateObject("Player");
    piece.tag = "Player";
    piece.transform.localPosition = {-1.5f, -0.6f, 0.0f};
    auto& body = piece.AddComponent<engine::SpriteRenderer>();
    body.sprite = render.LoadSprite("Cube01");
    body.sortingOrder = 10;
    auto& trail = piece.AddComponent<engine::TrailRenderer>();
    // The trail and the Player component share this one material, so what Player changes on it
    // shows in the trail.
    trail.material = std::make_shared<engine::Material>();
    trail.time = 0.35f;
    trail.startWidth = 0.3f;
    trail.endWidth = 0.0f;
    trail.sortingOrder = 5;
    auto& rigidbody = piece.AddComponent<engine::Rigidbody2D>();
    rigidbody.SetMass(kPieceMass);
    // LandingPrediction works with its own copy of this gravity scale; change both together or the
    // predicted landings drift from the real ones.
    rigidbody.SetGravityScale(3.0f);
    auto& collider = piece.AddComponent<engine::BoxCollider2D>();
    // The height of 0.8 puts the piece's foot 0.4 below its centre, a distance LandingPrediction
    // also keeps as a constant of its own.
    collider.size = {0.4f, 0.8f};
    collider.friction = 0.6f;

    engine::GameObject& face = scene.CreateObject("Face", &piece);
    face.transform.localPosition = {0.0f, -0.08f, 0.0f};
    face.transform.localScale = {0.75f, 0.75f, 1.0f};
    auto& faceSprite = face.AddComponent<engine::SpriteRenderer>();
    faceSprite.sprite = render.LoadSprite("face_normal");
    faceSprite.sortingOrder = 11;

    auto& player = piece.AddComponent<game::Player>();
    player.spriteRenderer = &body;
    player.trailMaterial = trail.material;
    player.rgdBody2D = &rigidbody;
    player.State = &faceSprite;
    player.happyImage = render.LoadSprite("face_happy");
    player.sadImage = render.LoadSprite("face_sad");
    player.manager = controllers.gameManager;
    player.audio = controllers.audioManager;

    game::GameManager& manager = *controllers.gameManager;
    manager.player = &piece;
    manager.playerBody = &rigidbody;
    manager.state = &faceSprite;
    // Taken from the face the piece starts with, so the normal face and the starting face cannot
    // differ.
    manager.NormalImage = faceSprite.sprite;
    // Bottle names count from 1 and the list from 0, so BottleName(1) is the first image added.
    for (int i = 1; i <= kBottleCount; ++i) manager.Images_.push_back(render.LoadSprite(BottleName(i)));
    // The piece does not exist yet when the camera is built, so the target is set here. The camera
    // object must already carry the follow component, as the result is used unchecked.
    camera.GetComponent<game::CameraFollowTarget>()->TargetXFollow = &piece;
}

void BuildPillarTemplate(engine::Engine& engine, const Controllers& controllers) {
    engine::Scene& scene = engine.scene();
    engine::GameObject& pillar = scene.CreateTemplate("Obstacle");
    pillar.tag = "Obstacle";
    pillar.transform.localScale = {1.0f, 20.0f, 0.0f};
    auto& sprite = pillar.AddComponent<engine::SpriteRenderer>();
    sprite.sprite = engine.render().LoadSprite("pillar");
    auto& rigidbody = pillar.AddComponent<engine::Rigidbody2D>();
    // Gravity and contacts do not move a kinematic body, so the piece can land on a pillar without
    // pushing it down.
    rigidbody.SetBodyType(engine::BodyType::Kinematic);
    auto& collider = pillar.AddComponent<engine::BoxCollider2D>();
    // The offset is in unscaled units: times the pillar's height of 20 it puts the box's centre 10
    // units below the pivot.
    collider.offset = {0.0f, -0.5f};  // the pivot is the middle of the top face
    pillar.AddComponent<game::Obstacle>().manager = controllers.gameManager;

    // The cap is a highlight over any tint; its scale undoes the pillar's stretch.
    engine::GameObject& cap = scene.CreateTemplate("Cap", &pillar);
    // 0.05 times the pillar's 20 gives a height scale of 1.
    cap.transform.localScale = {1.0f, 0.05f, 1.0f};
    auto& capSprite = cap.AddComponent<engine::SpriteRenderer>();
    capSprite.sprite = engine.render().LoadSprite("pillar_top");
    capSprite.sortingOrder = 1;

    game::GameManager& manager = *controllers.gameManager;
    manager.obstacleTemplate = &pillar;
    manager.obstacleColors.assign(std::begin(kPillarColors), std::end(kPillarColors));
}

}  // namespace

void BuildWorld(engine::Engine& engine, const Controllers& controllers) {
    engine::GameObject& camera = BuildCamera(engine, controllers);
    BuildPlayer(engine, controllers, camera);
    BuildPillarTemplate(engine, controllers);
}

}  // namespace app
