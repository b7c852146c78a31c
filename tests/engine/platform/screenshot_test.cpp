// The game's --screenshot run, read back: the picture of the Showcase scene is
// compared with where its camera says things are.

#include "content/showcase/Showcase.h"
#include "engine/render/Render.h"
#include "tests/support/TempFolder.h"
#include "tests/support/World.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image.h>
#pragma GCC diagnostic pop

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace engine;
using L = content::showcase::Layout;

namespace {

// Runs the game as a child process and loads the picture it leaves behind. The fixture's own world
// holds a second camera with the Layout's values, so WorldToScreenPoint can name the pixel where a
// thing should appear. rgba and cam hold nothing until Take has returned true.
class Screenshot : public testing_support::World {
protected:
    int w = 0, h = 0;
    // Four bytes a pixel, the top row first, as stb_image delivers them; w and h give its size.
    std::vector<uint8_t> rgba;
    Camera* cam = nullptr;

    testing_support::TempFolder folder{"deadline-shot"};

    // False when the run exits with anything but 0 or when the picture cannot be decoded. The
    // caller has to stop then, because cam is still null and rgba empty.
    bool Take(const std::string& args, const std::string& file) {
        const std::filesystem::path out = folder.Path(file);
        std::string cmd = std::string(DEADLINE_EXE) + " " + args + " --screenshot " + out.string() + " > /dev/null 2>&1";
        int rc = std::system(cmd.c_str());
        if (rc != 0) return false;
        int n = 0;
        // The last argument forces four channels whatever the file holds, so At can step by 4; n
        // receives the file's own channel count and is not used.
        unsigned char* data = stbi_load(out.string().c_str(), &w, &h, &n, 4);
        if (!data) return false;
        rgba.assign(data, data + static_cast<size_t>(w) * h * 4);
        stbi_image_free(data);
        std::filesystem::remove(out);
        // the same camera, to find things on the picture
        Input::SetScreenSize({static_cast<float>(w), static_cast<float>(h)});
        // This camera draws nothing here; it only projects, and its pixels match the picture
        // because the screen size was set to the picture's own size just before.
        GameObject* g = GameObject::Create("Camera");
        g->transform()->SetPosition(L::cameraPosition);
        g->transform()->SetEulerAngles(L::cameraEuler);
        cam = g->AddComponent<Camera>();
        cam->fieldOfView = L::fieldOfView;
        cam->farClipPlane = L::farClip;
        return true;
    }
    // Screen y counts up from the bottom while the picture's rows count down from the top, so y is
    // flipped: in a picture 720 high, screen y 715 is row 4. The point has to lie on the picture,
    // as the index is not checked.
    Color At(Vector3 screen) const {
        int x = static_cast<int>(screen.x), y = h - 1 - static_cast<int>(screen.y);
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
        return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1};
    }
    // Straight-line distance in RGB with alpha left out: 0 for equal colours, about 1.73 between
    // black and white.
    static float Distance(Color a, Color b) {
        return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
    }
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    }
};

TEST_F(Screenshot, ShowcaseShowsBackgroundBoxAndFog) {
    // An assertion rather than an expectation, since everything below reads the picture and the
    // camera.
    ASSERT_TRUE(Take("--scene Showcase --frames 3", "deadline-showcase.png"));
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);

    // sky: nothing but the camera's background, which is the fog colour
    Color sky = At({640, 715, 0});
    // For a single channel 0.02 is about 5 steps of 255, room for rounding but not for a visible
    // tint.
    EXPECT_LT(Distance(sky, L::fogColor), 0.02f);

    // the red box where the camera puts it: red, lit, hardly fogged
    Color red = At(cam->WorldToScreenPoint(L::redBox));
    EXPECT_GT(red.r, 0.45f);
    EXPECT_LT(red.g, 0.35f);
    EXPECT_LT(red.b, 0.35f);
    // The gap between red and green rules out a bright grey, which the limits on single channels
    // could let by when it is close to them.
    EXPECT_GT(red.r - red.g, 0.3f);

    // the same white far down the road is much nearer the fog colour than close by
    Color nearWhite = At(cam->WorldToScreenPoint(L::nearWhite));
    Color farWhite = At(cam->WorldToScreenPoint(L::farWhite));
    EXPECT_LT(Distance(farWhite, L::fogColor), 0.12f);
    // A relative test beside the absolute one: if the far white is 0.05 from the fog colour, the
    // near one must be more than 0.10 away.
    EXPECT_GT(Distance(nearWhite, L::fogColor), 2 * Distance(farWhite, L::fogColor));
}

TEST_F(Screenshot, HeadlessRunRefusesAScreenshotAndAMissingDisplayExitsWithTwo) {
    std::string exe = DEADLINE_EXE;
    const std::string png = folder.Path("refused.png");
    // std::system returns a wait status, so WEXITSTATUS is needed to get at the exit code itself.
    EXPECT_EQ(WEXITSTATUS(std::system((exe + " --headless --frames 1 --screenshot " + png + " > /dev/null 2>&1").c_str())), 2);
    EXPECT_FALSE(std::filesystem::exists(png));
    // no X display and no other video driver: the window cannot open
    EXPECT_EQ(WEXITSTATUS(std::system(("env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 " + exe +
                                       " --frames 1 > /dev/null 2>&1").c_str())),
              2);
}

} // namespace

TEST(FrameStats, AWindowedRunWritesOneRowOfWorkAndSwapTimesAFrame) {
    const testing_support::TempFolder folder("deadline-frame-stats");
    const std::filesystem::path csv = folder.Path("frames.csv");
    const std::filesystem::path png = folder.Path("frames.png");
    const std::string run = std::string(DEADLINE_EXE) + " --scene Showcase --frames 5 --screenshot " + png.string() +
                            " --frame-stats " + csv.string() + " > /dev/null 2>&1";
    ASSERT_EQ(std::system(run.c_str()), 0);
    std::ifstream in(csv);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, "frame,time_s,work_ms,swap_ms");
    int rows = 0;
    while (std::getline(in, line)) {
        ++rows;
        // The times start at -1, which the checks below would refuse, and sscanf must fill all
        // four fields for the row to count.
        int frame = 0;
        double time = -1, work = -1, swap = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "%d,%lf,%lf,%lf", &frame, &time, &work, &swap), 4) << line;
        // rows was raised just before, so the frame numbers must start at 1 and run on without a
        // gap.
        EXPECT_EQ(frame, rows);
        EXPECT_GT(work, 0);
        EXPECT_GE(swap, 0);
    }
    EXPECT_EQ(rows, 5);
    std::filesystem::remove(csv);
    std::filesystem::remove(png);

    const std::string headless = std::string(DEADLINE_EXE) + " --headless --frames 5 --frame-stats " + csv.string() +
                                 " > /dev/null 2>&1";
    EXPECT_NE(std::system(headless.c_str()), 0) << "a headless run has no window to time";
    // Nothing can be created under /proc by opening a file there, so the statistics file cannot be
    // opened whatever rights the test has.
    const std::string unwritable = std::string(DEADLINE_EXE) + " --scene Showcase --frames 1 --screenshot " +
                                   png.string() + " --frame-stats /proc/no/such.csv > /dev/null 2>&1";
    EXPECT_NE(std::system(unwritable.c_str()), 0);
}
