#pragma once

#include "Event.h"

#include <cairo.h>
#include <functional>
#include <memory>
#include <vector>

namespace kit {

class Platform;
class Timer;
class View;
class PropertyAnimation;

// What the interface above the loop installs on it: the loop knows no window
// or application, it hands them the platform's events and asks them for
// frames.
class RunLoopClient {
public:
    virtual ~RunLoopClient() = default;
    // Touches, scrolls and lifecycle events, as the platform sent them.
    virtual void handleEvent(const Event& event) = 0;
    // In the background no timer fires and nothing animates.
    virtual bool isInBackground() const = 0;
    // Whether there is anything to draw (a key window).
    virtual bool hasFrameToDraw() const = 0;
    // Draws a frame into the platform's surface.
    virtual void drawFrame(cairo_surface_t* surface, float scale, float offsetX) = 0;
    // The frame is on screen; `stillAnimating` is false when the screen is
    // about to stand still.
    virtual void frameShown(bool stillAnimating) = 0;
};

// The main thread's loop: it owns the clock (through the platform), the
// timers, the running animations and the event queue, and asks its client to
// draw when something visible changed.
class RunLoop {
public:
    static RunLoop& main();

    // Not owned; the client outlives the loop's use of it or clears itself.
    void setClient(RunLoopClient* client) { m_client = client; }
    RunLoopClient* client() const { return m_client; }

    void setPlatform(Platform* platform);
    Platform* platform() const { return m_platform; }
    double now() const;

    void addTimer(const std::shared_ptr<Timer>& timer);
    void addAnimation(const std::shared_ptr<PropertyAnimation>& animation);
    bool hasRunningAnimations() const { return !m_animations.empty(); }
    // Cancels (drawn values snap to the model) every animation of `root`
    // and its descendants.
    void cancelAnimations(const View* root);
    // Ends the animations of one property of one view: cancelled (snapped)
    // or superseded (left where they are, a new animation takes over).
    void endAnimations(const View* view, int property, bool snapToModel);

    // Work to run on the next turn of the loop (after the current event).
    void post(std::function<void()> task);

    void setNeedsDisplay() { m_needsDisplay = true; }
    bool needsDisplay() const { return m_needsDisplay; }

    // Runs until quit(); returns the exit code.
    int run();
    void quit(int code = 0);
    bool isQuitting() const { return m_quitting; }

    // One turn at the platform clock's current time: due timers (each late
    // repeating timer fires once, then takes its next future slot), animation
    // steps and completions, posted tasks, and a frame when one is needed.
    void processUntilNow();
    void dispatchEvent(const Event& event);
    // The next moment something is due (timer, animation frame); infinity when idle.
    double nextDeadline() const;
    // Has the client draw into the platform's frame now.
    void renderFrame();

    // Headless: with a virtual clock, walk time forward to t firing every
    // timer and animation step in time order. Animations advance at 60 Hz.
    using ClockSetter = std::function<void(double)>;
    void advanceTo(double t, const ClockSetter& setClock);

    // Drops every timer, animation and task (between tests).
    void reset();

    // Suspended while the platform says so or the program is in the
    // background: no timer fires and nothing animates.
    bool isSuspended() const;

    // Animation frames run on a 60 Hz grid, and also exactly when an
    // animation starts or ends so that completions land on time.
    static constexpr double animationFrameInterval() { return 1.0 / 60.0; }

private:
    void processTurn(bool render);
    void fireDueTimers(double now);
    void stepAnimations(double now);
    void runPostedTasks();
    double nextAnimationStep() const;
    // When the next frame may start. Frames keep a steady 60 Hz cadence
    // counted from the start of the last one, however long it took to draw;
    // one that overran is followed at the first refresh after it ended, not
    // at once. While something animates, frames keep to the animation grid.
    double nextFrameTime() const;
    bool isFrameDue(double time) const;
    bool hasFrameToDraw() const { return m_client && m_client->hasFrameToDraw(); }

    Platform* m_platform { nullptr };
    RunLoopClient* m_client { nullptr };
    // Only timers that can fire: valid, with a target alive (or none) and a
    // fire date short of the distant future.
    std::vector<std::shared_ptr<Timer>> m_timers;
    // Those leaving m_timers in one turn; kept to reuse its storage.
    std::vector<std::shared_ptr<Timer>> m_leaving;
    std::vector<std::shared_ptr<PropertyAnimation>> m_animations;
    std::vector<std::function<void()>> m_tasks;
    std::vector<std::function<void()>> m_runningTasks;
    bool m_runningPostedTasks { false };
    double m_animationEpoch { 0 };
    long long m_animationFrame { 0 };
    double m_lastAnimationStep { 0 };
    // Whether an animation stepped since the last frame was drawn.
    bool m_stepped { false };
    // A display refresh after the start of the last frame (see nextFrameTime()).
    double m_nextFrameTime { -1 };
    bool m_inRun { false };
    bool m_needsDisplay { true };
    bool m_quitting { false };
    int m_exitCode { 0 };
};

}
