#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"

namespace engine {

class Engine;
struct Time;

// Owns every GameObject of the running game and drives the behaviours' lifecycle calls. Templates are
// objects kept out of play (never updated, drawn or found) that Instantiate clones.
//
// While a scene is being assembled (between BeginLoad and EndLoad) Awake is held back, so behaviours see
// the references the assembly sets on them, as they would with a scene loaded from a file.
//
// Each frame phase walks a list of its own: the behaviours due for Start, and for each per-frame call
// those that override it, that are awake, enabled, on a live and active object. The lists stay in
// registration order and change as those states change, so a phase touches only the behaviours it calls.
class Scene {
public:
    explicit Scene(Engine& engine);
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    Engine& engine() const { return *engine_; }

    GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
    GameObject& CreateTemplate(std::string name, GameObject* parent = nullptr);
    // Deep copy of the object and its children, components included; the copy is live at once.
    GameObject& Instantiate(const GameObject& original, GameObject* parent = nullptr);
    void Destroy(GameObject& object);
    // Takes one component off its object at once: GetComponent no longer finds it, a behaviour gets
    // OnDisable and OnDestroy and its routines end. Its memory goes with the frame's deferred destroys,
    // so a component may remove itself from inside its own call or routine.
    void DestroyComponent(Component& component);
    void DontDestroyOnLoad(GameObject& object);

    void BeginLoad();
    void EndLoad();
    // Destroys every object not marked to survive, at once (a scene change).
    void Unload();

    // The first active object of that name. What it found is kept until an object comes, goes, or turns
    // active or inactive, so a lookup made every frame does not walk the whole scene each time.
    GameObject* Find(const std::string& name) const;
    GameObject* FindWithTag(const std::string& tag) const;
    std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag) const;
    GameObject* FindById(std::uint64_t id) const;
    // Every object of that name, active or not (templates and objects being destroyed left out): for
    // checks made before play, while most screens are still hidden.
    std::vector<GameObject*> FindAllIncludingInactive(const std::string& name) const;
    // Frame phases, called by Engine in frame order.
    void RunStarts();
    void RunFixedUpdate();
    void RunUpdate();
    void RunRoutines(const Time& time);
    void RunLateUpdate();
    void FlushDestroys();

    // Routines (used by Behaviour).
    RoutineHandle StartRoutine(Behaviour& owner, Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopRoutinesOf(const Behaviour& owner);
    std::size_t RoutineCount() const;

    // Changes whenever a component is added or taken off, an object changes parent or objects are freed,
    // so a component that keeps what it found around itself knows when to look again.
    std::uint64_t StructureVersion() const { return structureVersion_; }
    void StructureChanged() { ++structureVersion_; }

    // Lifecycle bookkeeping (used by GameObject and Behaviour).
    void RegisterBehaviour(Behaviour& behaviour);
    // Puts a behaviour on the phase lists its state calls for and takes it off the others.
    void Relist(Behaviour& behaviour);
    void RelistBehaviours(GameObject& object);
    bool Loading() const { return loading_; }
    // An object became active or inactive in the hierarchy.
    void ObjectsChanged() { ++objectsVersion_; }

private:
    struct RoutineEntry {
        std::uint64_t id;
        Behaviour* owner;
        Routine routine;
        bool stopped = false;
        bool running = false;
    };

    GameObject& Create(std::string name, GameObject* parent, bool isTemplate);
    GameObject& CloneTree(const GameObject& original, GameObject* parent);
    void MarkDestroyed(GameObject& object);
    void DestroyNow(GameObject& object);
    enum PhaseList { kStartList, kFixedUpdateList, kUpdateList, kLateUpdateList, kPhaseListCount };
    template <class F>
    void ForEachListed(PhaseList list, F&& call);
    void Unregister(Behaviour& behaviour);

    Engine* engine_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::unordered_map<std::uint64_t, GameObject*> byId_;
    // What Find answered for a name, and the objects' version it holds for.
    struct Found {
        std::uint64_t version = 0;
        GameObject* object = nullptr;
    };
    mutable std::unordered_map<std::string, Found> found_;
    std::uint64_t objectsVersion_ = 1;
    std::array<std::vector<Behaviour*>, kPhaseListCount> phaseLists_;
    std::uint64_t listsVersion_ =
        0;  // changes with every change to a list, so a walk knows to find its place
    std::uint64_t nextBehaviourOrder_ = 1;
    std::uint64_t structureVersion_ = 1;
    std::vector<std::unique_ptr<RoutineEntry>> routines_;
    std::vector<GameObject*> pendingAwake_;
    std::vector<std::unique_ptr<Component>> removedComponents_;
    std::vector<GameObject*> flushing_;
    std::uint64_t nextObjectId_ = 1;
    std::uint64_t nextRoutineId_ = 1;
    bool loading_ = false;
    bool pendingDestroy_ = false;
};

}  // namespace engine
