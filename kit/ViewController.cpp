#include "ViewController.h"

#include "Animation.h"
#include "Application.h"
#include "Image.h"
#include "InterfaceLoader.h"
#include "Log.h"
#include "Renderer.h"
#include "RunLoop.h"
#include "Screen.h"
#include "View.h"
#include "Window.h"

#include <algorithm>

namespace kit {

namespace {
// A view squashed to this width factor is a hairline; zero would make the
// transform singular.
constexpr float folded = 0.001f;
// How much of a screen shows when it is edge on.
constexpr float turnedAwayShade = 0.55f;
// How long before the half-way frame a leaving screen that keeps changing
// stands still, so that the coming screen's pictures are decoded in time
// without both screens' held at once: a screen's background takes 7 to 15 ms
// on a thread of its own.
constexpr double decodeLead = 0.125;

// Puts `to` where `from` is in `container`, folding `from` away and
// unfolding `to` when animated; `done` runs once it is over.
void swapViews(const std::shared_ptr<View>& from, const std::shared_ptr<View>& to, View* container, bool animated,
    std::function<void()> done)
{
    if (!container || !to || from == to) {
        done();
        return;
    }
    size_t index = container->subviews().size();
    if (from && from->superview() == container) {
        for (size_t i = 0; i < container->subviews().size(); ++i) {
            if (container->subviews()[i] == from)
                index = i;
        }
    }
    to->setFrame(Rect {
        container->bounds().x(), container->bounds().y(), container->bounds().width(), container->bounds().height() });
    auto weakContainer = container->sharedFromThis();
    if (!animated || !from || from->superview() != container || !weakContainer) {
        container->insertSubview(to, index);
        if (from && from->superview() == container)
            from->removeFromSuperview();
        done();
        return;
    }
    std::weak_ptr<View> containerRef = weakContainer;
    AffineTransform fromTransform = from->transform();
    AffineTransform toTransform = to->transform();
    float fromAlpha = from->alpha();
    float toAlpha = to->alpha();
    double half = ViewController::flipDuration() / 2;
    // Each screen turns as one picture of its own bounds. The leaving one's
    // pictures go once a frame shows its own unchanged, or, while it keeps
    // changing, a little before the half-way frame, and it stands still from
    // then on; the coming one's are decoded then, ready for the half-way frame.
    from->setFlattening(View::Flattening::Leaving);
    to->setFlattening(View::Flattening::On);
    Renderer::decodeAhead(to, RunLoop::main().now() + std::max(half - decodeLead, 0.0));
    // A screen turned away from the viewer darkens: the black window shows
    // through it as it folds.
    animate(
        half, 0, { .curve = AnimationCurve::EaseIn },
        [&] {
            from->setTransform(fromTransform.scaledBy(folded, 1));
            from->setAlpha(fromAlpha * turnedAwayShade);
        },
        [from, to, containerRef, fromTransform, toTransform, fromAlpha, toAlpha, half, index, done = std::move(done)](
            bool) mutable {
            if (from->superview())
                from->removeFromSuperview();
            // Its pictures go before the next screen's are decoded.
            Image::screenTakenAway();
            from->setTransform(fromTransform);
            from->setAlpha(fromAlpha);
            from->setFlattening(View::Flattening::Off);
            // Gone before the coming screen's picture is made, not beside it.
            Renderer::releasePicture(*from);
            auto container = containerRef.lock();
            if (!container) {
                to->setFlattening(View::Flattening::Off);
                done();
                return;
            }
            to->setTransform(toTransform.scaledBy(folded, 1));
            to->setAlpha(toAlpha * turnedAwayShade);
            container->insertSubview(to, std::min(index, container->subviews().size()));
            animate(
                half, 0, { .curve = AnimationCurve::EaseOut },
                [&] {
                    to->setTransform(toTransform);
                    to->setAlpha(toAlpha);
                },
                [to, done = std::move(done)](bool) {
                    to->setFlattening(View::Flattening::Off);
                    done();
                });
        });
}
}

ViewController::ViewController(std::string interfaceName)
    : m_interfaceName(std::move(interfaceName))
{
}

ViewController::~ViewController()
{
    if (m_presented && m_presented->m_presenter == this)
        m_presented->m_presenter = nullptr;
}

View* ViewController::view()
{
    loadViewIfNeeded(false);
    return m_view.get();
}

bool ViewController::loadViewIfNeeded(bool forPresentation)
{
    if (m_view || m_viewLoading)
        return true;
    m_viewLoading = true;
    m_viewLoadProblem.clear();
    loadView();
    m_viewLoading = false;
    if (!m_viewLoadProblem.empty()) {
        Log::write("Could not load interface description " + m_interfaceName + ": " + m_viewLoadProblem
            + (forPresentation ? "; the screen is not shown" : ""));
        if (forPresentation) {
            m_view.reset();
            return false;
        }
    }
    if (!m_view)
        setView(std::make_shared<View>(Screen::bounds()));
    viewDidLoad();
    return true;
}

std::shared_ptr<View> ViewController::viewShared()
{
    view();
    return m_view;
}

void ViewController::setView(std::shared_ptr<View> view) { m_view = std::move(view); }

void ViewController::loadView()
{
    if (m_interfaceName.empty())
        return;
    auto result = InterfaceLoader::load(m_interfaceName, this, InterfaceLoader::Failure::Returned);
    if (!result.ok)
        setViewLoadProblem(result.problem);
    else if (!m_view)
        setViewLoadProblem("it connects no view");
}

bool ViewController::isTransitioning() const { return m_transitioning; }

View* ViewController::presentationContainer() { return view(); }

void ViewController::runAfterTransition()
{
    m_transitioning = false;
    if (auto next = std::move(m_afterTransition)) {
        m_afterTransition = nullptr;
        next();
    }
}

void ViewController::presentModalViewController(std::shared_ptr<ViewController> controller, bool animated)
{
    if (!controller || controller.get() == this)
        return;
    auto weakSelf = weak_from_this();
    if (m_transitioning) {
        m_afterTransition = [weakSelf, controller, animated] {
            if (auto self = weakSelf.lock())
                static_cast<ViewController*>(self.get())->presentModalViewController(controller, animated);
        };
        return;
    }
    if (m_presented) {
        Log::write("A screen is already presented; not presenting another over it");
        return;
    }
    // A blank screen with no way back is worse than staying here.
    if (!controller->loadViewIfNeeded(true))
        return;
    m_presented = controller;
    controller->m_presenter = this;

    std::shared_ptr<View> from = viewShared();
    std::shared_ptr<View> to = controller->viewShared();
    View* container = from->superview() ? from->superview() : Application::shared().keyWindow();
    m_transitioning = true;
    swapViews(from, to, container, animated, [weakSelf] {
        if (auto self = weakSelf.lock())
            static_cast<ViewController*>(self.get())->runAfterTransition();
    });
    // Not shared (a test's stack controller): nothing can come back later.
    if (weakSelf.expired())
        m_transitioning = false;
}

void ViewController::dismissModalViewController(bool animated)
{
    if (!m_presented) {
        if (m_presenter)
            m_presenter->dismissModalViewController(animated);
        return;
    }
    auto weakSelf = weak_from_this();
    if (m_transitioning) {
        m_afterTransition = [weakSelf, animated] {
            if (auto self = weakSelf.lock())
                static_cast<ViewController*>(self.get())->dismissModalViewController(animated);
        };
        return;
    }
    // Held here until the flip is over: the dismissed screen may be in the
    // middle of one of its own actions.
    std::shared_ptr<ViewController> presented = std::move(m_presented);
    m_presented = nullptr;
    // What is on screen is the topmost of a stack of presentations.
    ViewController* top = presented.get();
    while (top->m_presented)
        top = top->m_presented.get();
    std::shared_ptr<View> from = top->m_view;
    std::shared_ptr<View> to = viewShared();
    View* container = from && from->superview() ? from->superview() : Application::shared().keyWindow();
    m_transitioning = true;
    swapViews(from, to, container, animated, [weakSelf, presented]() mutable {
        if (presented->m_presenter)
            presented->m_presenter = nullptr;
        if (auto self = weakSelf.lock())
            static_cast<ViewController*>(self.get())->runAfterTransition();
        presented.reset();
    });
    if (weakSelf.expired())
        m_transitioning = false;
}

}
