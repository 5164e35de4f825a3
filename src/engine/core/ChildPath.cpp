/*
 * Turns an object's place in a tree into child indices and back, so a path taken in one tree finds
 * the matching object in a copy with the same child order.
 */
#include "engine/core/ChildPath.h"

#include <algorithm>

#include "engine/core/GameObject.h"

namespace engine {

std::optional<ChildPath> PathBelow(const GameObject& root, const GameObject& target) {
    ChildPath path;
    for (const Transform* at = &target.transform; at; at = at->Parent()) {
        if (&at->gameObject() == &root) {
            // Indices were gathered from the target upwards: {2, 0} becomes {0, 2}, child 2 of the
            // root's child 0.
            std::reverse(path.begin(), path.end());
            return path;
        }
        path.push_back(at->SiblingIndex());
    }
    return std::nullopt;
}

GameObject* FollowPath(GameObject& root, const ChildPath& path) {
    GameObject* at = &root;
    for (const int index : path) {
        const auto& children = at->transform.Children();
        if (index < 0 || static_cast<std::size_t>(index) >= children.size()) return nullptr;
        at = &children[static_cast<std::size_t>(index)]->gameObject();
    }
    return at;
}

}  // namespace engine
