#pragma once

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>

#include "engine/render/Sprite.h"

namespace engine {

class RenderSystem;

// Sprites by name from the assets' sprites folder. manifest.json gives each name its file, pixels per
// unit, pivot and border; textures and sprites are loaded once and shared. Anything that cannot be
// loaded is logged once, naming the file, and replaced by a magenta and black checker that is easy to
// spot on screen.
class SpriteLibrary {
public:
    SpriteLibrary(RenderSystem& render, std::filesystem::path spritesDir);

    std::shared_ptr<Sprite> Load(const std::string& name);
    std::shared_ptr<Sprite> Fallback(const std::string& name);

private:
    void ReadManifest();
    std::shared_ptr<Texture> TextureFile(const std::filesystem::path& file);

    RenderSystem* render_;
    std::filesystem::path dir_;
    bool manifestRead_ = false;
    nlohmann::json manifest_ = nlohmann::json::object();
    std::unordered_map<std::string, std::shared_ptr<Sprite>> sprites_;
    std::unordered_map<std::string, std::shared_ptr<Texture>> textures_;
    std::shared_ptr<Texture> checker_;
};

}  // namespace engine
