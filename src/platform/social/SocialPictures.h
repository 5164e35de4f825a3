#pragma once

#include <filesystem>
#include <string>

namespace platform::social {

// The embedded network's profile pictures, PNG files in one folder: each account's own picture, drawn
// from its id when the account is made (a figure on a colour of its own, so players tell rows apart),
// and copies scaled to the sizes asked for, kept beside it. A picture that went missing (the folder was
// cleared) is drawn again, the same as before. Files appear whole: each is written aside and renamed.
class SocialPictures {
public:
    static constexpr int kOriginalSide = 512;
    // The largest side a scaled copy may have.
    static constexpr int kLargestSide = 2048;

    explicit SocialPictures(std::filesystem::path folder) : folder_(std::move(folder)) {}

    // The account's own picture, drawn when missing. Throws std::runtime_error when it cannot be written.
    std::filesystem::path Original(const std::string& accountId) const;
    // The account's picture scaled to `width` x `height` (1 to kLargestSide each), made when missing.
    // Throws std::runtime_error when it cannot be made.
    std::filesystem::path Scaled(const std::string& accountId, int width, int height) const;

private:
    std::filesystem::path folder_;
};

}  // namespace platform::social
