#pragma once

#include "Object.h"

#include <functional>
#include <memory>
#include <string>

namespace kit {

class View;

enum class ModalTransitionStyle {
    CoverVertical,
    FlipHorizontal
};

// A screen. Its view loads lazily on first use: from the interface
// description named at construction (outlets and actions connected to this
// controller as the description's owner) or from loadView(); then
// viewDidLoad() runs once. A description that is missing or broken, or
// connects no view, is said in one log line; the screen then gets an empty
// view, and is never presented.
class ViewController : public Object {
public:
    ViewController() = default;
    explicit ViewController(std::string interfaceName);
    ~ViewController() override;

    View* view();
    std::shared_ptr<View> viewShared();
    bool isViewLoaded() const { return m_view != nullptr; }
    void setView(std::shared_ptr<View> view);
    const std::string& interfaceName() const { return m_interfaceName; }

    virtual void loadView();
    virtual void viewDidLoad() { }
    virtual void viewDidUnload() { }
    virtual void didReceiveMemoryWarning() { }

    ModalTransitionStyle modalTransitionStyle() const { return m_transitionStyle; }
    void setModalTransitionStyle(ModalTransitionStyle style) { m_transitionStyle = style; }

    // Presents `controller` over this one, covering the window. The
    // presentation holds the presented controller until it is dismissed and
    // the dismissal's animation is over. A controller whose description
    // cannot be loaded is not presented: this screen stays, and one log line
    // says what is missing. The flip runs about 0.75 s: the old
    // screen folds to its vertical centre line (first half), then the new
    // one unfolds from it. A present or dismiss asked for while a flip runs
    // waits until that flip is over.
    void presentModalViewController(std::shared_ptr<ViewController> controller, bool animated);
    // Dismisses the controller this one presents (or, called on a presented
    // controller, itself).
    void dismissModalViewController(bool animated);
    ViewController* modalViewController() const { return m_presented.get(); }
    ViewController* parentViewController() const { return m_presenter; }
    bool isTransitioning() const;

    // The view the presented controller's view replaces on screen.
    View* presentationContainer();

    static constexpr double flipDuration() { return 0.75; }

protected:
    // For loadView(): why the view could not be made as described.
    void setViewLoadProblem(std::string problem) { m_viewLoadProblem = std::move(problem); }

private:
    void runAfterTransition();
    // Loads the view when it is not loaded yet. For a presentation, a
    // description that cannot be loaded leaves the view unloaded (and
    // viewDidLoad() not run) and returns false.
    bool loadViewIfNeeded(bool forPresentation);

    std::string m_interfaceName;
    std::shared_ptr<View> m_view;
    std::shared_ptr<ViewController> m_presented;
    ViewController* m_presenter { nullptr };
    ModalTransitionStyle m_transitionStyle { ModalTransitionStyle::CoverVertical };
    bool m_viewLoading { false };
    std::string m_viewLoadProblem;
    bool m_transitioning { false };
    std::function<void()> m_afterTransition;
};

}
