#pragma once

#include <string>

#include "engine/core/Behaviour.h"

namespace engine {
class Downloader;
class Image;
class Text;
class UrlOpener;
class VideoPlayer;
}  // namespace engine

namespace economy {

// The promotion tile: plays the promoted game's clip on a loop, shows its icon, alternates its name
// with "Play Now!" every 30 seconds, opens its store page when tapped, and moves on to the next game
// after a minute. The game shown is put on it by AssetsManager::createourgame.
class OurGame : public engine::Cloneable<OurGame, engine::Behaviour> {
public:
    static constexpr const char* kPlayNow = "Play Now!";
    static constexpr float kNameSeconds = 30.0f;
    static constexpr float kRotationSeconds = 60.0f;

    std::string appimage_url;
    std::string url;
    std::string imageurl;
    std::string gameName;

    // Scene references.
    engine::Image* image = nullptr;  // shows the video frames
    engine::Text* gamename = nullptr;
    engine::Image* appimage = nullptr;
    engine::Downloader* downloader = nullptr;
    engine::UrlOpener* urlOpener = nullptr;

    engine::VideoPlayer* videoPlayer = nullptr;  // made at the first start

    void Start() override;
    void OnEnable() override;

    engine::Routine playVideo();
    void Error(engine::VideoPlayer& source, const std::string& message);
    engine::Routine GetImage(std::string address);
    void getimage();
    engine::Routine changetext();
    engine::Routine changebetweengame();
    void Download();

    // The clip has started showing pictures.
    bool VideoPlaying() const;

private:
    void RestartVideo();

    engine::RoutineHandle playRoutine_;
    std::string iconShown_;
    int videoErrors_ = 0;
};

}  // namespace economy
