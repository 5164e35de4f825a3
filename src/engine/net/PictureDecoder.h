#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class RenderSystem;
struct Sprite;

// Turns downloaded image bytes (PNG, JPEG, anything SDL_image reads) into a sprite of the whole picture
// with its pivot at the lower-left corner. Bytes that are no picture give null and the reason in `error`.
std::shared_ptr<Sprite> DecodePicture(RenderSystem& render, const std::vector<std::uint8_t>& bytes,
                                      const std::string& name, std::string& error);

}  // namespace engine
