#pragma once

#include "HeadlessPlatform.h"
#include "kit/Geometry.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class Button;
class View;
class Window;
}

namespace backend {

// Boots the real program (or a bare window) on the headless platform and
// drives it as a player would. One harness at a time; its destructor resets
// the run loop, the application and the image cache.
//
//   Harness h;                    // temp documents folder, scale 2
//   h.launch();                   // MainWindow, delegate, launch, did become active
//   h.tap({160, 260});            // press + release at a point (screen points)
//   h.tap(someView);              // at the centre of a view's on-screen frame
//   h.advance(0.6);               // timers, animations, completions in time order
//   h.snapshot("menu");           // <snapshot dir>/menu.png
//   h.compareWithReference("menu", "tests/reference/menu.png", 4);
class Harness {
public:
    struct Options {
        float scale { 2 };
        // Empty: <fresh temporary folder>/Quillix, not yet created (the
        // program creates it on first write); the folder is removed at the end.
        std::string documentsDirectory;
        // Empty: the resource folder next to the test program.
        std::string resourceDirectory;
        uint64_t seed { 1 };
    };
    Harness();
    explicit Harness(Options options);
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    HeadlessPlatform& platform() { return m_platform; }
    const std::string& documentsDirectory() const { return m_documents; }

    // Loads "MainWindow" through kit::Application::launch.
    bool launch(const std::string& mainInterface = "MainWindow");
    // The key window (after launch, or one made by the test).
    kit::Window* window() const;

    void press(kit::Point p);
    void move(kit::Point p);
    void release(kit::Point p);
    void tap(kit::Point p);
    // Taps the centre of the view's visible frame in the window; false (and
    // no tap) when the view is hidden or not in the key window.
    bool tap(kit::View* view);
    void scroll(kit::Point p, float delta);

    // Advances the virtual clock by `seconds`, firing everything due in order.
    void advance(double seconds);
    double now() const;
    // Runs what is due now (posted tasks, completions) without moving the clock.
    void settle();

    // Lifecycle as the desktop delivers it.
    void loseFocus();
    void gainFocus();
    void minimise();
    void restore();
    void close();

    // Renders the key window and writes <snapshotDirectory>/<name>.png;
    // returns the path, or an empty string when nothing could be written.
    std::string snapshot(const std::string& name);
    // $QUILLIX_SNAPSHOT_DIR, else "snapshots" in the build folder (next to
    // the folder of the test program); created on demand.
    static std::string snapshotDirectory();

    // The key window drawn as snapshot() draws it, or only `region` of it
    // (in screen points), compared with the PNG at `referencePath`: every
    // channel of every pixel may differ by `tolerance` (of 255), no more.
    // The picture is written as <snapshot dir>/<name>.png either way; when
    // it differs, a difference image <name>.diff.png goes beside it, the
    // differing pixels red over a faded copy of the reference.
    struct PictureComparison {
        bool matches { false };
        // What differed and where the pictures are; empty on a match.
        std::string message;
    };
    PictureComparison compareWithReference(const std::string& name, const std::string& referencePath, int tolerance,
        std::optional<kit::Rect> region = std::nullopt);
    // Writes the picture as the reference itself, replacing it whole.
    bool writeReference(const std::string& referencePath, std::optional<kit::Rect> region = std::nullopt);

    // Names (file name without extension) of the sounds played, in order.
    std::vector<std::string> soundNames() const;
    const std::vector<std::string>& logLines() const { return m_log; }
    bool logContains(const std::string& text) const;

    // A button in the key window's tree showing this title (visible, topmost first).
    kit::Button* buttonTitled(const std::string& title) const;

private:
    void dispatch(const kit::Event& event);

    Options m_options;
    HeadlessPlatform m_platform;
    std::string m_documents;
    std::string m_temporaryRoot;
    std::vector<std::string> m_log;
};

}
