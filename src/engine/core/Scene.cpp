/*
 * Owns the scene's objects and decides when each behaviour is called and when memory goes. Every
 * new object passes through Create; it is awoken at once if active, or queued until EndLoad while
 * a load is in progress. Changes to a behaviour's state go through Relist, which edits the sorted
 * phase lists that the Run methods walk. Destruction has two steps: marking takes an object out of
 * lookups and lists at once, while FlushDestroys later sends the last callbacks and frees it.
 * Version counters tell cached lookups and running walks that something changed.
 */
#include "engine/core/Scene.h"

#include <SDL.h>

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

Scene::Scene(Engine& engine) : engine_(&engine) {}

// The end of the scene is the end of every object in it: behaviours get OnDisable and OnDestroy, so the
// single-instance components give their slots back.
Scene::~Scene() {
    // Every object is marked before the first callback below runs, so no OnDestroy can find a
    // neighbour through Find that is itself about to go.
    for (auto& o : objects_) {
        o->destroyed_ = true;
        RelistBehaviours(*o);
    }
    ObjectsChanged();
    for (auto& o : objects_)
        if (!o->template_) DestroyNow(*o);
    routines_.clear();
    removedComponents_.clear();
    objects_.clear();
}

// Objects are held by pointer, so the returned reference survives growth of objects_. The parent
// is set without keeping world values: the new object starts at its parent's origin.
GameObject& Scene::Create(std::string name, GameObject* parent, bool isTemplate) {
    auto object = std::make_unique<GameObject>(*this, std::move(name), nextObjectId_++, isTemplate);
    GameObject& ref = *object;
    byId_[ref.Id()] = &ref;
    objects_.push_back(std::move(object));
    ObjectsChanged();
    if (parent) ref.transform.SetParent(&parent->transform, false);
    return ref;
}

// A child created under a template becomes a template too, and so is never awoken here.
GameObject& Scene::CreateObject(std::string name, GameObject* parent) {
    GameObject& object = Create(std::move(name), parent, parent && parent->IsTemplate());
    if (object.IsTemplate()) return object;
    if (loading_) {
        pendingAwake_.push_back(&object);
    } else if (object.ActiveInHierarchy()) {
        object.Awaken();
    }
    return object;
}

GameObject& Scene::CreateTemplate(std::string name, GameObject* parent) {
    return Create(std::move(name), parent, true);
}

// Copies one object and then its children, parents first, always as live objects even when the
// original is a template. Nothing is awoken here: Instantiate does that once the whole tree
// stands, so an Awake can reach the copied children.
GameObject& Scene::CloneTree(const GameObject& original, GameObject* parent) {
    GameObject& copy = Create(original.name, parent, false);
    copy.tag = original.tag;
    copy.activeSelf_ = original.activeSelf_;
    // activeSelf_ was written directly, so the derived flag is recomputed before Relist reads it
    // and before children are cloned beneath this object.
    copy.RefreshActiveInHierarchy();
    copy.transform.localPosition = original.transform.localPosition;
    copy.transform.localRotation = original.transform.localRotation;
    copy.transform.localScale = original.transform.localScale;
    for (const auto& c : original.components_) {
        auto clone = c->Clone();
        // The owner must be set before RegisterBehaviour, because Relist looks at the owning
        // object's state.
        clone->owner_ = &copy;
        if (auto* b = dynamic_cast<Behaviour*>(clone.get())) RegisterBehaviour(*b);
        copy.components_.push_back(std::move(clone));
        StructureChanged();
    }
    for (Transform* child : original.transform.Children()) CloneTree(child->gameObject(), &copy);
    return copy;
}

GameObject& Scene::Instantiate(const GameObject& original, GameObject* parent) {
    GameObject& copy = CloneTree(original, parent);
    if (loading_) {
        pendingAwake_.push_back(&copy);
    } else if (copy.ActiveInHierarchy()) {
        copy.Awaken();
    }
    return copy;
}

void Scene::BeginLoad() { loading_ = true; }

void Scene::EndLoad() {
    // Cleared before the loop, so an object that an Awake creates is awoken immediately instead of
    // landing in a queue nobody is reading. The queue is moved out for the same reason: the loop
    // walks a list that cannot change under it.
    loading_ = false;
    auto pending = std::move(pendingAwake_);
    pendingAwake_.clear();
    for (GameObject* o : pending)
        if (o->ActiveInHierarchy()) o->Awaken();
}

// Flags the object and everything below it and takes their behaviours off the phase lists. No
// callback runs and nothing is freed until FlushDestroys; a second call on the same object does
// nothing.
void Scene::MarkDestroyed(GameObject& object) {
    if (object.destroyed_) return;
    object.destroyed_ = true;
    ObjectsChanged();
    RelistBehaviours(object);
    for (Transform* child : object.transform.Children()) MarkDestroyed(child->gameObject());
}

void Scene::Destroy(GameObject& object) {
    SDL_assert(!object.IsTemplate() && "Destroy takes a live object; templates live as long as the scene");
    MarkDestroyed(object);
    pendingDestroy_ = true;
}

void Scene::DestroyComponent(Component& component) {
    GameObject& object = component.gameObject();
    auto it = std::find_if(object.components_.begin(), object.components_.end(),
                           [&component](const auto& c) { return c.get() == &component; });
    // A component already taken off is no longer in the vector, so a repeated call, for instance
    // from its own OnDisable, ends here.
    if (it == object.components_.end()) return;
    // Ownership moves to a local first and ends in removedComponents_, so the component outlives
    // the callbacks below and any call of its own still on the stack.
    std::unique_ptr<Component> removed = std::move(*it);
    object.components_.erase(it);
    StructureChanged();
    if (auto* b = dynamic_cast<Behaviour*>(removed.get())) {
        StopRoutinesOf(*b);
        Unregister(*b);
        // The flag is cleared before the call so that OnDisable is sent once for each OnEnable.
        // OnDestroy likewise goes only to a behaviour that was awoken.
        if (b->enableSent_) {
            b->enableSent_ = false;
            b->OnDisable();
        }
        if (b->awoken_) b->OnDestroy();
    }
    if (object.live_) removed->OnDetach();
    removedComponents_.push_back(std::move(removed));
    pendingDestroy_ = true;
}

// Only the root carries the mark. Unload climbs from each object to its root, so what counts is
// the tree an object belongs to at that moment.
void Scene::DontDestroyOnLoad(GameObject& object) {
    GameObject* root = &object;
    while (root->transform.Parent()) root = &root->transform.Parent()->gameObject();
    root->dontDestroyOnLoad_ = true;
}

void Scene::Unload() {
    for (auto& o : objects_) {
        GameObject* root = o.get();
        while (root->transform.Parent()) root = &root->transform.Parent()->gameObject();
        if (!root->dontDestroyOnLoad_) MarkDestroyed(*o);
    }
    pendingDestroy_ = true;
    FlushDestroys();
}

// A miss is cached as well: a name not found at version 5 answers null without a walk until the
// version becomes 6. Versions start at 1 and a fresh entry holds 0, so a new entry never passes
// for a valid one.
GameObject* Scene::Find(const std::string& name) const {
    Found& found = found_[name];
    if (found.version == objectsVersion_) return found.object;
    found = {objectsVersion_, nullptr};
    for (const auto& o : objects_)
        if (!o->template_ && !o->destroyed_ && o->ActiveInHierarchy() && o->name == name) {
            found.object = o.get();
            break;
        }
    return found.object;
}

GameObject* Scene::FindWithTag(const std::string& tag) const {
    for (const auto& o : objects_)
        if (!o->template_ && !o->destroyed_ && o->ActiveInHierarchy() && o->tag == tag) return o.get();
    return nullptr;
}

std::vector<GameObject*> Scene::FindGameObjectsWithTag(const std::string& tag) const {
    std::vector<GameObject*> found;
    for (const auto& o : objects_)
        if (!o->template_ && !o->destroyed_ && o->ActiveInHierarchy() && o->tag == tag)
            found.push_back(o.get());
    return found;
}

std::vector<GameObject*> Scene::FindAllIncludingInactive(const std::string& name) const {
    std::vector<GameObject*> found;
    for (const auto& o : objects_)
        if (!o->template_ && !o->destroyed_ && o->name == name) found.push_back(o.get());
    return found;
}

// Unlike the searches by name or tag, this also returns templates, inactive objects and objects
// marked destroyed but not yet flushed.
GameObject* Scene::FindById(std::uint64_t id) const {
    auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second;
}

// Orders start at 1 and are never reused; 0 stands for a behaviour that is not registered, which
// Relist never lists.
void Scene::RegisterBehaviour(Behaviour& behaviour) {
    behaviour.order_ = nextBehaviourOrder_++;
    Relist(behaviour);
}

// A behaviour taken off its object is disabled for good: nothing lists it again before it is freed.
void Scene::Unregister(Behaviour& behaviour) {
    behaviour.enabled_ = false;
    // Must come before order_ is zeroed: Relist finds the entry to erase by its order, and with 0
    // it would erase the wrong one.
    Relist(behaviour);
    behaviour.order_ = 0;
}

namespace {

constexpr std::uint8_t ListBit(int list) { return static_cast<std::uint8_t>(1u << list); }

}  // namespace

void Scene::Relist(Behaviour& behaviour) {
    const GameObject& o = behaviour.gameObject();
    const bool due = behaviour.order_ != 0 && o.live_ && !o.destroyed_ && o.activeInHierarchy_ &&
                     behaviour.enabled_ && behaviour.awoken_;
    std::uint8_t wanted = 0;
    if (due && !behaviour.started_) wanted = ListBit(kStartList);
    if (due && behaviour.started_) {
        const std::uint8_t calls = behaviour.frameCalls_;
        if (calls & Behaviour::kFixedUpdate) wanted |= ListBit(kFixedUpdateList);
        if (calls & Behaviour::kUpdate) wanted |= ListBit(kUpdateList);
        if (calls & Behaviour::kLateUpdate) wanted |= ListBit(kLateUpdateList);
    }
    // The differing bits name the lists to edit. A behaviour with Update and LateUpdate that has
    // just started goes from 1 (start list) to 4 | 8 = 12; the difference, 13, takes it off the
    // start list, adds it to the other two and leaves the FixedUpdate list alone.
    const std::uint8_t changed = wanted ^ behaviour.listed_;
    if (changed == 0) return;
    const auto before = [](const Behaviour* b, std::uint64_t order) { return b->order_ < order; };
    for (int i = 0; i < kPhaseListCount; ++i) {
        if ((changed & ListBit(i)) == 0) continue;
        std::vector<Behaviour*>& list = phaseLists_[i];
        // Lists are sorted by unique order, so this is the behaviour's own entry when it is listed
        // and its insertion point when it is not.
        const auto at = std::lower_bound(list.begin(), list.end(), behaviour.order_, before);
        if (wanted & ListBit(i)) {
            list.insert(at, &behaviour);
        } else {
            list.erase(at);
        }
    }
    behaviour.listed_ = wanted;
    ++listsVersion_;
}

void Scene::RelistBehaviours(GameObject& object) {
    for (const auto& c : object.components_)
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) Relist(*b);
}

// Calls each behaviour that is on the list when its turn comes. A call may change the lists (activate,
// disable, destroy); the walk then finds its place again by registration order, so what a phase calls
// does not depend on where a change lands. Behaviours registered during the walk wait for the next phase.
template <class F>
void Scene::ForEachListed(PhaseList which, F&& call) {
    const std::vector<Behaviour*>& list = phaseLists_[which];
    // With 7 behaviours registered so far this is 8; one registered during the walk gets 8 or more
    // and stops the walk when reached.
    const std::uint64_t end = nextBehaviourOrder_;
    std::uint64_t version = listsVersion_;
    std::uint64_t last = 0;
    std::size_t i = 0;
    while (true) {
        if (version != listsVersion_) {
            version = listsVersion_;
            const auto after = [](std::uint64_t order, const Behaviour* b) { return order < b->order_; };
            // Resumes at the first order above the last one called. If a call on 5 in {2, 5, 9}
            // removes both 2 and 5, the list is {9} and the index becomes 0, so 9 is still called.
            i = static_cast<std::size_t>(std::upper_bound(list.begin(), list.end(), last, after) -
                                         list.begin());
        }
        if (i == list.size() || list[i]->order_ >= end) return;
        Behaviour& b = *list[i++];
        last = b.order_;
        call(b);
    }
}

void Scene::RunStarts() {
    ForEachListed(kStartList, [this](Behaviour& b) {
        // Set and relisted before Start runs, so a behaviour that disables itself inside Start is
        // not started again when it is enabled later.
        b.started_ = true;
        Relist(b);
        b.Start();
    });
}

void Scene::RunFixedUpdate() {
    ForEachListed(kFixedUpdateList, [](Behaviour& b) { b.FixedUpdate(); });
}

void Scene::RunUpdate() {
    ForEachListed(kUpdateList, [](Behaviour& b) { b.Update(); });
}

void Scene::RunLateUpdate() {
    ForEachListed(kLateUpdateList, [](Behaviour& b) { b.LateUpdate(); });
}

RoutineHandle Scene::StartRoutine(Behaviour& owner, Routine routine) {
    auto entry = std::make_unique<RoutineEntry>(RoutineEntry{nextRoutineId_++, &owner, std::move(routine)});
    RoutineEntry& ref = *entry;
    // Stored before its first step, so the routine can already be stopped through its owner during
    // that step.
    routines_.push_back(std::move(entry));
    const RoutineHandle handle{ref.id};
    // Runs up to its first wait now; the entry stays valid because entries are held by pointer.
    ref.running = true;
    const bool more = ref.routine.Step(engine_->time);
    ref.running = false;
    if (!more) ref.stopped = true;
    return handle;
}

// Only flags the entry, since the routine may be the one calling. An unknown or finished handle
// matches nothing.
void Scene::StopRoutine(RoutineHandle handle) {
    for (auto& r : routines_)
        if (r->id == handle.id) r->stopped = true;
}

void Scene::StopRoutinesOf(const Behaviour& owner) {
    for (auto& r : routines_)
        if (r->owner == &owner) r->stopped = true;
}

std::size_t Scene::RoutineCount() const {
    return static_cast<std::size_t>(
        std::count_if(routines_.begin(), routines_.end(), [](const auto& r) { return !r->stopped; }));
}

void Scene::RunRoutines(const Time& time) {
    // Stopped routines are dropped only here, outside any resume, so a routine may stop itself safely.
    std::erase_if(routines_, [](const auto& r) { return r->stopped && !r->running; });
    // Routines started during this pass are appended past count. They already ran to their first
    // wait in StartRoutine, so their next step belongs to the next pass.
    const std::size_t count = routines_.size();
    for (std::size_t i = 0; i < count; ++i) {
        RoutineEntry& r = *routines_[i];
        if (r.stopped) continue;
        r.running = true;
        bool more = false;
        try {
            more = r.routine.Step(time);
        } catch (const std::exception& error) {
            // A failing step ends its routine; the frame and the other routines go on.
            LogError("a routine of " + r.owner->gameObject().name + " failed: " + error.what());
        }
        r.running = false;
        if (!more) r.stopped = true;
    }
    std::erase_if(routines_, [](const auto& r) { return r->stopped && !r->running; });
}

void Scene::DestroyNow(GameObject& object) {
    for (auto& c : object.components_) {
        auto* b = dynamic_cast<Behaviour*>(c.get());
        if (!b) continue;
        StopRoutinesOf(*b);
        if (b->enableSent_) {
            b->enableSent_ = false;
            b->OnDisable();
        }
        if (b->awoken_) b->OnDestroy();
    }
    // Detaching waits for a second loop, so every behaviour's OnDestroy runs while the object's
    // other components are still attached.
    if (object.live_)
        for (auto& c : object.components_) c->OnDetach();
}

void Scene::FlushDestroys() {
    if (!pendingDestroy_) return;
    // Cleared first, so a Destroy made from a callback below sets it again for the next flush.
    pendingDestroy_ = false;
    removedComponents_.clear();
    // Only the objects marked before this flush go now: one that an OnDestroy below marks has not had
    // its own OnDestroy yet, so it waits for the next flush (Destroy has asked for one). The list keeps
    // its room from flush to flush.
    std::vector<GameObject*> doomed = std::move(flushing_);
    doomed.clear();
    for (auto& o : objects_)
        if (o->destroyed_) {
            o->doomed_ = true;
            doomed.push_back(o.get());
        }
    // All callbacks run before anything in the batch is freed, so an OnDestroy may still reach a
    // doomed parent or child.
    for (GameObject* o : doomed) DestroyNow(*o);
    // Routines of destroyed owners are flagged stopped; none is running at the end of a frame.
    std::erase_if(routines_, [](const auto& r) { return r->stopped && !r->running; });
    for (GameObject* o : doomed) {
        // A surviving parent would keep a dangling child pointer, so the link is cut. Between two
        // doomed objects it is left, as both go together.
        if (Transform* parent = o->transform.Parent(); parent && !parent->gameObject().doomed_)
            o->transform.SetParent(nullptr, false);
        byId_.erase(o->Id());
    }
    std::erase_if(objects_, [](const auto& o) { return o->doomed_; });
    // Makes Find drop cached pointers to the objects just freed.
    ObjectsChanged();
    StructureChanged();
    doomed.clear();
    flushing_ = std::move(doomed);
}

}  // namespace engine
