// What the animated copies' tests watch them with: the machine's own platform, a sink that
// records every post (and can fail one, as a post to a closed window does), and a clock that
// stands still or steps.
#pragma once

#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "installer/sysops/platform.h"
#include "installer/ui/animated_copy.h"

namespace varnel::testing {

// The copies of these tests run on this machine's own files.
inline Platform& native() {
    static const std::unique_ptr<Platform> platform = make_native_platform();
    return *platform;
}

struct Post {
    int percent;
    std::string rel;  // empty for the file copy's posts
    bool operator==(const Post&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Post& p) {
    return out << "{" << p.percent << ", \"" << p.rel << "\"}";
}

class RecordingSink : public CopyProgressSink {
  public:
    std::vector<Post> posts;
    int fail_after = -1;  // throw on this post (0-based), as a post to a closed window does

    void progress(int percent) override { record({percent, ""}); }
    void file(int percent, const std::string& rel) override { record({percent, rel}); }

  private:
    void record(Post post) {
        if (fail_after >= 0 && static_cast<int>(posts.size()) == fail_after)
            throw std::runtime_error("window gone");
        posts.push_back(std::move(post));
    }
};

// A clock that stands still (everything happens "within 0.08 s") or steps by `step`.
struct StepClock {
    double now = 1000.0;
    double step = 0.0;
    SecondsClock fn() {
        return [this] {
            const double t = now;
            now += step;
            return t;
        };
    }
};

}  // namespace varnel::testing
