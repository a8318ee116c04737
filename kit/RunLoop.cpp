#include "RunLoop.h"

#include "Animation.h"
#include "Platform.h"
#include "Timer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kit {

namespace {
constexpr double infinity = std::numeric_limits<double>::infinity();
// A timer that keeps re-arming itself for the current moment would spin a
// turn forever; past this many firings the turn ends and the loop goes on.
constexpr int maximumFiringsPerTurn = 100000;
// Events taken in one turn before timers and drawing get their go.
constexpr int maximumEventsPerTurn = 64;
// A frame may start this much before its refresh when something changed
// early: a 60 Hz timer runs a little ahead of the refreshes it feeds, and
// waiting out the difference would wake the loop twice a frame.
constexpr double frameSlack = 0.001;
}

RunLoop& RunLoop::main()
{
    static RunLoop loop;
    return loop;
}

void RunLoop::setPlatform(Platform* platform) { m_platform = platform; }

double RunLoop::now() const { return m_platform ? m_platform->clock().now() : 0; }

bool RunLoop::isSuspended() const
{
    return (m_platform && m_platform->isSuspended()) || (m_client && m_client->isInBackground());
}

void RunLoop::addTimer(const std::shared_ptr<Timer>& timer)
{
    if (!timer || timer->isScheduled({}))
        return;
    timer->setScheduled({}, true);
    m_timers.push_back(timer);
}

void RunLoop::addAnimation(const std::shared_ptr<PropertyAnimation>& animation)
{
    if (!animation)
        return;
    if (m_animations.empty()) {
        double time = now();
        m_animationEpoch = time;
        // Frames already flowing (an animation that just ended and starts
        // its sequel, a 60 Hz timer) keep their phase: a grid begun between
        // two refreshes would push the next frame a whole refresh late.
        if (m_nextFrameTime > time)
            m_animationEpoch = m_nextFrameTime
                - std::ceil((m_nextFrameTime - time) / animationFrameInterval()) * animationFrameInterval();
        m_animationFrame = 1;
        m_lastAnimationStep = time;
    }
    m_animations.push_back(animation);
}

void RunLoop::cancelAnimations(const View* root)
{
    if (!root)
        return;
    for (auto& animation : m_animations) {
        if (!animation->isDone() && animation->isInTree(root))
            animation->cancel();
    }
    std::erase_if(m_animations, [](const auto& animation) { return animation->isDone(); });
}

void RunLoop::endAnimations(const View* view, int property, bool snapToModel)
{
    for (auto& animation : m_animations) {
        if (animation->isDone() || !animation->animates(view) || static_cast<int>(animation->property()) != property)
            continue;
        if (snapToModel)
            animation->cancel();
        else
            animation->supersede();
    }
    std::erase_if(m_animations, [](const auto& animation) { return animation->isDone(); });
}

void RunLoop::post(std::function<void()> task)
{
    if (task)
        m_tasks.push_back(std::move(task));
}

void RunLoop::quit(int code)
{
    m_quitting = true;
    m_exitCode = code;
}

void RunLoop::fireDueTimers(double now)
{
    for (int firings = 0; firings < maximumFiringsPerTurn; ++firings) {
        // Earliest due timer first; equal dates keep the order of scheduling.
        size_t best = m_timers.size();
        for (size_t i = 0; i < m_timers.size(); ++i) {
            const auto& timer = m_timers[i];
            if (timer->isDead({}) || timer->fireDate() > now)
                continue;
            if (best == m_timers.size() || timer->fireDate() < m_timers[best]->fireDate())
                best = i;
        }
        if (best == m_timers.size())
            break;
        auto timer = m_timers[best];
        timer->fire({}, now);
    }
    // Dead and stopped timers leave the list, so that it holds only what can
    // fire: a long game's stopped clocks and touch-circle steps cost nothing.
    // A stopped timer comes back when its fire date does (Timer::setFireDate).
    auto leaves = [](const auto& timer) { return timer->isDead({}) || timer->isParked({}); };
    if (std::none_of(m_timers.begin(), m_timers.end(), leaves))
        return;
    // A dropped timer's callback may own objects whose destructors reach
    // back into the loop, so they are let go only after the list is
    // consistent. The order of the rest is kept: equal dates fire in the
    // order of scheduling.
    size_t kept = 0;
    for (size_t i = 0; i < m_timers.size(); ++i) {
        if (leaves(m_timers[i])) {
            m_leaving.push_back(std::move(m_timers[i]));
            continue;
        }
        if (kept != i)
            m_timers[kept] = std::move(m_timers[i]);
        ++kept;
    }
    m_timers.resize(kept);
    for (auto& timer : m_leaving) {
        timer->setScheduled({}, false);
        if (timer->isDead({}))
            timer->invalidate();
    }
    m_leaving.clear();
}

double RunLoop::nextAnimationStep() const
{
    // m_animationFrame is the first grid slot after the last step.
    double next = m_animationEpoch + static_cast<double>(m_animationFrame) * animationFrameInterval();
    for (const auto& animation : m_animations) {
        if (animation->isDone())
            continue;
        double start = animation->startTime();
        double end = animation->endTime();
        if (start > m_lastAnimationStep && start < next)
            next = start;
        if (end > m_lastAnimationStep && end < next)
            next = end;
    }
    return next;
}

void RunLoop::stepAnimations(double now)
{
    m_lastAnimationStep = now;
    // The next grid slot strictly after now (however long the loop slept).
    auto slot
        = [this](long long frame) { return m_animationEpoch + static_cast<double>(frame) * animationFrameInterval(); };
    m_animationFrame = std::max(
        m_animationFrame, static_cast<long long>(std::floor((now - m_animationEpoch) / animationFrameInterval())));
    while (slot(m_animationFrame) <= now)
        ++m_animationFrame;
    // step() only writes drawn values; completions are posted, so nothing
    // here can add or remove animations behind our back.
    for (size_t i = 0; i < m_animations.size(); ++i)
        m_animations[i]->step(now);
    m_stepped = true;
    std::erase_if(m_animations, [](const auto& animation) { return animation->isDone(); });
    setNeedsDisplay();
}

void RunLoop::runPostedTasks()
{
    if (m_tasks.empty() || m_runningPostedTasks)
        return;
    m_runningPostedTasks = true;
    // The two vectors trade places so that steady posting allocates nothing.
    // Tasks posted from here on go to m_tasks and run on the next turn.
    m_runningTasks.swap(m_tasks);
    for (size_t i = 0; i < m_runningTasks.size(); ++i)
        m_runningTasks[i]();
    m_runningTasks.clear();
    m_runningPostedTasks = false;
}

double RunLoop::nextDeadline() const
{
    if (!m_tasks.empty())
        return now();
    double deadline = infinity;
    if (isSuspended())
        return deadline;
    for (const auto& timer : m_timers) {
        if (!timer->isDead({}))
            deadline = std::min(deadline, timer->fireDate());
    }
    if (!m_animations.empty())
        deadline = std::min(deadline, nextAnimationStep());
    if (m_inRun && m_needsDisplay && hasFrameToDraw())
        deadline = std::min(deadline, nextFrameTime());
    return deadline;
}

double RunLoop::nextFrameTime() const
{
    if (m_animations.empty() || isSuspended())
        return m_nextFrameTime;
    // The first animation step at or after it, so that each frame shows a
    // step as it falls due.
    double slots = std::ceil((m_nextFrameTime - frameSlack - m_animationEpoch) / animationFrameInterval());
    return m_animationEpoch + std::max(0.0, slots) * animationFrameInterval();
}

bool RunLoop::isFrameDue(double time) const
{
    // On the animation grid a frame waits for its step: drawn early it
    // would show the last step again and skip this one.
    if (m_animations.empty() || isSuspended())
        return time >= m_nextFrameTime - frameSlack;
    return time >= nextFrameTime();
}

void RunLoop::processTurn(bool render)
{
    double time = now();
    if (!isSuspended()) {
        fireDueTimers(time);
        if (!m_animations.empty() && time >= nextAnimationStep())
            stepAnimations(time);
    }
    runPostedTasks();
    // At most one frame per display refresh, and only when something changed.
    if (render && m_needsDisplay && m_platform && hasFrameToDraw() && isFrameDue(time))
        renderFrame();
}

void RunLoop::processUntilNow() { processTurn(true); }

void RunLoop::dispatchEvent(const Event& event)
{
    if (m_client)
        m_client->handleEvent(event);
    switch (event.type) {
    case Event::Type::Shown:
    case Event::Type::Redraw:
        setNeedsDisplay();
        break;
    case Event::Type::Quit:
        quit(m_exitCode);
        break;
    default:
        break;
    }
}

void RunLoop::renderFrame()
{
    if (!m_platform || !hasFrameToDraw())
        return;
    double start = now();
    // A frame of an animation, from its first to the one of its last step,
    // belongs to the refresh of the step it shows, however late the loop
    // woke for it.
    bool animated = (!m_animations.empty() || m_stepped) && !isSuspended();
    double refresh = start;
    if (animated) {
        double slots = std::floor((start + frameSlack - m_animationEpoch) / animationFrameInterval());
        refresh = std::min(start, m_animationEpoch + std::max(0.0, slots) * animationFrameInterval());
    }
    cairo_surface_t* surface = m_platform->beginFrame();
    if (!surface)
        return;
    m_needsDisplay = false;
    m_client->drawFrame(surface, m_platform->scale(), m_platform->shakeOffset());
    // It is shown by that refresh; one that shows any other change at once.
    if (animated)
        m_platform->setFrameRefresh(refresh);
    m_stepped = false;
    m_platform->endFrame();
    m_client->frameShown(!m_animations.empty());
    // The cadence counts from the frame's refresh: the time spent drawing is
    // not added to the interval. A frame that ran past the next refresh gives
    // up the refreshes it overran rather than have the next one follow at once.
    double took = now() - refresh;
    double refreshes = std::max(1.0, std::ceil((took - frameSlack) / animationFrameInterval()));
    m_nextFrameTime = refresh + refreshes * animationFrameInterval();
}

int RunLoop::run()
{
    if (!m_platform)
        return 1;
    m_quitting = false;
    m_inRun = true;
    while (!m_quitting) {
        auto event = m_platform->waitEvent(nextDeadline());
        if (event) {
            dispatchEvent(*event);
            // Take what else is waiting before drawing, a few at a time.
            for (int i = 1; i < maximumEventsPerTurn && !m_quitting; ++i) {
                auto more = m_platform->waitEvent(-infinity);
                if (!more)
                    break;
                dispatchEvent(*more);
            }
        }
        if (m_quitting)
            break;
        processTurn(true);
    }
    runPostedTasks();
    m_inRun = false;
    return m_exitCode;
}

void RunLoop::advanceTo(double t, const ClockSetter& setClock)
{
    if (std::isnan(t) || t < now())
        t = now();
    for (;;) {
        runPostedTasks();
        double deadline = nextDeadline();
        if (!(deadline <= t))
            break;
        if (deadline > now())
            setClock(deadline);
        processTurn(false);
    }
    if (t > now())
        setClock(t);
    processTurn(false);
    // Whoever reads the drawn values next sees them as of t, not of the
    // last 60 Hz frame before it.
    if (!isSuspended() && !m_animations.empty() && now() > m_lastAnimationStep) {
        stepAnimations(now());
        runPostedTasks();
    }
}

void RunLoop::reset()
{
    // Dropping a task or timer can destroy objects whose destructors post,
    // schedule or cancel; keep going until everything is empty.
    for (int round = 0; round < 16; ++round) {
        auto timers = std::move(m_timers);
        auto animations = std::move(m_animations);
        auto tasks = std::move(m_tasks);
        m_timers.clear();
        m_animations.clear();
        m_tasks.clear();
        for (auto& timer : timers) {
            timer->setScheduled({}, false);
            timer->invalidate();
        }
        timers.clear();
        animations.clear();
        tasks.clear();
        if (m_timers.empty() && m_animations.empty() && m_tasks.empty())
            break;
    }
    m_runningTasks.clear();
    m_needsDisplay = true;
    m_quitting = false;
    m_exitCode = 0;
    m_animationFrame = 0;
    m_lastAnimationStep = 0;
    m_stepped = false;
    m_nextFrameTime = -1;
}

}
